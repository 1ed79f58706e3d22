/*
 * Draws and sizes an on/off check box. Draw paints the face over the clip, frames a square
 * MarkSize wide and fills it, adds a thick X only while enabled and checked, then draws the label.
 */
#include "gadgets/CheckBox.h"

#include "framework/Draw.h"
#include "gadgets/Style.h"

namespace vt2 {

CheckBox::CheckBox(const char* name, const char* label) : TwoStateButton(name, label) {
    SetFaceColor(kFaceColour);
    SetLabelColor({0, 0, 0});
}

void CheckBox::Draw(const Rect& clip) {
    const int s = MarkSize();
    SetColor(FaceColor());
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(LabelColor());
    FrameRect(0, 0, s + 1, s + 1);
    SetColor(MarkFill());
    FillRect(1, 1, s, s);
    if (IsEnabled() && IsChecked()) {
        // Two strokes, each thickened by a line on either side.
        SetColor(LabelColor());
        Line(3, 3, s - 3, s - 3);
        Line(3, s - 3, s - 3, 3);
        Line(4, 3, s - 3, s - 4);
        Line(3, 4, s - 4, s - 3);
        Line(s - 4, 3, 3, s - 4);
        Line(s - 3, 4, 4, s - 3);
    }
    DrawMarkLabel();
}

void CheckBox::SizeToContent() {
    const int s = FontHeightIn(FontName().c_str());
    // The height is one more than the font height, so a framed square of that size fits. For
    // example, a font 12 high and a label 40 wide give 62 x 13.
    SetSize(TextWidthIn(FontName().c_str(), Label()) + 10 + s, s + 1);
}

} // namespace vt2
