/*
 * Lends keyboard focus to a direct child of the application root and later hands it back to the
 * child that had it. Take must come before Return, and one Return uses up the loan.
 */
#include "gadgets/FocusLoan.h"

#include "framework/GameApplication.h"

namespace vt2 {

namespace {

Gadget* AppRoot() {
    GameApplication* app = GameApplication::Instance();
    return app != nullptr ? app->Root() : nullptr;
}

} // namespace

void FocusLoan::Take(Gadget* gadget) {
    Gadget* root = AppRoot();
    if (root == nullptr || gadget->Parent() != root || root->FocusChild() == gadget) {
        return;
    }
    m_previous = root->FocusChild();
    gadget->Focus();
}

void FocusLoan::Return(const Gadget* borrower) {
    const Gadget* previous = m_previous;
    // The loan is cleared before any check, so a second Return does nothing.
    m_previous = nullptr;
    Gadget* root = AppRoot();
    if (previous == nullptr || root == nullptr ||
        (root->FocusChild() != nullptr && root->FocusChild() != borrower)) {
        return;
    }
    // The previous gadget is focused only if it is still one of the root's children, shown and not
    // dead.
    for (Gadget* child = root->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child == previous) {
            if (child->IsShown() && !child->IsDead()) {
                child->Focus();
            }
            return;
        }
    }
}

} // namespace vt2
