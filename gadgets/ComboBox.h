#pragma once

// A button that shows the current choice and, when clicked, drops a pop-up
// list of every choice below itself.
//
// Items are key/text pairs kept in the natural order of their keys (numbers
// inside keys compare by value, see CompareItemKeys); a disabled item is shown
// greyed in the list and cannot be chosen. The list is a PopUp holding a
// ListBox whose rows are buttons named by the item keys; it shows at most
// kVisibleRows rows and scrolls the rest. Choosing an item that is not the
// current one selects it, sends "ComboSelectMemo" and then "ClickMemo" to the
// parent and closes the list; clicking the current item leaves the list open.
// A click outside the list closes it without a choice.
//
// While the list is open the keyboard works it: Up and Down move the lit row
// (skipping disabled items; the pointer lights the row it enters too), Enter
// chooses the lit row (or just closes the list when it is the current item),
// Escape closes the list.
//
// Without the plain look the combo draws its own face: the label in a sunken
// text area, cut with "..." when it does not fit, and a square arrow box at
// the right.

#include "framework/KeyEvent.h"
#include "gadgets/Button.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class ListBox;
class PopUp;

// Natural order of item keys: negative, zero or positive as a sorts before,
// with or after b. A number is a run of digits, with a "-" in front when a
// digit follows it: numbers compare by value (640 before 1024, -5 before 3,
// -10 before -2), equal values by leading zeros (7 before 007), and a number
// sorts before any other character at the same place. Other characters
// compare by code; where they differ, white space is skipped on both sides,
// and when both then go on with a number the scan continues there. Keys that
// are alike in this order but not the same bytes ("x\t1" and "x 1") are told
// apart by their bytes, so that no two keys share a place.
int CompareItemKeys(std::string_view a, std::string_view b);

struct ItemKeyLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareItemKeys(a, b) < 0; }
};

// The user chose an item; the source is the combo box.
class ComboSelectMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "ComboSelectMemo";
    ComboSelectMemo(Gadget* source, std::string key) : GadgetMemo(source), m_key(std::move(key)) {}
    const char* TypeName() const override { return kTypeName; }
    const std::string& Key() const { return m_key; }

private:
    std::string m_key;
};

class ComboBox : public Button {
public:
    static constexpr const char kTypeName[] = "ComboBox";
    // Rows the open list shows at once; more scroll.
    static constexpr int kVisibleRows = 10;
    // The list's scroll bar width and its scroll steps.
    static constexpr int kBarWidth = 15;
    static constexpr int kVerticalStep = 10;
    static constexpr int kHorizontalStep = 32;
    // The label's distance from the text area's edges.
    static constexpr int kTextInset = 4;

    using ItemMap = std::map<std::string, std::string, ItemKeyLess>;

    explicit ComboBox(const char* name, bool plainLook = false);
    ~ComboBox() override;

    void Destroy() override;
    bool IsA(const char* typeName) const override { return typeName == kTypeName || Button::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    // Closes the list when the combo is no longer on screen (a screen around
    // it was hidden): a list left floating would hold the pointer for nothing.
    void Tick(uint32_t elapsedMs) override;
    bool HandleMemo(GadgetMemo& memo) override;
    // Opens the list (a list still open is closed first).
    void Click(int buttons) override;

    // The text shown for an item, in the face and in the list; the item's text.
    virtual std::string ItemText(const std::string& key) const;

    // A key added again takes the new text.
    void AddItem(const std::string& key, const std::string& text);
    // Removing the selected item leaves no selection (and no label).
    void RemoveItem(const std::string& key);
    void ClearItems();
    void SetItemEnabled(const std::string& key, bool enabled);
    bool IsItemEnabled(const std::string& key) const { return m_disabled.count(key) == 0; }
    // When the key exists and is not selected already: selects it, shows its
    // text and, with notify, sends "ComboSelectMemo".
    void Select(const std::string& key, bool notify);

    bool HasSelection() const { return m_selected.has_value(); }
    // The selected key; empty without a selection.
    const std::string& SelectedKey() const;
    const ItemMap& Items() const { return m_items; }
    // The face's label as drawn in a text area width pixels wide: the whole
    // label when it fits, else its longest prefix that still fits followed by "...".
    std::string FittedLabel(int width) const;

    // The open list (null while closed), its list box, and the row lit in it (-1: none).
    PopUp* OpenPopUp() const { return m_popUp; }
    ListBox* OpenList() const { return m_list; }
    int LitRow() const { return m_lit; }
    // Closes the list without a choice (nothing is sent).
    void ClosePopUp();

private:
    void Choose(const std::string& key, int buttons);
    bool ListKey(const KeyEvent& key);
    // Lights the row at index (-1: none) and scrolls it into view.
    void Light(int index);
    void PopUpGone();

    ItemMap m_items;
    std::set<std::string> m_disabled;
    std::optional<std::string> m_selected;
    bool m_plainLook;
    PopUp* m_popUp = nullptr;
    ListBox* m_list = nullptr;
    int m_lit = -1;
};

} // namespace vt2
