/*
 * Builds one line of a tab table from a shared style and a list of text fields. Each style item
 * uses up a number of fields and becomes a child gadget (text, count-down, button, picture, combo
 * box or text input), and the children are laid out left to right. Every child is then stretched
 * to the height of the tallest one. Clicks and edits in the children become server messages or
 * player and clan info requests, and every memo is then passed up to the parent. ExportText gives
 * the line as plain text.
 */
#include "hub/views/TabDataLine.h"

#include "gadgets/StaticText.h"
#include "gadgets/Style.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/CountDown.h"
#include "hub/views/TabLineItems.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdio>

namespace vt2 {

namespace {

// Buttons that look like plain text and ask for information about a name.
constexpr const char kPlayerButton[] = "player";
constexpr const char kClanButton[] = "clan";
// The face colour of framed buttons and combo boxes is kButtonFace; player and clan buttons use
// black with no bevel so that they read as text.
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kButtonFace{32, 32, 64};
constexpr Colour kInputBackground{64, 64, 32};

// If the style's colour cannot be read, the error is traced and the colour is returned as
// TabColour left it.
Colour ItemColour(const TabDataItem& item) {
    Colour colour;
    std::string error;
    if (!TabColour(item.colour, &colour, &error)) {
        Trace("%s\n", error.c_str());
    }
    return colour;
}

// If the size cannot be read, the error is traced and whatever TabFont left in the font name is
// used.
std::string ItemFont(const TabDataItem& item) {
    std::string font, error;
    if (!TabFont(item.size, &font, &error)) {
        Trace("%s", error.c_str());
    }
    return font;
}

// Widths as the items take them: a text its width when the rule gives one,
// else its text and the rule's amount more; a button, combo box or input
// the same over its natural width, which a rule of 0 leaves alone.
int TextItemWidth(int rule, const std::string& font, const std::string& text) {
    // For example, a rule of 40 gives 40, a rule of 0 gives the text width + 1, and a rule of -5
    // gives the text width + 6.
    return rule >= 1 ? rule : TextWidthIn(font.c_str(), text) + 1 - rule;
}

// For example, a rule of -4 with a natural width of 50 gives 54.
int ControlItemWidth(int rule, int natural) {
    if (rule >= 1) {
        return rule;
    }
    return rule < 0 ? natural - rule : natural;
}

HubSession* CurrentSession() {
    HubApplication* hub = HubApplication::Hub();
    return hub != nullptr ? hub->Session() : nullptr;
}

} // namespace

TabDataLine::TabDataLine(const char* name) : Gadget(name) {
    SetChildrenDisjoint(true);
}

// A line is returned even when the fields do not match the style; *exact, if given, reports
// whether they did.
TabDataLine* TabDataLine::Make(const char* name, SharedTabStyle style, Fields fields, int width,
                               bool* exact) {
    auto* line = new TabDataLine(name);
    const bool matched = line->Rebuild(std::move(style), fields, width);
    if (exact != nullptr) {
        *exact = matched;
    }
    return line;
}

// Returns nullptr when there is no hub or the style name is unknown.
TabDataLine* TabDataLine::MakeFromTable(const char* name, std::string_view styleName, Fields fields,
                                        int width, bool* exact) {
    HubApplication* hub = HubApplication::Hub();
    SharedTabStyle style = hub != nullptr ? hub->FindTabStyle(styleName) : nullptr;
    if (!style) {
        return nullptr;
    }
    return Make(name, std::move(style), fields, width, exact);
}

// The focus state and the children are cleared before the style is checked, so a null style leaves
// an empty line that still keeps its old style.
bool TabDataLine::Rebuild(SharedTabStyle style, Fields fields, int width) {
    m_focusInput = nullptr;
    m_wantsFocus = false;
    DestroyChildren();
    if (!style) {
        return false;
    }
    m_style = std::move(style);
    m_fields.assign(fields.begin(), fields.end());
    return Build(width);
}

bool TabDataLine::Build(int width) {
    // Children start at x = 1, while used counts only their widths.
    int x = 1;
    int used = 0;
    size_t field = 0;
    size_t built = 0;
    TabLineTextInput* lastInput = nullptr;
    for (const TabDataItem& item : m_style->Items()) {
        const size_t count = static_cast<size_t>(TabItemFieldCount(item.kind));
        // Building stops at the first item that takes no fields or needs more fields than are
        // left, and every later item is dropped.
        if (count == 0 || field + count > m_fields.size()) {
            break;
        }
        Gadget* child = MakeItem(item, field, TabItemWidth(item.width, width, used), &lastInput);
        AddChildBack(child);
        child->SetVisible(true);
        child->MoveTo(x, 0);
        x += child->Width();
        used += child->Width();
        field += count;
        ++built;
    }
    int height = 0;
    for (Gadget* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
        height = std::max(height, child->Height());
    }
    for (Gadget* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
        child->SetSize(child->Width(), height);
    }
    // The line is never wider than the given width, even when its children reach further.
    SetSize(std::max(0, std::min(used, width)), height);
    // For example, items that take 1, 2 and 1 fields with 3 fields given: the third item would
    // need a fourth field, so 2 items are built and the line is not exact.
    const bool exact = built == m_style->Items().size() && field == m_fields.size();
    if (!exact) {
        Trace("TabDataLine %s: the style takes %d fields, %zu given\n", Name(), m_style->FieldCount(),
              m_fields.size());
    }
    if (m_focusInput != nullptr) {
        m_focusInput->Focus(); // a line rebuilt in place is on screen already
    }
    return exact;
}

// The extra fields read at field + 1 and field + 2 are only present if TabItemFieldCount gives
// each kind at least that many, since Build checks only that count.
Gadget* TabDataLine::MakeItem(const TabDataItem& item, size_t field, int width,
                              TabLineTextInput** lastInput) {
    const std::string& f1 = m_fields[field];
    const std::string font = ItemFont(item);
    const Colour colour = ItemColour(item);
    auto dressText = [&](StaticText* shown) {
        shown->SetFont(font.c_str());
        shown->SetColor(colour);
        shown->SetBackground(kBlack);
        shown->SetAlignment(item.alignment);
    };
    switch (item.kind) {
    // A time that parses becomes a count-down; one that does not parse falls through and is shown
    // as plain text.
    case kTabTime: {
        int seconds = 0;
        if (ParseTabTime(f1, &seconds)) {
            auto* timer = new CountDown("timer");
            dressText(timer);
            timer->Set(seconds);
            timer->SetSize(TextItemWidth(width, font, timer->Text()), FontHeightIn(font.c_str()));
            return timer;
        }
        [[fallthrough]];
    }
    case kTabText:
    case kTabNumber: {
        auto* shown = new StaticText("text", f1.c_str());
        dressText(shown);
        shown->SetSize(TextItemWidth(width, font, shown->Text()), FontHeightIn(font.c_str()));
        // A text wraps at its width; the line grows to show its lines.
        const int lines = std::clamp(shown->LineCount(), 1, kMaxTextLines);
        shown->SetSize(shown->Width(), lines * FontHeightIn(font.c_str()));
        return shown;
    }
    case kTabButton:
    case kTabPlayer:
    case kTabClan: {
        // Player and clan buttons get fixed names so that HandleMemo can tell them apart; a plain
        // button is named by its second field.
        const char* name = item.kind == kTabPlayer ? kPlayerButton
                           : item.kind == kTabClan ? kClanButton
                                                   : m_fields[field + 1].c_str();
        auto* button = new TabLineButton(name, f1.c_str());
        button->SetFont(font.c_str());
        button->SetLabelColor(colour);
        button->SetAlignment(item.alignment);
        if (item.kind == kTabButton) {
            button->SetFaceColor(kButtonFace);
            button->SetBevel(2);
        } else {
            button->SetFaceColor(kBlack);
            button->SetBevel(0);
        }
        button->SizeToContent();
        button->SetSize(ControlItemWidth(width, button->Width()), button->Height());
        return button;
    }
    case kTabHelpPicture:
    case kTabPictureButton: {
        // The button's name is its second field and it has no label; a help picture also takes a
        // caption from the third field.
        auto* button = new TabLineButton(m_fields[field + 1], nullptr);
        button->SetFaceColor(colour);
        button->SetBevel(0);
        button->SetAlignment(item.alignment);
        if (item.kind == kTabHelpPicture) {
            button->SetCaption(m_fields[field + 2], font, colour);
        }
        button->SetPicture(f1);
        button->SetSize(ControlItemWidth(width, button->Width()), button->Height());
        return button;
    }
    case kTabPicture: {
        auto* image = new TabLineImage();
        image->SetAlignment(item.alignment);
        image->SetPicture(f1);
        return image;
    }
    case kTabCombo:
    case kTabChoice: {
        // The first field names the combo box, the second field goes to its constructor and the
        // third field fills its entries; a choice passes 1 where a combo passes 0.
        auto* combo = new TabLineCombo(f1.c_str(), m_fields[field + 1], item.kind == kTabChoice ? 1 : 0);
        combo->SetFont(font.c_str());
        combo->SetLabelColor(colour);
        combo->SetFaceColor(kButtonFace);
        combo->SetBevel(2);
        combo->SetAlignment(item.alignment);
        combo->Fill(m_fields[field + 2]);
        combo->SizeToContent();
        combo->SetSize(ControlItemWidth(width, combo->Width()), combo->Height());
        return combo;
    }
    case kTabTextInput:
    default: { // (a kind outside the table takes no fields and never gets here)
        auto* input = new TabLineTextInput(f1.c_str(), font.c_str());
        input->SetTextColor(colour);
        input->SetBackground(kInputBackground);
        input->SetText(m_fields[field + 1]);
        input->SetSize(ControlItemWidth(width, input->NaturalWidth()), input->NaturalHeight());
        // Inputs are chained into one Tab ring in the order they appear.
        if (*lastInput != nullptr) {
            input->JoinRing(*lastInput);
        }
        *lastInput = input;
        // Only a name whose first '+' is its last character counts, and only the first such input
        // in the line takes the focus.
        if (!f1.empty() && f1.find('+') == f1.size() - 1 && m_focusInput == nullptr) {
            m_focusInput = input;
            m_wantsFocus = true;
        }
        return input;
    }
    }
}

// The input chosen in Build takes the focus, unless it is dead.
bool TabDataLine::Focus() {
    if (m_focusInput != nullptr && !m_focusInput->IsDead()) {
        return m_focusInput->Focus();
    }
    return Gadget::Focus();
}

bool TabDataLine::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (memo.IsA(ClickMemo::kTypeName) && source != nullptr) {
        const int buttons = static_cast<ClickMemo&>(memo).Buttons();
        HubApplication* hub = HubApplication::Hub();
        if (source->IsA(TabLineButton::kTypeName)) {
            const auto* button = static_cast<TabLineButton*>(source);
            // Player and clan buttons ask for information about their label. Any other button
            // sends kMsgOB with its name, its label and the mouse buttons. Without a hub, nothing
            // is sent.
            if (hub == nullptr) {
                // Nothing to ask.
            } else if (button->ButtonName() == kPlayerButton) {
                hub->RequestPlayerInfo(button->Label());
            } else if (button->ButtonName() == kClanButton) {
                hub->RequestClanInfo(button->Label());
            } else if (HubSession* session = CurrentSession()) {
                session->SendMessage(kMsgOB,
                                     {button->ButtonName(), button->Label(), std::to_string(buttons)});
            }
        } else if (source->IsA(TabLineCombo::kTypeName)) {
            if (HubSession* session = CurrentSession()) {
                const auto* combo = static_cast<TabLineCombo*>(source);
                session->SendMessage(kMsgCbCl, {combo->Name(), combo->ChosenText()});
            }
        }
    } else if (memo.IsA(TextChangedMemo::kTypeName) && source != nullptr &&
               source->IsA(TabLineTextInput::kTypeName)) {
        // Each change to an input sends kMsgEdCl with the input's name and new text; an input
        // whose name ends in '+' then takes the focus back.
        if (HubSession* session = CurrentSession()) {
            session->SendMessage(kMsgEdCl, {source->Name(), static_cast<TextChangedMemo&>(memo).Text()});
        }
        const std::string_view name = source->Name();
        if (!name.empty() && name.back() == '+') {
            source->Focus();
        }
    }
    return ReportToParent(memo);
}

// Buttons and combo boxes export as "[label] " or "[BUTTON] ". Static texts, which include
// count-downs, export as their text followed by a space. Other children add nothing. If no child
// added anything, the function returns false and appends no newline.
bool TabDataLine::ExportText(std::string* out) const {
    const size_t start = out->size();
    for (const Gadget* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->IsA(Button::kTypeName)) {
            // Combo boxes are buttons too; their label is the shown text.
            const auto* button = static_cast<const Button*>(child);
            if (button->HasLabel() && !button->Label().empty()) {
                *out += "[" + button->Label() + "] ";
            } else {
                *out += "[BUTTON] ";
            }
        } else if (child->IsA(StaticText::kTypeName)) {
            *out += static_cast<const StaticText*>(child)->Text() + " ";
        }
    }
    if (out->size() == start) {
        return false;
    }
    *out += "\n";
    return true;
}

} // namespace vt2
