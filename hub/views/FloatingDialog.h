#pragma once

// The shape the hub's small floating dialogs share: a 300 x 180 black box
// with a white outline, a message at the top and buttons along the bottom.
// The player drags the box by any spot that is not a button.

#include "framework/Gadget.h"

#include <string>

namespace vt2 {

class Button;

class FloatingDialog : public Gadget {
public:
    static constexpr const char kTypeName[] = "FloatingDialog";
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 180;
    // The two button places along the bottom.
    static constexpr int kLeftButtonX = 1;
    static constexpr int kRightButtonX = 199;

    FloatingDialog(const char* name, const std::string& message);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;
    void MouseMove(int x, int y) override;

    const std::string& Message() const { return m_message; }
    bool Dragging() const { return m_dragging; }

protected:
    // A button of the bottom row, at x.
    Button* AddButton(const char* name, const char* label, int x);

private:
    std::string m_message;
    bool m_dragging = false;
    int m_grabX = 0;
    int m_grabY = 0;
};

} // namespace vt2
