#pragma once

// A list with scroll bars: a SimpleList named "ListArea" at the top-left, a
// vertical bar "VBar" along the right edge and a horizontal bar "HBar" along
// the bottom, each created when the rows no longer fit and removed when they
// fit again (or, with keep-bars, left in place, disabled, at 0).
//
// The bars scroll the rows in steps of pixels; after it scrolled the list box
// sends "ScrollMemo" from itself. A click on a row selects it and the list box
// sends the click memo ("ClickMemo" or "DblClickMemo") from itself to its
// parent. Every other memo goes on unchanged.

#include "device/Colour.h"
#include "gadgets/SimpleList.h"

namespace vt2 {

class ScrollBar;

class ListBox : public Gadget {
public:
    static constexpr const char kTypeName[] = "ListBox";
    static constexpr int kDefaultBarSize = 15;

    explicit ListBox(const char* name);
    ListBox(const char* name, int width, int height);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    void OnMoved() override;

    // The row operations of the "ListArea", each followed by a bar update.
    void AddRow(Gadget* row, const RowComparator& comparator = {});
    void InsertRowBefore(Gadget* row, Gadget* before);
    void RemoveRow(int index, bool destroy);
    void RemoveAll();
    void SetFlow(bool flow);
    Gadget* RowAt(int index) const { return m_area->RowAt(index); }
    int IndexOf(const Gadget* row) const { return m_area->IndexOf(row); }
    int RowCount() const { return m_area->RowCount(); }
    // The selected row's index, -1 for none (kept right as rows come and go).
    int SelectedIndex() const { return m_area->SelectedIndex(); }
    // Selects a row without a click (see SimpleList::SelectRow); -1 clears.
    void SelectRow(int index) { m_area->SelectRow(index); }

    // Moves the vertical bar (when there is one) to value, clamped, and the rows with it.
    void ScrollVerticalTo(int value);
    // The same for the horizontal bar.
    void ScrollHorizontalTo(int value);

    // The bars' thickness: the vertical bar's width, the horizontal bar's height.
    void SetBarSizes(int verticalWidth, int horizontalHeight);
    // Which bars may appear when the rows need them.
    void SetAutoBars(bool vertical, bool horizontal);
    // true: a bar no longer needed stays, disabled, at 0.
    void SetKeepBars(bool keep);
    // Pixels per bar step.
    void SetScrollSteps(int vertical, int horizontal);
    void SetBarColors(Colour face, Colour arrow);
    void SetBarBevels(int up, int down, int thumb);

    SimpleList* ListArea() const { return m_area; }
    ScrollBar* VBar() const { return m_vBar; }
    ScrollBar* HBar() const { return m_hBar; }

    // Creates, removes, sizes and ranges the bars for the rows as they are now.
    void UpdateBars();

private:
    ScrollBar* MakeBar(const char* name, int orientation);
    void DropBar(ScrollBar*& bar);
    void PlaceParts();
    void RangeBar(ScrollBar* bar, bool needed, int content, int visible, int step, bool vertical);

    SimpleList* m_area = nullptr;
    ScrollBar* m_vBar = nullptr;
    ScrollBar* m_hBar = nullptr;
    int m_vBarWidth = kDefaultBarSize;
    int m_hBarHeight = kDefaultBarSize;
    bool m_autoV = true;
    bool m_autoH = true;
    bool m_keepBars = false;
    int m_vStep = 1;
    int m_hStep = 1;
    int m_upBevel = 2;
    int m_downBevel = 1;
    int m_thumbBevel = 2;
    Colour m_barFace{127, 127, 127};
    Colour m_barArrow{0, 0, 0};
    int m_laidWidth = -1;
    int m_laidHeight = -1;
    bool m_updating = false;
};

} // namespace vt2
