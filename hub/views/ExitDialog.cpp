/*
 * Builds the exit box's buttons from the safe flag. A click on "okay" or "cancel" becomes the
 * onClose answer once the box has left the modal stack.
 */
#include "hub/views/ExitDialog.h"

#include "framework/GameApplication.h"
#include "framework/Memo.h"
#include "gadgets/Button.h"

#include <cstring>

namespace vt2 {

ExitDialog::ExitDialog(const std::string& message, bool safe, std::function<void(bool)> onClose)
    : FloatingDialog(kName, message), m_safe(safe), m_onClose(std::move(onClose)) {
    if (safe) {
        AddButton("okay", "Exit", kRightButtonX);
    } else {
        AddButton("okay", "Exit Anyway", kLeftButtonX);
        AddButton("cancel", "Cancel", kRightButtonX);
    }
}

bool ExitDialog::HandleMemo(GadgetMemo& memo) {
    // Only clicks with a source count; any other memo, or a click from a button not named "okay"
    // or "cancel", goes unhandled.
    if (!memo.IsA(ClickMemo::kTypeName) || memo.Source() == nullptr) {
        return false;
    }
    const char* name = memo.Source()->Name();
    const bool confirmed = std::strcmp(name, "okay") == 0;
    if (!confirmed && std::strcmp(name, "cancel") != 0) {
        return false;
    }
    // With no application instance nothing is removed, but the answer is still given.
    if (GameApplication* app = GameApplication::Instance()) {
        app->RemoveModal(this);
    }
    if (m_onClose) {
        // The handler may destroy this dialog; it stays alive until the next tick.
        m_onClose(confirmed);
    }
    return true;
}

} // namespace vt2
