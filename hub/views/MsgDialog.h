#pragma once

// A notice over the main screen with one "Okay" button, which closes it.

#include "hub/views/FloatingDialog.h"

#include <string>

namespace vt2 {

class MsgDialog : public FloatingDialog {
public:
    static constexpr const char kTypeName[] = "MsgDialog";

    MsgDialog(const char* name, const std::string& message);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || FloatingDialog::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
};

} // namespace vt2
