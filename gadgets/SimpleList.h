#pragma once

// A list whose rows are gadgets: every row is a child (the first child is row
// 0), stacked one below the other, or in flow mode in columns from left to
// right. Scrolling shifts the rows; rows outside the list are hidden, not just
// clipped, so they take no pointer input (but still tick). The list draws
// nothing itself.
//
// A "ClickMemo" or "DblClickMemo" from a row, or from any gadget inside one,
// selects that row: the row that had the selection gets
// "ListItemUnSelectMemo", the new one "ListItemSelectMemo" (rows use them to
// highlight themselves), and the list sends the same click memo, from itself,
// to its parent. Rows pass on the memos of the gadgets inside them. Every
// other memo goes on to the parent unchanged.
//
// Rows join and leave through the list's operations (AddRow, InsertRowBefore,
// RemoveRow, RemoveAll), which keep the layout, the count and the selection.

#include "framework/Gadget.h"

#include <functional>

namespace vt2 {

// Sent to the row that became the selection; x, y: the position, within its
// parent, of the gadget that was clicked.
class ListItemSelectMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "ListItemSelectMemo";
    ListItemSelectMemo(Gadget* list, int x, int y) : GadgetMemo(list), m_x(x), m_y(y) {}
    const char* TypeName() const override { return kTypeName; }
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    int m_x, m_y;
};

// Sent to the row that lost the selection.
class ListItemUnSelectMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "ListItemUnSelectMemo";
    using GadgetMemo::GadgetMemo;
    const char* TypeName() const override { return kTypeName; }
};

// Negative when row belongs before existing.
using RowComparator = std::function<int(const Gadget* row, const Gadget* existing)>;

class SimpleList : public Gadget {
public:
    static constexpr const char kTypeName[] = "SimpleList";

    explicit SimpleList(const char* name);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    void OnMoved() override;

    // Without a comparator, or when no row compares after it, the row is
    // appended; else it goes in front of the first row it compares before.
    void AddRow(Gadget* row, const RowComparator& comparator = {});
    // Null before: append.
    void InsertRowBefore(Gadget* row, Gadget* before);
    // The selected row is told it lost the selection first. The row is
    // detached, and destroyed when asked.
    void RemoveRow(int index, bool destroy);
    // Destroys every row.
    void RemoveAll();

    Gadget* RowAt(int index) const;
    int IndexOf(const Gadget* row) const;
    int RowCount() const { return m_rowCount; }
    int SelectedIndex() const { return m_selected; }

    // Offsets in pixels: the content shown at the list's top and left edges.
    void ScrollVertical(int offset);
    void ScrollHorizontal(int offset);
    int VerticalOffset() const { return m_vOffset; }
    int HorizontalOffset() const { return m_hOffset; }
    int ContentHeight() const { return m_contentHeight; }
    int ContentWidth() const { return m_contentWidth; }
    bool NeedsVerticalScrolling() const { return m_contentHeight >= Height(); }
    bool NeedsHorizontalScrolling() const { return m_contentWidth >= Width(); }

    // Flow mode: rows fill a column from the top and start a new column to
    // the right when the next would pass the bottom.
    void SetFlow(bool flow);
    bool IsFlow() const { return m_flow; }

private:
    void Link(Gadget* row, Gadget* before);
    void Layout();
    void LayoutColumn();
    void LayoutFlow();
    // Puts a row at (x, y) and shows it only when it lies partly inside the list.
    void Place(Gadget* row, int x, int y, bool checkSideways);
    // The direct child that holds gadget (null when gadget is not inside a row).
    Gadget* RowOf(Gadget* gadget) const;

    int m_selected = -1;
    int m_rowCount = 0;
    bool m_flow = false;
    int m_vOffset = 0;
    int m_hOffset = 0;
    int m_contentHeight = 0;
    int m_contentWidth = 0;
    int m_laidWidth = -1;
    int m_laidHeight = -1;
};

} // namespace vt2
