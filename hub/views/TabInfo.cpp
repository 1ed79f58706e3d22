/*
 * Holds a tab bar over two keyed line lists and keeps them laid out whenever the panel moves or
 * its split changes. List calls pick a list by index and go to that KeyList. A tab the player
 * picks on the bar becomes an "STC" message to the server, which then fills the lists.
 */
#include "hub/views/TabInfo.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Place.h"
#include "gadgets/Style.h"
#include "gadgets/TabBar.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/KeyList.h"

#include <algorithm>
#include <string>

namespace vt2 {

// Children start with no size; Layout gives each its place.
TabInfo::TabInfo(const char* name) : Gadget(name), m_bar(new TabBar("bar")) {
    m_bar->SetFont(kStandardFonts[kBarFont]);
    PlaceChild(this, m_bar, 0, 0, 0, BarHeight());
    for (KeyList*& list : m_lists) {
        list = PlaceChild(this, new KeyList("info"), 0, 0, 0, 0);
    }
    Layout();
}

int TabInfo::BarHeight() const {
    return FontHeightIn(kStandardFonts[kBarFont]) + 6;
}

void TabInfo::OnMoved() {
    Gadget::OnMoved();
    Layout();
}

void TabInfo::Layout() {
    const int w = Width();
    // Clamping to the panel's height keeps rest from going negative on a panel shorter than the
    // bar.
    const int bar = std::min(BarHeight(), Height());
    const int rest = Height() - bar;
    const int upper = rest * m_split / 100;
    // MoveTo and SetSize are called only when the place or size really changes.
    auto place = [](Gadget* g, int x, int y, int width, int height) {
        if (g->X() != x || g->Y() != y) {
            g->MoveTo(x, y);
        }
        if (g->Width() != width || g->Height() != height) {
            g->SetSize(width, height);
        }
    };
    place(m_bar, 0, 0, w, bar);
    place(m_lists[0], 0, bar, w, upper);
    // List 1 takes whatever the split leaves, so rounding goes to it: with height 101 and bar 20,
    // rest is 81, list 0 gets 40 and list 1 gets 41.
    place(m_lists[1], 0, bar + upper, w, rest - upper);
}

void TabInfo::Draw(const Rect& clip) {
    SetColor(0, 0, 0);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
}

KeyList* TabInfo::List(int index) const {
    return index == 0 || index == 1 ? m_lists[static_cast<size_t>(index)] : nullptr;
}

void TabInfo::ClearAll() {
    for (KeyList* list : m_lists) {
        list->Clear();
    }
}

void TabInfo::SetSplit(int percentage) {
    m_split = std::clamp(percentage, 0, 100);
    Layout();
}

void TabInfo::SetLineWidth(int index, int percentage) {
    if (KeyList* list = List(index)) {
        list->SetLineWidth(percentage);
    }
}

void TabInfo::Clear(int index) {
    if (KeyList* list = List(index)) {
        list->Clear();
    }
}

bool TabInfo::SetLine(int index, std::string_view key, std::string_view styleName, Fields fields) {
    KeyList* list = List(index);
    return list != nullptr && list->SetLine(key, styleName, fields);
}

void TabInfo::RemoveLine(int index, std::string_view key) {
    if (KeyList* list = List(index)) {
        list->RemoveLine(key);
    }
}

void TabInfo::AddTab(const std::string& text) {
    m_bar->AddTab(text);
}

void TabInfo::SelectTab(int index) {
    m_bar->SelectTab(index);
}

int TabInfo::SelectedTab() const {
    return m_bar->SelectedTab();
}

void TabInfo::SetTabs(Fields choices, int selected) {
    // Removes from the end until the bar is empty.
    while (m_bar->TabCount() > 0) {
        m_bar->RemoveTab(m_bar->TabCount() - 1);
    }
    for (std::string_view choice : choices) {
        m_bar->AddTab(std::string(choice));
    }
    // Selecting here sends nothing to the server.
    m_bar->SelectTab(selected);
}

bool TabInfo::HandleMemo(GadgetMemo& memo) {
    // Only a select memo from a tab of this bar counts.
    if (memo.IsA(TabSelectMemo::kTypeName) && memo.Source() != nullptr && memo.Source()->Parent() == m_bar) {
        const auto& select = static_cast<TabSelectMemo&>(memo);
        HubApplication* hub = HubApplication::Hub();
        if (HubSession* session = hub != nullptr ? hub->Session() : nullptr) {
            // Without a session nothing is sent, but the memo is still taken.
            session->SendMessage(kMsgSTC, {std::to_string(select.Index()), select.Text()});
        }
        return true;
    }
    return ReportToParent(memo);
}

} // namespace vt2
