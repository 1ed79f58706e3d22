#include "hub/views/MsgDialog.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Button.h"
#include "gadgets/Frame.h"
#include "gadgets/StaticText.h"

namespace vt2 {

MsgDialog::MsgDialog(const char* name, const std::string& message) : Gadget(name) {
    SetSize(kWidth, kHeight);
    // The frame and the text let the pointer through: a press anywhere but
    // on the button drags the box.
    auto* frame = new Frame("frame");
    frame->SetSize(kWidth, kHeight);
    frame->SetBorder(true);
    frame->SetPointerEnabled(false);
    frame->SetVisible(true);
    AddChildBack(frame);

    m_message = new StaticText("msg", message.c_str());
    m_message->MoveTo(1, 1);
    m_message->SetSize(298, 275);
    m_message->SetFont(kStandardFonts[8]);
    m_message->SetColor({255, 255, 255});
    m_message->SetPointerEnabled(false);
    m_message->SetVisible(true);
    AddChildFront(m_message);

    m_okay = new Button("okay", "Okay");
    m_okay->MoveTo(199, 159);
    m_okay->SetSize(100, 20);
    m_okay->SetFont(kStandardFonts[7]);
    m_okay->SetFaceColor({156, 154, 156}); // the grey of the exit dialog's buttons
    m_okay->SetVisible(true);
    AddChildFront(m_okay);
}

bool MsgDialog::HandleMemo(GadgetMemo& memo) {
    if (memo.IsA(ClickMemo::kTypeName) && memo.Source() == m_okay) {
        Destroy();
        return true;
    }
    return false;
}

void MsgDialog::Draw(const Rect& clip) {
    SetColor(0, 0, 0);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(255, 255, 255);
    FrameRect(0, 0, Width(), Height());
}

void MsgDialog::MouseDown(int x, int y, int buttons) {
    if ((buttons & 1) != 0) {
        m_dragging = true;
        m_grabX = x;
        m_grabY = y;
    }
}

void MsgDialog::MouseMove(int x, int y) {
    if (m_dragging) {
        MoveTo(X() + x - m_grabX, Y() + y - m_grabY);
    }
}

void MsgDialog::MouseUp(int /*x*/, int /*y*/, int /*buttons*/) {
    m_dragging = false;
}

} // namespace vt2
