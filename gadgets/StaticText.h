#pragma once

// Word-wrapped text. Transparent when made (only the text is drawn, over
// whatever lies beneath); SetBackground makes it opaque. Lines are aligned
// left, centred or right by the column of the alignment code. The mouse memos
// a button sends are sent here too, so a text can act as a link; there is no
// click memo.

#include "device/Colour.h"
#include "framework/Gadget.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

struct TextLine {
    size_t start = 0;
    size_t length = 0;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Breaks text (up to its first zero byte) into lines no wider than width - 1
// pixels, by the widths charWidth gives:
//  - a line feed ends a line; the line after it starts after the feed;
//  - a line that reaches the width ends at its last white space (unless that
//    is its first character), else before the character that reached it, but
//    always holds at least one character;
//  - white space after a line's end is skipped, up to and including the first
//    line feed in it.
// So an empty line between two line feeds is a line of length 0, and a zero
// width gives one character a line.
std::vector<TextLine> BreakLines(std::string_view text, int width, const std::function<int(char)>& charWidth);

class StaticText : public Gadget {
public:
    static constexpr const char kTypeName[] = "StaticText";

    StaticText(const char* name, const char* text);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;
    void MouseMove(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

    // Each setter repaints the text.
    void SetText(const char* text);
    void SetColor(uint8_t r, uint8_t g, uint8_t b);
    void SetColor(Colour colour);
    // Makes the text opaque on this colour.
    void SetBackground(Colour colour);
    void SetFont(const char* name);
    void SetAlignment(int code);

    // The number of lines the text takes at the current width.
    int LineCount() const;

    const std::string& Text() const { return m_text; }
    Colour TextColor() const { return m_colour; }
    Colour Background() const { return m_background; }
    bool IsOpaque() const { return !HasFlag(kNoClip); }
    const std::string& FontName() const { return m_font; }
    int Alignment() const { return m_alignment; }

private:
    std::vector<TextLine> Lines() const;

    std::string m_text;
    Colour m_colour{255, 255, 255};
    Colour m_background{0, 0, 0};
    std::string m_font = "helv11.fnt";
    int m_alignment = 0;
    bool m_pressed = false;
};

} // namespace vt2
