/*
 * Fills the keyboard and mouse page with controls, each tied by AddCheckBox, AddSlider or AddRadio
 * to a GameSettings field. Radios that share a group name ("mousecontrol", "keyboardthrottle",
 * "chassismovement") each pick one value of the same field. Build only lays the controls out, top
 * to bottom in one column, with the sliders at x = 280.
 */
#include "hub/options/KeyboardMousePage.h"

#include "gadgets/RadioBox.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticText.h"

namespace vt2 {

namespace {

constexpr int kSliderX = 280;

} // namespace

void KeyboardMousePage::Build() {
    const int x = kFirstColumn;
    AddCheckBox("mouse_enabled", "Mouse Enabled", x, 5, &GameSettings::mouseEnable);
    AddCheckBox("mouse_y_reverse", "Reverse Y axis for mouse", x, 29, &GameSettings::mouseReverseY);
    AddLabel("x_mouse_senslabel", "X Axis Mouse Sensitivity", x, 60);
    // Each axis has its own sensitivity, running from kSensitivityMin to kSensitivityMax, that is
    // 0 to 9.
    AddSlider("x_mouse_sens", kSliderX, 60, kControlWidth, kSensitivityMin, kSensitivityMax,
              &GameSettings::mouseSensitivityX);
    AddLabel("y_mouse_senslabel", "Y Axis Mouse Sensitivity", x, 86);
    AddSlider("y_mouse_sens", kSliderX, 86, kControlWidth, kSensitivityMin, kSensitivityMax,
              &GameSettings::mouseSensitivityY);

    AddLabel("label2", "Mouse Control", x, 122);
    AddRadio("mc_simu_mouse_chassis", "mousecontrol", "Simulation Mouse Control (Absolute)", x, 144,
             &GameSettings::mouseControlMode, kMouseSimulationChassis);
    AddRadio("mc_simu_mouse_absolute", "mousecontrol", "Simulation Mouse Control (Relative)", x, 166,
             &GameSettings::mouseControlMode, kMouseSimulationAbsolute);
    RadioBox* arcade = AddRadio("mc_arcade_mode_no_physics", "mousecontrol", "Arcade Mode (No Physics)", x,
                                188, &GameSettings::mouseControlMode, kMouseArcadeNoPhysics);
    // The note is placed from the radio's own width, so it stays 10 pixels right of the caption
    // whatever the caption's length.
    AddLabel("mc_arcade_note", "(Only available in Single Player Mode)", x + arcade->Width() + 10, 188, 300)
        ->SetColor({0, 160, 0});
    AddRadio("mc_arcade_mode_turn_limits", "mousecontrol", "Arcade Mode (Turn Rate Limits)", x, 210,
             &GameSettings::mouseControlMode, kMouseArcadeTurnLimits);

    AddLabel("label3", "Keyboard Throttle Modes", x, 246);
    // Stores 0 or 1 in keyboardThrottleMode; the smooth and notched radios below likewise store 0
    // or 1 in notchedHeadTurning.
    AddRadio("ktm_up/down_set", "keyboardthrottle", "Up/Down arrows set max forward and backward speed", x,
             268, &GameSettings::keyboardThrottleMode, 0);
    AddRadio("ktm_up/down_move", "keyboardthrottle", "Up/Down arrows (or joystick) moves throttle up/down", x,
             290, &GameSettings::keyboardThrottleMode, 1);

    AddLabel("label3", "Chassis movement", x, 326);
    AddRadio("smooth_strafe", "chassismovement", "Smooth", x, 348, &GameSettings::notchedHeadTurning, 0);
    AddRadio("notched_strafe", "chassismovement", "Notched", x, 370, &GameSettings::notchedHeadTurning, 1);
}

} // namespace vt2
