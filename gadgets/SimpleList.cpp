#include "gadgets/SimpleList.h"

#include <algorithm>

namespace vt2 {

SimpleList::SimpleList(const char* name) : Gadget(name) {}

void SimpleList::OnMoved() {
    Gadget::OnMoved();
    if (Width() != m_laidWidth || Height() != m_laidHeight) {
        Layout();
    }
}

void SimpleList::AddRow(Gadget* row, const RowComparator& comparator) {
    Gadget* before = nullptr;
    if (comparator) {
        for (Gadget* existing = FirstChild(); existing != nullptr; existing = existing->NextSibling()) {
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
    if (row == nullptr || row == this || row->IsDead() || IsDescendantOf(row) || row == before) {
        return;
    }
    if (row->Parent() == this) {
        RemoveRow(IndexOf(row), false); // moving a row within the list
    }
    Gadget* last = LastChild();
    if (before == nullptr && !m_flow) {
        // Appended below the last row: nothing else moves. The row is placed
        // before it joins, so it paints once, where it belongs.
        const int y = last != nullptr ? last->Y() + last->Height() : -m_vOffset;
        const int x = -m_hOffset;
        const bool inside = y + row->Height() > 0 && y < Height();
        row->SetVisible(inside);
        row->MoveTo(x, y);
        AddChildBack(row);
        if (row->Parent() != this) {
            return; // this list is dead: the row was destroyed
        }
        ++m_rowCount;
        m_contentHeight += row->Height();
        m_contentWidth = std::max(m_contentWidth, row->Width());
        return;
    }
    if (before != nullptr) {
        const int index = IndexOf(before);
        row->SetVisible(false); // shown by the layout if it lands in view
        row->InsertBefore(before);
        if (m_selected >= index) {
            ++m_selected;
        }
    } else {
        row->SetVisible(false);
        AddChildBack(row);
    }
    if (row->Parent() != this) {
        return;
    }
    ++m_rowCount;
    Layout();
}

void SimpleList::RemoveRow(int index, bool destroy) {
    Gadget* row = RowAt(index);
    if (row == nullptr) {
        return;
    }
    if (index == m_selected) {
        m_selected = -1;
        ListItemUnSelectMemo memo(this);
        row->HandleMemo(memo);
        if (row->Parent() != this) {
            Layout(); // the row left on its own
            return;
        }
    } else if (index < m_selected) {
        --m_selected;
    }
    const bool wasLast = row == LastChild();
    const int height = row->Height(), width = row->Width();
    --m_rowCount;
    if (destroy) {
        row->Destroy();
    } else {
        row->Detach();
    }
    if (wasLast && !m_flow && width < m_contentWidth) {
        m_contentHeight -= height; // nothing else moves
    } else {
        Layout();
    }
}

void SimpleList::RemoveAll() {
    if (m_selected >= 0) {
        if (Gadget* row = RowAt(m_selected)) {
            m_selected = -1;
            ListItemUnSelectMemo memo(this);
            row->HandleMemo(memo);
        }
    }
    m_selected = -1;
    while (Gadget* row = FirstChild()) {
        row->Destroy();
    }
    Layout();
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

void SimpleList::ScrollVertical(int offset) {
    if (offset != m_vOffset) {
        m_vOffset = offset;
        Layout();
    }
}

void SimpleList::ScrollHorizontal(int offset) {
    if (offset != m_hOffset) {
        m_hOffset = offset;
        Layout();
    }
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
    if (m_flow) {
        LayoutFlow();
    } else {
        LayoutColumn();
    }
}

void SimpleList::LayoutColumn() {
    int y = 0, width = 0, count = 0;
    for (Gadget* row = FirstChild(); row != nullptr; row = row->NextSibling(), ++count) {
        Place(row, -m_hOffset, y - m_vOffset, false);
        y += row->Height();
        width = std::max(width, row->Width());
    }
    m_rowCount = count;
    m_contentHeight = y;
    m_contentWidth = width;
}

void SimpleList::LayoutFlow() {
    int columnX = 0, columnWidth = 0, y = 0, count = 0;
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
    m_contentHeight = Height() - 1;
    m_contentWidth = columnX + columnWidth;
}

void SimpleList::Place(Gadget* row, int x, int y, bool checkSideways) {
    const bool inside =
        y + row->Height() > 0 && y < Height() && (!checkSideways || (x + row->Width() > 0 && x < Width()));
    if (!inside && row->IsShown()) {
        row->SetVisible(false);
    }
    if (row->X() != x || row->Y() != y) {
        row->MoveTo(x, y);
    }
    if (inside && !row->IsShown()) {
        row->SetVisible(true);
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
    ReportToParent(memo);
    return false;
}

} // namespace vt2
