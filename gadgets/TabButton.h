#pragma once

// The small arrow button at either end of a tab bar: filled with colour A
// while pressed and colour B otherwise, outlined and arrowed in the other
// one. It reports the mouse memos a button does, but has no click of its own:
// the tab bar scrolls on the press.

#include "device/Colour.h"
#include "framework/Gadget.h"

namespace vt2 {

class TabButton : public Gadget {
public:
    static constexpr const char kTypeName[] = "TabButton";

    // arrow: '<' or '>'.
    TabButton(const char* name, char arrow);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    // Hiding lets go of a press (the bar hides an arrow that has nothing left to scroll).
    void SetVisible(bool visible) override;
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;
    void MouseMove(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

    void SetColors(Colour a, Colour b);
    char Arrow() const { return m_arrow; }
    bool IsPressed() const { return m_pressed; }
    Colour ColorA() const { return m_a; }
    Colour ColorB() const { return m_b; }

private:
    char m_arrow;
    Colour m_a{255, 128, 0};
    Colour m_b{0, 0, 0};
    bool m_pressed = false;
};

} // namespace vt2
