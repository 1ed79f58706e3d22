#pragma once

// The drawing surface: every gadget draws through these operations onto the
// current target (the frame's off-screen surface), in the coordinates of the
// current viewport, clipped to the current clip rectangle. Colour, font,
// viewport, clip and target are process-wide (see device/Raster.h).
//
// Texts are single-byte strings; like the C strings they stand for, they end
// at the first zero byte.

#include "device/Colour.h"
#include "device/Geometry.h"

#include <cstdint>
#include <string_view>

namespace vt2 {

void SetColor(uint8_t r, uint8_t g, uint8_t b);
void SetColor(Colour colour);
// Font(name) then Use(); a missing font leaves no font current.
void SetFont(const char* name);

// Text in the current font and colour; (x, y) is the top-left corner.
void DrawText(int x, int y, std::string_view text);
// The first n characters (nothing when n <= 0).
void DrawTextN(int x, int y, std::string_view text, int n);
// The text four times in the outline colour, one pixel up, down, left and
// right, then once in the text colour, which stays current.
void DrawOutlinedText(int x, int y, std::string_view text, Colour textColour, Colour outlineColour);
int TextWidth(std::string_view text);
int CharWidth(char c);
// Sum of the widths of at most n characters, stopping at the end of the text.
int TextWidthN(std::string_view text, int n);
// Ascent - descent + 1 + leading of the current font; 0 without one.
int FontHeight();

void PutPixel(int x, int y);
// Includes both end points.
void Line(int x1, int y1, int x2, int y2);
// A one-pixel outline just inside the rectangle (right and bottom exclusive).
void FrameRect(int x1, int y1, int x2, int y2);
// Right and bottom exclusive.
void FillRect(int x1, int y1, int x2, int y2);
// The ellipse inscribed in a rectangle (right and bottom exclusive).
void Ellipse(const Rect& rect);
void FillEllipse(const Rect& rect);
// The ellipse centred on pixel (cx, cy) reaching rx pixels left and right and
// ry up and down of it.
void EllipseAt(int cx, int cy, int rx, int ry);
void FillEllipseAt(int cx, int cy, int rx, int ry);
// Raised edges: light above and left, dark below and right, `thickness` rings
// deep inside the rectangle. Swapping the colours gives a sunken look.
void Bevel(int x1, int y1, int x2, int y2, Colour light, Colour dark, int thickness);
// Three lines.
void Triangle(int x1, int y1, int x2, int y2, int x3, int y3);

} // namespace vt2
