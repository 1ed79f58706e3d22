#pragma once

// The Keyboard/Mouse page: the mouse (on, its Y axis, its sensitivity on each
// axis, how it steers), how the arrow keys work the throttle, and whether the
// chassis turns smoothly or in notches.

#include "hub/options/OptionPage.h"

namespace vt2 {

class KeyboardMousePage : public OptionPage {
public:
    static constexpr const char kTypeName[] = "KeyboardMousePage";
    // The sensitivity sliders' range.
    static constexpr int kSensitivityMin = 0;
    static constexpr int kSensitivityMax = 9;

    explicit KeyboardMousePage(GameSettings& settings)
        : OptionPage(OptionPageKind::KeyboardMouse, settings) {}

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || OptionPage::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Build() override;
};

} // namespace vt2
