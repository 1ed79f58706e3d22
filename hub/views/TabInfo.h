#pragma once

// The tabbed information panel ("TabInfo"): a tab bar "bar" across the top
// over two keyed line lists "info", list 0 above list 1. The split is the
// share (per cent) of the height below the bar that list 0 takes; list 1
// takes the rest. Picking a tab asks the server for its contents ("STC" with
// the tab's number and label); the server then fills the lists.
//
// List operations name the list by index; an index other than 0 or 1 is
// ignored.

#include "framework/Gadget.h"
#include "hub/protocol/HubListener.h"

#include <array>
#include <string>
#include <string_view>

namespace vt2 {

class KeyList;
class TabBar;

class TabInfo : public Gadget {
public:
    static constexpr const char kTypeName[] = "TabInfo";
    static constexpr const char kName[] = "TabInfo";
    static constexpr int kBarFont = 5;

    explicit TabInfo(const char* name = kName);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    bool HandleMemo(GadgetMemo& memo) override;
    void OnMoved() override;

    void ClearAll();
    // Clamped to 0..100.
    void SetSplit(int percentage);
    int Split() const { return m_split; }
    void SetLineWidth(int index, int percentage);
    void Clear(int index);
    bool SetLine(int index, std::string_view key, std::string_view styleName, Fields fields);
    void RemoveLine(int index, std::string_view key);

    void AddTab(const std::string& text);
    // No request goes to the server; -1 (or an index out of range) selects nothing.
    void SelectTab(int index);
    int SelectedTab() const;
    // The tabs become the choices, with the one at selected picked.
    void SetTabs(Fields choices, int selected);

    // List 0 or 1, null for any other index.
    KeyList* List(int index) const;
    TabBar* Bar() const { return m_bar; }
    // The bar's height: its font's and a margin.
    int BarHeight() const;

private:
    void Layout();

    TabBar* m_bar;
    std::array<KeyList*, 2> m_lists{};
    int m_split = 50;
};

} // namespace vt2
