#include "gadgets/GadgetMessageBox.h"

#include "framework/GameApplication.h"
#include "gadgets/Button.h"
#include "gadgets/StaticText.h"

#include <cstring>

namespace vt2 {

GadgetMessageBox::GadgetMessageBox(const char* name, const char* backgroundImage, bool transparent)
    : StaticBitmap(name, backgroundImage, transparent) {
    m_ok = new Button("ok", nullptr, "dismissn.jpg", "dismissp.jpg", "dismissn.jpg", "dismissn.jpg");
    m_ok->MoveTo(288, 203);
    m_ok->SetVisible(true);
    AddChildBack(m_ok);
    m_message = new StaticText("message", "test");
    m_message->MoveTo(19, 19);
    m_message->SetSize(323, 168);
    m_message->SetFont("helv22b.fnt");
    m_message->SetVisible(true);
    AddChildBack(m_message);

    // A modal box nobody can see would lock the screen for good, so it goes
    // in front of everything at once rather than waiting for its caller.
    GameApplication* app = GameApplication::Instance();
    if (app != nullptr && app->Root() != nullptr) {
        app->Root()->AddChildFront(this);
    }
    if (app != nullptr) {
        app->PushModal(this);
    }
    MoveTo(kX, kY);
    SetVisible(true);
    m_keyboard.Take(this);
}

GadgetMessageBox::~GadgetMessageBox() {
    if (GameApplication* app = GameApplication::Instance()) {
        app->RemoveModal(this);
    }
}

void GadgetMessageBox::Destroy() {
    if (IsDead()) {
        return;
    }
    // However the box goes, it must not stay on the stack: a dead gadget
    // there would take every click until it is deleted.
    if (GameApplication* app = GameApplication::Instance()) {
        app->RemoveModal(this);
    }
    StaticBitmap::Destroy();
    m_keyboard.Return(this);
}

void GadgetMessageBox::SetMessage(const char* text) {
    m_message->SetText(text);
}

bool GadgetMessageBox::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (memo.IsA(ClickMemo::kTypeName) && source != nullptr && source->Parent() == this &&
        std::strcmp(source->Name(), "ok") == 0) {
        Dismiss();
        return true;
    }
    return false;
}

void GadgetMessageBox::KeyDown(const KeyEvent& key) {
    if (key.virtualKey == vk::kReturn || key.virtualKey == vk::kEscape) {
        Dismiss();
    } else {
        StaticBitmap::KeyDown(key);
    }
}

void GadgetMessageBox::Dismiss() {
    if (IsDead()) {
        return;
    }
    if (GameApplication* app = GameApplication::Instance()) {
        // The box is the top of the stack while its button can be clicked;
        // should something have been stacked above it, only the box leaves.
        const auto& stack = app->ModalStack();
        if (!stack.empty() && stack.back() == this) {
            app->PopModal();
        } else {
            app->RemoveModal(this);
        }
    }
    Invalidate(false);
    Destroy();
}

} // namespace vt2
