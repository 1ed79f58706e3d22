#include "hub/options/OptionPage.h"

#include "framework/Memo.h"
#include "gadgets/CheckBox.h"
#include "gadgets/ComboBox.h"
#include "gadgets/Place.h"
#include "gadgets/RadioBox.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticText.h"
#include "gadgets/Style.h"

#include <algorithm>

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

const char* OptionPage::LabelFont(OptionPageKind kind) {
    switch (kind) {
    case OptionPageKind::KeyboardMouse:
        return "helv15.fnt";
    case OptionPageKind::Joystick:
        return "helv13.fnt";
    default:
        return "helv17.fnt";
    }
}

int32_t OptionPage::KeyNumber(const std::string& key) {
    return key.empty() ? -1 : ConfigNumber(key);
}

int32_t OptionPage::Read(const Field& field) const {
    if (const auto* flag = std::get_if<bool GameSettings::*>(&field)) {
        return m_settings.*(*flag) ? 1 : 0;
    }
    if (const auto* number = std::get_if<int32_t GameSettings::*>(&field)) {
        return m_settings.*(*number);
    }
    return 0;
}

void OptionPage::Store(const Field& field, int32_t value) const {
    if (const auto* flag = std::get_if<bool GameSettings::*>(&field)) {
        m_settings.*(*flag) = value != 0;
    } else if (const auto* number = std::get_if<int32_t GameSettings::*>(&field)) {
        m_settings.*(*number) = value;
    }
}

const OptionPage::Binding* OptionPage::FindBinding(const Gadget* control) const {
    for (const Binding& binding : m_bindings) {
        if (binding.control == control) {
            return &binding;
        }
    }
    return nullptr;
}

bool OptionPage::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (source == nullptr || source->Parent() != this) {
        return false;
    }
    const Binding* binding = FindBinding(source);
    if (memo.IsA(ComboSelectMemo::kTypeName)) {
        const std::string& key = static_cast<ComboSelectMemo&>(memo).Key();
        if (binding != nullptr) {
            Store(binding->field, KeyNumber(key));
        }
        Chosen(static_cast<ComboBox*>(source), key);
        return true;
    }
    if (memo.IsA(ScrollMemo::kTypeName) && source->IsA(ScrollBar::kTypeName)) {
        if (binding != nullptr) {
            Store(binding->field, static_cast<ScrollBar*>(source)->Value());
        }
        Changed(source);
        return true;
    }
    if (memo.IsA(ClickMemo::kTypeName) && source->IsA(TwoStateButton::kTypeName)) {
        auto* box = static_cast<TwoStateButton*>(source);
        if (binding != nullptr) {
            if (source->IsA(RadioBox::kTypeName)) {
                // A click always leaves a radio box checked: its group now stands for its value.
                Store(binding->field, binding->value);
            } else {
                Store(binding->field, box->IsChecked() ? 1 : 0);
            }
        }
        Changed(source);
        return true;
    }
    return false;
}

StaticText* OptionPage::AddLabel(const char* name, const char* text, int x, int y, int width, int height) {
    auto* label = PlaceChild(this, new StaticText(name, text), x, y, width, height);
    label->SetFont(LabelFont());
    label->SetColor(kLabelColour);
    return label;
}

void OptionPage::PlaceMark(Gadget* box, const char* label, int x, int y) {
    const char* font = LabelFont();
    const int needed = TextWidthIn(font, label) + FontHeightIn(font) + 10;
    PlaceChild(this, box, x, y, std::max(kControlWidth, needed), kControlHeight);
}

CheckBox* OptionPage::AddCheckBox(const char* name, const char* label, int x, int y, Field field) {
    auto* box = new CheckBox(name, label);
    box->SetFont(LabelFont());
    box->SetAlignment(kAlignTopLeft);
    box->SetFaceColor(kControlFace);
    box->SetLabelColor(kControlText);
    PlaceMark(box, label, x, y);
    if (!std::holds_alternative<std::monostate>(field)) {
        box->SetChecked(Read(field) != 0);
        m_bindings.push_back({box, field, 1});
    }
    return box;
}

RadioBox* OptionPage::AddRadio(const char* name, const char* group, const char* label, int x, int y,
                               Field field, int32_t value) {
    auto* box = new RadioBox(name, group, label);
    box->SetFont(LabelFont());
    box->SetAlignment(kAlignTopLeft);
    box->SetFaceColor(kControlFace);
    box->SetLabelColor(kControlText);
    PlaceMark(box, label, x, y);
    if (Read(field) == value) {
        box->SetChecked(true);
    }
    m_bindings.push_back({box, field, value});
    return box;
}

ComboBox* OptionPage::AddCombo(const char* name, int x, int y, int width, Field field,
                               const std::vector<std::string>& items) {
    auto* combo = PlaceChild(this, new ComboBox(name), x, y, width, kControlHeight);
    combo->SetFont(LabelFont());
    combo->SetAlignment(0);
    combo->SetFaceColor(kControlFace);
    combo->SetLabelColor(kControlText);
    for (size_t i = 0; i < items.size(); ++i) {
        combo->AddItem(std::to_string(i), items[i]);
    }
    if (!std::holds_alternative<std::monostate>(field)) {
        combo->Select(std::to_string(Read(field)), false);
        m_bindings.push_back({combo, field, 0});
    }
    return combo;
}

ScrollBar* OptionPage::AddSlider(const char* name, int x, int y, int width, int minimum, int maximum,
                                 Field field, int page) {
    auto* slider = PlaceChild(this, new ScrollBar(name, width, kControlHeight, ScrollBar::kHorizontal), x, y,
                              width, kControlHeight);
    slider->SetRange(minimum, maximum);
    slider->SetPage(page);
    slider->SetFaceColor({40, 80, 40});
    slider->SetArrowColor(kLabelColour);
    slider->SetValue(Read(field));
    m_bindings.push_back({slider, field, 0});
    return slider;
}

} // namespace vt2
