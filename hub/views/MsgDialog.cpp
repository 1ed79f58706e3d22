/*
 * Shows a message with a single Okay button; a click memo from that button destroys the dialog,
 * and any other memo returns false so it goes on elsewhere.
 */
#include "hub/views/MsgDialog.h"

#include "framework/Memo.h"
#include "gadgets/Button.h"

#include <cstring>

namespace vt2 {

MsgDialog::MsgDialog(const char* name, const std::string& message) : FloatingDialog(name, message) {
    AddButton("okay", "Okay", kRightButtonX);
}

bool MsgDialog::HandleMemo(GadgetMemo& memo) {
    if (!memo.IsA(ClickMemo::kTypeName) || memo.Source() == nullptr ||
        std::strcmp(memo.Source()->Name(), "okay") != 0) {
        return false;
    }
    Destroy();
    return true;
}

} // namespace vt2
