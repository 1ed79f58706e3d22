/*
 * Draws pixels, lines, rectangles, ellipses, polygons, text and bitmaps onto one current target
 * surface held in file-wide state. Callers give coordinates relative to the viewport. Each
 * primitive adds the viewport origin in 64-bit arithmetic and clips to DrawBox, the overlap of
 * target bounds, viewport and clip, so extreme coordinates are clipped rather than wrapped.
 * CurrentPixel turns the colour into packed RGB565 or the nearest palette index, which span and
 * box fills write into rows. SetTarget resets viewport and clip, and the Forget overloads drop a
 * surface or font from the state.
 */
#include "device/Raster.h"

#include "device/DeviceFont.h"
#include "device/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vt2::device {

namespace {

// The single state behind every drawing call; viewport and clip are in target coordinates.
struct State {
    Surface* target = nullptr;
    Rect viewport;
    Rect clip;
    Colour colour;
    const DeviceFont* font = nullptr;
    // The colour's index on an indexed target, remembered for one palette version.
    const Palette* cachedPalette = nullptr;
    // The index is reused only while palette pointer, version and colour all match; CurrentPixel
    // refreshes all four together.
    uint32_t cachedVersion = 0;
    Colour cachedColour;
    uint8_t cachedIndex = 0;
};

State g_state;

// The part of the target that drawing may touch, in target coordinates.
Rect DrawBox() {
    // With no target the box is empty, which makes every primitive return before touching a
    // surface.
    if (g_state.target == nullptr) {
        return {};
    }
    return g_state.target->Bounds().Intersect(g_state.viewport).Intersect(g_state.clip);
}

// A rectangle given in 64-bit target coordinates, clipped to box.
Rect ClipTo(int64_t left, int64_t top, int64_t right, int64_t bottom, const Rect& box) {
    // Each edge is clamped into box: left -5 and right 3 against box columns 0..10 give 0..3, and
    // a rectangle wholly outside collapses and is returned as the empty Rect.
    const Rect r{static_cast<int>(std::clamp<int64_t>(left, box.left, box.right)),
                 static_cast<int>(std::clamp<int64_t>(top, box.top, box.bottom)),
                 static_cast<int>(std::clamp<int64_t>(right, box.left, box.right)),
                 static_cast<int>(std::clamp<int64_t>(bottom, box.top, box.bottom))};
    return r.IsEmpty() ? Rect{} : r;
}

int64_t ToTargetX(int64_t x) {
    return x + g_state.viewport.left;
}
int64_t ToTargetY(int64_t y) {
    return y + g_state.viewport.top;
}

// Fills [x0, x1) of row y with a pixel value; the span must lie inside the target.
void RawSpan(Surface& s, int y, int x0, int x1, uint32_t pixel) {
    // RGB565 rows hold 16-bit pixels; other formats take one byte per pixel.
    if (s.Format() == PixelFormat::Rgb565) {
        std::fill(s.Row16(y) + x0, s.Row16(y) + x1, static_cast<uint16_t>(pixel));
    } else {
        std::fill(s.Row(y) + x0, s.Row(y) + x1, static_cast<uint8_t>(pixel));
    }
}

// Fills the inclusive span x0 .. x1 of row y (target coordinates) within box.
void Span(const Rect& box, int64_t y, int64_t x0, int64_t x1, uint32_t pixel) {
    // x1 + 1 and y + 1 turn the inclusive span into ClipTo's exclusive edges.
    const Rect r = ClipTo(x0, y, x1 + 1, y + 1, box);
    if (!r.IsEmpty()) {
        RawSpan(*g_state.target, r.top, r.left, r.right, pixel);
    }
}

// r must be non-empty and lie inside the target, as ClipTo results do.
void FillBox(const Rect& r, uint32_t pixel) {
    Surface& s = *g_state.target;
    RawSpan(s, r.top, r.left, r.right, pixel);
    // Every further row is a copy of the first, which memcpy does fastest.
    const size_t bpp = static_cast<size_t>(BytesPerPixel(s.Format()));
    const uint8_t* first = s.Row(r.top) + static_cast<size_t>(r.left) * bpp;
    const size_t bytes = static_cast<size_t>(r.Width()) * bpp;
    for (int y = r.top + 1; y < r.bottom; ++y) {
        std::memcpy(s.Row(y) + static_cast<size_t>(r.left) * bpp, first, bytes);
    }
}

// floor(n / d) for d > 0.
int64_t FloorDiv(__int128 n, __int128 d) {
    // Integer division truncates toward zero, so an inexact negative quotient is one too high: -3
    // / 2 gives -1, which is lowered to -2.
    __int128 q = n / d;
    if (n % d != 0 && n < 0) {
        --q;
    }
    return static_cast<int64_t>(q);
}

// A line in target coordinates. Each column (or row, for steep lines) gets the
// pixel nearest the ideal line, halves rounding up, so a line covers the same
// pixels whichever end it is drawn from. Only columns inside the box are
// visited, so far-away end points cost nothing.
void TargetLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const Rect box = DrawBox();
    if (box.IsEmpty()) {
        return;
    }
    const uint32_t pixel = CurrentPixel();
    if (y1 == y2) {
        Span(box, y1, std::min(x1, x2), std::max(x1, x2), pixel);
        return;
    }
    if (x1 == x2) {
        const Rect r = ClipTo(x1, std::min(y1, y2), x1 + 1, std::max(y1, y2) + 1, box);
        if (!r.IsEmpty()) {
            FillBox(r, pixel);
        }
        return;
    }
    // Steep lines swap axes so each step moves the longer axis by one pixel and leaves no gaps.
    const bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
    if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t dx = x2 - x1;
    const int64_t dy = y2 - y1;
    const int64_t lo = steep ? box.top : box.left;
    const int64_t hi = steep ? box.bottom : box.right; // exclusive
    Surface& s = *g_state.target;
    for (int64_t major = std::max(x1, lo); major <= std::min(x2, hi - 1); ++major) {
        // minor is y1 + dy * (major - x1) / dx rounded with halves up, written as floor((2 * t *
        // dy + dx) / (2 * dx)); from (0, 0) to (2, 1), column 1 gives floor(4 / 4) = 1. The
        // 128-bit product cannot overflow for 64-bit end points.
        const int64_t minor =
            y1 + FloorDiv(static_cast<__int128>(2) * (major - x1) * dy + dx, 2 * static_cast<__int128>(dx));
        const int64_t px = steep ? minor : major;
        const int64_t py = steep ? major : minor;
        // The minor coordinate may still be far outside; clamping before the int cast stops it
        // from wrapping into the box.
        if (box.Contains(static_cast<int>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX)),
                         static_cast<int>(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX)))) {
            s.SetPixel(static_cast<int>(px), static_cast<int>(py), pixel);
        }
    }
}

