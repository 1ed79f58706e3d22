/*
 * Keeps gadget rows as children in order and tracks their count, content size, selection and an
 * anchor: the first shown row with its content top and index. Layout places every row, in one
 * column or in flow columns. In one column, appends, removals and vertical scrolls instead go
 * through ShowWindow, which walks from the nearest known row and places only the rows in view.
 * m_busy marks changes the list makes itself, so ChildLost treats only other departures as stale.
 * Most operations first run a pending Layout so the counts they adjust are current.
 */
#include "gadgets/SimpleList.h"

#include <algorithm>
#include <cstdlib>

namespace vt2 {

SimpleList::SimpleList(const char* name) : Gadget(name) {
    // Rows are laid out side by side or one below the other, never on top of each other.
    SetChildrenDisjoint(true);
}

void SimpleList::OnMoved() {
    Gadget::OnMoved();
    if (Width() != m_laidWidth || Height() != m_laidHeight) {
        Layout();
    }
}

void SimpleList::Tick(uint32_t) {
    // A row that left behind the list's back is laid out here, at most once per tick, since Layout
    // clears m_stale.
    if (m_stale) {
        Layout();
    }
}

void SimpleList::ChildLost(Gadget* gadget) {
    // Only a direct row that leaves while the list is not busy marks the layout stale; the list's
    // own removals are already accounted for.
    if (!m_busy && gadget->Parent() == this) {
        m_stale = true; // the first shown row may be the one going
        m_firstShown = nullptr;
        // A row leaving on its own (destroyed, detached) takes the selection
        // with it, or the selection moves up with its own row; it never
        // passes to a neighbour. A row that is only hidden stays a row.
        if (gadget->HasFlag(kLeaving) && m_selected >= 0) {
            const int index = IndexOf(gadget);
            // With row 5 selected, a departing row 2 moves the selection to 4; a departing row 5
            // clears it.
            if (index == m_selected) {
                m_selected = -1;
            } else if (index >= 0 && index < m_selected) {
                --m_selected;
            }
        }
    }
    Gadget::ChildLost(gadget);
}

void SimpleList::AddRow(Gadget* row, const RowComparator& comparator) {
    Gadget* before = nullptr;
    if (comparator) {
        for (Gadget* existing = FirstChild(); existing != nullptr; existing = existing->NextSibling()) {
            // Skipping the row itself lets a row already in the list be re-sorted against the
            // others.
            if (existing != row && comparator(row, existing) < 0) {
                before = existing;
                break;
            }
        }
    }
    Link(row, before);
}

void SimpleList::InsertRowBefore(Gadget* row, Gadget* before) {
    Link(row, before != nullptr && before->Parent() == this ? before : nullptr);
}

void SimpleList::Link(Gadget* row, Gadget* before) {
    // Refuses a row that would make the list its own child or descendant, and a row placed before
    // itself.
    if (row == nullptr || row == this || row->IsDead() || IsDescendantOf(row) || row == before) {
        return;
    }
    if (m_stale) {
        Layout();
    }
    if (row->Parent() == this) {
        // The row leaves its old place through RemoveRow, which keeps count, widths and selection
        // up to date; a selected row loses its selection this way.
        RemoveRow(IndexOf(row), false); // moving a row within the list
    }
    if (before == nullptr && !m_flow) {
        // Appended below the last row: nothing else moves. The row is placed
        // before it joins, so it paints once, where it belongs.
        const int top = m_contentHeight, y = top - m_vOffset;
        const bool inside = y + row->Height() > 0 && y < Height();
        m_busy = true;
        row->SetVisible(inside);
        row->MoveTo(-m_hOffset, y);
        AddChildBack(row);
        m_busy = false;
        if (row->Parent() != this) {
            return; // this list is dead: the row was destroyed
        }
        ++m_rowsPlaced;
        ++m_rowCount;
        m_contentHeight += row->Height();
        CountWidth(row->Width());
        // The new row becomes the anchor only when nothing was shown yet, for instance in an empty
        // list; otherwise the existing anchor stays.
        if (inside && m_firstShown == nullptr) {
            m_firstShown = row;
            m_firstShownTop = top;
            m_firstShownIndex = m_rowCount - 1;
        }
        return;
    }
    m_busy = true;
    row->SetVisible(false); // shown by the layout if it lands in view
    if (before != nullptr) {
        const int index = IndexOf(before);
        row->InsertBefore(before);
        // The index is taken before inserting. With row 3 selected, a row inserted before row 2 or
        // row 3 moves the selection to 4.
        if (row->Parent() == this && m_selected >= index) {
            ++m_selected;
        }
    } else {
        AddChildBack(row);
    }
    m_busy = false;
    if (row->Parent() == this) {
        Layout();
    }
}

void SimpleList::RemoveRow(int index, bool destroy) {
    if (m_stale) {
        Layout();
    }
    Gadget* row = RowAt(index);
    if (row == nullptr) {
        return;
    }
    // The selected row is told first and may leave on its own while handling the memo; then Layout
    // rebuilds the counts instead of adjusting them.
    if (index == m_selected) {
        m_selected = -1;
        ListItemUnSelectMemo memo(this);
        row->HandleMemo(memo);
        if (row->Parent() != this || m_stale) {
            Layout(); // the row left on its own
            return;
        }
    } else if (index < m_selected) {
        --m_selected;
    }
    const int height = row->Height();
    const bool column = !m_flow;
    // The rows shown before removal are kept so ShowWindow can hide those that end up out of view.
    std::vector<Gadget*> shown;
    if (column) {
        shown = ShownRows();
        std::erase(shown, row);
        // Keeps the anchor's content top and index true. Removing a 30-pixel row above an anchor
        // at index 10, top 300 leaves it at index 9, top 270. If the anchor itself goes, the next
        // row takes over its top; failing that, the previous row becomes the anchor at its own
        // top.
        if (m_firstShown != nullptr && index < m_firstShownIndex) {
            --m_firstShownIndex;
            m_firstShownTop -= height;
        } else if (row == m_firstShown) {
            if (Gadget* next = row->NextSibling()) {
                m_firstShown = next;
            } else if (Gadget* previous = row->PrevSibling()) {
                m_firstShown = previous;
                m_firstShownTop -= previous->Height();
                --m_firstShownIndex;
            } else {
                m_firstShown = nullptr;
            }
        }
    }
    --m_rowCount;
    m_contentHeight -= height;
    m_busy = true;
    if (destroy) {
        row->Destroy();
    } else {
        row->Detach();
    }
    m_busy = false;
    UncountWidth(row->Width());
    if (column) {
        ShowWindow(shown);
    } else {
        Layout();
    }
}

void SimpleList::RemoveAll() {
    if (m_stale) {
        Layout();
    }
    if (Gadget* row = RowAt(m_selected)) {
        m_selected = -1;
        ListItemUnSelectMemo memo(this);
        row->HandleMemo(memo);
    }
    m_selected = -1;
    m_busy = true;
    // m_busy keeps ChildLost from marking the list stale, and the Layout below then sets count,
    // content height and width to zero.
    while (Gadget* row = FirstChild()) {
        row->Destroy();
    }
    m_busy = false;
    Layout();
}

void SimpleList::SelectRow(int index) {
    if (m_stale) {
        Layout();
    }
    Gadget* row = RowAt(index);
    // Selecting the row that is already selected does nothing; an index naming no row still goes
    // on to clear the selection.
    if (row != nullptr && index == m_selected) {
        return;
    }
    if (Gadget* previous = RowAt(m_selected)) {
        m_selected = -1;
        ListItemUnSelectMemo unselect(this);
        previous->HandleMemo(unselect);
    }
    m_selected = -1;
    // The unselected row may have taken itself out of the list.
    row = RowAt(index);
    if (row != nullptr) {
        m_selected = index;
        ListItemSelectMemo select(this, row->X(), row->Y());
        row->HandleMemo(select);
    }
}

Gadget* SimpleList::RowAt(int index) const {
    if (index < 0 || index >= m_rowCount) {
        return nullptr;
    }
    Gadget* row = FirstChild();
    for (int i = 0; i < index && row != nullptr; ++i) {
        row = row->NextSibling();
    }
    return row;
}

int SimpleList::IndexOf(const Gadget* row) const {
    int index = 0;
    for (const Gadget* g = FirstChild(); g != nullptr; g = g->NextSibling(), ++index) {
        if (g == row) {
            return index;
        }
    }
    return -1;
}

int SimpleList::RowTop(int index) const {
    if (index < 0) {
        return -1;
    }
    int top = 0, columnWidth = 0, y = 0, i = 0;
    for (const Gadget* row = FirstChild(); row != nullptr; row = row->NextSibling(), ++i) {
        if (m_flow) {
            // Uses the same column break as LayoutFlow: a row that would pass the bottom starts a
            // new column, unless it is first in its column. With height 100 and rows 40 high, row
            // 2 starts the second column.
            if (y > 0 && y + row->Height() > Height()) {
                top += columnWidth;
                columnWidth = 0;
                y = 0;
            }
            if (i == index) {
                return top;
            }
            y += row->Height();
            columnWidth = std::max(columnWidth, row->Width());
        } else {
            if (i == index) {
                return top;
            }
            top += row->Height();
        }
    }
    return -1;
}

void SimpleList::Relayout() {
    Layout();
}

void SimpleList::ScrollVertical(int offset) {
    if (offset == m_vOffset) {
        return;
    }
    // Flow mode, or a pending layout, takes a full Layout; otherwise only the rows in view change.
    if (m_flow || m_stale) {
        m_vOffset = offset;
        Layout();
        return;
    }
    const std::vector<Gadget*> shown = ShownRows();
    m_vOffset = offset;
    ShowWindow(shown);
}

void SimpleList::ScrollHorizontal(int offset) {
    if (offset == m_hOffset) {
        return;
    }
    m_hOffset = offset;
    if (m_flow || m_stale) {
        Layout();
        return;
    }
    m_busy = true;
    // Only shown rows move sideways. Hidden ones keep their old x until ShowWindow or Layout
    // places them again.
    for (Gadget* row : ShownRows()) {
        Place(row, -m_hOffset, row->Y(), false);
    }
    m_busy = false;
}

void SimpleList::SetFlow(bool flow) {
    if (flow != m_flow) {
        m_flow = flow;
        Layout();
    }
}

void SimpleList::Layout() {
    m_laidWidth = Width();
    m_laidHeight = Height();
    m_stale = false;
    m_busy = true;
    if (m_flow) {
        LayoutFlow();
    } else {
        LayoutColumn();
    }
    m_busy = false;
}

void SimpleList::LayoutColumn() {
    int y = 0, count = 0;
    m_contentWidth = 0;
    m_widestRows = 0;
    m_firstShown = nullptr;
    for (Gadget* row = FirstChild(); row != nullptr; row = row->NextSibling(), ++count) {
        Place(row, -m_hOffset, y - m_vOffset, false);
        if (m_firstShown == nullptr && row->IsShown()) {
            m_firstShown = row;
            m_firstShownTop = y;
            m_firstShownIndex = count;
        }
        y += row->Height();
        CountWidth(row->Width());
    }
    m_rowCount = count;
    m_contentHeight = y;
}

void SimpleList::LayoutFlow() {
    int columnX = 0, columnWidth = 0, y = 0, count = 0;
    m_firstShown = nullptr;
    for (Gadget* row = FirstChild(); row != nullptr; row = row->NextSibling(), ++count) {
        if (y > 0 && y + row->Height() > Height()) {
            columnX += columnWidth;
            columnWidth = 0;
            y = 0;
        }
        Place(row, columnX - m_hOffset, y - m_vOffset, true);
        y += row->Height();
        columnWidth = std::max(columnWidth, row->Width());
    }
    m_rowCount = count;
    // Content height is kept one below the list height, so NeedsVerticalScrolling is false in flow
    // mode.
    m_contentHeight = Height() - 1;
    m_contentWidth = columnX + columnWidth;
    m_widestRows = 0;
}

void SimpleList::Place(Gadget* row, int x, int y, bool checkSideways) {
    // A row is inside when any part of it overlaps the list. One column needs only the vertical
    // test, since all its rows share one x.
    const bool inside =
        y + row->Height() > 0 && y < Height() && (!checkSideways || (x + row->Width() > 0 && x < Width()));
    if (!inside) {
        Show(row, false); // before it moves: a hidden row repaints nothing
    }
    if (row->X() != x || row->Y() != y) {
        row->MoveTo(x, y);
        ++m_rowsPlaced;
    }
    if (inside) {
        Show(row, true);
    }
}

void SimpleList::Show(Gadget* row, bool shown) {
    if (row->IsShown() != shown) {
        row->SetVisible(shown);
        ++m_rowsPlaced;
    }
}

std::vector<Gadget*> SimpleList::ShownRows() const {
    std::vector<Gadget*> rows;
    for (Gadget* row = m_firstShown; row != nullptr && row->IsShown(); row = row->NextSibling()) {
        rows.push_back(row);
    }
    return rows;
}

void SimpleList::ShowWindow(const std::vector<Gadget*>& previouslyShown) {
    m_busy = true;
    const int view = m_vOffset;
    // Start from whichever known row lies closest to the view.
    Gadget* row = FirstChild();
    int top = 0, index = 0;
    // With the view at 5000, the last row's top at 9970 and the anchor's at 4900, the walk starts
    // from the anchor.
    if (Gadget* last = LastChild(); last != nullptr) {
        const int lastTop = m_contentHeight - last->Height();
        if (std::abs(lastTop - view) < std::abs(top - view)) {
            row = last, top = lastTop, index = m_rowCount - 1;
        }
    }
    if (m_firstShown != nullptr && std::abs(m_firstShownTop - view) < std::abs(top - view)) {
        row = m_firstShown, top = m_firstShownTop, index = m_firstShownIndex;
    }
    // Then to the first row that reaches into the view.
    if (row != nullptr) {
        // Steps forward past rows that end at or above the view, then back while the row starts
        // below it. The row's content top stays exact either way.
        while (top + row->Height() <= view && row->NextSibling() != nullptr) {
            top += row->Height();
            row = row->NextSibling();
            ++index;
        }
        while (top > view && row->PrevSibling() != nullptr) {
            row = row->PrevSibling();
            top -= row->Height();
            --index;
        }
    }
    m_firstShown = nullptr;
    std::vector<Gadget*> shown;
    // Places rows until one starts at or past the bottom, skipping any that end at or above the
    // top.
    for (; row != nullptr && top - view < Height(); row = row->NextSibling(), ++index) {
        const int height = row->Height();
        if (top + height - view > 0) {
            Place(row, -m_hOffset, top - view, false);
            shown.push_back(row);
            if (m_firstShown == nullptr) {
                m_firstShown = row;
                m_firstShownTop = top;
                m_firstShownIndex = index;
            }
        }
        top += height;
    }
    for (Gadget* old : previouslyShown) {
        if (old->Parent() == this && std::find(shown.begin(), shown.end(), old) == shown.end()) {
            Show(old, false);
        }
    }
    m_busy = false;
}

// Tracks the widest width and how many rows have it: widths 80, 120, 120 give 120 and 2.
void SimpleList::CountWidth(int width) {
    if (width > m_contentWidth) {
        m_contentWidth = width;
        m_widestRows = 1;
    } else if (width == m_contentWidth) {
        ++m_widestRows;
    }
}

void SimpleList::UncountWidth(int width) {
    // Removing one of two 120-wide rows only lowers the count; removing the last one rescans every
    // row. Flow mode sets its width in LayoutFlow.
    if (m_flow || width < m_contentWidth || --m_widestRows > 0) {
        return;
    }
    // The last of the widest rows went: measure the others.
    m_contentWidth = 0;
    m_widestRows = 0;
    for (const Gadget* row = FirstChild(); row != nullptr; row = row->NextSibling()) {
        CountWidth(row->Width());
    }
}

Gadget* SimpleList::RowOf(Gadget* gadget) const {
    for (Gadget* g = gadget; g != nullptr; g = g->Parent()) {
        if (g->Parent() == this) {
            return g;
        }
    }
    return nullptr;
}

bool SimpleList::HandleMemo(GadgetMemo& memo) {
    const bool click = memo.IsA(ClickMemo::kTypeName);
    if (click || memo.IsA(DblClickMemo::kTypeName)) {
        Gadget* clicked = memo.Source();
        if (Gadget* row = RowOf(clicked)) {
            // Unlike SelectRow, a click on the selected row sends it both the unselect and the
            // select memo.
            if (Gadget* previous = RowAt(m_selected)) {
                ListItemUnSelectMemo unselect(this);
                previous->HandleMemo(unselect);
            }
            m_selected = IndexOf(row);
            ListItemSelectMemo select(this, clicked->X(), clicked->Y());
            row->HandleMemo(select);
            if (click) {
                ClickMemo out(this, 1);
                ReportToParent(out);
            } else {
                DblClickMemo out(this, 1);
                ReportToParent(out);
            }
            return true;
        }
    }
    // Memos from outside any row go on to the parent, and the list returns false for them.
    ReportToParent(memo);
    return false;
}

} // namespace vt2
