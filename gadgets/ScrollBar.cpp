/*
 * Builds a slider from two ScrollBarButton arrows and a Button thumb, all children, and keeps
 * thumb position and value in step both ways. ThumbOffsetFor maps a value to a pixel offset along
 * the bar, and ValueAtOffset maps a dragged offset back to whole steps. Arrow clicks and thumb
 * presses, moves and releases arrive as memos in HandleMemo; presses on the track beside the thumb
 * arrive through MouseDown and page the value. Each user change passes through ReportIfChanged,
 * which sends ScrollMemo only when the value differs from before.
 */
#include "gadgets/ScrollBar.h"

#include "framework/Draw.h"
#include "gadgets/Button.h"
#include "gadgets/ScrollBarButton.h"
#include "gadgets/Style.h"

#include <algorithm>

namespace vt2 {

ScrollBar::ScrollBar(const char* name, int width, int height, int orientation)
    : Gadget(name), m_orientation(orientation == kVertical ? kVertical : kHorizontal) {
    SetSize(width, height);
    const bool vertical = IsVertical();
    m_up = new ScrollBarButton("Up", vertical ? ScrollBarButton::kUp : ScrollBarButton::kLeft);
    m_down = new ScrollBarButton("Down", vertical ? ScrollBarButton::kDown : ScrollBarButton::kRight);
    m_thumb = new Button("Thumb", nullptr);
    m_up->SetBevel(4);
    m_down->SetBevel(4);
    m_thumb->SetBevel(2);
    for (ScrollBarButton* arrow : {m_up, m_down}) {
        arrow->SetAutoRepeat(kArrowRepeatMs);
        arrow->SetVisible(true);
        AddChildBack(arrow);
    }
    m_thumb->SetVisible(true);
    AddChildBack(m_thumb);
    Layout();
}

void ScrollBar::SetPointerEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    Gadget::SetPointerEnabled(enabled);
    m_up->SetPointerEnabled(enabled);
    m_down->SetPointerEnabled(enabled);
    m_thumb->SetPointerEnabled(enabled);
    if (!enabled) {
        m_pressedPart = 0;
    }
    Invalidate(true);
}

void ScrollBar::OnMoved() {
    Gadget::OnMoved();
    // Compares with the size Layout last recorded, so moving the bar without resizing it does not
    // lay it out again.
    if (Width() != m_laidWidth || Height() != m_laidHeight) {
        Layout();
    }
}

void ScrollBar::Layout() {
    if (m_up == nullptr) {
        return; // still being built
    }
    m_laidWidth = Width();
    m_laidHeight = Height();
    const int t = Thickness();
    for (Button* b : {static_cast<Button*>(m_up), static_cast<Button*>(m_down), m_thumb}) {
        b->SetSize(t, t);
    }
    m_up->MoveTo(0, 0);
    if (IsVertical()) {
        m_down->MoveTo(0, Length() - t);
    } else {
        m_down->MoveTo(Length() - t, 0);
    }
    PlaceThumb(ThumbOffsetFor(m_value));
}

// Multiplies in 64 bits before dividing. On a 20x200 vertical bar with range 0..9, travel is 140.
// Value 0 gives 20, just past the up arrow. Value 9 gives 20 + 9 x 140 / 9 = 160, so the thumb
// ends at 180, where the down arrow starts. An empty range puts the thumb at 20.
int ScrollBar::ThumbOffsetFor(int value) const {
    const int t = Thickness();
    if (m_maximum <= m_minimum) {
        return t;
    }
    const long long along = (static_cast<long long>(value) - m_minimum) * Travel() /
                            (static_cast<long long>(m_maximum) - m_minimum);
    return t + static_cast<int>(along);
}

// Inverts ThumbOffsetFor, rounding down to a whole step and clamping to the range. With the same
// bar and range, offset 90 gives (90 - 20) x 9 / (1 x 140) = 4. An empty range or a track with no
// room gives the minimum.
int ScrollBar::ValueAtOffset(int offset) const {
    const int travel = Travel();
    if (m_maximum <= m_minimum || travel <= 0) {
        return m_minimum;
    }
    // Whole steps of step x travel / range pixels each, counted exactly: a
    // step may be a fraction of a pixel when the range outnumbers the track.
    const long long range = static_cast<long long>(m_maximum) - m_minimum;
    const long long steps =
        (static_cast<long long>(offset) - Thickness()) * range / (static_cast<long long>(m_step) * travel);
    const long long value = m_minimum + steps * m_step;
    return static_cast<int>(std::clamp<long long>(value, m_minimum, m_maximum));
}

int ScrollBar::ThumbOffset() const {
    return IsVertical() ? m_thumb->Y() : m_thumb->X();
}

void ScrollBar::PlaceThumb(int offset) {
    const int x = IsVertical() ? 0 : offset, y = IsVertical() ? offset : 0;
    if (m_thumb->X() != x || m_thumb->Y() != y) {
        m_thumb->MoveTo(x, y);
        Invalidate(true); // the pressed part of the track follows the thumb
    }
}

void ScrollBar::SetValue(int value) {
    m_value = std::clamp(value, m_minimum, m_maximum);
    PlaceThumb(ThumbOffsetFor(m_value));
}

