// Loads arbitrary bytes as a .fnt font and draws every character with it.

#include "device/DeviceFont.h"
#include "device/Raster.h"
#include "device/Surface.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto font = vt2::DeviceFont::Parse(std::span<const uint8_t>(data, size));
    if (!font) {
        return 0;
    }
    std::string all;
    // Every byte value from 1 to 255, so each character cell the font may define is drawn.
    for (int c = 1; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    // Static surfaces are created once and reused by every input; at 64 by 32 the 255-character
    // string runs far past the right edge.
    static auto rgb = vt2::Surface::Create(64, 32, vt2::PixelFormat::Rgb565);
    static auto indexed = vt2::Surface::Create(64, 32, vt2::PixelFormat::Indexed8);
    for (vt2::Surface* target : {rgb.get(), indexed.get()}) {
        vt2::device::SetTarget(target);
        vt2::device::SetFont(font.get());
        vt2::device::SetColor({200, 100, 50});
        // The negative x, and then a y of minus half the cell height, start glyphs outside the
        // surface so clipping runs on every side, once per pixel format.
        vt2::device::DrawString(-5, 3, all);
        vt2::device::DrawString(0, -font->CellHeight() / 2, all.substr(0, 40));
    }
    // A two-character string must be exactly as wide as its characters' widths added.
    if (font->StringWidth("AB") != font->CharWidth('A') + font->CharWidth('B')) {
        __builtin_trap();
    }
    // Clearing the target leaves no surface selected for drawing between inputs.
    vt2::device::SetTarget(nullptr);
    return 0;
}
