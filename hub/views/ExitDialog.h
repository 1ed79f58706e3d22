#pragma once

// The floating box that asks before the hub quits: a message and, with the
// safe flag, one "Exit" button; without it "Exit Anyway" and "Cancel". The
// player can drag it by any free spot.

#include "framework/Gadget.h"

#include <functional>
#include <string>

namespace vt2 {

class ExitDialog : public Gadget {
public:
    static constexpr const char kTypeName[] = "ExitDialog";
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 180;

    // onClose(true) when the exit was confirmed, onClose(false) on Cancel.
    ExitDialog(std::string message, bool safe, std::function<void(bool confirmed)> onClose);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;
    void MouseMove(int x, int y) override;

    const std::string& Message() const { return m_message; }
    bool Safe() const { return m_safe; }
    // The buttons, in dialog coordinates.
    Rect OkayRect() const;
    Rect CancelRect() const; // empty with the safe flag

private:
    std::string m_message;
    bool m_safe;
    std::function<void(bool)> m_onClose;
    int m_pressed = 0; // 1 okay, 2 cancel
    bool m_dragging = false;
    int m_grabX = 0;
    int m_grabY = 0;
};

// Breaks text into lines no wider than width in the current font: at line
// feeds, and between words where a line would grow too wide.
std::vector<std::string> WrapText(const std::string& text, int width);

} // namespace vt2
