/*
 * Implements colour arithmetic, font loading and the Canvas painting primitives on an RGB565
 * surface. Fill, gradients, lines and text bind the surface as the device target for one call and
 * draw through the device raster. Blend, Shape, Grain and Vignette work pixel by pixel through At
 * and Set. Every round form is a Distance function: RoundBox, Circle and Outline only build such
 * functions, and Shape turns them into anti-aliased coverage.
 */
#include "tools/mkassets/Paint.h"

#include "device/Raster.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace vt2::assets {

namespace {

// Rounds to the nearest integer before clamping, so 255.6 gives 255 and -3 gives 0.
uint8_t Clamp8(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

Colour Mix(Colour a, Colour b, float t) {
    // A t outside 0..1 extrapolates, and Clamp8 keeps each channel within 0..255.
    return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t)};
}

Colour Scale(Colour c, float factor) {
    return {Clamp8(c.r * factor), Clamp8(c.g * factor), Clamp8(c.b * factor)};
}

float Hash01(int x, int y, uint32_t seed) {
    // Mixes the coordinates and seed with odd multipliers and xor-shifts. Keeping the low 24 bits
    // and dividing by 2^24 gives values exactly representable in a float and always below 1.
    uint32_t h =
        static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffff) / 16777216.0f;
}

bool FontSet::Load(const std::string& dir, std::string* error) {
    static const char* const kNames[] = {"fix4x6",   "fix6x12", "fix7x13", "fix7x14", "fix9x17",
                                         "fix14x26", "helv11",  "helv13",  "helv15",  "helv17",
                                         "helv22",   "helv22b", "helv29"};
    for (const char* name : kNames) {
        const std::string path = dir + "/" + name + ".fnt";
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto font = DeviceFont::Parse(bytes);
        // A stream that stops at end of file is fine. Any other failure, including a file that did
        // not open, discards the parsed font.
        if (!in.good() && !in.eof()) {
            font.reset();
        }
        // error must not be null. Loading stops at the first bad font, and fonts already read stay
        // in the maps.
        if (!font) {
            *error = "cannot read the font " + path;
            return false;
        }
        m_fonts[name] = std::move(font);
        // The raw bytes are kept next to the parsed font for Files().
        m_files[name] = std::move(bytes);
    }
    return true;
}

const DeviceFont& FontSet::Get(const std::string& name) const {
    // at throws std::out_of_range for a name that Load did not store.
    return *m_fonts.at(name);
}

Distance RoundBox(float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    // The half extents shrink by the radius so that adding the radius back rounds the corners. In
    // RoundBox(0, 0, 10, 10, 2), the centre (5, 5) gives qx = qy = -3, then -3 - 2 = -5, which is
    // five pixels inside.
    const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Distance Circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Canvas::Canvas(int width, int height) : m_surface(Surface::Create(width, height, PixelFormat::Rgb565)) {}

void Canvas::Set(int x, int y, Colour c) {
    m_surface->SetPixel(x, y, ToRgb565(c));
}

void Canvas::Blend(int x, int y, Colour c, float alpha) {
    // Points off the surface are ignored. At alpha 1 or more the pixel is replaced without being
    // read.
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || alpha <= 0) {
        return;
    }
    Set(x, y, alpha >= 1 ? c : Mix(At(x, y), c, alpha));
}

void Canvas::Fill(const Rect& r, Colour c) {
    device::ScopedTarget target(m_surface.get());
    device::SetColor(c);
    device::FillRect(r);
}

void Canvas::VGradient(const Rect& r, Colour top, Colour bottom) {
    device::ScopedTarget target(m_surface.get());
    // Dividing by height minus one makes the last row exactly the bottom colour. A five-row rect
    // steps t by 0.25, and a one-row rect avoids division by zero.
    const int h = std::max(1, r.Height() - 1);
    for (int y = r.top; y < r.bottom; ++y) {
        device::SetColor(Mix(top, bottom, static_cast<float>(y - r.top) / static_cast<float>(h)));
        device::FillRect({r.left, y, r.right, y + 1});
    }
}

