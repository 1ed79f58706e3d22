/*
 * Shows a caption box tied to an anchor gadget. Drawing reuses the frame, then writes the text
 * inset by the margin. SizeToText measures the text in the tag's own font and places the tag
 * against the anchor's screen rectangle. Both Destroy and the destructor tell a button anchor that
 * the tag is gone and then drop the weak reference, so the second path finds no anchor and the
 * button hears it at most once.
 */
#include "gadgets/HelpTag.h"

#include "framework/Draw.h"
#include "framework/GameApplication.h"
#include "gadgets/Button.h"
#include "gadgets/Style.h"

namespace vt2 {

HelpTag::HelpTag(const char* name, std::string text, Gadget* anchor)
    : Frame(name), m_text(std::move(text)), m_anchor(anchor) {
    SetBorder(true);
}

HelpTag::~HelpTag() {
    TellAnchor();
}

void HelpTag::Destroy() {
    TellAnchor();
    Frame::Destroy();
}

// A button keeps a pointer to the tag it shows; it must not outlive the tag,
// whoever destroys it (a screen clearing the root's children, say).
void HelpTag::TellAnchor() {
    if (Gadget* anchor = m_anchor.Get(); anchor != nullptr && anchor->IsA(Button::kTypeName)) {
        static_cast<Button*>(anchor)->HelpTagGone(this);
    }
    m_anchor.Reset();
}

void HelpTag::Draw(const Rect& clip) {
    Frame::Draw(clip);
    vt2::SetFont(m_font.c_str());
    SetColor(BorderColor());
    DrawText(kMargin, kMargin, m_text);
}

void HelpTag::SetFont(const char* name) {
    m_font = name != nullptr ? name : "";
    Invalidate(true);
}

void HelpTag::SizeToText() {
    const int width = TextWidthIn(m_font.c_str(), m_text) + 2 * kMargin;
    const int height = FontHeightIn(m_font.c_str()) + 2 * kMargin;
    Gadget* anchorGadget = m_anchor.Get();
    if (anchorGadget == nullptr) {
        SetSize(width, height);
        return;
    }
    const Rect& anchor = anchorGadget->ScreenRect();
    // Example: an anchor from x = 100 to 140 and a tag 60 wide give x = 100 + (40 - 60) / 2 = 90,
    // so the tag overhangs the anchor by 10 pixels on each side.
    int x = anchor.left + (anchor.Width() - width) / 2;
    int y = anchor.bottom + kGap;
    if (GameApplication* app = GameApplication::Instance()) {
        const Rect screen = app->Root() != nullptr ? app->Root()->ScreenRect()
                                                   : Rect{0, 0, app->DisplayWidth(), app->DisplayHeight()};
        if (x + width > screen.right) {
            x = screen.right - width;
        }
        if (y + height > screen.bottom) {
            // A tag moved above an anchor near the screen top can get a negative y; the clamp to 0
            // below holds it at the top edge.
            y = anchor.top - height - kGap;
        }
    }
    x = std::max(x, 0);
    y = std::max(y, 0);
    SetScreenRect({x, y, x + width, y + height});
}

} // namespace vt2
