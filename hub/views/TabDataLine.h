#pragma once

// A tab data line: one row that the server lays out with a line style (see
// hub/core/TabDataStyle.h) and a list of text fields. Every item of the style
// becomes one child gadget that takes the next one to three fields:
//
//   B  a button (label, button name)      P  a player's name    C  a clan's name
//   T  a text      N  a number (text)     t  "m:ss" counting down, else text
//   M  a picture button with a help text  b  a picture button   I  a picture
//   v, c  a combo box over one of the hub's combo lists    E  a text input
//
// Children are placed left to right from x = 1, each as wide as the width
// rule makes it (TabItemWidth); the line is as tall as its tallest child and
// every child takes that height. Fields that run out end the line early;
// the build says whether the style took exactly the fields given.
//
// What the player does goes to the server: a player or clan name asks for
// that player's or clan's information (with a click sound), any other button
// sends "OB" (button name, label, mouse button), a choice in a combo box
// "CbCl" (combo name, chosen text) and a confirmed text input "EdCl" (input
// name, text). Every memo then goes on to the line's parent, so a list
// selects the line as for any click inside a row.
//
// Use:
//   TabDataLine* line = TabDataLine::Make("member", style, fields, width, &exact);
//   list->AddRow(line);
//   if (line->WantsFocus()) line->Focus();
//   ...
//   line->Rebuild(newStyle, newFields, width);   // in place, same gadget
//   line->ExportText(&text);                     // "[Ann] hi \n"

#include "framework/Gadget.h"
#include "hub/core/TabDataStyle.h"
#include "hub/protocol/HubListener.h"

#include <string>
#include <vector>

namespace vt2 {

class TabLineTextInput;

class TabDataLine : public Gadget {
public:
    static constexpr const char kTypeName[] = "TabDataLine";
    // A text is never taller than this many lines of its font.
    static constexpr int kMaxTextLines = 16;

    // An empty line; Build gives it its children.
    explicit TabDataLine(const char* name);

    // A new line named name, built from style and fields into width pixels;
    // *exact (when given) tells whether the style took exactly the fields given.
    static TabDataLine* Make(const char* name, SharedTabStyle style, Fields fields, int width,
                             bool* exact = nullptr);
    // The same with a style of the hub's table; null (nothing built) for a
    // name the server never defined, or without a hub.
    static TabDataLine* MakeFromTable(const char* name, std::string_view styleName, Fields fields, int width,
                                      bool* exact = nullptr);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    // With a text input that asked for the focus, that input takes it.
    bool Focus() override;

    // Lays the line out anew: the children go, the fields and style are
    // replaced and the children built again. Returns whether the style took
    // exactly the fields given. A null style only removes the children.
    bool Rebuild(SharedTabStyle style, Fields fields, int width);
    // A text input of the line asked for the keyboard focus (a name whose
    // first '+' is its last character).
    bool WantsFocus() const { return m_wantsFocus; }

    // The line as text, appended to *out: "[label] " for each button and
    // combo box ("[BUTTON] " without a label), "text " for each text and
    // count-down, nothing for pictures and inputs, and a line feed when
    // anything was written. Returns whether anything was.
    bool ExportText(std::string* out) const;

    const SharedTabStyle& Style() const { return m_style; }
    const std::vector<std::string>& FieldTexts() const { return m_fields; }

private:
    bool Build(int width);
    Gadget* MakeItem(const TabDataItem& item, size_t field, int width, TabLineTextInput** lastInput);

    SharedTabStyle m_style;
    std::vector<std::string> m_fields;
    bool m_wantsFocus = false;
    TabLineTextInput* m_focusInput = nullptr;
};

} // namespace vt2
