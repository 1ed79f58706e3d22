#pragma once

// A button with a checked state that every click turns over. With pictures it
// shows the pressed picture while checked and the normal one while not; while
// it is held with the pointer over it, it already shows the state a release
// would give. Without pictures the bevelled face is sunken while checked.
//
// The click memos are those of Button, sent after the state changed, so a
// receiver reads the new state with IsChecked.

#include "gadgets/Button.h"

namespace vt2 {

class TwoStateButton : public Button {
public:
    static constexpr const char kTypeName[] = "TwoStateButton";

    TwoStateButton(const char* name, const char* label, const char* normalImage = nullptr,
                   const char* pressedImage = nullptr, const char* hoverImage = nullptr,
                   const char* disabledImage = nullptr);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Button::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    // Turns the state over and repaints, then clicks like a button.
    void Click(int buttons) override;

    // Sets the state without a memo; repaints when it changes.
    virtual void SetChecked(bool checked);
    virtual bool IsChecked() const { return m_checked; }

protected:
    // For the subclasses that keep their state by their own rules.
    void StoreChecked(bool checked);

    // What the check and radio boxes share. Their mark is a square of the
    // label font's height s, from (0, 0) to (s, s) with both corners drawn.
    int MarkSize() const;
    // The mark's inside: the face colour, or the face and label colours mixed
    // while held with the pointer over it or while disabled.
    Colour MarkFill() const;
    // The label at y = 3, right of the mark (left column), centred but never
    // over the mark (centred column), or flush right; greyed when disabled.
    void DrawMarkLabel() const;

private:
    bool m_checked = false;
};

} // namespace vt2
