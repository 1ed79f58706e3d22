/*
 * Keeps a SimpleList and up to two scroll bars laid out together inside the list box. Every row
 * change, resize or bar setting ends in UpdateBars. UpdateBars decides which bars are needed,
 * creates or destroys them, lays the parts out with PlaceParts and ranges each bar with RangeBar.
 * Bar movements come back as ScrollMemo from a child bar and become list offsets. Clicks on the
 * list are reported to the parent as coming from the list box.
 */
#include "gadgets/ListBox.h"

#include "gadgets/ScrollBar.h"
#include "platform/Text.h"

#include <algorithm>

namespace vt2 {

ListBox::ListBox(const char* name) : Gadget(name) {
    // The area starts at the list box's current size; UpdateBars then narrows it for any bar it
    // adds.
    m_area = new SimpleList("ListArea");
    m_area->SetSize(Width(), Height());
    m_area->SetVisible(true);
    AddChildBack(m_area);
    UpdateBars();
}

ListBox::ListBox(const char* name, int width, int height) : ListBox(name) {
    SetSize(width, height);
}

void ListBox::OnMoved() {
    Gadget::OnMoved();
    // Only a change of size lays the parts out again. A plain move keeps them, since they sit at
    // positions inside the list box.
    if (m_area != nullptr && (Width() != m_laidWidth || Height() != m_laidHeight)) {
        UpdateBars();
    }
}

void ListBox::AddRow(Gadget* row, const RowComparator& comparator) {
    m_area->AddRow(row, comparator);
    UpdateBars();
}

void ListBox::InsertRowBefore(Gadget* row, Gadget* before) {
    m_area->InsertRowBefore(row, before);
    UpdateBars();
}

void ListBox::RemoveRow(int index, bool destroy) {
    m_area->RemoveRow(index, destroy);
    UpdateBars();
}

void ListBox::RemoveAll() {
    m_area->RemoveAll();
    UpdateBars();
}

void ListBox::SetFlow(bool flow) {
    m_area->SetFlow(flow);
    UpdateBars();
}

void ListBox::ScrollVerticalTo(int value) {
    // Without an enabled bar nothing scrolls. The list follows the bar's value read back after
    // SetValue, so it gets the clamped value rather than the one asked for.
    if (m_vBar != nullptr && m_vBar->IsEnabled()) {
        m_vBar->SetValue(value);
        m_area->ScrollVertical(m_vBar->Value());
    }
}

void ListBox::ScrollHorizontalTo(int value) {
    if (m_hBar != nullptr && m_hBar->IsEnabled()) {
        m_hBar->SetValue(value);
        m_area->ScrollHorizontal(m_hBar->Value());
    }
}

void ListBox::SetBarSizes(int verticalWidth, int horizontalHeight) {
    // Negative thicknesses become 0.
    m_vBarWidth = std::max(0, verticalWidth);
    m_hBarHeight = std::max(0, horizontalHeight);
    UpdateBars();
}

void ListBox::SetAutoBars(bool vertical, bool horizontal) {
    m_autoV = vertical;
    m_autoH = horizontal;
    UpdateBars();
}

void ListBox::SetKeepBars(bool keep) {
    m_keepBars = keep;
    UpdateBars();
}

void ListBox::SetScrollSteps(int vertical, int horizontal) {
    // Steps below 1 become 1, which keeps the division in RangeBar from dividing by zero.
    m_vStep = std::max(1, vertical);
    m_hStep = std::max(1, horizontal);
    UpdateBars();
}

void ListBox::SetBarColors(Colour face, Colour arrow) {
    // Stored as well as applied, so a bar that MakeBar creates later gets the same colours.
    m_barFace = face;
    m_barArrow = arrow;
    for (ScrollBar* bar : {m_vBar, m_hBar}) {
        if (bar != nullptr) {
            bar->SetFaceColor(face);
            bar->SetArrowColor(arrow);
        }
    }
}

void ListBox::SetBarBevels(int up, int down, int thumb) {
    m_upBevel = up;
    m_downBevel = down;
    m_thumbBevel = thumb;
    for (ScrollBar* bar : {m_vBar, m_hBar}) {
        if (bar != nullptr) {
            bar->SetButtonBevels(up, down, thumb);
        }
    }
}

ScrollBar* ListBox::MakeBar(const char* name, int orientation) {
    const bool vertical = orientation == ScrollBar::kVertical;
    auto* bar = vertical ? new ScrollBar(name, m_vBarWidth, Height(), orientation)
                         : new ScrollBar(name, Width(), m_hBarHeight, orientation);
    bar->SetStep(vertical ? m_vStep : m_hStep);
    bar->SetButtonBevels(m_upBevel, m_downBevel, m_thumbBevel);
    bar->SetFaceColor(m_barFace);
    bar->SetArrowColor(m_barArrow);
    // Each bar starts against its edge at the box's full length. PlaceParts later shortens it once
    // the other bar is known.
    bar->MoveTo(vertical ? Width() - m_vBarWidth : 0, vertical ? 0 : Height() - m_hBarHeight);
    bar->SetVisible(true);
    AddChildFront(bar);
    return bar;
}

void ListBox::DropBar(ScrollBar*& bar) {
    // Destroys the bar and nulls the caller's member, so later passes and RangeBar see the bar as
    // gone.
    bar->Destroy();
    bar = nullptr;
}

void ListBox::PlaceParts() {
    const int w = Width(), h = Height();
    // A bar's thickness counts only while the bar exists. Example: a 200 by 100 box with only a
    // 15-wide vertical bar gives the area 185 by 100, and the bar 15 by 100 at x = 185.
    const int barW = m_vBar != nullptr ? m_vBarWidth : 0;
    const int barH = m_hBar != nullptr ? m_hBarHeight : 0;
    auto fit = [](Gadget* g, int x, int y, int width, int height) {
        width = std::max(0, width);
        height = std::max(0, height);
        // Only what differs is moved or resized, so repeated layouts leave parts already in place
        // untouched.
        if (g->X() != x || g->Y() != y) {
            g->MoveTo(x, y);
        }
        if (g->Width() != width || g->Height() != height) {
            g->SetSize(width, height);
        }
    };
    fit(m_area, 0, 0, w - barW, h - barH);
    if (m_vBar != nullptr) {
        fit(m_vBar, w - barW, 0, barW, h - barH);
    }
    if (m_hBar != nullptr) {
        fit(m_hBar, 0, h - barH, w - barW, barH);
    }
}

void ListBox::UpdateBars() {
    // Guards against re-entry while bars are being made, placed and ranged, and does nothing
    // before the area exists.
    if (m_updating || m_area == nullptr) {
        return;
    }
    m_updating = true;
    // The size laid out for is noted so OnMoved can tell a resize from a move.
    m_laidWidth = Width();
    m_laidHeight = Height();
    bool needV = false, needH = false;
    // A bar that comes or goes changes the area's size and so what it needs;
    // bars only come in one pass and go in another, so this settles quickly.
    for (int pass = 0; pass < 4; ++pass) {
        // Example: adding a vertical bar narrows the area, so a wide row may overflow and call for
        // a horizontal bar on the next pass. A pass with no change ends the loop, and at most four
        // passes run.
        needV = m_autoV && m_area->NeedsVerticalScrolling();
        needH = m_autoH && m_area->NeedsHorizontalScrolling();
        bool changed = false;
        if (needV && m_vBar == nullptr) {
            m_vBar = MakeBar("VBar", ScrollBar::kVertical);
            changed = true;
        } else if (!needV && m_vBar != nullptr && !m_keepBars) {
            DropBar(m_vBar);
            changed = true;
        }
        if (needH && m_hBar == nullptr) {
            m_hBar = MakeBar("HBar", ScrollBar::kHorizontal);
            changed = true;
        } else if (!needH && m_hBar != nullptr && !m_keepBars) {
            DropBar(m_hBar);
            changed = true;
        }
        PlaceParts();
        if (!changed) {
            break;
        }
    }
    // The ranges use the area's size after the final layout.
    RangeBar(m_vBar, needV, m_area->ContentHeight(), m_area->Height(), m_vStep, true);
    RangeBar(m_hBar, needH, m_area->ContentWidth(), m_area->Width(), m_hStep, false);
    m_updating = false;
}

void ListBox::RangeBar(ScrollBar* bar, bool needed, int content, int visible, int step, bool vertical) {
    int offset = 0;
    if (bar != nullptr) {
        if (needed) {
            bar->SetPointerEnabled(true);
            bar->SetStep(step);
            bar->SetPage(visible);
            // Counts whole steps of hidden content, then adds one step. Example: content 250,
            // visible 100 and step 20 give (150 / 20 + 1) * 20 = 160.
            bar->SetRange(0, ((content - visible) / step + 1) * step);
            // The list is scrolled to the bar's current value, so its position carries across
            // updates.
            offset = bar->Value();
        } else {
            bar->SetValue(0);
            bar->SetPointerEnabled(false);
        }
    }
    // With no bar, or one not needed, the offset is 0 and the rows go back to the top or left
    // edge.
    if (vertical) {
        m_area->ScrollVertical(offset);
    } else {
        m_area->ScrollHorizontal(offset);
    }
}

bool ListBox::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    // Only scroll memos from this box's own bars are taken. The bar's name picks the axis, and the
    // scroll is then reported with the list box as its source.
    if (memo.IsA(ScrollMemo::kTypeName) && source != nullptr && source->Parent() == this &&
        source->IsA(ScrollBar::kTypeName)) {
        const int value = static_cast<ScrollBar*>(source)->Value();
        if (EqualsNoCase(source->Name(), "VBar")) {
            m_area->ScrollVertical(value);
        } else if (EqualsNoCase(source->Name(), "HBar")) {
            m_area->ScrollHorizontal(value);
        }
        ScrollMemo out(this);
        ReportToParent(out);
        return true;
    }
    // Clicks on the area are sent on with the list box as their source.
    if (source == m_area && memo.IsA(ClickMemo::kTypeName)) {
        ClickMemo out(this, 1);
        ReportToParent(out);
        return true;
    }
    if (source == m_area && memo.IsA(DblClickMemo::kTypeName)) {
        DblClickMemo out(this, 1);
        ReportToParent(out);
        return true;
    }
    // Any other memo is passed to the parent unchanged, and false is returned.
    ReportToParent(memo);
    return false;
}

} // namespace vt2
