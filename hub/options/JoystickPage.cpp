/*
 * Builds the joystick options page: on the left, radio groups and check boxes tied to the game
 * settings; on the right, a picture and a two-column table saying what each of the twenty inputs
 * does. The table's text comes from JoystickAssignment::ForCode, keyed by joyMode plus ten times
 * joyZTwist. Build must create every action label before ShowAssignment runs, and Changed calls
 * ShowAssignment again after each change it is told of. The style radios and the reverse box
 * together stand for one setting, joyMode: 0 is classic, 1 is simulation and 2 is simulation
 * reversed.
 */
#include "hub/options/JoystickPage.h"

#include "gadgets/CheckBox.h"
#include "gadgets/Place.h"
#include "gadgets/RadioBox.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/StaticText.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace vt2 {

namespace {

constexpr const char kInputFont[] = "fix7x13.fnt";
constexpr const char kNotAssigned[] = "N/A";

// These values index JoystickAssignment's kNames, kInputNames and actions. Values 8 to 11 (Buttons
// 5 to 8) have no name here, so kTwistLeft restarts the count at 12.
enum Input {
    kHatUp,
    kHatLeft,
    kHatRight,
    kHatDown,
    kButton1,
    kButton2,
    kButton3,
    kButton4,
    kTwistLeft = 12,
    kTwistRight,
    kJoyForward,
    kJoyLeft,
    kJoyRight,
    kJoyBack,
    kThrottleUp,
    kThrottleDown,
};

// Linear search of a short list; an empty list gives false.
bool CodeIn(int64_t code, std::initializer_list<int64_t> codes) {
    for (const int64_t c : codes) {
        if (c == code) {
            return true;
        }
    }
    return false;
}

// The picture and the table of inputs beside the controls.
constexpr int kPictureX = 370;
constexpr int kPictureY = 5;
// Cell (column, row) starts at x = 300 + 225 * column, y = 275 + 15 * row, so column 1, row 9
// lands at (525, 410). The name takes 126 pixels and the action takes the remaining 99.
constexpr int kTableX = 300;
constexpr int kTableY = 275;
constexpr int kTableColumn = 225;
constexpr int kTableRow = 15;
constexpr int kInputNameWidth = 126;
// The inputs in the table's two columns.
constexpr int kTableOrder[2][10] = {
    {kHatUp, kHatLeft, kHatRight, kHatDown, kJoyForward, kJoyLeft, kJoyRight, kJoyBack, kThrottleUp,
     kThrottleDown},
    {kButton1, kButton2, kButton3, kButton4, 8, 9, 10, 11, kTwistLeft, kTwistRight}};

} // namespace

// Starts from the classic layout with every other input at "N/A", then overrides parts of it.
// Example: joyMode 2 with joyZTwist 1 gives code 12, which counts as reversed. Joystick Forward
// then reads "Look Up", the throttle drives, the warning is set and the twist turns the chassis.
// Code 0, or any code not listed, keeps the classic layout and an empty warning.
JoystickAssignment JoystickAssignment::ForCode(int64_t code) {
    JoystickAssignment a;
    a.actions.fill(kNotAssigned);
    a.actions[kHatUp] = "Look Up";
    a.actions[kHatLeft] = "Chassis Left";
    a.actions[kHatRight] = "Chassis Right";
    a.actions[kHatDown] = "Look Down";
    a.actions[kButton1] = "Fire Weapon";
    a.actions[kButton2] = "Jump";
    a.actions[kButton3] = "Center View";
    a.actions[kButton4] = "Look Around";
    a.actions[kJoyForward] = "Move Forward";
    a.actions[kJoyLeft] = "Turn Left";
    a.actions[kJoyRight] = "Turn Right";
    a.actions[kJoyBack] = "Move Backward";
    const bool simulation = CodeIn(code, {1, 11, 21});
    const bool reversed = CodeIn(code, {2, 12, 22});
    if (simulation || reversed) {
        // The stick looks up and down; the throttle drives.
        a.actions[kHatUp] = kNotAssigned;
        a.actions[kHatDown] = kNotAssigned;
        a.actions[kJoyForward] = reversed ? "Look Up" : "Look Down";
        a.actions[kJoyBack] = reversed ? "Look Down" : "Look Up";
        a.actions[kThrottleUp] = "Move Forward";
        a.actions[kThrottleDown] = "Move Backward";
        a.warning = JoystickPage::kThrottleWarning;
    }
    // Twist is on (joyZTwist 1 or 2) in any style; code 10, for example, is classic with twist.
    if (CodeIn(code, {10, 20, 11, 12, 21, 22})) {
        a.actions[kTwistLeft] = "Chassis Left";
        a.actions[kTwistRight] = "Chassis Right";
    }
    return a;
}

