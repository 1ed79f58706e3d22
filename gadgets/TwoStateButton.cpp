/*
 * Draws and toggles the two-state button on top of Button's three looks. Draw picks DrawNormal,
 * DrawPressed or DrawDisabled from m_checked, enabled, and held-with-pointer-inside. Click and
 * SetChecked both go through StoreChecked, which repaints only on a real change. The mark helpers
 * give check and radio boxes their size, fill and label position.
 */
#include "gadgets/TwoStateButton.h"

#include "framework/Draw.h"
#include "gadgets/Style.h"

#include <algorithm>

namespace vt2 {

namespace {

// Each channel the mean of the two.
Colour MixColours(Colour a, Colour b) {
    // Integer mean, truncated: 255 and 0 give 127.
    return {static_cast<uint8_t>((a.r + b.r) / 2), static_cast<uint8_t>((a.g + b.g) / 2),
            static_cast<uint8_t>((a.b + b.b) / 2)};
}

} // namespace

TwoStateButton::TwoStateButton(const char* name, const char* label, const char* normalImage,
                               const char* pressedImage, const char* hoverImage, const char* disabledImage)
    : Button(name, label, normalImage, pressedImage, hoverImage, disabledImage) {}

void TwoStateButton::Draw(const Rect& clip) {
    // Disabled wins over both the checked state and holding.
    if (!IsEnabled()) {
        DrawDisabled(clip);
    } else if (IsPressed() && IsPointerInside()) {
        // The look a release here would leave.
        if (m_checked) {
            DrawNormal(clip);
        } else {
            DrawPressed(clip);
        }
    } else if (m_checked) {
        DrawPressed(clip);
    } else {
        DrawNormal(clip);
    }
}

void TwoStateButton::Click(int buttons) {
    StoreChecked(!m_checked);
    Button::Click(buttons);
}

void TwoStateButton::SetChecked(bool checked) {
    StoreChecked(checked);
}

void TwoStateButton::StoreChecked(bool checked) {
    if (checked != m_checked) {
        m_checked = checked;
        Invalidate(true);
    }
}

int TwoStateButton::MarkSize() const {
    return FontHeightIn(FontName().c_str());
}

Colour TwoStateButton::MarkFill() const {
    const bool held = IsPressed() && IsPointerInside();
    return held || !IsEnabled() ? MixColours(FaceColor(), LabelColor()) : FaceColor();
}

void TwoStateButton::DrawMarkLabel() const {
    if (!HasLabel()) {
        return;
    }
    vt2::SetFont(FontName().c_str());
    const int s = FontHeight();
    const int width = TextWidth(Label());
    // The left column starts 5 pixels past the mark, which is s wide.
    int x = s + 5;
    switch (AlignmentColumn(Alignment())) {
    case 1:
        // Centred, but pushed right when the centre would reach into the mark.
        x = std::max((Width() - width) / 2, s + 5);
        break;
    case 2:
        x = Width() - width;
        break;
    default:
        break;
    }
    // Disabled labels mix label and face colours, and so are drawn greyed.
    SetColor(IsEnabled() ? LabelColor() : MixColours(LabelColor(), FaceColor()));
    DrawText(x, 3, Label());
}

} // namespace vt2
