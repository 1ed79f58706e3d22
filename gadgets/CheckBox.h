#pragma once

// An on/off switch drawn as a small square, crossed while checked, with its
// label beside it. The square is as high as the label font; the label column
// comes from the alignment code (Button's, centred, unless set: the left
// column puts the label right after the square).

#include "gadgets/TwoStateButton.h"

namespace vt2 {

class CheckBox : public TwoStateButton {
public:
    static constexpr const char kTypeName[] = "CheckBox";
    static constexpr Colour kFaceColour{156, 154, 156};

    // Black label on the grey face; the box draws itself, so it takes no pictures.
    CheckBox(const char* name, const char* label);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || TwoStateButton::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    // The face, the square (crossed when checked and enabled) and the label.
    void Draw(const Rect& clip) override;
    // Label width + 10 + font height wide, font height + 1 high.
    void SizeToContent() override;
};

} // namespace vt2