void Canvas::HLine(int x0, int x1, int y, Colour c, float alpha) {
    // Both ends are inclusive.
    for (int x = x0; x <= x1; ++x) {
        Blend(x, y, c, alpha);
    }
}

void Canvas::VLine(int x, int y0, int y1, Colour c, float alpha) {
    for (int y = y0; y <= y1; ++y) {
        Blend(x, y, c, alpha);
    }
}

void Canvas::Line(int x0, int y0, int x1, int y1, Colour c) {
    device::ScopedTarget target(m_surface.get());
    device::SetColor(c);
    device::Line(x0, y0, x1, y1);
}

void Canvas::Frame(const Rect& r, Colour c, float alpha) {
    HLine(r.left, r.right - 1, r.top, c, alpha);
    HLine(r.left, r.right - 1, r.bottom - 1, c, alpha);
    // The verticals skip the corner pixels the horizontals already drew, so corners are not
    // blended twice.
    VLine(r.left, r.top + 1, r.bottom - 2, c, alpha);
    VLine(r.right - 1, r.top + 1, r.bottom - 2, c, alpha);
}

void Canvas::Bevel(const Rect& r, Colour light, Colour dark, int thickness) {
    for (int i = 0; i < thickness; ++i) {
        // Each ring inward is fainter. With thickness 2 the fades are 1 and 0.825. The dark bottom
        // edge starts one pixel in, so the light colour keeps the lower-left corner.
        const float fade = 1.0f - 0.35f * static_cast<float>(i) / static_cast<float>(std::max(1, thickness));
        HLine(r.left + i, r.right - 1 - i, r.top + i, light, fade);
        VLine(r.left + i, r.top + i + 1, r.bottom - 1 - i, light, fade);
        HLine(r.left + 1 + i, r.right - 1 - i, r.bottom - 1 - i, dark, fade);
        VLine(r.right - 1 - i, r.top + 1 + i, r.bottom - 2 - i, dark, fade);
    }
}

void Canvas::Grain(const Rect& area, float amplitude, uint32_t seed) {
    const Rect r = area.Intersect(Bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            // Streaks: the same offset along a short run of a row, varying slowly.
            const float streak = Hash01(x / 23, y, seed) * 0.6f + Hash01((x + 11) / 17, y, seed + 7) * 0.4f;
            const float speck = Hash01(x, y, seed + 3);
            // n lies in [-1, 1), so each channel moves by at most amplitude. Blue moves 1.2 times
            // as far.
            const float n = (streak - 0.5f) * 1.4f + (speck - 0.5f) * 0.6f;
            const Colour c = At(x, y);
            const float d = n * amplitude;
            Set(x, y, {Clamp8(c.r + d), Clamp8(c.g + d), Clamp8(c.b + d * 1.2f)});
        }
    }
}

void Canvas::Vignette(const Rect& area, float strength) {
    const Rect r = area.Intersect(Bounds());
    const float cx = (r.left + r.right) / 2.0f, cy = (r.top + r.bottom) / 2.0f;
    const float rx = r.Width() / 2.0f, ry = r.Height() / 2.0f;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            // d is 0 at the centre, 0.5 at the middle of an edge and 1 at a corner. The factor
            // becomes 1 - strength * d * d, so edges lose a quarter of strength and corners all of
            // it.
            const float d = std::min(1.0f, (dx * dx + dy * dy) / 2.0f);
            Set(x, y, Scale(At(x, y), 1.0f - strength * d * d));
        }
    }
}

