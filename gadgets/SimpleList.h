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
// RemoveRow, RemoveAll), which keep the layout, the count and the selection;
// a row that leaves on its own (destroyed or detached) makes the list lay
// itself out again at its next tick, and the selection stays on its own row
// (or is cleared when that row is the one that left). A row that changes its
// height asks its list to Relayout.
//
// Only the rows in view are placed: appending, removing a row and scrolling
// in one column cost what changes on screen (and the walk to the row named
// by its index), not a pass over every row, so a long list that keeps taking
// rows at the end and dropping them at the start stays cheap. Rows out of view
// are hidden and their positions are left as they were; RowTop tells where a
// row lies in the content.

#include "framework/Gadget.h"

#include <cstdint>
#include <functional>
#include <vector>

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
    void Tick(uint32_t elapsedMs) override;
    void OnMoved() override;
    void ChildLost(Gadget* gadget) override;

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

    // Makes the row at index the selection as a click would, telling the rows
    // (the one that had it loses it first), but sends the parent nothing. An
    // index that names no row clears the selection.
    void SelectRow(int index);

    Gadget* RowAt(int index) const;
    int IndexOf(const Gadget* row) const;
    // Where the row at index starts in the content (from the top in one
    // column, from the left in flow mode); -1 for no such row.
    int RowTop(int index) const;
    // Places every row again, from their current sizes.
    void Relayout();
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

    // Rows moved, shown or hidden by the list since it was made (a measure of
    // how much each change costs).
    uint64_t RowsPlaced() const { return m_rowsPlaced; }

private:
    void Link(Gadget* row, Gadget* before);
    void Layout();
    void LayoutColumn();
    void LayoutFlow();
    // Puts a row at (x, y) and shows it only when it lies partly inside the list.
    void Place(Gadget* row, int x, int y, bool checkSideways);
    void Show(Gadget* row, bool shown);
    // The direct child that holds gadget (null when gadget is not inside a row).
    Gadget* RowOf(Gadget* gadget) const;
    // Rows now shown, from the first shown one on.
    std::vector<Gadget*> ShownRows() const;
    // Places and shows the rows in view of the one-column list, found by
    // walking from a row whose content top and index are known (the closest
    // of the first shown row, the first and the last row), and hides the rows
    // in previouslyShown that are out of view now.
    void ShowWindow(const std::vector<Gadget*>& previouslyShown);
    void CountWidth(int width);
    void UncountWidth(int width);

    int m_selected = -1;
    int m_rowCount = 0;
    bool m_flow = false;
    int m_vOffset = 0;
    int m_hOffset = 0;
    int m_contentHeight = 0;
    int m_contentWidth = 0;
    int m_widestRows = 0; // rows as wide as the content
    int m_laidWidth = -1;
    int m_laidHeight = -1;
    // The first row shown in one column, its content top and index (null: none shown).
    Gadget* m_firstShown = nullptr;
    int m_firstShownTop = 0;
    int m_firstShownIndex = 0;
    // Set while the list itself moves, shows and hides rows.
    bool m_busy = false;
    // A row left or was hidden behind the list's back: lay out again.
    bool m_stale = false;
    uint64_t m_rowsPlaced = 0;
};

} // namespace vt2
