/*
 * Builds the clan application dialog from three columns, each a button over a list of names, plus
 * a Cancel and Okay row, and turns clicks and list selections into moves and closing actions. One
 * name at a time is held in m_selected: Select highlights it and asks the hub about that player,
 * and MoveSelected carries it between columns. Okay sends one message per declined or accepted
 * name before Finish empties the request column and sends the done message; Cancel discards the
 * decisions first.
 */
#include "hub/views/ClanManage.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Button.h"
#include "gadgets/ListBox.h"
#include "gadgets/StaticText.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"

namespace vt2 {

namespace {

constexpr Colour kBackground{25, 25, 50};
constexpr Colour kRule{50, 50, 100};
constexpr Colour kButtonFace{75, 75, 95};
constexpr Colour kButtonLabel{200, 200, 200};
constexpr Colour kBarFace{50, 50, 75};
constexpr Colour kBarArrow{150, 150, 150};
constexpr Colour kNameColour{255, 255, 255};
constexpr Colour kNameBackground{0, 0, 0};
constexpr Colour kHighlight{255, 200, 64};
constexpr int kColumnWidth = 166;
constexpr int kButtonHeight = 24;
constexpr int kListHeight = 204;
constexpr const char kColumnFont[] = "helv22.fnt";
constexpr const char kActionFont[] = "fix7x14.fnt";
constexpr const char kNameFont[] = "helv17.fnt";

// One applicant's name in a column. A click on it reports a click to its
// list, which selects it; the selection is passed on to the dialog, which
// does the highlighting (a name keeps no selection of its own, since only
// one name of the three columns is selected).
class ApplicantName : public StaticText {
public:
    explicit ApplicantName(const std::string& name) : StaticText("applicant", name.c_str()) {}