// The pixels of row j of an ellipse inscribed in a w x h box: x0 .. x1
// relative to the box, or false outside it. The row holds every pixel whose
// centre lies inside the ellipse, and at least the middle pixel(s).
bool EllipseSpan(double w, double h, int64_t j, int64_t& x0, int64_t& x1) {
    if (j < 0 || static_cast<double>(j) >= h) {
        return false;
    }
    // yc is the row centre scaled to the unit circle and hw the half-width there; pixel x is
    // inside when x + 0.5 lies within a ± hw. For w = h = 10, row 0 gives yc = -0.9, hw ≈ 2.18 and
    // pixels 3 .. 6.
    const double a = w / 2, b = h / 2;
    const double yc = (static_cast<double>(j) + 0.5 - b) / b;
    const double hw = a * std::sqrt(std::max(0.0, 1 - yc * yc));
    x0 = static_cast<int64_t>(std::ceil(a - hw - 0.5));
    x1 = static_cast<int64_t>(std::floor(a + hw - 0.5));
    // On a row too thin to hold any pixel centre, the middle pixel is used: pixel 1 for w = 3,
    // pixels 1 and 2 for w = 4.
    if (x0 > x1) {
        x0 = static_cast<int64_t>(std::floor(a - 0.5));
        x1 = static_cast<int64_t>(std::ceil(a - 0.5));
    }
    return true;
}

void DrawEllipse(const Rect& rect, bool filled) {
    const Rect box = DrawBox();
    if (rect.IsEmpty() || box.IsEmpty()) {
        return;
    }
    const uint32_t pixel = CurrentPixel();
    const int64_t left = ToTargetX(rect.left), top = ToTargetY(rect.top);
    const double w = static_cast<double>(rect.Width()), h = static_cast<double>(rect.Height());
    // Only rows inside both rectangle and box are walked; first is never negative and last never
    // exceeds the height, so EllipseSpan below always succeeds.
    const int64_t first = std::max<int64_t>(top, box.top) - top;
    const int64_t last = std::min<int64_t>(top + rect.Height(), box.bottom) - top; // exclusive
    for (int64_t j = first; j < last; ++j) {
        int64_t x0 = 0, x1 = 0;
        EllipseSpan(w, h, j, x0, x1);
        if (filled) {
            Span(box, top + j, left + x0, left + x1, pixel);
            continue;
        }
        // The outline is every pixel of the row with a neighbour outside the ellipse.
        int64_t in0 = x0 + 1, in1 = x1 - 1;
        int64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        // A pixel is interior when it is not at either end of its row and the rows above and below
        // also contain it; the first and last rows lack such a neighbour and are drawn whole.
        if (EllipseSpan(w, h, j - 1, a0, a1) && EllipseSpan(w, h, j + 1, b0, b1)) {
            in0 = std::max({in0, a0, b0});
            in1 = std::min({in1, a1, b1});
        } else {
            in0 = 1;
            in1 = 0;
        }
        if (in0 > in1) {
            Span(box, top + j, left + x0, left + x1, pixel);
        } else {
            Span(box, top + j, left + x0, left + in0 - 1, pixel);
            Span(box, top + j, left + in1 + 1, left + x1, pixel);
        }
    }
}

