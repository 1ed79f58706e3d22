/*
 * Paints a Button, then an arrow over it in the arrow colour, built from lines that widen by one
 * pixel on each side per row.
 */
#include "gadgets/ScrollBarButton.h"

#include "framework/Draw.h"

namespace vt2 {

ScrollBarButton::ScrollBarButton(const char* name, int direction)
    : Button(name, nullptr), m_direction(direction) {}

void ScrollBarButton::SetArrowColor(Colour colour) {
    m_arrow = colour;
    Invalidate(true);
}

void ScrollBarButton::Draw(const Rect& clip) {
    Button::Draw(clip);
    const int w = Width(), h = Height();
    SetColor(m_arrow);
    // Draws h / 3 lines. On an 18-high up arrow, rows 6 to 11 widen from 1 to 11 pixels, so the
    // tip points up. Any direction other than the first three draws a right arrow.
    for (int i = 0; i < h / 3; ++i) {
        switch (m_direction) {
        case kUp:
            Line(w / 2 - i, h / 3 + i, w / 2 + i, h / 3 + i);
            break;
        case kDown:
            Line(w / 2 - i, 2 * h / 3 - i, w / 2 + i, 2 * h / 3 - i);
            break;
        case kLeft:
            Line(w / 3 + i, h / 2 - i, w / 3 + i, h / 2 + i);
            break;
        default:
            Line(2 * w / 3 - i, h / 2 - i, 2 * w / 3 - i, h / 2 + i);
            break;
        }
    }
}

} // namespace vt2
