#pragma once

// Small rules the standard gadgets share: colour scaling for bevels and
// disabled looks, placement by alignment code, and font measurements that
// leave the current drawing state alone.

#include "device/Colour.h"
#include "device/Geometry.h"

#include <string_view>

namespace vt2 {

class Image;

// Each channel times the factor, capped at 255 and truncated.
Colour ScaleColour(Colour colour, double factor);

// Alignment codes 0-8: the column is code mod 3 (0 left, 1 centred, 2 right);
// codes 0-2 centre vertically, 3-5 sit at the top, 6-8 at the bottom. So 1 is
// centred both ways, 3 is top-left and 8 bottom-right. Codes outside 0-8 are
// taken as 1.
inline constexpr int kAlignCentre = 1;
inline constexpr int kAlignTopLeft = 3;

// The top-left corner of a width x height box placed in area by the code.
// Centring rounds towards the left and top; a box larger than the area sticks
// out on both sides, or on the side away from the edge it is aligned to.
Point AlignedOrigin(const Rect& area, int width, int height, int code);
// The column of a code: 0 left, 1 centred, 2 right.
int AlignmentColumn(int code);

// Draws the part inside clip of a picture placed by the code in area.
void DrawImageAligned(Image* image, const Rect& area, int code, const Rect& clip, bool transparent);

// Measurements in the named font ("helv11.fnt", or "helv11"); 0 when the font
// is missing. The current font is not changed.
int TextWidthIn(const char* fontName, std::string_view text);
int CharWidthIn(const char* fontName, char c);
// Ascent - descent + 1 + leading.
int FontHeightIn(const char* fontName);

} // namespace vt2