void Blend565(uint16_t& dst, Colour c, int coverage) {
    const Colour d = FromRgb565(dst);
    // Maps coverage 255 to 256 so full coverage reaches the colour exactly; 128 becomes 129.
    const int a = coverage + (coverage >> 7); // 0 .. 256
    const auto mix = [a](int from, int to) { return static_cast<uint8_t>(from + (((to - from) * a) >> 8)); };
    dst = ToRgb565({mix(d.r, c.r), mix(d.g, c.g), mix(d.b, c.b)});
}

void DrawGlyph(const DeviceFont& font, const FontGlyph& glyph, int64_t gx, int64_t gy, const Rect& box,
               uint32_t pixel) {
    const Rect r = ClipTo(gx, gy, gx + glyph.width, gy + glyph.height, box);
    if (r.IsEmpty()) {
        return;
    }
    Surface& s = *g_state.target;
    const uint8_t* coverage = font.Coverage(glyph);
    const Colour colour = g_state.colour;
    for (int y = r.top; y < r.bottom; ++y) {
        // Coverage holds glyph.width bytes per row; the offsets skip the rows and columns clipped
        // away.
        const uint8_t* in = coverage + static_cast<size_t>(y - gy) * glyph.width + (r.left - gx);
        if (s.Format() == PixelFormat::Rgb565) {
            uint16_t* out = s.Row16(y);
            for (int x = r.left; x < r.right; ++x, ++in) {
                if (*in == 255) {
                    out[x] = static_cast<uint16_t>(pixel);
                } else if (*in != 0) {
                    Blend565(out[x], colour, *in);
                }
            }
        } else {
            uint8_t* out = s.Row(y);
            for (int x = r.left; x < r.right; ++x, ++in) {
                // Indexed targets cannot blend, so coverage of at least half sets the pixel and
                // less leaves it.
                if (*in >= 128) {
                    out[x] = static_cast<uint8_t>(pixel);
                }
            }
        }
    }
}

// Copies part of a surface to (x, y) of the viewport, optionally skipping a key.
void Blit(const Surface& src, const Rect& source, int x, int y, bool keyed, uint32_t key) {
    const Rect box = DrawBox();
    const Rect s = source.Intersect(src.Bounds());
    if (box.IsEmpty() || s.IsEmpty()) {
        return;
    }
    // Trimming the source at its left or top moves the destination by the same amount, and
    // clipping the destination then moves the source start back in step.
    const int64_t dx = ToTargetX(x) + (s.left - source.left);
    const int64_t dy = ToTargetY(y) + (s.top - source.top);
    const Rect d = ClipTo(dx, dy, dx + s.Width(), dy + s.Height(), box);
    if (d.IsEmpty()) {
        return;
    }
    const int sx = s.left + static_cast<int>(d.left - dx);
    const int sy = s.top + static_cast<int>(d.top - dy);
    Surface& target = *g_state.target;
    if (!keyed) {
        CopyRect(src, {sx, sy, sx + d.Width(), sy + d.Height()}, target, d.left, d.top);
        return;
    }
    // The key is compared with raw source values, a packed RGB565 value or a palette index, before
    // any conversion.
    const bool same = SamePixelMeaning(src, target);
    uint32_t lookup[Palette::kSize] = {};
    // Palette entries are converted once for the whole palette instead of once per pixel.
    if (!same && src.Format() == PixelFormat::Indexed8) {
        for (int i = 0; i < Palette::kSize; ++i) {
            lookup[i] = target.PixelValueFast(src.GetPalette()->Entry(i));
        }
    }
    for (int row = 0; row < d.Height(); ++row) {
        const int ty = d.top + row;
        if (src.Format() == PixelFormat::Rgb565) {
            const uint16_t* in = src.Row16(sy + row) + sx;
            for (int i = 0; i < d.Width(); ++i) {
                if (in[i] != key) {
                    target.SetPixel(d.left + i, ty, same ? in[i] : target.PixelValueFast(FromRgb565(in[i])));
                }
            }
        } else {
            const uint8_t* in = src.Row(sy + row) + sx;
            for (int i = 0; i < d.Width(); ++i) {
                if (in[i] != key) {
                    target.SetPixel(d.left + i, ty, same ? in[i] : lookup[in[i]]);
                }
            }
        }
    }
}

} // namespace

