#pragma once

// The box that asks before the hub quits ("exit"): the message and, with the
// safe flag, one "Exit" button; without it "Exit Anyway" and "Cancel".

#include "hub/views/FloatingDialog.h"

#include <functional>
#include <string>

namespace vt2 {

class ExitDialog : public FloatingDialog {
public:
    static constexpr const char kTypeName[] = "ExitDialog";
    static constexpr const char kName[] = "exit";

    // onClose(true) when the exit was confirmed, onClose(false) on Cancel;
    // the dialog has left the modal stack by then.
    ExitDialog(const std::string& message, bool safe, std::function<void(bool confirmed)> onClose);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || FloatingDialog::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;

    bool Safe() const { return m_safe; }

private:
    bool m_safe;
    std::function<void(bool)> m_onClose;
};

} // namespace vt2
