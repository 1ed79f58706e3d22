#pragma once

// The process-wide drawing state and the primitives that draw with it.
//
// Everything draws into the current target surface, in the coordinates of the
// current viewport (a rectangle of the target whose top-left corner is (0, 0)
// for drawing), clipped to the viewport, to the clip rectangle (in target
// coordinates) and to the target itself. The colour is kept as RGB and turned
// into the target's pixel value when drawing, so it follows target changes.
//
// A surface or font that is destroyed while current stops being current; the
// state never points at freed memory.

#include "device/Colour.h"
#include "device/Geometry.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vt2 {

class Surface;
class Bitmap;
class DeviceFont;

namespace device {

// Makes a surface (or nothing) the target; viewport and clip become the whole surface.
void SetTarget(Surface* surface);
Surface* Target();
void SetViewport(const Rect& viewport);
Rect Viewport();
void SetClip(const Rect& clip);
Rect Clip();
// Viewport and clip back to the whole target.
void ResetViewportAndClip();
void SetColor(Colour colour);
Colour CurrentColour();
// The current colour as a pixel value of the target (0 without a target).
uint32_t CurrentPixel();
void SetFont(const DeviceFont* font);
const DeviceFont* CurrentFont();

struct DrawState {
    Surface* target = nullptr;
    Rect viewport;
    Rect clip;
    Colour colour;
    const DeviceFont* font = nullptr;
};
DrawState SaveDrawState();
void RestoreDrawState(const DrawState& state);

// Draws into another surface for a while and puts the whole state back after.
class ScopedTarget {
public:
    explicit ScopedTarget(Surface* surface) : m_saved(SaveDrawState()) { SetTarget(surface); }
    ~ScopedTarget() { RestoreDrawState(m_saved); }
    ScopedTarget(const ScopedTarget&) = delete;
    ScopedTarget& operator=(const ScopedTarget&) = delete;

private:
    DrawState m_saved;
};

// Primitives in the current colour. Lines include both end points; rectangles
// exclude their right and bottom edges.
void PutPixel(int x, int y);
void Line(int x1, int y1, int x2, int y2);
// A one-pixel outline just inside the rectangle.
void FrameRect(const Rect& rect);
void FillRect(const Rect& rect);
// The ellipse inscribed in the rectangle: its outline, or filled.
void Ellipse(const Rect& rect);
void FillEllipse(const Rect& rect);
// Fills the pixels whose centres lie inside the polygon (even-odd rule).
void FillPolygon(std::span<const Point> points);
// Lines from each point to the next (closed only if the last point repeats the first).
void Polyline(std::span<const Point> points);

// Text in the current font and colour with (x, y) the top-left corner of the
// first character cell. Coverage is blended on RGB565 targets and thresholded
// at one half on indexed ones.
void DrawString(int x, int y, std::string_view text);
int CharWidth(unsigned char c);
int StringWidth(std::string_view text);

// Pictures at (x, y). The keyed form skips every source pixel whose raw value
// equals key. Pixels are converted when they mean other colours on the target.
void PutBitmap(const Bitmap& bitmap, int x, int y);
void PutBitmapSection(const Bitmap& bitmap, int x, int y, const Rect& source);
void PutBitmapSectionKeyed(const Bitmap& bitmap, int x, int y, const Rect& source, uint32_t key);
// A plain copy of part of a surface.
void PutSurface(const Surface& surface, int x, int y, const Rect& source);

// Called by the destructors of surfaces and fonts.
void Forget(const Surface* surface);
void Forget(const DeviceFont* font);

} // namespace device
} // namespace vt2