    void MouseDown(int x, int y, int buttons) override {
        m_down = true;
        StaticText::MouseDown(x, y, buttons);
    }
    void MouseUp(int x, int y, int buttons) override {
        // A release counts as a click only after a press on this name and only inside its bounds
        // (0 to Width by 0 to Height); m_down is cleared either way.
        const bool click = m_down && x >= 0 && y >= 0 && x < Width() && y < Height();
        m_down = false;
        if (click) {
            ClickMemo memo(this, buttons);
            ReportToParent(memo);
        }
        StaticText::MouseUp(x, y, buttons);
    }
    bool HandleMemo(GadgetMemo& memo) override {
        if (memo.IsA(ListItemSelectMemo::kTypeName)) {
            ReportToParent(memo);
        }
        return true;
    }

private:
    bool m_down = false;
};

Button* AddButton(Gadget* parent, const char* name, const char* label, int x, int y, int width, int height,
                  const char* font) {
    auto* button = new Button(name, label);
    parent->AddChildBack(button);
    button->MoveTo(x, y);
    button->SetSize(width, height);
    button->SetFont(font);
    button->SetFaceColor(kButtonFace);
    button->SetLabelColor(kButtonLabel);
    button->SetVisible(true);
    return button;
}

ListBox* AddList(Gadget* parent, const char* name, int x) {
    auto* list = new ListBox(name);
    parent->AddChildBack(list);
    list->MoveTo(x, kButtonHeight);
    list->SetSize(kColumnWidth, kListHeight);
    // The names are as wide as the column; a vertical bar makes room for
    // itself by narrowing the rows' view, never by a sideways bar.
    list->SetAutoBars(true, false);
    list->SetBarColors(kBarFace, kBarArrow);
    list->SetVisible(true);
    return list;
}

HubSession* CurrentSession() {
    HubApplication* hub = HubApplication::Hub();
    // Null when there is no hub application or it has no session; callers then send nothing.
    return hub != nullptr ? hub->Session() : nullptr;
}

void Send(int name, std::string_view field) {
    if (HubSession* session = CurrentSession()) {
        session->SendMessage(name, {field});
    }
}

} // namespace

// Columns run Decline, Request, Accept at x 0, 166 and 332, each 166 wide, filling the 498-pixel
// width; Cancel and Okay sit under the rule, with Okay ending at the right edge.
ClanManage::ClanManage() : Gadget(kName) {
    MoveTo(kX, kY);
    SetSize(kWidth, kHeight);
    m_decline = AddButton(this, "decline", "Decline", 0, 0, kColumnWidth, kButtonHeight, kColumnFont);
    m_request =
        AddButton(this, "request", "Request", kColumnWidth, 0, kColumnWidth, kButtonHeight, kColumnFont);
    m_accept =
        AddButton(this, "accept", "Accept", 2 * kColumnWidth, 0, kColumnWidth, kButtonHeight, kColumnFont);
    m_declineList = AddList(this, "declinelb", 0);
    m_requestList = AddList(this, "requestlb", kColumnWidth);
    m_acceptList = AddList(this, "acceptlb", 2 * kColumnWidth);
    m_cancel = AddButton(this, "cancel", "Cancel", 0, 230, 80, 20, kActionFont);
    m_okay = AddButton(this, "okay", "Okay", 418, 230, 80, 20, kActionFont);
}

void ClanManage::Draw(const Rect& clip) {
    SetColor(kBackground);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(kRule);
    Line(0, 229, kWidth, 229);
}

void ClanManage::Open() {
    Clear();
    SetVisible(true);
}

void ClanManage::Clear() {
    m_selected = nullptr;
    m_declineList->RemoveAll();
    m_requestList->RemoveAll();
    m_acceptList->RemoveAll();
}

void ClanManage::AddApplicant(std::string_view name) {
    auto* entry = new ApplicantName(std::string(name));
    entry->SetFont(kNameFont);
    entry->SetColor(kNameColour);
    entry->SetBackground(kNameBackground);
    entry->SetAlignment(1);
    // Making the name font current lets FontHeight give the row height; rows are 8 pixels narrower
    // than the request column's list area.
    Font(kNameFont).Use();
    entry->SetSize(m_requestList->ListArea()->Width() - 8, FontHeight());
    m_requestList->AddRow(entry);
    // Only a name that arrives while nothing is selected becomes the selection, which asks for its
    // player's information.
    if (m_selected == nullptr) {
        Select(entry);
    }
}

ListBox* ClanManage::ListOf(const Gadget* entry) const {
    // A name belongs to the column whose list area is its parent; a null entry, or a parent
    // matching none of the three, gives null.
    const Gadget* area = entry != nullptr ? entry->Parent() : nullptr;
    for (ListBox* list : {m_declineList, m_requestList, m_acceptList}) {
        if (area != nullptr && area == list->ListArea()) {
            return list;
        }
    }
    return nullptr;
}

void ClanManage::Select(StaticText* entry) {
    // Reselecting the same name keeps its highlight but still repeats the player information
    // request.
    if (m_selected != nullptr && m_selected != entry) {
        m_selected->SetColor(kNameColour);
    }
    m_selected = entry;
    entry->SetColor(kHighlight);
    if (HubApplication* hub = HubApplication::Hub()) {
        hub->RequestPlayerInfo(entry->Text());
    }
}

bool ClanManage::SelectFirst(ListBox* list) {
    auto* first = static_cast<StaticText*>(list->RowAt(0));
    if (first == nullptr) {
        return false;
    }
    Select(first);
    return true;
}

ListBox* ClanManage::MoveSelected(ListBox* target) {
    ListBox* from = ListOf(m_selected);
    // Nothing moves without a selection, or when the selection already sits in target.
    if (from == nullptr || from == target) {
        return nullptr;
    }
    // RemoveRow gets false here, where Okay passes true for rows it is done with, and the same
    // gadget is then appended to target.
    from->RemoveRow(from->IndexOf(m_selected), false);
    target->AddRow(m_selected);
    return from;
}

void ClanManage::Request() {
    // After a move, the first name left in the source column is selected, or the first requested
    // name if the source is now empty; accepting one of three requests selects the next request.
    if (ListBox* from = MoveSelected(m_requestList)) {
        if (!SelectFirst(from)) {
            SelectFirst(m_requestList);
        }
    }
}

void ClanManage::Accept() {
    if (ListBox* from = MoveSelected(m_acceptList)) {
        if (!SelectFirst(from)) {
            SelectFirst(m_requestList);
        }
    }
}

void ClanManage::Decline() {
    // Decline always selects the first requested name next, whatever column the name came from.
    if (MoveSelected(m_declineList) != nullptr) {
        SelectFirst(m_requestList);
    }
}

void ClanManage::Okay() {
    // Declines go out first as kMsgKR, then accepts as kMsgKA, one per name; each row is removed
    // after sending, so the loop stops when the column has no first row.
    for (const auto& [list, message] : {std::pair{m_declineList, kMsgKR}, std::pair{m_acceptList, kMsgKA}}) {
        while (Gadget* entry = list->RowAt(0)) {
            Send(message, static_cast<StaticText*>(entry)->Text());
            list->RemoveRow(0, true);
        }
    }
    Finish();
}

void ClanManage::Cancel() {
    // Decisions are dropped without any message; Finish then empties Request too.
    m_declineList->RemoveAll();
    m_acceptList->RemoveAll();
    Finish();
}

void ClanManage::Finish() {
    m_requestList->RemoveAll();
    m_selected = nullptr;
    // The done message carries no fields and goes only after every column is empty.
    if (HubSession* session = CurrentSession()) {
        session->SendMessage(kMsgKD);
    }
    SetVisible(false);
}

bool ClanManage::HandleMemo(GadgetMemo& memo) {
    const Gadget* source = memo.Source();
    // A selection memo is matched to a column by coming from that column's list area, and the
    // column's selected row becomes the one selection.
    if (memo.IsA(ListItemSelectMemo::kTypeName)) {
        for (ListBox* list : {m_declineList, m_requestList, m_acceptList}) {
            if (source == list->ListArea()) {
                if (auto* entry = static_cast<StaticText*>(list->RowAt(list->SelectedIndex()))) {
                    Select(entry);
                }
            }
        }
    } else if (memo.IsA(ClickMemo::kTypeName)) {
        if (source == m_decline) {
            Decline();
        } else if (source == m_request) {
            Request();
        } else if (source == m_accept) {
            Accept();
        } else if (source == m_okay) {
            Okay();
        } else if (source == m_cancel) {
            Cancel();
        }
    }
    return true;
}

std::vector<std::string> ClanManage::Names(const ListBox* list) {
    std::vector<std::string> names;
    // Rows are cast to StaticText; every row this dialog adds is an ApplicantName.
    for (int i = 0; i < list->RowCount(); ++i) {
        names.push_back(static_cast<const StaticText*>(list->RowAt(i))->Text());
    }
    return names;
}

std::vector<std::string> ClanManage::DeclineNames() const {
    return Names(m_declineList);
}

std::vector<std::string> ClanManage::RequestNames() const {
    return Names(m_requestList);
}

std::vector<std::string> ClanManage::AcceptNames() const {
    return Names(m_acceptList);
}

std::string ClanManage::SelectedName() const {
    return m_selected != nullptr ? m_selected->Text() : std::string();
}

} // namespace vt2
