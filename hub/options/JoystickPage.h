#pragma once

// The Joystick page: the control style, what the twist or rudder does, how
// steering behaves when backing up, and the PantherXL stick; beside them the
// joystick's picture with what each of its inputs does in the chosen style.

#include "hub/options/OptionPage.h"

#include <array>
#include <cstdint>

namespace vt2 {

class CheckBox;

// What the joystick's inputs do, by the style code JoyMode + 10 x Joy_ZTwist.
struct JoystickAssignment {
    static constexpr int kInputs = 20;
    // Gadget names of the inputs' labels, and what the page calls each input.
    static constexpr const char* kNames[kInputs] = {
        "hatup",      "hatleft", "hatright", "hatdown", "button1",    "button2",     "button3",
        "button4",    "button5", "button6",  "button7", "button8",    "twistleft",   "twistright",
        "joyforward", "joyleft", "joyright", "joyback", "throttleup", "throttledown"};
    static constexpr const char* kInputNames[kInputs] = {
        "Hat Up",        "Hat Left",       "Hat Right",     "Hat Down",    "Button 1",
        "Button 2",      "Button 3",       "Button 4",      "Button 5",    "Button 6",
        "Button 7",      "Button 8",       "Twist Left",    "Twist Right", "Joystick Forward",
        "Joystick Left", "Joystick Right", "Joystick Down", "Throttle Up", "Throttle Down"};

    std::array<const char*, kInputs> actions{};
    // The warning under the picture ("warn"); empty for none.
    const char* warning = "";

    static JoystickAssignment ForCode(int64_t code);
    // The action of the input whose label has that gadget name; null for no such input.
    const char* Action(const char* name) const;
};

class JoystickPage : public OptionPage {
public:
    static constexpr const char kTypeName[] = "JoystickPage";
    static constexpr const char kThrottleWarning[] =
        "Your joystick must have a throttle control for your current settings to be functional.";

    explicit JoystickPage(GameSettings& settings) : OptionPage(OptionPageKind::Joystick, settings) {}

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || OptionPage::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Build() override;

protected:
    void Changed(Gadget* control) override;

private:
    // Shows what each input does for the current settings.
    void ShowAssignment();

    Gadget* m_classic = nullptr;
    Gadget* m_simulation = nullptr;
    CheckBox* m_reverse = nullptr;
    std::array<StaticText*, JoystickAssignment::kInputs> m_actions{};
    StaticText* m_warning = nullptr;
};

} // namespace vt2
