#include "hub/views/FloatingDialog.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Button.h"
#include "gadgets/Frame.h"
#include "gadgets/Place.h"
#include "gadgets/StaticText.h"

namespace vt2 {

namespace {

// Buttons and text in the standard fonts 7 and 8.
const std::string kButtonFont = std::string(kStandardFonts[7]) + ".fnt";
const std::string kMessageFont = std::string(kStandardFonts[8]) + ".fnt";

} // namespace

FloatingDialog::FloatingDialog(const char* name, const std::string& message)
    : Gadget(name), m_message(message) {
    // The frame draws the box and lets the pointer through to the dialog,
    // which is how a press on it starts a drag.
    auto* frame = PlaceChild(this, new Frame("frame"), 0, 0, kWidth, kHeight);
    frame->SetBorder(true);
    frame->SetPointerEnabled(false);
    auto* text = new StaticText("msg", message.c_str());
    text->SetFont(kMessageFont.c_str());
    text->SetPointerEnabled(false);
    AddChildFront(text);
    text->MoveTo(1, 1);
    text->SetSize(298, 275);
    text->SetVisible(true);
}

Button* FloatingDialog::AddButton(const char* name, const char* label, int x) {
    auto* button = new Button(name, label);
    button->SetFont(kButtonFont.c_str());
    button->SetFaceColor({156, 154, 156});
    AddChildFront(button);
    button->MoveTo(x, 159);
    button->SetSize(100, 20);
    button->SetVisible(true);
    return button;
}

void FloatingDialog::Draw(const Rect& clip) {
    SetColor(0, 0, 0);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(255, 255, 255);
    FrameRect(0, 0, Width(), Height());
}

void FloatingDialog::MouseDown(int x, int y, int buttons) {
    if ((buttons & 1) == 0) {
        return;
    }
    m_dragging = true;
    m_grabX = x;
    m_grabY = y;
}

void FloatingDialog::MouseMove(int x, int y) {
    if (m_dragging) {
        MoveTo(X() + x - m_grabX, Y() + y - m_grabY);
    }
}

void FloatingDialog::MouseUp(int /*x*/, int /*y*/, int /*buttons*/) {
    m_dragging = false;
}

} // namespace vt2
