#pragma once

// One page of the options screen: the area under the tab bar that holds the
// controls of one group of settings. A page is built when its tab is chosen
// and destroyed when another is; its controls store every change at once in
// the settings the screen holds (the file is written when the screen is left).
// A page is a black frame: the screen's picture leaves that area dark.

#include "gadgets/Frame.h"
#include "hub/options/GameConfig.h"

namespace vt2 {

enum class OptionPageKind { Video, Game, Joystick, KeyboardMouse, Sound };

class OptionPage : public Frame {
public:
    static constexpr const char kTypeName[] = "OptionPage";

    OptionPage(OptionPageKind kind, GameSettings& settings);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Frame::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }

    OptionPageKind Kind() const { return m_kind; }
    GameSettings& Settings() const { return m_settings; }

    // The gadget name of a kind's page ("VideoPage", ...).
    static const char* PageName(OptionPageKind kind);

private:
    OptionPageKind m_kind;
    GameSettings& m_settings;
};

} // namespace vt2
