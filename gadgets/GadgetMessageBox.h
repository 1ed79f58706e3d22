#pragma once

// The modal notice: a background picture with a message and an "ok" button.
// It shows itself as soon as it is made, in front of every screen, and blocks
// the pointer (and the keyboard) to everything behind it until "ok" is
// clicked, which takes it off the modal stack and destroys it. Enter and
// Escape answer it like "ok".

#include "gadgets/FocusLoan.h"
#include "gadgets/StaticBitmap.h"

namespace vt2 {

class Button;
class StaticText;

class GadgetMessageBox : public StaticBitmap {
public:
    static constexpr const char kTypeName[] = "GadgetMessageBox";
    static constexpr int kX = 35;
    static constexpr int kY = 140;

    // Loads the background (a picture that cannot be loaded is fatal), adds
    // the box in front of the root's children at (35, 140), makes it modal
    // and shows it. A caller may move it under another parent afterwards.
    GadgetMessageBox(const char* name, const char* backgroundImage, bool transparent = false);
    ~GadgetMessageBox() override;

    void Destroy() override;
    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || StaticBitmap::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    void KeyDown(const KeyEvent& key) override;

    // The text of "message" ("test" until set).
    void SetMessage(const char* text);

    Button* OkButton() const { return m_ok; }
    StaticText* Message() const { return m_message; }

private:
    void Dismiss();

    Button* m_ok = nullptr;
    StaticText* m_message = nullptr;
    FocusLoan m_keyboard;
};

} // namespace vt2
