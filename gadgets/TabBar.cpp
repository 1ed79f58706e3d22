/*
 * Lays out a TabList between two square arrow buttons as tall as the bar and scrolls the list
 * through them. Layout reruns after every change that can alter the total tab width, and OnMoved
 * reruns it only when the size differs from the last layout. Tab selections pass up unchanged;
 * every arrow memo is consumed, but only a press scrolls.
 */
#include "gadgets/TabBar.h"

#include <algorithm>

namespace vt2 {

TabBar::TabBar(const char* name)
    : Gadget(name), m_tabs(new TabList("tabs")), m_left(new TabButton("left", '<')),
      m_right(new TabButton("right", '>')) {
    m_tabs->SetVisible(true);
    AddChildBack(m_tabs);
    AddChildFront(m_left);
    AddChildFront(m_right);
    Layout();
}

void TabBar::OnMoved() {
    Gadget::OnMoved();
    if (Width() != m_laidWidth || Height() != m_laidHeight) {
        Layout();
    }
}

void TabBar::Layout() {
    const int w = Width(), h = Height();
    m_laidWidth = w;
    m_laidHeight = h;
    const int total = m_tabs->TotalWidth();
    bool leftShown = false, rightShown = false;
    // Example: width 200, height 20, tabs 300 wide, offset 50: the left arrow shows, 180 remains,
    // 250 lies beyond the offset, so the right arrow shows too and the tabs get 160 pixels at x =
    // 20.
    if (total >= w) {
        const int offset = m_tabs->ScrollOffset();
        leftShown = offset > 0;
        const int remaining = w - (leftShown ? h : 0);
        rightShown = total - offset > remaining;
    }
    const int leftWidth = leftShown ? h : 0;
    const int rightWidth = rightShown ? h : 0;
    // Moves and resizes only on change; width is clamped at 0 for a bar narrower than its arrows.
    auto place = [](Gadget* g, int x, int width, int height) {
        width = std::max(width, 0);
        if (g->X() != x || g->Y() != 0) {
            g->MoveTo(x, 0);
        }
        if (g->Width() != width || g->Height() != height) {
            g->SetSize(width, height);
        }
    };
    place(m_left, 0, h, h);
    place(m_right, w - h, h, h);
    m_left->SetVisible(leftShown);
    m_right->SetVisible(rightShown);
    place(m_tabs, leftWidth, w - leftWidth - rightWidth, h);
}

void TabBar::ScrollLeft() {
    int offset = m_tabs->ScrollOffset() - Width() / 4;
    // Example at width 200 and height 20: an offset of 60 becomes 10, below the height, so it
    // snaps to 0.
    if (offset < Height()) {
        offset = 0;
    }
    m_tabs->SetScrollOffset(offset);
    Layout();
}

void TabBar::ScrollRight() {
    // Example: tabs 300 wide on a 200 bar give a limit of 140, so offset 100 steps to 140, not
    // 150; a negative limit becomes 0.
    const int limit = m_tabs->TotalWidth() - 4 * Width() / 5;
    const int offset = std::min(m_tabs->ScrollOffset() + Width() / 4, limit);
    m_tabs->SetScrollOffset(std::max(offset, 0));
    Layout();
}

void TabBar::AddTab(const std::string& text) {
    m_tabs->AddTab(text);
    Layout();
}

void TabBar::RemoveTab(int index) {
    m_tabs->RemoveTab(index);
    Layout();
}

void TabBar::SetFont(const char* name) {
    m_tabs->SetFont(name);
    Layout();
}

bool TabBar::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (source == m_tabs && memo.IsA(TabSelectMemo::kTypeName)) {
        ReportToParent(memo);
        return true;
    }
    if (source == m_left || source == m_right) {
        if (memo.IsA(MouseDownMemo::kTypeName)) {
            if (source == m_left) {
                ScrollLeft();
            } else {
                ScrollRight();
            }
        }
        return true;
    }
    return false;
}

} // namespace vt2