void Canvas::Shape(const Rect& area, const Distance& shape, const std::function<Colour(int, int)>& colour,
                   float alpha) {
    const Rect r = area.Intersect(Bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            // Each pixel is tested at its centre.
            const float d = shape(x + 0.5f, y + 0.5f);
            // Coverage ramps over one pixel. It is full at d of -0.5 or less, none at 0.5 or more,
            // and half exactly on the edge.
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0) {
                Blend(x, y, colour(x, y), cover * alpha);
            }
        }
    }
}

void Canvas::Shape(const Rect& area, const Distance& shape, Colour colour, float alpha) {
    Shape(
        area, shape, [colour](int, int) { return colour; }, alpha);
}

void Canvas::Outline(const Rect& area, const Distance& shape, float width, Colour colour, float alpha) {
    Shape(
        area,
        [&shape, width](float x, float y) {
            const float d = shape(x, y);
            // This is negative only where -width < d < 0, a band just inside the edge. The lambda
            // holds shape by reference, so it is valid only during this call.
            return std::max(d, -d - width);
        },
        colour, alpha);
}

void Canvas::Text(const DeviceFont& font, int x, int y, std::string_view text, Colour colour) {
    device::ScopedTarget target(m_surface.get());
    device::SetFont(&font);
    device::SetColor(colour);
    device::DrawString(x, y, text);
}

void Canvas::ShadowText(const DeviceFont& font, int x, int y, std::string_view text, Colour colour,
                        Colour shadow) {
    Text(font, x + 1, y + 1, text, shadow);
    Text(font, x, y, text, colour);
}

void Canvas::SpacedText(const DeviceFont& font, int x, int y, std::string_view text, Colour colour,
                        int spacing) {
    if (spacing == 0) {
        Text(font, x, y, text, colour);
        return;
    }
    // Each character is drawn alone and the pen advances by its width plus spacing. With spacing
    // 0, the whole string is drawn in one call instead.
    for (char ch : text) {
        Text(font, x, y, std::string_view(&ch, 1), colour);
        x += font.CharWidth(static_cast<unsigned char>(ch)) + spacing;
    }
}

int Canvas::SpacedWidth(const DeviceFont& font, std::string_view text, int spacing) {
    const int n = static_cast<int>(text.size());
    // There is no gap after the last character, so "BACK" with spacing 2 is its plain width plus
    // 6.
    return font.StringWidth(text) + (n > 1 ? (n - 1) * spacing : 0);
}

void Canvas::CentredText(const DeviceFont& font, const Rect& r, std::string_view text, Colour colour,
                         Colour shadow, bool bold, int spacing) {
    const int w = SpacedWidth(font, text, spacing) + (bold ? 1 : 0);
    // Centre the capitals rather than the whole cell: labels are mostly upper
    // case, and the cell's room for descenders would push them visibly high.
    const FontGlyph& cap = font.Glyph('H');
    const int x = r.left + (r.Width() - w) / 2;
    // With r 40 high, a cap height of 10 and a cap top of 3, y is r.top + 12, which places the
    // capitals on rows 15 to 24 of r.
    const int y = r.top + (r.Height() - cap.height) / 2 - cap.top;
    // All shadow passes go down before any colour pass, so the shadow never covers the face. With
    // bold, a second copy one pixel to the right thickens the strokes.
    for (int pass = bold ? 1 : 0; pass >= 0; --pass) {
        SpacedText(font, x + pass + 1, y + 1, text, shadow, spacing);
    }
    for (int pass = bold ? 1 : 0; pass >= 0; --pass) {
        SpacedText(font, x + pass, y, text, colour, spacing);
    }
}

void Canvas::Paste(const Canvas& from, const Rect& source, int x, int y) {
    CopyRect(from.Pixels(), source, *m_surface, x, y);
}

std::unique_ptr<Canvas> Canvas::Crop(const Rect& r) const {
    // The new canvas has r's size, and the region is copied to its origin.
    auto out = std::make_unique<Canvas>(r.Width(), r.Height());
    out->Paste(*this, r, 0, 0);
    return out;
}

} // namespace vt2::assets
