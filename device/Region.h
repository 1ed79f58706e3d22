#pragma once

// A set of pixels kept as a short list of non-overlapping rectangles: the
// areas to repaint and to present each frame. Regions stay small (a few dozen
// rectangles), so the operations are simple and exact rather than clever.

#include "device/Geometry.h"

#include <vector>

namespace vt2 {

class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect) { Union(rect); }

    bool IsEmpty() const { return m_rects.empty(); }
    void Clear() { m_rects.clear(); }

    void Union(const Rect& rect);
    void Union(const Region& other);
    void Subtract(const Rect& rect);
    void Intersect(const Rect& rect);

    bool Contains(int x, int y) const;
    // The smallest rectangle holding the whole region ({0, 0, 0, 0} when empty).
    Rect Bounds() const;
    // Pixels covered.
    long long Area() const;

    const std::vector<Rect>& Rects() const { return m_rects; }
    template <typename Function>
    void ForEach(Function&& function) const {
        for (const Rect& r : m_rects) {
            function(r);
        }
    }

private:
    // Merges neighbours that together form a rectangle, to keep the list short.
    void Coalesce();

    std::vector<Rect> m_rects; // non-empty, pairwise disjoint
};

} // namespace vt2
