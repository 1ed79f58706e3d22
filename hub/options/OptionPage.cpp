/*
 * Gives each page kind the gadget name its Frame is built with, and keeps the kind and the shared
 * settings; a value outside the enum gets an empty name.
 */
#include "hub/options/OptionPage.h"

namespace vt2 {

OptionPage::OptionPage(OptionPageKind kind, GameSettings& settings)
    : Frame(PageName(kind)), m_kind(kind), m_settings(settings) {}

const char* OptionPage::PageName(OptionPageKind kind) {
    switch (kind) {
    case OptionPageKind::Video:
        return "VideoPage";
    case OptionPageKind::Game:
        return "GamePage";
    case OptionPageKind::Joystick:
        return "JoystickPage";
    case OptionPageKind::KeyboardMouse:
        return "KeyboardMousePage";
    case OptionPageKind::Sound:
        return "SoundPage";
    }
    return "";
}

} // namespace vt2
