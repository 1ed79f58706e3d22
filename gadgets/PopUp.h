#pragma once

// A framed, modal panel that floats above every screen: the drop-down list of
// a combo box, a menu, a pick list. It belongs to an owner gadget, which gets
// every memo the pop-up's children send and decides what they mean.
//
// Showing it puts it in front of everything under the root and on top of the
// application's modal stack, so every pointer event goes to it or into it. A
// press and release outside it does not reach what lies beneath: the release
// hides the pop-up, and hiding it sends "PopDownMemo" to the owner, which
// then destroys it (the pop-up never destroys itself).
//
// While shown it also takes the keyboard: keys go to its key handler first
// (the owner's way to move through a list), then to its focused child;
// Escape, when nobody took it, dismisses it like a click outside. When it
// goes, the keyboard goes back to the screen that had it.
//
// The owner must outlive the pop-up, or destroy it before it goes.

#include "framework/KeyEvent.h"
#include "gadgets/FocusLoan.h"
#include "gadgets/Frame.h"

#include <functional>

namespace vt2 {

// A shown pop-up was hidden (dismissed); the source is the pop-up.
class PopDownMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "PopDownMemo";
    using GadgetMemo::GadgetMemo;
    const char* TypeName() const override { return kTypeName; }
};

class PopUp : public Frame {
public:
    static constexpr const char kTypeName[] = "PopUp";

    // True when the handler used the key.
    using KeyHandler = std::function<bool(const KeyEvent& key)>;

    explicit PopUp(Gadget* owner);
    PopUp(const char* name, Gadget* owner);
    ~PopUp() override;

    void Destroy() override;
    bool IsA(const char* typeName) const override { return typeName == kTypeName || Frame::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    // true: frontmost under the root, modal, with the keyboard. false: off
    // the modal stack, and "PopDownMemo" to the owner if it was on screen.
    void SetVisible(bool visible) override;
    // Every memo from the children goes to the owner.
    bool HandleMemo(GadgetMemo& memo) override;
    void KeyDown(const KeyEvent& key) override;
    void KeyRepeat(const KeyEvent& key) override;
    // A release outside the pop-up hides it.
    void MouseUp(int x, int y, int buttons) override;

    void SetKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    // Called once when the pop-up is destroyed or deleted, by whoever does it
    // (a screen that clears the root takes its pop-ups with it), so an owner
    // that keeps a pointer to it can let go.
    void SetGoneHandler(std::function<void()> handler) { m_goneHandler = std::move(handler); }
    Gadget* Owner() const { return m_owner; }

private:
    void HandleKey(const KeyEvent& key, bool repeat);
    void TellGone();

    Gadget* m_owner;
    KeyHandler m_keyHandler;
    std::function<void()> m_goneHandler;
    FocusLoan m_keyboard;
};

} // namespace vt2
