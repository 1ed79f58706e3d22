#pragma once

// Plain geometry shared by the device layer and everything above it.

#include <algorithm>

namespace vt2 {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom are exclusive: {0, 0, 2, 1} covers the pixels (0, 0) and (1, 0).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Contains(const Rect& r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool Intersects(const Rect& r) const {
        return r.left < right && left < r.right && r.top < bottom && top < r.bottom && !IsEmpty() &&
               !r.IsEmpty();
    }
    // The common part; an empty result is normalised to {0, 0, 0, 0}.
    Rect Intersect(const Rect& r) const {
        Rect out{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                 std::min(bottom, r.bottom)};
        return out.IsEmpty() ? Rect{} : out;
    }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace vt2
