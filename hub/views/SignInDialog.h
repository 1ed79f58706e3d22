#pragma once

// The sign-in dialog: the panel the hub shows when it has no session key and
// the server asks for a sign-in. Two fields (account and password, one Tab
// ring), a result line for the server's answer, and the buttons Okay, Exit and
// New. It fills its fields from the sign-in remembered on this machine and
// remembers the texts it sends.
//
// Enter signs in once the password has three characters; Enter in the account
// field with a shorter password moves on to the password field instead. Okay
// signs in with any non-empty account and password. While a sign-in is on its
// way (until the server refuses it) Enter and Okay send nothing more.

#include "gadgets/StaticBitmap.h"
#include "hub/core/LoginRecord.h"

#include <string_view>

namespace vt2 {

class Button;
class StaticText;
class TextInput;

class SignInDialog : public StaticBitmap {
public:
    static constexpr const char kTypeName[] = "SignIn";
    static constexpr const char kName[] = "SignInDialog";
    static constexpr int kX = 100;
    static constexpr int kY = 100;
    static constexpr int kMaxField = 16;
    static constexpr const char kInitialResult[] = "Enter your account and password.";

    // Builds the panel and its children, hidden.
    SignInDialog();

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || StaticBitmap::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;

    // Fills the fields from the remembered sign-in, shows the dialog and puts
    // the focus in the account field. The dialog must be in the live tree.
    void Open();
    // The server refused the sign-in: its text goes to the result line, the
    // password is emptied and the account field takes the focus.
    void LoginFailed(std::string_view text);

    bool Waiting() const { return m_waiting; }
    TextInput* AccountInput() const { return m_account; }
    TextInput* PasswordInput() const { return m_password; }
    StaticText* Result() const { return m_result; }
    const LoginRecord& Remembered() const { return m_record; }

private:
    void SignIn();

    TextInput* m_account = nullptr;
    TextInput* m_password = nullptr;
    StaticText* m_result = nullptr;
    Button* m_okay = nullptr;
    Button* m_exit = nullptr;
    Button* m_new = nullptr;
    bool m_waiting = false;
    LoginRecord m_record;
};

} // namespace vt2
