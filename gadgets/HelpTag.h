#pragma once

// The small captioned box shown next to a gadget (its anchor) while the
// pointer rests on it: the text in the border colour on the fill, with a
// three-pixel margin. SizeToText sizes the tag to its text and places it
// centred below the anchor, or above it when there is no room below, always
// inside the screen.

#include "framework/Font.h"
#include "gadgets/Frame.h"

#include <string>

namespace vt2 {

class HelpTag : public Frame {
public:
    static constexpr const char kTypeName[] = "HelpTag";
    // Space between the anchor and the tag, and around the text inside it.
    static constexpr int kGap = 5;
    static constexpr int kMargin = 3;

    // Border shown in white on black, text in "fix6x12".
    HelpTag(const char* name, std::string text, Gadget* anchor);
    ~HelpTag() override;

    void Destroy() override;
    bool IsA(const char* typeName) const override { return typeName == kTypeName || Frame::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;

    void SetFont(const char* name);
    // Width = text width + 6, height = font height + 6; centred under the
    // anchor 5 pixels below it. A tag that would pass the right edge of the
    // screen moves left to end at it; one that would pass the bottom goes 5
    // pixels above the anchor instead; negative coordinates become 0.
    void SizeToText();

    const std::string& Text() const { return m_text; }
    const std::string& FontName() const { return m_font; }
    // Null once the anchor is deleted or forgotten.
    Gadget* Anchor() const { return m_anchor.Get(); }
    // The anchor is going away before the tag.
    void ForgetAnchor() { m_anchor.Reset(); }

private:
    void TellAnchor();

    std::string m_text;
    std::string m_font = kStandardFonts[1];
    // Held weakly: any gadget can be an anchor, and one deleted before its tag
    // (a screen torn down around a tag still on show) must not be touched.
    GadgetRef m_anchor;
};

} // namespace vt2
