/*
 * Edits, scrolls, draws and remembers the one-line field's text. KeyDown is the entry for every
 * key: it changes m_text and m_caret directly or through Insert, WordLeft, WordRight, Recall and
 * Commit. It then always calls KeepCaretVisible and Invalidate, and only after that sends the memo
 * chosen in its switch, so a parent reading the field sees the final text and caret.
 * KeepCaretVisible keeps 0 <= m_scrollStart <= m_caret <= text length, and Draw relies on that
 * when it cuts the shown text. Tick runs the caret blink from the m_blink countdown. Paste and
 * Copy convert between the clipboard's UTF-8 and the field's Latin-1.
 */
#include "gadgets/TextInput.h"

#include "device/DeviceFont.h"
#include "framework/Draw.h"
#include "framework/GameApplication.h"
#include "gadgets/Style.h"

#include <algorithm>

namespace vt2 {

namespace {

bool IsPrintable(int c) {
    // Codes 127..159 (DEL and the C1 controls) fall in the gap and are refused, as is anything
    // above 255.
    return (c >= 32 && c <= 126) || (c >= 160 && c <= 255);
}

// The clipboard speaks UTF-8; the field holds Latin-1. Characters beyond
// Latin-1 and broken sequences become nothing, like keys no font can show.
std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes. A stray continuation byte
        // (0x80..0xBF) gets 0 here and is dropped below, because j does not pass i + 1.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t code = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : c & 0x1Fu;
        size_t j = i + 1;
        for (; extra > 0 && j < utf8.size() && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80;
             --extra, ++j) {
            code = code << 6 | (static_cast<unsigned char>(utf8[j]) & 0x3Fu);
        }
        // Kept only when every continuation byte was there and the value is a Latin-1 code above
        // ASCII. "é" (C3 A9) gives 3 << 6 | 0x29 = 0xE9 and is kept. "€" (E2 82 AC) gives 0x20AC
        // and the overlong C1 81 gives 0x41, so both are dropped.
        if (extra == 0 && j > i + 1 && code >= 0x80 && code <= 0xFF) {
            out += static_cast<char>(code);
        }
        // Continues after the continuation bytes consumed. A truncated sequence stops at the first
        // byte that is not a continuation, and that byte starts the next character.
        i = j;
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

DisplayBackend* CurrentDisplay() {
    GameApplication* app = GameApplication::Instance();
    // Null while there is no application. Paste and Copy then do nothing.
    return app != nullptr ? app->Display() : nullptr;
}

} // namespace

TextInput::TextInput(const char* name) : TextInput(name, kDefaultFont, kDefaultMaxLength) {}

TextInput::TextInput(const char* name, int font, int maxLength) : Gadget(name) {
    SetFont(font);
    SetMaxLength(maxLength);
}

TextInput::TextInput(const char* name, const char* fontName, int maxLength) : Gadget(name) {
    SetFont(fontName);
    SetMaxLength(maxLength);
}

void TextInput::SetFont(int index) {
    // With an empty name CurrentFont returns a default-constructed Font.
    m_fontName = index >= 0 && index < kStandardFontCount ? kStandardFonts[index] : "";
    // The caret's pixel column depends on the font, so the scroll position is checked again.
    KeepCaretVisible();
    Invalidate(true);
}

void TextInput::SetFont(const char* name) {
    m_fontName = name != nullptr ? name : "";
    KeepCaretVisible();
    Invalidate(true);
}

Font TextInput::CurrentFont() const {
    return m_fontName.empty() ? Font() : Font(m_fontName);
}

void TextInput::SetText(const std::string& text) {
    m_text = text;
    // The scroll is reset to the start, and KeepCaretVisible then moves it only as far right as
    // the caret needs.
    m_caret = std::min(m_caret, static_cast<int>(m_text.size()));
    m_scrollStart = 0;
    KeepCaretVisible();
    Invalidate(true);
}

void TextInput::Clear() {
    m_text.clear();
    m_caret = 0;
    // Caret and scroll at 0 already satisfy KeepCaretVisible's rules, so it is not called. The
    // history is left as it is.
    m_scrollStart = 0;
    Invalidate(true);
}

void TextInput::SetTextColor(Colour colour) {
    m_textColour = colour;
    Invalidate(true);
}

void TextInput::SetBackground(Colour colour) {
    m_background = colour;
    Invalidate(true);
}

void TextInput::SetCaretColor(Colour colour) {
    m_caretColour = colour;
    Invalidate(true);
}

void TextInput::SetMargin(int margin) {
    m_margin = std::max(0, margin);
    KeepCaretVisible();
    Invalidate(true);
}

void TextInput::SetPassword(bool password) {
    m_password = password;
    KeepCaretVisible();
    Invalidate(true);
}

void TextInput::SetHistoryLimit(int limit) {
    m_historyLimit = std::max(0, limit);
    // Commit pushes the newest line at the front, so popping the back drops the oldest.
    while (static_cast<int>(m_history.size()) > m_historyLimit) {
        m_history.pop_back();
    }
    // A recalled index past the new end becomes the last kept line, or -1 once the history is
    // empty.
    m_historyIndex = std::min(m_historyIndex, static_cast<int>(m_history.size()) - 1);
}

bool TextInput::Takes(unsigned char c) const {
    return IsPrintable(c) && (m_allowed.empty() || m_allowed.find(static_cast<char>(c)) != std::string::npos);
}

void TextInput::Insert(std::string_view text) {
    // npos stands for no limit.
    size_t room = std::string::npos;
    if (m_maxLength != kUnlimited) {
        // Text set longer than the maximum through SetText leaves no room rather than a negative
        // count. Example: maximum 5 and "abc" leave room 2.
        room = m_text.size() < static_cast<size_t>(m_maxLength) ? m_maxLength - m_text.size() : 0;
    }
    std::string taken;
    for (const char c : text) {
        // Only taken characters count toward the room, so refused characters in a paste do not use
        // it up.
        if (taken.size() >= room) {
            break;
        }
        if (Takes(static_cast<unsigned char>(c))) {
            taken += c;
        }
    }
    // m_caret is within [0, size] here because every path that moves it clamps it.
    m_text.insert(static_cast<size_t>(m_caret), taken);
    m_caret += static_cast<int>(taken.size());
}

void TextInput::WordLeft() {
    // Skips the spaces left of the caret, then moves to the start of the word before them. Example
    // with "ab cd": the caret at 5 goes to 3, and at 3 it goes to 0. At 0, i starts at -1, both
    // loops are skipped, and the max brings it back to 0.
    int i = m_caret - 1;
    while (i > 0 && m_text[i] == ' ') {
        --i;
    }
    while (i > 0 && m_text[i - 1] != ' ') {
        --i;
    }
    m_caret = std::max(i, 0);
}

void TextInput::WordRight() {
    const int length = static_cast<int>(m_text.size());
    // Moves to the end of the next word. Example with "ab cd": the caret at 0 goes to 2, and at 2
    // it goes to 5. At the end, i is length + 1 and the min clamps it.
    int i = m_caret + 1;
    while (i < length && m_text[i] == ' ') {
        ++i;
    }
    while (i < length && m_text[i] != ' ') {
        ++i;
    }
    m_caret = std::min(i, length);
}

void TextInput::Recall(int index) {
    m_historyIndex = index;
    // The index must be -1 or a valid history index. -1 stands for a fresh, empty line.
    SetText(index < 0 ? std::string() : m_history[static_cast<size_t>(index)]);
}

void TextInput::Commit() {
    if (!m_text.empty()) {
        // Empty lines are not stored. With the default limit of 0, a line is pushed and popped
        // again at once, so nothing is kept.
        m_history.push_front(m_text);
        while (static_cast<int>(m_history.size()) > m_historyLimit) {
            m_history.pop_back();
        }
    }
    m_historyIndex = -1;
}

void TextInput::Paste() {
    if (DisplayBackend* display = CurrentDisplay()) {
        // The pasted text is filtered and length-limited like typed keys. KeyDown scrolls
        // afterwards.
        Insert(Utf8ToLatin1(display->ClipboardText()));
    }
}

void TextInput::Copy() const {
    DisplayBackend* display = CurrentDisplay();
    // A password field never reaches the clipboard.
    if (display != nullptr && !m_password) {
        display->SetClipboardText(Latin1ToUtf8(m_text));
    }
}

void TextInput::KeyDown(const KeyEvent& key) {
    // A dead gadget ignores keys, and no memo is sent.
    if (IsDead()) {
        return;
    }
    enum class Report { None, Enter, Tab, PageUp, PageDown } report = Report::None;
    // Taken before any edit. Only the cases that use it before changing the text (End, Right,
    // Delete) read it.
    const int length = static_cast<int>(m_text.size());
    // The Ctrl chords are tested before the printable check, so they are not typed as characters.
    if (key.Ctrl() && key.virtualKey == 'V') {
        Paste();
    } else if (key.Ctrl() && key.virtualKey == 'C') {
        Copy();
    } else if (IsPrintable(key.character)) {
        const char c = static_cast<char>(key.character);
        Insert(std::string_view(&c, 1));
    } else {
        switch (key.virtualKey) {
        case vk::kHome:
            m_caret = 0;
            break;
        case vk::kEnd:
            m_caret = length;
            break;
        case vk::kLeft:
            if (key.Ctrl()) {
                WordLeft();
            } else {
                m_caret = std::max(m_caret - 1, 0);
            }
            break;
        case vk::kRight:
            if (key.Ctrl()) {
                WordRight();
            } else {
                m_caret = std::min(m_caret + 1, length);
            }
            break;
        case vk::kBack:
            if (m_caret > 0) {
                --m_caret;
                m_text.erase(static_cast<size_t>(m_caret), 1);
            }
            break;
        case vk::kDelete:
            if (m_caret < length) {
                m_text.erase(static_cast<size_t>(m_caret), 1);
            }
            break;
        case vk::kUp:
            // Up steps toward older lines and stops at the oldest.
            if (m_historyIndex + 1 < static_cast<int>(m_history.size())) {
                Recall(m_historyIndex + 1);
            }
            break;
        case vk::kDown:
            // Down steps toward newer lines. From the newest line, or with nothing recalled, it
            // empties the field.
            Recall(m_historyIndex < 1 ? -1 : m_historyIndex - 1);
            break;
        case vk::kReturn:
            // The line goes into the history before the memo. The memo still carries the text,
            // which stays in the field.
            Commit();
            report = Report::Enter;
            break;
        case vk::kTab:
            report = Report::Tab;
            break;
        case vk::kPrior:
            report = Report::PageUp;
            break;
        case vk::kNext:
            report = Report::PageDown;
            break;
        default:
            break;
        }
    }
    // Runs after every key, including unhandled ones, so caret and scroll are always consistent
    // before the parent is told.
    KeepCaretVisible();
    Invalidate(true);

    switch (report) {
    case Report::None:
        break;
    case Report::Enter: {
        TextChangedMemo memo(this, m_text, false);
        ReportToParent(memo);
        break;
    }
    case Report::Tab: {
        // The next field that can take the focus; past hidden or dead ones.
        for (Gadget* next = RingNext(); next != this; next = next->RingNext()) {
            // Focus returns whether the gadget took the focus. If no other gadget in the ring
            // takes it, the loop ends back at this field and the focus stays here.
            if (next->IsShownInTree() && next->Focus()) {
                next->Invalidate(true);
                break;
            }
        }
        TextChangedMemo memo(this, m_text, true);
        ReportToParent(memo);
        break;
    }
    case Report::PageUp:
    case Report::PageDown: {
        TextInputKeyMemo memo(this, report == Report::PageUp ? TextInputKeyMemo::kPageUp
                                                             : TextInputKeyMemo::kPageDown);
        ReportToParent(memo);
        break;
    }
    }
}

void TextInput::MouseDown(int, int, int) {
    Focus();
}

void TextInput::Tick(uint32_t elapsedMs) {
    if (HasFocus()) {
        // Elapsed time is capped at kBlinkMs + 1, so a long gap turns the caret over only once.
        // Example: m_blink 500 and 200 ms leave 300 and a wake in 301 ms; another 301 ms give -1,
        // so the caret turns and m_blink is reset to 500.
        m_blink -= static_cast<int>(std::min<uint32_t>(elapsedMs, kBlinkMs + 1));
        if (m_blink < 0) {
            m_blink = kBlinkMs;
            m_caretVisible = !m_caretVisible;
            Invalidate(true);
        }
        // The caret turns once more than m_blink milliseconds have passed.
        GameApplication::WakeIn(static_cast<uint32_t>(m_blink) + 1);
    } else if (m_caretVisible) {
        // Without the focus the caret is hidden once and the wakes stop. m_blink keeps its value
        // for the next focus.
        m_caretVisible = false;
        Invalidate(true);
    }
}

std::string TextInput::Shown() const {
    // One star per byte keeps character indices the same as in m_text, which the caret and scroll
    // arithmetic needs.
    return m_password ? std::string(m_text.size(), '*') : m_text;
}

void TextInput::KeepCaretVisible() {
    // Also repairs a caret left past the end by direct text edits, such as Backspace or Delete.
    m_caret = std::clamp(m_caret, 0, static_cast<int>(m_text.size()));
    if (m_scrollStart > m_caret) {
        m_scrollStart = m_caret;
    }
    const DeviceFont* font = CurrentFont().Device();
    if (font == nullptr) {
        // Without a device font no width can be measured, so only the left-side rule holds.
        return;
    }
    // The caret's column must lie inside the frame, not under its right edge.
    const std::string shown = Shown();
    const int limit = Width() - m_margin - 1;
    int x = m_margin + font->StringWidth(std::string_view(shown).substr(
                           static_cast<size_t>(m_scrollStart), static_cast<size_t>(m_caret - m_scrollStart)));
    // Drops characters from the left until the caret column fits. Example: width 100 and margin 2
    // give limit 97. With 10-pixel characters, scroll 0 and caret 10, x is 102, so one character
    // is dropped: x 92, scroll 1.
    while (x > limit && m_scrollStart < m_caret) {
        x -= font->CharWidth(static_cast<unsigned char>(shown[static_cast<size_t>(m_scrollStart)]));
        ++m_scrollStart;
    }
}

void TextInput::Draw(const Rect& clip) {
    // Repeated here because the gadget's width or the font can change without going through a
    // setter.
    KeepCaretVisible();
    if (!HasFlag(kNoClip)) {
        SetColor(m_background);
        FillRect(clip.left, clip.top, clip.right, clip.bottom);
    }
    const Font font = CurrentFont();
    // If the font cannot be selected, no text or caret is drawn, but the background and frame
    // still are.
    if (font.Use()) {
        const std::string shown = Shown();
        const std::string_view visible = std::string_view(shown).substr(static_cast<size_t>(m_scrollStart));
        SetColor(m_textColour);
        DrawText(m_margin, m_margin, visible);
        if (m_caretVisible) {
            // The caret sits after the first caret - scrollStart visible characters.
            const int x = m_margin + TextWidthN(visible, m_caret - m_scrollStart);
            SetColor(m_caretColour);
            Line(x, m_margin, x, m_margin + FontHeight() - 1);
        }
    }
    if (m_margin > 0) {
        // The frame colour is the channel mean of text and background. Its two sides are that
        // colour scaled by 0.75 and 1.25, and it is m_margin pixels thick.
        const Colour base{static_cast<uint8_t>((m_textColour.r + m_background.r) / 2),
                          static_cast<uint8_t>((m_textColour.g + m_background.g) / 2),
                          static_cast<uint8_t>((m_textColour.b + m_background.b) / 2)};
        Bevel(0, 0, Width(), Height(), ScaleColour(base, 0.75), ScaleColour(base, 1.25), m_margin);
    }
}

} // namespace vt2
