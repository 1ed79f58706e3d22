/*
 * Keeps a region as a list of disjoint rectangles. Union cuts each new rectangle into the pieces
 * no existing rectangle covers. Subtraction splits every rectangle around the cut, and
 * intersection clips each one. After union and subtraction, neighbours that line up exactly are
 * merged again. Because the rectangles never overlap, Area can add up their areas without counting
 * a pixel twice.
 */
#include "device/Region.h"

#include <algorithm>

namespace vt2 {

namespace {

// Appends the parts of r outside cut (up to four) to out.
void AppendDifference(const Rect& r, const Rect& cut, std::vector<Rect>& out) {
    // With no overlap, r survives whole.
    if (!r.Intersects(cut)) {
        out.push_back(r);
        return;
    }
    // The top and bottom bands take r's full width, so the left and right pieces only span the
    // rows the cut shares with r and the pieces never overlap; r {0,0,10,10} cut by {3,4,6,8}
    // gives {0,0,10,4}, {0,8,10,10}, {0,4,3,8} and {6,4,10,8}.
    if (cut.top > r.top) {
        out.push_back({r.left, r.top, r.right, cut.top});
    }
    if (cut.bottom < r.bottom) {
        out.push_back({r.left, cut.bottom, r.right, r.bottom});
    }
    const int top = std::max(r.top, cut.top);
    const int bottom = std::min(r.bottom, cut.bottom);
    if (cut.left > r.left) {
        out.push_back({r.left, top, cut.left, bottom});
    }
    if (cut.right < r.right) {
        out.push_back({cut.right, top, r.right, bottom});
    }
}

} // namespace

void Region::Union(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    // Rectangles the new one covers go; then the new one is cut around the rest.
    std::erase_if(m_rects, [&](const Rect& r) { return rect.Contains(r); });
    // The pieces start as the whole new rectangle and are cut against every kept rectangle in
    // turn, so whatever is appended is disjoint from the list.
    std::vector<Rect> pieces{rect};
    std::vector<Rect> next;
    for (const Rect& existing : m_rects) {
        next.clear();
        for (const Rect& piece : pieces) {
            AppendDifference(piece, existing, next);
        }
        pieces.swap(next);
        // The new rectangle lies wholly inside existing coverage: nothing to add and nothing to
        // merge.
        if (pieces.empty()) {
            return;
        }
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
    Coalesce();
}

void Region::Union(const Region& other) {
    // Union with itself changes nothing, and looping over m_rects while Union(r) inserts into and
    // erases from it would invalidate the loop.
    if (&other == this) {
        return;
    }
    for (const Rect& r : other.m_rects) {
        Union(r);
    }
}

void Region::Subtract(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    std::vector<Rect> out;
    // Each rectangle the cut hits can yield up to four pieces, so this is only a starting size.
    out.reserve(m_rects.size() + 4);
    for (const Rect& r : m_rects) {
        AppendDifference(r, rect, out);
    }
    m_rects.swap(out);
    Coalesce();
}

// No Coalesce here: clipping disjoint rectangles keeps them disjoint, though strips that could
// merge stay separate.
void Region::Intersect(const Rect& rect) {
    std::vector<Rect> out;
    for (const Rect& r : m_rects) {
        const Rect common = r.Intersect(rect);
        if (!common.IsEmpty()) {
            out.push_back(common);
        }
    }
    m_rects.swap(out);
}

bool Region::Contains(int x, int y) const {
    return std::any_of(m_rects.begin(), m_rects.end(), [&](const Rect& r) { return r.Contains(x, y); });
}

Rect Region::Bounds() const {
    if (m_rects.empty()) {
        return {};
    }
    // Seeding with the first rectangle keeps the empty {0,0,0,0} from pulling the bounds to the
    // origin.
    Rect b = m_rects.front();
    for (const Rect& r : m_rects) {
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
             std::max(b.bottom, r.bottom)};
    }
    return b;
}

long long Region::Area() const {
    long long area = 0;
    for (const Rect& r : m_rects) {
        // Widened before multiplying so a large rectangle's area cannot overflow int.
        area += static_cast<long long>(r.Width()) * r.Height();
    }
    return area;
}

// The scan restarts after every merge, because erasing shifts the indices and the grown rectangle
// may now line up with one checked earlier; {0,0,5,5} and {5,0,10,5} share top and bottom and
// touch at x 5, so they become {0,0,10,5}.
void Region::Coalesce() {
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < m_rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < m_rects.size(); ++j) {
                // Only index j > i is erased before the break, so a stays valid.
                Rect& a = m_rects[i];
                const Rect& b = m_rects[j];
                const bool sideBySide =
                    a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
                const bool stacked =
                    a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
                if (sideBySide || stacked) {
                    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                         std::max(a.bottom, b.bottom)};
                    m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

} // namespace vt2
