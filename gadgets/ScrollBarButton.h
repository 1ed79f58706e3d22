#pragma once

// The arrow button at either end of a scroll bar: a bevelled button with an
// arrow of stacked lines pointing up, down, left or right.

#include "device/Colour.h"
#include "gadgets/Button.h"

namespace vt2 {

class ScrollBarButton : public Button {
public:
    static constexpr const char kTypeName[] = "ScrollBarButton";

    enum Direction { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

    ScrollBarButton(const char* name, int direction);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Button::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;

    void SetArrowColor(Colour colour);
    Colour ArrowColor() const { return m_arrow; }
    int Direction() const { return m_direction; }

private:
    int m_direction;
    Colour m_arrow{0, 0, 0};
};

} // namespace vt2
