/*
 * Shared helpers: colour scaling, placement of a box by alignment code, and font measurements that
 * look a font up by name and give 0 when it has no device font.
 */
#include "gadgets/Style.h"

#include "device/DeviceFont.h"
#include "framework/Font.h"
#include "framework/Image.h"

#include <algorithm>

namespace vt2 {

Colour ScaleColour(Colour colour, double factor) {
    auto scale = [factor](uint8_t channel) {
        // Clamped before the cast, so 200 * 1.5 gives 255 and 3 * 0.5 gives 1.
        const double value = std::min(255.0, std::max(0.0, channel * factor));
        return static_cast<uint8_t>(value);
    };
    return {scale(colour.r), scale(colour.g), scale(colour.b)};
}

int AlignmentColumn(int code) {
    if (code < 0 || code > 8) {
        code = kAlignCentre;
    }
    return code % 3;
}

Point AlignedOrigin(const Rect& area, int width, int height, int code) {
    if (code < 0 || code > 8) {
        code = kAlignCentre;
    }
    Point origin;
    switch (code % 3) {
    case 0:
        origin.x = area.left;
        break;
    case 1:
        origin.x = area.left + (area.Width() - width) / 2;
        break;
    default:
        origin.x = area.right - width;
        break;
    }
    // The row order is centre, top, bottom, so code 4 is top-centred. Example: a 30-pixel-wide box
    // in an area 101 wide at left 0 gets x = 71 / 2 = 35 when centred.
    switch (code / 3) {
    case 0:
        origin.y = area.top + (area.Height() - height) / 2;
        break;
    case 1:
        origin.y = area.top;
        break;
    default:
        origin.y = area.bottom - height;
        break;
    }
    return origin;
}

void DrawImageAligned(Image* image, const Rect& area, int code, const Rect& clip, bool transparent) {
    if (image == nullptr) {
        return;
    }
    const Point at = AlignedOrigin(area, image->Width(), image->Height(), code);
    // Only the overlap with clip is drawn, and its offset from the placed corner picks the source
    // pixels: a picture placed at x = -10 with the clip starting at 0 is drawn from its column 10.
    const Rect part = Rect{at.x, at.y, at.x + image->Width(), at.y + image->Height()}.Intersect(clip);
    if (!part.IsEmpty()) {
        DrawImagePart(image, part.left, part.top, part.left - at.x, part.top - at.y, part.Width(),
                      part.Height(), transparent);
    }
}

int TextWidthIn(const char* fontName, std::string_view text) {
    const DeviceFont* font = Font(fontName).Device();
    return font != nullptr ? font->StringWidth(text.substr(0, text.find('\0'))) : 0;
}

int CharWidthIn(const char* fontName, char c) {
    const DeviceFont* font = Font(fontName).Device();
    return font != nullptr ? font->CharWidth(static_cast<unsigned char>(c)) : 0;
}

int FontHeightIn(const char* fontName) {
    const DeviceFont* font = Font(fontName).Device();
    return font != nullptr ? font->CellHeight() + font->Leading() : 0;
}

} // namespace vt2