// Viewport and clip both become the whole new target, or empty for null.
void SetTarget(Surface* surface) {
    g_state.target = surface;
    ResetViewportAndClip();
}

Surface* Target() {
    return g_state.target;
}

// Stored as given; DrawBox intersects it with the target and clip on each call.
void SetViewport(const Rect& viewport) {
    g_state.viewport = viewport;
}

Rect Viewport() {
    return g_state.viewport;
}

void SetClip(const Rect& clip) {
    g_state.clip = clip;
}

Rect Clip() {
    return g_state.clip;
}

void ResetViewportAndClip() {
    const Rect all = g_state.target != nullptr ? g_state.target->Bounds() : Rect{};
    g_state.viewport = all;
    g_state.clip = all;
}

void SetColor(Colour colour) {
    g_state.colour = colour;
}

Colour CurrentColour() {
    return g_state.colour;
}

// Returns 0 without a target. For indexed targets the nearest-index search runs only when the
// palette object, its version or the colour has changed since the last call.
uint32_t CurrentPixel() {
    Surface* s = g_state.target;
    if (s == nullptr) {
        return 0;
    }
    if (s->Format() == PixelFormat::Rgb565) {
        return ToRgb565(g_state.colour);
    }
    const Palette* palette = s->GetPalette().get();
    if (palette != g_state.cachedPalette || palette->Version() != g_state.cachedVersion ||
        g_state.colour != g_state.cachedColour) {
        g_state.cachedPalette = palette;
        g_state.cachedVersion = palette->Version();
        g_state.cachedColour = g_state.colour;
        g_state.cachedIndex = palette->Nearest(g_state.colour);
    }
    return g_state.cachedIndex;
}

void SetFont(const DeviceFont* font) {
    g_state.font = font;
}

const DeviceFont* CurrentFont() {
    return g_state.font;
}

// The palette-index cache is not saved; it checks itself against pointer, version and colour, so a
// restore cannot leave a stale index.
DrawState SaveDrawState() {
    return {g_state.target, g_state.viewport, g_state.clip, g_state.colour, g_state.font};
}

void RestoreDrawState(const DrawState& state) {
    g_state.target = state.target;
    g_state.viewport = state.viewport;
    g_state.clip = state.clip;
    g_state.colour = state.colour;
    g_state.font = state.font;
}

void PutPixel(int x, int y) {
    const Rect box = DrawBox();
    const int64_t tx = ToTargetX(x), ty = ToTargetY(y);
    // An empty box rejects every point, so a null target is never dereferenced.
    if (tx >= box.left && tx < box.right && ty >= box.top && ty < box.bottom) {
        g_state.target->SetPixel(static_cast<int>(tx), static_cast<int>(ty), CurrentPixel());
    }
}

void Line(int x1, int y1, int x2, int y2) {
    TargetLine(ToTargetX(x1), ToTargetY(y1), ToTargetX(x2), ToTargetY(y2));
}

void FrameRect(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    const Rect box = DrawBox();
    if (box.IsEmpty()) {
        return;
    }
    const uint32_t pixel = CurrentPixel();
    const int64_t l = ToTargetX(rect.left), t = ToTargetY(rect.top);
    // Right and bottom edges are exclusive, so r and b are the last column and row drawn.
    const int64_t r = ToTargetX(rect.right) - 1, b = ToTargetY(rect.bottom) - 1;
    Span(box, t, l, r, pixel);
    if (b != t) {
        Span(box, b, l, r, pixel);
    }
    // The sides cover rows t + 1 .. b - 1, between the two spans; a one-column rectangle draws a
    // single side, and a one-row one has no rows between.
    for (const int64_t x : {l, r}) {
        const Rect side = ClipTo(x, t + 1, x + 1, b, box);
        if (!side.IsEmpty()) {
            FillBox(side, pixel);
        }
        if (r == l) {
            break;
        }
    }
}

void FillRect(const Rect& rect) {
    const Rect box = DrawBox();
    if (rect.IsEmpty() || box.IsEmpty()) {
        return;
    }
    const Rect r =
        ClipTo(ToTargetX(rect.left), ToTargetY(rect.top), ToTargetX(rect.right), ToTargetY(rect.bottom), box);
    if (!r.IsEmpty()) {
        FillBox(r, CurrentPixel());
    }
}

