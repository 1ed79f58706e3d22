/*
 * Forwards colour, font and drawing calls to the device layer, first cutting each text at its
 * first zero byte so that strings measure and draw like C strings. Outlined text, bevels and
 * triangles are built from several device calls using the process-wide current colour, which some
 * of them leave changed.
 */
#include "framework/Draw.h"

#include "device/DeviceFont.h"
#include "device/Raster.h"
#include "framework/Font.h"

#include <algorithm>

namespace vt2 {

namespace {

// find gives npos when there is no zero byte, and substr with npos keeps the whole view.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

} // namespace

void SetColor(uint8_t r, uint8_t g, uint8_t b) {
    device::SetColor({r, g, b});
}

void SetColor(Colour colour) {
    device::SetColor(colour);
}

void SetFont(const char* name) {
    // A failed load leaves the null handle, whose Use returns false; clearing the device font then
    // stops any earlier font from staying current.
    if (!Font(name).Use()) {
        device::SetFont(nullptr);
    }
}

void DrawText(int x, int y, std::string_view text) {
    device::DrawString(x, y, UpToZero(text));
}

void DrawTextN(int x, int y, std::string_view text, int n) {
    if (n <= 0) {
        return;
    }
    text = UpToZero(text);
    // Cutting at the zero byte first means n counts only real characters: for "ab\0cd" with n = 4,
    // only "ab" is drawn.
    device::DrawString(x, y, text.substr(0, std::min(text.size(), static_cast<size_t>(n))));
}

void DrawOutlinedText(int x, int y, std::string_view text, Colour textColour, Colour outlineColour) {
    device::SetColor(outlineColour);
    DrawText(x, y - 1, text);
    DrawText(x, y + 1, text);
    DrawText(x - 1, y, text);
    DrawText(x + 1, y, text);
    device::SetColor(textColour);
    DrawText(x, y, text);
}

int TextWidth(std::string_view text) {
    return device::StringWidth(UpToZero(text));
}

int CharWidth(char c) {
    return device::CharWidth(static_cast<unsigned char>(c));
}

int TextWidthN(std::string_view text, int n) {
    if (n <= 0) {
        return 0;
    }
    text = UpToZero(text);
    return device::StringWidth(text.substr(0, std::min(text.size(), static_cast<size_t>(n))));
}

int FontHeight() {
    const DeviceFont* font = device::CurrentFont();
    // Cell height plus leading; a cell of 12 with leading 2 gives 14.
    return font != nullptr ? font->CellHeight() + font->Leading() : 0;
}

void PutPixel(int x, int y) {
    device::PutPixel(x, y);
}

void Line(int x1, int y1, int x2, int y2) {
    device::Line(x1, y1, x2, y2);
}

void FrameRect(int x1, int y1, int x2, int y2) {
    device::FrameRect({x1, y1, x2, y2});
}

void FillRect(int x1, int y1, int x2, int y2) {
    device::FillRect({x1, y1, x2, y2});
}

void Ellipse(const Rect& rect) {
    device::Ellipse(rect);
}

void FillEllipse(const Rect& rect) {
    device::FillEllipse(rect);
}

void EllipseAt(int cx, int cy, int rx, int ry) {
    // The + 1 turns the exclusive right and bottom bounds into inclusive ones: cx 10, rx 3 gives
    // left 7 and right 14, so pixels 7 to 13, three on each side.
    device::Ellipse({cx - rx, cy - ry, cx + rx + 1, cy + ry + 1});
}

void FillEllipseAt(int cx, int cy, int rx, int ry) {
    device::FillEllipse({cx - rx, cy - ry, cx + rx + 1, cy + ry + 1});
}

void Bevel(int x1, int y1, int x2, int y2, Colour light, Colour dark, int thickness) {
    device::SetColor(light);
    for (int i = 0; i < thickness; ++i) {
        // Ring i draws the top row from x1 + i to x2 - 1 - i, then the left column below it; each
        // ring sits one pixel further in.
        device::Line(x1 + i, y1 + i, x2 - 1 - i, y1 + i);
        device::Line(x1 + i, y1 + i + 1, x1 + i, y2 - 1 - i);
    }
    device::SetColor(dark);
    for (int i = 0; i < thickness; ++i) {
        // Dark lines start one pixel past the light corner, so the top-right and bottom-left
        // corner pixels stay light; the right column stops just above the bottom row drawn here.
        device::Line(x1 + 1 + i, y2 - 1 - i, x2 - 1 - i, y2 - 1 - i);
        device::Line(x2 - 1 - i, y1 + 1 + i, x2 - 1 - i, y2 - 2 - i);
    }
}

void Triangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    device::Line(x1, y1, x2, y2);
    device::Line(x2, y2, x3, y3);
    device::Line(x3, y3, x1, y1);
}

} // namespace vt2
