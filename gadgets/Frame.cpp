/*
 * Paints a frame in two steps: the fill over the clip rectangle, then, when the border is on, a
 * line along each chosen side. Each setter stores its value and repaints.
 */
#include "gadgets/Frame.h"

#include "framework/Draw.h"

namespace vt2 {

Frame::Frame(const char* name) : Gadget(name) {}

void Frame::Draw(const Rect& clip) {
    SetColor(m_fill);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    if (!m_borderShown) {
        return;
    }
    // The border lies on the outermost pixels inside the frame. A 10 by 4 frame draws its right
    // side at x = 9 and its bottom side at y = 3.
    const int right = Width() - 1, bottom = Height() - 1;
    SetColor(m_border);
    if (m_sides & kLeft) {
        Line(0, 0, 0, bottom);
    }
    if (m_sides & kTop) {
        Line(0, 0, right, 0);
    }
    if (m_sides & kRight) {
        Line(right, 0, right, bottom);
    }
    if (m_sides & kBottom) {
        Line(0, bottom, right, bottom);
    }
}

void Frame::SetFillColor(Colour colour) {
    m_fill = colour;
    Invalidate(true);
}

void Frame::SetBorderColor(Colour colour) {
    m_border = colour;
    Invalidate(true);
}

void Frame::SetBorder(bool shown) {
    m_borderShown = shown;
    Invalidate(true);
}

void Frame::SetBorderSides(int sides) {
    m_sides = sides;
    Invalidate(true);
}

} // namespace vt2