// Compares name exactly, so case matters, against the gadget names; this maps an action label back
// to its text.
const char* JoystickAssignment::Action(const char* name) const {
    for (int i = 0; i < kInputs; ++i) {
        if (std::strcmp(kNames[i], name) == 0) {
            return actions[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

void JoystickPage::Build() {
    const int x = kFirstColumn;
    AddLabel("text1", "Joystick Style", x, 5);
    // Only the classic radio is tied to joyMode. The simulation radio has no field and is checked
    // by hand below, because modes 1 and 2 both mean simulation.
    m_classic = AddRadio("joystyleclassic", "joystyle", "Classic controls", x, 27, &GameSettings::joyMode, 0);
    m_simulation = AddRadio("joystylesimucont", "joystyle", "Simulation Controls", x, 49, {}, 1);
    m_reverse = AddCheckBox("revupdown", "Reverse Up/Down", x, 71);
    const int32_t mode = Settings().joyMode;
    if (mode == 1 || mode == 2) {
        static_cast<RadioBox*>(m_simulation)->SetChecked(true);
    }
    m_reverse->SetChecked(mode == 2);
    // Reversal only means something in simulation style, so the box can be clicked only then.
    m_reverse->SetPointerEnabled(mode == 1 || mode == 2);

    AddLabel("text2", "Joystick Twist/Rudder", x, 105);
    AddRadio("joytwistoff", "joytwist", "Off", x, 127, &GameSettings::joyZTwist, 0);
    AddRadio("joytwistrelative", "joytwist", "Turns Chassis (Relative)", x, 149, &GameSettings::joyZTwist, 1);
    AddRadio("joytwistabsolute", "joytwist", "Turns Chassis (Absolute)", x, 171, &GameSettings::joyZTwist, 2);

    AddLabel("text2", "Reverse Behavior", x, 205);
    AddRadio("revbehnormal", "revbeh", "Normal", x, 227, &GameSettings::joyTurnRev, 0);
    AddRadio("revbehbackup", "revbeh", "Swap Left/Right when backing up", x, 249, &GameSettings::joyTurnRev,
             1);
    AddRadio("revbehrevcmd", "revbeh", "Swap Left/Right on reverse command", x, 271,
             &GameSettings::joyTurnRev, 2);

    AddCheckBox("use_pantherxl", "Use PantherXL Joystick", x, 305, &GameSettings::joyPantherXL);

    auto* picture = new StaticBitmap("joystick", "joy4.jpg");
    PlaceChild(this, picture, kPictureX, kPictureY, picture->Width(), picture->Height());
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 10; ++row) {
            // kTableOrder holds each of the 20 inputs exactly once, so every m_actions slot gets a
            // label.
            const int input = kTableOrder[column][row];
            const int left = kTableX + column * kTableColumn;
            const int top = kTableY + row * kTableRow;
            const std::string caption = std::string(JoystickAssignment::kInputNames[input]) + ":";
            StaticText* name = AddLabel("inputname", caption.c_str(), left, top, kInputNameWidth, kTableRow);
            name->SetFont(kInputFont);
            name->SetColor({0, 160, 0});
            // The action label carries the input's gadget name; its text is filled later by
            // ShowAssignment.
            StaticText* action = AddLabel(JoystickAssignment::kNames[input], "", left + kInputNameWidth, top,
                                          kTableColumn - kInputNameWidth, kTableRow);
            action->SetFont(kInputFont);
            m_actions[static_cast<size_t>(input)] = action;
        }
    }
    // Sits 8 pixels below the table's last row, at y = 275 + 150 + 8 = 433, spanning both columns
    // and two rows in height.
    m_warning = AddLabel("warn", "", kTableX, kTableY + 10 * kTableRow + 8, 2 * kTableColumn, 2 * kTableRow);
    m_warning->SetFont(kInputFont);
    m_warning->SetColor({255, 200, 64});
    ShowAssignment();
}

void JoystickPage::Changed(Gadget* control) {
    GameSettings& settings = Settings();
    // Classic style leaves nothing to reverse, so the box is cleared and locked.
    if (control == m_classic) {
        m_reverse->SetChecked(false);
        m_reverse->SetPointerEnabled(false);
    } else if (control == m_simulation || control == m_reverse) {
        // The style and the reversal are one setting: simulation, reversed or not.
        settings.joyMode = m_reverse->IsChecked() ? 2 : 1;
        m_reverse->SetPointerEnabled(true);
    }
    ShowAssignment();
}

void JoystickPage::ShowAssignment() {
    const GameSettings& settings = Settings();
    const JoystickAssignment assignment =
        JoystickAssignment::ForCode(settings.joyMode + int64_t{10} * settings.joyZTwist);
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // Build filled every slot, so this must not run before Build.
        m_actions[i]->SetText(assignment.actions[i]);
    }
    m_warning->SetText(assignment.warning);
}

} // namespace vt2
