#pragma once

// The clan leader's dialog for membership applications. The server opens it
// ("KM") and sends the applicants one by one ("KC"); each name lands in the
// middle column, Request, and the leader moves names between Decline,
// Request and Accept with the column buttons. Okay tells the server every
// decision ("KR" for each declined name, "KA" for each accepted one) and that
// the leader is done ("KD"); Cancel only says done. Names left in Request
// stay pending on the server.
//
// One name is selected at a time, across the three columns: the first
// applicant, a clicked name, or the name the rules below pick after a move.
// Selecting a name asks the server about that player, as a click on a player
// name in the chat does.

#include "framework/Gadget.h"

#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class Button;
class ListBox;
class StaticText;

class ClanManage : public Gadget {
public:
    static constexpr const char kTypeName[] = "ClanManage";
    static constexpr const char kName[] = "ClanManage";
    // Its place on the main screen, over the chat.
    static constexpr int kX = 255;
    static constexpr int kY = 186;
    static constexpr int kWidth = 498;
    static constexpr int kHeight = 250;

    // Built hidden, at its place.
    ClanManage();

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    void Draw(const Rect& clip) override;

    // The server's "KM": empties the columns and shows the dialog.
    void Open();
    // Empties all three columns (the selection goes with them).
    void Clear();
    // Appends a name to the request column; the first name of an empty
    // selection becomes the selection.
    void AddApplicant(std::string_view name);

    // The column buttons, applied to the selected name.
    void Decline();
    void Request();
    void Accept();
    // Okay sends the decisions; either way the dialog closes with "KD".
    void Okay();
    void Cancel();

    // The names in a column, top to bottom.
    std::vector<std::string> DeclineNames() const;
    std::vector<std::string> RequestNames() const;
    std::vector<std::string> AcceptNames() const;
    // The selected name ("" for none).
    std::string SelectedName() const;
    StaticText* Selected() const { return m_selected; }
    ListBox* DeclineList() const { return m_declineList; }
    ListBox* RequestList() const { return m_requestList; }
    ListBox* AcceptList() const { return m_acceptList; }

private:
    // Takes the selected name out of its column and appends it to target;
    // returns the column it came from (null when nothing moved).
    ListBox* MoveSelected(ListBox* target);
    // Selects the first name of list, if it has one; true when it did.
    bool SelectFirst(ListBox* list);
    void Select(StaticText* entry);
    ListBox* ListOf(const Gadget* entry) const;
    void Finish();
    static std::vector<std::string> Names(const ListBox* list);

    ListBox* m_declineList = nullptr;
    ListBox* m_requestList = nullptr;
    ListBox* m_acceptList = nullptr;
    Button* m_decline = nullptr;
    Button* m_request = nullptr;
    Button* m_accept = nullptr;
    Button* m_cancel = nullptr;
    Button* m_okay = nullptr;
    StaticText* m_selected = nullptr;
};

} // namespace vt2
