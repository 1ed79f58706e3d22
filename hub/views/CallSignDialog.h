#pragma once

// The call-sign dialog: asks a pilot who has none yet for a call-sign, over
// the main screen. The hub only checks that the name has three characters;
// the server decides the rest and answers with a text (shown here, and the
// field emptied for another try) or by closing the dialog.

#include "gadgets/StaticBitmap.h"

#include <string_view>

namespace vt2 {

class Button;
class StaticText;
class TextInput;

class CallSignDialog : public StaticBitmap {
public:
    static constexpr const char kTypeName[] = "CallSign";
    static constexpr const char kName[] = "CallSignDialog";
    static constexpr int kX = 100;
    static constexpr int kY = 100;
    static constexpr int kMaxName = 16;
    static constexpr size_t kMinName = 3;
    static constexpr const char kInitialMessage[] = "Plese enter your pilot call-sign now.";
    static constexpr const char kTooShort[] = "Callsign must be at least 3 letters";
    static constexpr const char kChecking[] = "Checking...";

    // Builds the panel and its children, hidden.
    CallSignDialog();

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || StaticBitmap::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;

    // Shows the dialog, lets it take the pointer and focuses the name field.
    // The dialog must be in the live tree.
    void Open();
    void SetMessage(std::string_view text);
    // The server turned the name down: the field is emptied for another one.
    void RegistrationFailed();

    bool Waiting() const { return m_waiting; }
    TextInput* NameInput() const { return m_name; }
    StaticText* Message() const { return m_message; }

private:
    void Propose();

    TextInput* m_name = nullptr;
    StaticText* m_message = nullptr;
    Button* m_okay = nullptr;
    Button* m_cancel = nullptr;
    bool m_waiting = false;
};

} // namespace vt2
