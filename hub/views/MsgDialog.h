#pragma once

// A floating notice over the main screen: a message and an "Okay" button in
// a framed 300 x 180 box that the player can drag by any free spot. "Okay"
// closes it. It is not modal: the screen behind it keeps working.

#include "framework/Gadget.h"

#include <string>

namespace vt2 {

class Button;
class StaticText;

class MsgDialog : public Gadget {
public:
    static constexpr const char kTypeName[] = "MsgDialog";
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 180;

    MsgDialog(const char* name, const std::string& message);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;
    void MouseMove(int x, int y) override;

    StaticText* Message() const { return m_message; }
    Button* OkayButton() const { return m_okay; }

private:
    StaticText* m_message = nullptr;
    Button* m_okay = nullptr;
    bool m_dragging = false;
    int m_grabX = 0;
    int m_grabY = 0;
};

} // namespace vt2
