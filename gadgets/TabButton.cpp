/*
 * A square arrow button whose pressed state swaps its fill and outline colours; mouse events go to
 * the parent as memos, and the tab bar scrolls on the press.
 */
#include "gadgets/TabButton.h"

#include "framework/Draw.h"
#include "framework/Memo.h"

namespace vt2 {

TabButton::TabButton(const char* name, char arrow) : Gadget(name), m_arrow(arrow) {}

void TabButton::SetVisible(bool visible) {
    if (!visible) {
        // A press cut short by hiding is not drawn as still pressed when the button shows again.
        m_pressed = false;
    }
    Gadget::SetVisible(visible);
}

void TabButton::Draw(const Rect& clip) {
    const int w = Width(), h = Height();
    SetColor(m_pressed ? m_a : m_b);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(m_pressed ? m_b : m_a);
    FrameRect(0, 0, w, h);
    // Two lines meeting at the middle of the side the arrow points to.
    const int tail = m_arrow == '<' ? 3 * w / 4 : w / 4;
    const int tip = m_arrow == '<' ? w / 4 : 3 * w / 4;
    Line(tail, h / 4, tip, h / 2);
    Line(tail, 3 * h / 4, tip, h / 2);
}

void TabButton::MouseDown(int x, int y, int buttons) {
    m_pressed = true;
    Invalidate(true);
    MouseDownMemo memo(this, buttons, x, y);
    ReportToParent(memo);
}

void TabButton::MouseUp(int x, int y, int buttons) {
    m_pressed = false;
    Invalidate(true);
    MouseUpMemo memo(this, buttons, x, y);
    ReportToParent(memo);
}

void TabButton::MouseMove(int x, int y) {
    MouseMoveMemo memo(this, m_pressed, x, y);
    ReportToParent(memo);
}

void TabButton::MouseEnter() {
    Gadget::MouseEnter();
    MouseEnterMemo memo(this);
    ReportToParent(memo);
}

void TabButton::MouseLeave() {
    Gadget::MouseLeave();
    MouseLeaveMemo memo(this);
    ReportToParent(memo);
}

void TabButton::SetColors(Colour a, Colour b) {
    m_a = a;
    m_b = b;
    Invalidate(true);
}

} // namespace vt2
