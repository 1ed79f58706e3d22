#pragma once

// One page of the options screen: the area under the tab bar that holds the
// controls of one group of settings. A page is built when its tab is chosen
// and destroyed when another is; its controls store every change at once in
// the settings the screen holds (the file is written when the screen is left).
// A page is a black frame: the screen's picture leaves that area dark.
//
// The controls are the page's own children, each named, and most are bound
// to one setting: a check box to a boolean, a radio box to the value its
// choice stands for, a slider to its position, a combo box to the number of
// its chosen key. The page stores a bound control's new value when it reports
// ("ClickMemo", "ScrollMemo", "ComboSelectMemo") and then lets the kind of
// page do whatever else the change asks for.

#include "device/Colour.h"
#include "gadgets/Frame.h"
#include "hub/options/GameConfig.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vt2 {

class CheckBox;
class ComboBox;
class RadioBox;
class ScrollBar;
class StaticText;

enum class OptionPageKind { Video, Game, Joystick, KeyboardMouse, Sound };

class OptionPage : public Frame {
public:
    static constexpr const char kTypeName[] = "OptionPage";
    // Controls are this size unless a page says otherwise; a label that needs
    // more room makes its box wider.
    static constexpr int kControlWidth = 250;
    static constexpr int kControlHeight = 20;
    // The first column of controls.
    static constexpr int kFirstColumn = 20;
    static constexpr Colour kLabelColour{0, 255, 0};
    static constexpr Colour kControlFace{12, 25, 5};
    static constexpr Colour kControlText{170, 255, 170};

    OptionPage(OptionPageKind kind, GameSettings& settings);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Frame::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;

    // Makes the controls and sets each from the settings. Called once the
    // page has its place under the tab bar.
    virtual void Build() {}

    OptionPageKind Kind() const { return m_kind; }
    GameSettings& Settings() const { return m_settings; }
    // The font of the page's labels.
    const char* LabelFont() const { return LabelFont(m_kind); }

    // The gadget name of a kind's page ("VideoPage", ...).
    static const char* PageName(OptionPageKind kind);
    static const char* LabelFont(OptionPageKind kind);

protected:
    using Field = std::variant<std::monostate, bool GameSettings::*, int32_t GameSettings::*>;

    // A control reported a change; its bound setting (if any) is stored already.
    virtual void Changed(Gadget* /*control*/) {}
    // A combo box's new choice; its bound setting (if any) is stored already.
    virtual void Chosen(ComboBox* /*combo*/, const std::string& /*key*/) {}

    // The makers attach, place, show and (when a field is given) bind a
    // control, set from the setting's current value.
    StaticText* AddLabel(const char* name, const char* text, int x, int y, int width = kControlWidth,
                         int height = kControlHeight);
    CheckBox* AddCheckBox(const char* name, const char* label, int x, int y, Field field = {});
    // A radio box checked when the setting holds value.
    RadioBox* AddRadio(const char* name, const char* group, const char* label, int x, int y, Field field,
                       int32_t value);
    // A combo box of the items (keys "0", "1", ...) with the setting's entry chosen.
    ComboBox* AddCombo(const char* name, int x, int y, int width = kControlWidth, Field field = {},
                       const std::vector<std::string>& items = {});
    // A horizontal slider over [minimum, maximum] at the setting's value.
    ScrollBar* AddSlider(const char* name, int x, int y, int width, int minimum, int maximum, Field field,
                         int page = 3);

    // The number a combo key stands for (-1 for none).
    static int32_t KeyNumber(const std::string& key);

private:
    struct Binding {
        Gadget* control;
        Field field;
        int32_t value;
    };

    int32_t Read(const Field& field) const;
    void Store(const Field& field, int32_t value) const;
    const Binding* FindBinding(const Gadget* control) const;
    // Sizes a check or radio box: the usual width, or the label's.
    void PlaceMark(Gadget* box, const char* label, int x, int y);

    OptionPageKind m_kind;
    GameSettings& m_settings;
    std::vector<Binding> m_bindings;
};

} // namespace vt2
