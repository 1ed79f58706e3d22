#pragma once

// A value slider: an arrow button at each end ("Up" and "Down", which are
// left and right on a horizontal bar) and a "Thumb" between them that shows
// the value and can be dragged. Thickness is the bar's short side and length
// its long side; the buttons and the thumb are thickness-sized squares, so the
// thumb travels length - 3 x thickness.
//
// The user changes the value with the arrows (held, they repeat), by pressing
// the track beside the thumb (a page, in whole steps) or by dragging the
// thumb; a drag that strays far sideways off the bar puts the value back where
// the drag began. Every such change is reported with "ScrollMemo" (a click
// that finds the value at its limit reports nothing); SetValue from the
// program reports nothing.

#include "device/Colour.h"
#include "framework/Gadget.h"

namespace vt2 {

class Button;
class ScrollBarButton;

// The source scrolled: a scroll bar's value changed by the user, or a list box
// scrolled its rows.
class ScrollMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "ScrollMemo";
    using GadgetMemo::GadgetMemo;
    const char* TypeName() const override { return kTypeName; }
};

class ScrollBar : public Gadget {
public:
    static constexpr const char kTypeName[] = "ScrollBar";
    static constexpr int kVertical = 0;
    static constexpr int kHorizontal = 1;
    static constexpr uint32_t kArrowRepeatMs = 150;
    // How far (pixels) a drag may stray sideways off the bar and still move the thumb.
    static constexpr int kDragSlack = 50;

    // orientation: 0 vertical, anything else horizontal.
    ScrollBar(const char* name, int width, int height, int orientation);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    // Disabling the bar disables its buttons too, so they look it.
    void SetPointerEnabled(bool enabled) override;
    bool HandleMemo(GadgetMemo& memo) override;
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;
    void OnMoved() override;

    // Clamps to the range and places the thumb.
    void SetValue(int value);
    // A maximum below the minimum is taken as the minimum.
    void SetRange(int minimum, int maximum);
    // Steps below 1 are taken as 1.
    void SetStep(int step);
    void SetPage(int page);
    void SetFaceColor(Colour colour);
    void SetArrowColor(Colour colour);
    void SetButtonBevels(int up, int down, int thumb);

    int Value() const { return m_value; }
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    int Step() const { return m_step; }
    int Page() const { return m_page; }
    bool IsVertical() const { return m_orientation == kVertical; }
    bool IsEnabled() const { return !HasFlag(kIgnoresPointer); }
    // 0 none, 1 the track after the thumb, 2 before it (held down).
    int PressedPart() const { return m_pressedPart; }
    int Thickness() const { return IsVertical() ? Width() : Height(); }
    int Length() const { return IsVertical() ? Height() : Width(); }
    // Where the thumb starts along the bar for a value.
    int ThumbOffsetFor(int value) const;
    // The value a thumb at offset stands for.
    int ValueAtOffset(int offset) const;

private:
    int Travel() const { return Length() - 3 * Thickness(); }
    int ThumbOffset() const;
    void PlaceThumb(int offset);
    void Layout();
    // "ScrollMemo" when the value is no longer before.
    void ReportIfChanged(int before);

    int m_orientation;
    int m_minimum = 0;
    int m_maximum = 9;
    int m_step = 1;
    int m_page = 3;
    int m_value = 0;
    Colour m_face{128, 128, 128};
    Colour m_arrow{0, 0, 0};
    int m_pressedPart = 0;
    // The thumb's offset and the value when the thumb was pressed.
    int m_pressOffset = 0;
    int m_pressValue = 0;
    int m_laidWidth = -1;
    int m_laidHeight = -1;
    ScrollBarButton* m_up = nullptr;
    ScrollBarButton* m_down = nullptr;
    Button* m_thumb = nullptr;
};

} // namespace vt2
