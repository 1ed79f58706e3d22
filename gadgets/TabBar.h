#pragma once

// A strip of text tabs ("tabs", a TabList) with two arrow buttons ("left"
// and "right", TabButton) that scroll it when the tabs do not fit. Each arrow
// shows only when there is something to scroll its way; a press on it
// scrolls by a quarter of the bar's width. "TabSelectMemo" from the tabs goes
// on to the parent unchanged.

#include "gadgets/TabButton.h"
#include "gadgets/TabList.h"

namespace vt2 {

class TabBar : public Gadget {
public:
    static constexpr const char kTypeName[] = "TabBar";

    explicit TabBar(const char* name);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    void OnMoved() override;

    // Each of these lays the bar out again (the tabs' width changes).
    void AddTab(const std::string& text);
    void RemoveTab(int index);
    void SetFont(const char* name);
    // No memo.
    void SelectTab(int index) { m_tabs->SelectTab(index); }
    int SelectedTab() const { return m_tabs->SelectedTab(); }
    int TabCount() const { return m_tabs->TabCount(); }
    void SetTextColor(Colour colour) { m_tabs->SetTextColor(colour); }
    void SetHighlightColor(Colour colour) { m_tabs->SetHighlightColor(colour); }
    void SetBackground(Colour colour) { m_tabs->SetBackground(colour); }

    // What the arrows do: left by a quarter of the width (to 0 once the
    // offset falls below the bar's height), right by a quarter but no further
    // than the total tab width less four fifths of the bar's width.
    void ScrollLeft();
    void ScrollRight();

    TabList* Tabs() const { return m_tabs; }
    TabButton* LeftArrow() const { return m_left; }
    TabButton* RightArrow() const { return m_right; }

    // Shows the arrows that have something to scroll and gives the tabs the rest.
    void Layout();

private:
    TabList* m_tabs;
    TabButton* m_left;
    TabButton* m_right;
    int m_laidWidth = -1;
    int m_laidHeight = -1;
};

} // namespace vt2
