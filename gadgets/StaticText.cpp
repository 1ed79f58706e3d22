/*
 * Word-wraps a string with BreakLines at the gadget's current width, measuring characters in the
 * gadget's font, and draws each line at the column of the alignment code. Lines are recomputed on
 * every Draw and LineCount call rather than cached, so text, font and width changes need no extra
 * bookkeeping. Mouse events go to the parent as memos, and move memos carry whether a press is
 * held.
 */
#include "gadgets/StaticText.h"

#include "device/DeviceFont.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "framework/Memo.h"
#include "gadgets/Style.h"

namespace vt2 {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::vector<TextLine> BreakLines(std::string_view text, int width,
                                 const std::function<int(char)>& charWidth) {
    text = text.substr(0, text.find('\0'));
    std::vector<TextLine> lines;
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        const size_t start = pos;
        size_t lastSpace = std::string_view::npos;
        size_t i = start;
        bool full = false;
        long sum = 0;
        for (; i < n && text[i] != '\n'; ++i) {
            // The character that fills the line is seen too: a blank there
            // ends the line in front of it, with the whole word before it.
            if (IsWhiteSpace(text[i])) {
                lastSpace = i;
            }
            sum += charWidth(text[i]);
            if (sum >= width) {
                full = true;
                break;
            }
        }
        size_t end = i;
        // Example with 4-pixel characters and width 10: in "ab cd" the space brings the sum to 12,
        // so the line ends at that space and holds "ab"; in "abcd" the sum reaches 12 at 'c', so
        // the line is again "ab". When the first character alone reaches the width, start + 1
        // keeps the line non-empty so pos always advances.
        if (full) {
            end = lastSpace != std::string_view::npos && lastSpace != start ? lastSpace
                                                                            : std::max(i, start + 1);
        }
        lines.push_back({start, end - start});
        pos = end;
        // Consumes at most one line feed: in "a\n\nb" the second feed stays, giving a line of
        // length 0 between "a" and "b".
        while (pos < n && IsWhiteSpace(text[pos])) {
            if (text[pos++] == '\n') {
                break;
            }
        }
    }
    return lines;
}

StaticText::StaticText(const char* name, const char* text)
    : Gadget(name), m_text(text != nullptr ? text : "") {
    SetNoClip(true);
}

std::vector<TextLine> StaticText::Lines() const {
    // With no device font every width is 0, so a positive width is never reached and lines break
    // only at line feeds.
    const DeviceFont* font = Font(m_font.c_str()).Device();
    return BreakLines(m_text, Width(), [font](char c) {
        return font != nullptr ? font->CharWidth(static_cast<unsigned char>(c)) : 0;
    });
}

int StaticText::LineCount() const {
    return static_cast<int>(Lines().size());
}

void StaticText::Draw(const Rect& clip) {
    if (IsOpaque()) {
        // The namespace prefix is needed because the member SetColor and SetFont hide the free
        // drawing functions of the same name.
        vt2::SetColor(m_background);
        FillRect(clip.left, clip.top, clip.right, clip.bottom);
    }
    vt2::SetFont(m_font.c_str());
    vt2::SetColor(m_colour);
    const int lineHeight = FontHeight();
    const int column = AlignmentColumn(m_alignment);
    const std::string_view text = m_text;
    int y = 0;
    for (const TextLine& line : Lines()) {
        // Lines below the clip are not visited; lines wholly above it advance y but are not drawn.
        if (y >= clip.bottom) {
            break;
        }
        const std::string_view part = text.substr(line.start, line.length);
        if (y + lineHeight > clip.top && !part.empty() && part[0] != '\n' && part[0] != '\r') {
            const int lineWidth = TextWidth(part);
            // Example at width 100 with a 40-pixel line: centred x is 30, right-aligned x is 59.
            const int x = column == 0 ? 0 : column == 1 ? (Width() - lineWidth) / 2 : Width() - lineWidth - 1;
            DrawText(x, y, part);
        }
        y += lineHeight;
    }
}

void StaticText::MouseDown(int x, int y, int buttons) {
    m_pressed = true;
    MouseDownMemo memo(this, buttons, x, y);
    ReportToParent(memo);
}

void StaticText::MouseUp(int x, int y, int buttons) {
    m_pressed = false;
    MouseUpMemo memo(this, buttons, x, y);
    ReportToParent(memo);
}

void StaticText::MouseMove(int x, int y) {
    MouseMoveMemo memo(this, m_pressed, x, y);
    ReportToParent(memo);
}

void StaticText::MouseEnter() {
    Gadget::MouseEnter();
    MouseEnterMemo memo(this);
    ReportToParent(memo);
}

void StaticText::MouseLeave() {
    Gadget::MouseLeave();
    MouseLeaveMemo memo(this);
    ReportToParent(memo);
}

void StaticText::SetText(const char* text) {
    m_text = text != nullptr ? text : "";
    Invalidate(true);
}

void StaticText::SetColor(uint8_t r, uint8_t g, uint8_t b) {
    SetColor(Colour{r, g, b});
}

void StaticText::SetColor(Colour colour) {
    m_colour = colour;
    Invalidate(true);
}

void StaticText::SetBackground(Colour colour) {
    m_background = colour;
    // Clearing kNoClip is what IsOpaque reads, so Draw starts filling the background.
    SetNoClip(false);
    Invalidate(true);
}

void StaticText::SetFont(const char* name) {
    m_font = name != nullptr ? name : "";
    Invalidate(true);
}

void StaticText::SetAlignment(int code) {
    m_alignment = code;
    Invalidate(true);
}

} // namespace vt2
