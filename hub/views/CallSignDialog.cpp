/*
 * Runs the call-sign panel. The name field proposes a call-sign to the hub session when its text
 * changes (unless the change was left by TAB), and Okay does the same. Once a name is proposed,
 * m_waiting blocks further proposals until RegistrationFailed clears both the field and the flag.
 * Cancel only asks the session to cancel registration.
 */
#include "hub/views/CallSignDialog.h"

#include "gadgets/Button.h"
#include "gadgets/Place.h"
#include "gadgets/StaticText.h"
#include "gadgets/TextInput.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"

#include <string>

namespace vt2 {

namespace {

// Null when there is no hub or the hub has no session; callers then send nothing.
HubSession* CurrentSession() {
    HubApplication* hub = HubApplication::Hub();
    return hub != nullptr ? hub->Session() : nullptr;
}

} // namespace

CallSignDialog::CallSignDialog() : StaticBitmap(kName, "callsign.jpg") {
    MoveTo(kX, kY);
    m_name = PlaceChild(this, new TextInput("NameInput", "helv29.fnt", kMaxName), 145, 40, 325, 30);
    // Drawn over the well of the panel's picture.
    m_name->SetNoClip(true);
    m_message = PlaceChild(this, new StaticText("NameMessage", kInitialMessage), 23, 125, 349, 131);
    m_message->SetFont("helv17.fnt");
    m_okay = new Button("okay", "Okay", "csok.jpg", "csokdn.jpg");
    PlaceChild(this, m_okay, 405, 122, m_okay->Width(), m_okay->Height());
    m_cancel = new Button("cancel", "Cancel", "cscancel.jpg", "cscanceldn.jpg");
    PlaceChild(this, m_cancel, 405, 154, m_cancel->Width(), m_cancel->Height());
}

void CallSignDialog::Open() {
    SetVisible(true);
    SetPointerEnabled(true);
    m_name->Focus();
}

void CallSignDialog::SetMessage(std::string_view text) {
    // The copy gives the text a terminating null for c_str.
    m_message->SetText(std::string(text).c_str());
}

void CallSignDialog::RegistrationFailed() {
    m_name->Clear();
    // Clearing m_waiting lets the next edit or Okay click propose again.
    m_waiting = false;
}

void CallSignDialog::Propose() {
    if (HubSession* session = CurrentSession()) {
        session->RegisterCallSign(m_name->Text());
    }
    // The message and the waiting state change even when no session exists, so the dialog then
    // stays waiting.
    SetMessage(kChecking);
    m_waiting = true;
}

bool CallSignDialog::HandleMemo(GadgetMemo& memo) {
    const Gadget* source = memo.Source();
    if (memo.IsA(TextChangedMemo::kTypeName)) {
        // While a proposal is pending, edits are ignored. Otherwise a two-character name shows
        // kTooShort, and three or more proposes it.
        if (source == m_name && !static_cast<TextChangedMemo&>(memo).LeftByTab() && !m_waiting) {
            if (m_name->Text().size() >= kMinName) {
                Propose();
            } else {
                SetMessage(kTooShort);
            }
        }
    } else if (memo.IsA(ClickMemo::kTypeName)) {
        if (source == m_okay) {
            // Okay with a name that is too short does nothing, not even a message.
            if (!m_waiting && m_name->Text().size() >= kMinName) {
                Propose();
            }
        } else if (source == m_cancel) {
            if (HubSession* session = CurrentSession()) {
                session->CancelRegistration();
            }
        }
    }
    // Every memo is consumed here; none reaches the parent.
    return true;
}

} // namespace vt2
