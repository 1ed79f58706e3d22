/*
 * Runs a modal pop-up's life through SetVisible. Showing puts it frontmost under the root, pushes
 * it on the modal stack once and takes the keyboard. Hiding undoes these steps and tells the
 * owner. Destroy and the destructor both take it off the stack and fire the gone handler at most
 * once.
 */
#include "gadgets/PopUp.h"

#include "framework/GameApplication.h"

#include <algorithm>

namespace vt2 {

namespace {

Gadget* AppRoot() {
    GameApplication* app = GameApplication::Instance();
    return app != nullptr ? app->Root() : nullptr;
}

} // namespace

PopUp::PopUp(Gadget* owner) : PopUp(nullptr, owner) {}

PopUp::PopUp(const char* name, Gadget* owner) : Frame(name), m_owner(owner) {}

PopUp::~PopUp() {
    TellGone();
    if (GameApplication* app = GameApplication::Instance()) {
        app->RemoveModal(this);
    }
}

void PopUp::Destroy() {
    if (IsDead()) {
        return;
    }
    // Off the stack first: a dead gadget on top of it would swallow every click.
    if (GameApplication* app = GameApplication::Instance()) {
        app->RemoveModal(this);
    }
    Frame::Destroy();
    m_keyboard.Return(this);
    TellGone();
}

void PopUp::TellGone() {
    // The handler is moved out and cleared explicitly before the call, since a moved-from
    // function's state is unspecified. A second TellGone, even one the handler itself causes, then
    // does nothing.
    if (std::function<void()> handler = std::move(m_goneHandler)) {
        m_goneHandler = nullptr;
        handler();
    }
}

void PopUp::SetVisible(bool visible) {
    GameApplication* app = GameApplication::Instance();
    if (visible) {
        if (IsDead()) {
            return;
        }
        Gadget* root = AppRoot();
        // The pop-up is re-added only when it is not already first, and pushed only when absent,
        // so showing it twice changes nothing.
        if (root != nullptr && root->FirstChild() != this) {
            root->AddChildFront(this);
        }
        Frame::SetVisible(true);
        if (app != nullptr) {
            const auto& stack = app->ModalStack();
            if (std::find(stack.begin(), stack.end(), this) == stack.end()) {
                app->PushModal(this);
            }
        }
        m_keyboard.Take(this);
        return;
    }
    // Noted before hiding, so PopDownMemo goes out only when a shown pop-up is hidden, not on a
    // second hide.
    const bool onScreen = IsShownInTree();
    Frame::SetVisible(false);
    if (app != nullptr) {
        app->RemoveModal(this);
    }
    m_keyboard.Return(this);
    if (onScreen && m_owner != nullptr) {
        PopDownMemo memo(this);
        m_owner->HandleMemo(memo);
    }
}

bool PopUp::HandleMemo(GadgetMemo& memo) {
    return m_owner != nullptr && m_owner->HandleMemo(memo);
}

void PopUp::KeyDown(const KeyEvent& key) {
    HandleKey(key, false);
}

void PopUp::KeyRepeat(const KeyEvent& key) {
    HandleKey(key, true);
}

void PopUp::HandleKey(const KeyEvent& key, bool repeat) {
    if (IsDead()) {
        return;
    }
    if (m_keyHandler && m_keyHandler(key)) {
        return;
    }
    if (key.virtualKey == vk::kEscape) {
        // Escape closes on the first press only; its repeats are swallowed.
        if (!repeat) {
            SetVisible(false);
        }
        return;
    }
    if (repeat) {
        Frame::KeyRepeat(key);
    } else {
        Frame::KeyDown(key);
    }
}

void PopUp::MouseUp(int x, int y, int) {
    // Coordinates are local to the pop-up; a release inside it does nothing here.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        SetVisible(false);
    }
}

} // namespace vt2