void Ellipse(const Rect& rect) {
    DrawEllipse(rect, false);
}

void FillEllipse(const Rect& rect) {
    DrawEllipse(rect, true);
}

void FillPolygon(std::span<const Point> points) {
    const Rect box = DrawBox();
    if (points.size() < 3 || box.IsEmpty()) {
        return;
    }
    const uint32_t pixel = CurrentPixel();
    int64_t minY = INT64_MAX, maxY = INT64_MIN;
    for (const Point& p : points) {
        minY = std::min(minY, ToTargetY(p.y));
        maxY = std::max(maxY, ToTargetY(p.y));
    }
    std::vector<double> crossings;
    // Rows are sampled at their centres; an edge counts when yc falls in its half-open y range, so
    // a vertex shared by two edges counts once and horizontal edges never count.
    for (int64_t y = std::max<int64_t>(minY, box.top); y < std::min<int64_t>(maxY, box.bottom); ++y) {
        const double yc = static_cast<double>(y) + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % points.size()];
            const double py = static_cast<double>(ToTargetY(p.y)), qy = static_cast<double>(ToTargetY(q.y));
            if ((py <= yc && yc < qy) || (qy <= yc && yc < py)) {
                const double px = static_cast<double>(ToTargetX(p.x)),
                             qx = static_cast<double>(ToTargetX(q.x));
                crossings.push_back(px + (yc - py) * (qx - px) / (qy - py));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up into inside runs by the even-odd rule; crossings 2.3 and 5.5
        // fill pixels 2 .. 4.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies in [a, b).
            const auto x0 = static_cast<int64_t>(std::ceil(crossings[i] - 0.5));
            const auto x1 = static_cast<int64_t>(std::ceil(crossings[i + 1] - 0.5)) - 1;
            if (x0 <= x1) {
                Span(box, y, x0, x1, pixel);
            }
        }
    }
}

void Polyline(std::span<const Point> points) {
    // One point still draws a pixel, and no points draw nothing; inner points are drawn by two
    // segments.
    if (points.size() == 1) {
        PutPixel(points[0].x, points[0].y);
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    }
}

void DrawString(int x, int y, std::string_view text) {
    const DeviceFont* font = g_state.font;
    const Rect box = DrawBox();
    if (font == nullptr || box.IsEmpty()) {
        return;
    }
    const uint32_t pixel = CurrentPixel();
    // The pen moves in target coordinates, and each glyph is offset by its left and top bearings.
    int64_t pen = ToTargetX(x);
    const int64_t top = ToTargetY(y);
    for (char ch : text) {
        const FontGlyph& glyph = font->Glyph(static_cast<unsigned char>(ch));
        if (pen - DeviceFont::kMaxMetric >= box.right) {
            break; // no later glyph can reach back into the box
        }
        DrawGlyph(*font, glyph, pen + glyph.left, top + glyph.top, box, pixel);
        pen += glyph.advance;
    }
}

int CharWidth(unsigned char c) {
    // Both widths are 0 when no font is set.
    return g_state.font != nullptr ? g_state.font->CharWidth(c) : 0;
}

int StringWidth(std::string_view text) {
    return g_state.font != nullptr ? g_state.font->StringWidth(text) : 0;
}

void PutBitmap(const Bitmap& bitmap, int x, int y) {
    Blit(bitmap.Pixels(), bitmap.Pixels().Bounds(), x, y, false, 0);
}

void PutBitmapSection(const Bitmap& bitmap, int x, int y, const Rect& source) {
    Blit(bitmap.Pixels(), source, x, y, false, 0);
}

void PutBitmapSectionKeyed(const Bitmap& bitmap, int x, int y, const Rect& source, uint32_t key) {
    Blit(bitmap.Pixels(), source, x, y, true, key);
}

void PutSurface(const Surface& surface, int x, int y, const Rect& source) {
    Blit(surface, source, x, y, false, 0);
}

// Clears the target only if it is this surface, and empties viewport and clip with it, so no later
// call draws into a surface that has gone.
void Forget(const Surface* surface) {
    if (surface != nullptr && g_state.target == surface) {
        g_state.target = nullptr;
        g_state.viewport = {};
        g_state.clip = {};
    }
}

// Clears the current font only if it is this font.
void Forget(const DeviceFont* font) {
    if (font != nullptr && g_state.font == font) {
        g_state.font = nullptr;
    }
}

} // namespace vt2::device
