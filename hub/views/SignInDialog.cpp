/*
 * Builds the sign-in panel with its two fields, result line and three buttons at fixed positions
 * over its picture. Open fills the fields from the remembered login before showing the panel.
 * HandleMemo turns Enter, Tab and button clicks into a sign-in, an exit request or a request for
 * the new-account web page. m_waiting is set by SignIn and cleared only by LoginFailed, and it
 * blocks further sign-ins in between.
 */
#include "hub/views/SignInDialog.h"

#include "gadgets/Button.h"
#include "gadgets/Place.h"
#include "gadgets/StaticText.h"
#include "gadgets/TextInput.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"

namespace vt2 {

namespace {

// The button keeps its own width and height; only its position is given.
Button* PlaceButton(Gadget* parent, Button* button, int x, int y) {
    return PlaceChild(parent, button, x, y, button->Width(), button->Height());
}

// Each field takes at most kMaxField characters.
TextInput* MakeField(const char* name) {
    auto* field = new TextInput(name, "helv29.fnt", SignInDialog::kMaxField);
    // The fields are drawn over the wells of the panel's picture.
    field->SetNoClip(true);
    return field;
}

} // namespace

// Joining the password field to the account field's ring makes Tab move between the two.
SignInDialog::SignInDialog() : StaticBitmap(kName, "signin.jpg") {
    MoveTo(kX, kY);
    m_account = PlaceChild(this, MakeField("AccountInput"), 178, 36, 294, 37);
    m_password = PlaceChild(this, MakeField("PasswordInput"), 178, 114, 294, 37);
    m_password->SetPassword(true);
    m_password->JoinRing(m_account);
    m_result = PlaceChild(this, new StaticText("Result", kInitialResult), 25, 200, 194, 400);
    m_result->SetFont("helv17");
    m_okay = PlaceButton(this, new Button("okay", "Okay", "siok.jpg", "siokdn.jpg"), 405, 181);
    m_exit = PlaceButton(this, new Button("exit", "Exit", "siexit.jpg", "siexitdn.jpg"), 405, 213);
    m_new = PlaceButton(this, new Button("new", "New", "sinew.jpg", "sinewdn.jpg"), 244, 181);
}

// The record is loaded before the fields are filled, and the focus is set after the panel becomes
// visible.
void SignInDialog::Open() {
    m_record.Load();
    m_account->SetText(m_record.Account());
    m_password->SetText(m_record.Password());
    SetVisible(true);
    m_account->Focus();
}

// Clearing m_waiting lets Enter and Okay send a new sign-in.
void SignInDialog::LoginFailed(std::string_view text) {
    m_waiting = false;
    m_password->Clear();
    m_account->Focus();
    m_result->SetText(std::string(text).c_str());
}

void SignInDialog::SignIn() {
    const std::string& account = m_account->Text();
    const std::string& password = m_password->Text();
    // The texts are remembered before they are sent, whether or not the server later accepts them.
    m_record.Save(account, password);
    if (HubApplication* hub = HubApplication::Hub(); hub != nullptr && hub->Session() != nullptr) {
        hub->Session()->LoginWithAccount(account, password);
    }
    m_waiting = true;
}

bool SignInDialog::HandleMemo(GadgetMemo& memo) {
    const Gadget* source = memo.Source();
    if (memo.IsA(TextChangedMemo::kTypeName)) {
        // The field was left by something other than Tab, which counts as Enter.
        const bool byEnter = !static_cast<TextChangedMemo&>(memo).LeftByTab();
        const size_t accountLength = m_account->Text().size();
        const size_t passwordLength = m_password->Text().size();
        if (source == m_account) {
            // For example, account "bob" with password "ab" does not sign in; since the account
            // has three characters, the focus moves to the password field, whether the field was
            // left by Enter or by Tab.
            if (accountLength > 0 && passwordLength >= 3 && !m_waiting && byEnter) {
                SignIn();
            } else if (!m_waiting && accountLength >= 3) {
                m_password->Focus();
            }
        } else if (source == m_password) {
            if (!m_waiting && passwordLength >= 3 && byEnter) {
                SignIn();
            }
        }
    } else if (memo.IsA(ClickMemo::kTypeName)) {
        if (source == m_okay) {
            // A second sign-in while the first is on its way would be refused
            // by the session, which then drops the connection: a double click
            // on Okay must not end the hub.
            if (!m_account->Text().empty() && !m_password->Text().empty() && !m_waiting) {
                SignIn();
            }
        } else if (source == m_exit) {
            if (HubApplication* hub = HubApplication::Hub()) {
                hub->RequestExit(0);
            }
        } else if (source == m_new) {
            if (HubApplication* hub = HubApplication::Hub()) {
                hub->RequestWebPage("newacct", "New Account", 1);
            }
        }
    }
    // Every memo is reported as handled, so none goes further.
    return true;
}

} // namespace vt2
