#pragma once

// The programs' icon for the desktop: a steel plate with the campaign's planet
// and an amber chevron, drawn with full colour and transparency at any size
// (the desktop's icon theme wants several), and written as PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace vt2::assets {

// The sizes the icon theme gets, in pixels.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon as size x size RGBA pixels, rows from the top, not premultiplied.
std::vector<uint8_t> DrawIcon(int size);

// An 8-bit RGBA PNG of the pixels; empty on failure. Deterministic (no time
// stamp or text chunks).
std::vector<uint8_t> EncodeRgbaPng(const std::vector<uint8_t>& rgba, int width, int height);

} // namespace vt2::assets