void ScrollBar::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    // Re-applying the current value clamps it into the new range and moves the thumb, whose offset
    // depends on the range.
    SetValue(m_value);
}

void ScrollBar::SetStep(int step) {
    m_step = std::max(1, step);
}

void ScrollBar::SetPage(int page) {
    m_page = page;
}

void ScrollBar::SetFaceColor(Colour colour) {
    m_face = colour;
    m_up->SetFaceColor(colour);
    m_down->SetFaceColor(colour);
    m_thumb->SetFaceColor(colour);
    Invalidate(true);
}

void ScrollBar::SetArrowColor(Colour colour) {
    m_arrow = colour;
    m_up->SetArrowColor(colour);
    m_down->SetArrowColor(colour);
}

void ScrollBar::SetButtonBevels(int up, int down, int thumb) {
    m_up->SetBevel(up);
    m_down->SetBevel(down);
    m_thumb->SetBevel(thumb);
}

void ScrollBar::ReportIfChanged(int before) {
    if (m_value != before) {
        ScrollMemo memo(this);
        ReportToParent(memo);
    }
}

bool ScrollBar::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    // An arrow click moves one step, toward the minimum for Up. SetValue clamps, so a click at a
    // limit changes nothing and reports nothing.
    if (memo.IsA(ClickMemo::kTypeName) && (source == m_up || source == m_down)) {
        const int before = m_value;
        SetValue(m_value + (source == m_up ? -m_step : m_step));
        ReportIfChanged(before);
        return true;
    }
    if (source != m_thumb) {
        return false;
    }
    if (memo.IsA(MouseDownMemo::kTypeName)) {
        m_pressOffset = ThumbOffset();
        m_pressValue = m_value;
        return true;
    }
    if (memo.IsA(MouseUpMemo::kTypeName)) {
        // On release the thumb snaps to its value's offset, a whole step, instead of staying
        // between steps as it may during a drag.
        PlaceThumb(ThumbOffsetFor(m_value));
        return true;
    }
    if (memo.IsA(MouseMoveMemo::kTypeName)) {
        const auto& move = static_cast<MouseMoveMemo&>(memo);
        if (!move.Pressed() || !IsEnabled()) {
            return true;
        }
        const int before = m_value;
        const int t = Thickness();
        const int along = IsVertical() ? move.Y() : move.X();
        const int across = IsVertical() ? move.X() : move.Y();
        // The pointer counts as on the bar from kDragSlack pixels before its near side to
        // kDragSlack past its far side: -50 to 70 across a bar 20 thick.
        if (across > -kDragSlack - 1 && across <= t + kDragSlack) {
            // The thumb follows the pointer only by moves that keep it on the
            // track; a move past either end leaves it (and the value) where
            // it is, so the thumb stops short of the end until the pointer
            // comes back to where it can follow.
            const int hi = std::max(t, Length() - 2 * t);
            // hi is the last thumb position, 160 on a 20x200 bar. The move's along coordinate,
            // less half a thickness, is added to the thumb's offset: a thumb at 50 and a move at
            // 15 give 55.
            const int moved = ThumbOffset() + along - t / 2;
            if (moved >= t && moved <= hi) {
                PlaceThumb(moved);
                m_value = ValueAtOffset(moved);
            } else if (ThumbOffset() < t || ThumbOffset() > hi) {
                const int offset = std::clamp(ThumbOffset(), t, hi);
                PlaceThumb(offset);
                m_value = ValueAtOffset(offset);
            }
        } else {
            // Strayed off the bar: back to where the drag began.
            PlaceThumb(m_pressOffset);
            m_value = m_pressValue;
        }
        ReportIfChanged(before);
        return true;
    }
    return false;
}

void ScrollBar::MouseDown(int x, int y, int) {
    const int at = IsVertical() ? y : x;
    const int before = m_value;
    // The page is cut to whole steps. Page 3 with step 2 jumps 2, and a page smaller than the step
    // jumps nothing.
    const int jump = m_page / m_step * m_step;
    if (at <= ThumbOffset()) {
        m_pressedPart = 2;
        SetValue(m_value - jump);
    } else {
        m_pressedPart = 1;
        SetValue(m_value + jump);
    }
    ReportIfChanged(before);
    Invalidate(true);
}

void ScrollBar::MouseUp(int, int, int) {
    if (m_pressedPart != 0) {
        m_pressedPart = 0;
        Invalidate(true);
    }
}

void ScrollBar::Draw(const Rect& clip) {
    SetColor(ScaleColour(m_face, 0.6));
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    if (m_pressedPart == 0) {
        return;
    }
    const int thumb = ThumbOffset();
    // Part 2 runs from the bar's start to the thumb, and part 1 from the thumb's end to the bar's
    // end. Only that span, clipped, is repainted lighter than the 0.6-scaled track.
    const int from = m_pressedPart == 2 ? 0 : thumb + Thickness();
    const int to = m_pressedPart == 2 ? thumb : Length();
    Rect part = IsVertical() ? Rect{0, from, Width(), to} : Rect{from, 0, to, Height()};
    part = part.Intersect(clip);
    if (!part.IsEmpty()) {
        SetColor(ScaleColour(m_face, 1.2));
        FillRect(part.left, part.top, part.right, part.bottom);
    }
}

} // namespace vt2
