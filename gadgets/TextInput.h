#pragma once

// The one-line editable text field: account and password fields, the
// call-sign field, the chat entry line.
//
// It edits a single line with a blinking caret, scrolls sideways to keep the
// caret in view, can show its text as stars (passwords), can restrict the
// characters it takes, keeps a history of committed lines that Up and Down
// recall, and chains with other fields into a ring that Tab walks. It reports
// to its parent only when the line is committed (Enter), left (Tab), or Page
// Up / Page Down is pressed.
//
// Text is single-byte (Latin-1): the printable characters are 32..126 and
// 160..255. Ctrl+V inserts the clipboard's text, filtered like typed keys;
// Ctrl+C copies the field's text, except from a password field.

#include "device/Colour.h"
#include "framework/Font.h"
#include "framework/Gadget.h"

#include <cstdint>
#include <deque>
#include <string>

namespace vt2 {

// The line was committed with Enter (leftByTab false) or left with Tab (true).
class TextChangedMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "TextChangedMemo";
    TextChangedMemo(Gadget* source, std::string text, bool leftByTab)
        : GadgetMemo(source), m_text(std::move(text)), m_leftByTab(leftByTab) {}
    const char* TypeName() const override { return kTypeName; }
    const std::string& Text() const { return m_text; }
    bool LeftByTab() const { return m_leftByTab; }

private:
    std::string m_text;
    bool m_leftByTab;
};

// Page Up (key 0) or Page Down (key 1) was pressed in the field.
class TextInputKeyMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "TextInputKeyMemo";
    static constexpr int kPageUp = 0;
    static constexpr int kPageDown = 1;
    TextInputKeyMemo(Gadget* source, int key) : GadgetMemo(source), m_key(key) {}
    const char* TypeName() const override { return kTypeName; }
    int Key() const { return m_key; }

private:
    int m_key;
};

class TextInput : public Gadget {
public:
    static constexpr const char kTypeName[] = "TextInput";
    static constexpr int kDefaultMaxLength = 256;
    static constexpr int kUnlimited = -1;
    static constexpr int kDefaultFont = 7; // "helv17"
    static constexpr int kBlinkMs = 500;

    explicit TextInput(const char* name);
    // A font index outside the standard table leaves the field without a font.
    TextInput(const char* name, int font, int maxLength);
    TextInput(const char* name, const char* fontName, int maxLength);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void Tick(uint32_t elapsedMs) override;
    void KeyDown(const KeyEvent& key) override;
    void KeyRepeat(const KeyEvent& key) override { KeyDown(key); }
    // Takes the keyboard focus; the caret stays where it was.
    void MouseDown(int x, int y, int buttons) override;

    // Replaces the text: the caret is kept but not past the end, and the text
    // is shown from its start again.
    void SetText(const std::string& text);
    const std::string& Text() const { return m_text; }
    void Clear();

    // -1: no limit. Only what is typed or pasted is limited.
    void SetMaxLength(int maxLength) { m_maxLength = maxLength < 0 ? kUnlimited : maxLength; }
    int MaxLength() const { return m_maxLength; }
    void SetFont(int index);
    void SetFont(const char* name);
    void SetTextColor(Colour colour);
    void SetBackground(uint8_t r, uint8_t g, uint8_t b) { SetBackground(Colour{r, g, b}); }
    void SetBackground(Colour colour);
    void SetCaretColor(Colour colour);
    // The text's inset from the top-left corner, and the thickness of the
    // sunken frame drawn when it is above 0.
    void SetMargin(int margin);
    void SetPassword(bool password);
    bool IsPassword() const { return m_password; }
    // Empty: every printable character is taken.
    void SetAllowedChars(const std::string& allowed) { m_allowed = allowed; }
    // How many committed lines are kept; a lower limit drops the oldest at once.
    void SetHistoryLimit(int limit);

    int Caret() const { return m_caret; }
    int ScrollStart() const { return m_scrollStart; }
    bool CaretVisible() const { return m_caretVisible; }
    const std::deque<std::string>& History() const { return m_history; }
    int HistoryIndex() const { return m_historyIndex; }

private:
    // Inserts the characters of text that the field takes, at the caret, as
    // far as the maximum length allows.
    void Insert(std::string_view text);
    bool Takes(unsigned char c) const;
    void WordLeft();
    void WordRight();
    void Recall(int index);
    void Commit();
    void Paste();
    void Copy() const;
    // What the field shows: the text, or one star per character.
    std::string Shown() const;
    // Moves the scroll start so that the caret lies inside the field.
    void KeepCaretVisible();
    Font CurrentFont() const;

    std::string m_text;
    int m_maxLength = kDefaultMaxLength;
    int m_caret = 0;
    int m_scrollStart = 0;
    std::string m_fontName;
    Colour m_textColour{255, 255, 255};
    Colour m_background{0, 0, 0};
    Colour m_caretColour{255, 255, 255};
    int m_margin = 0;
    int m_blink = kBlinkMs;
    bool m_caretVisible = true;
    bool m_password = false;
    std::string m_allowed;
    std::deque<std::string> m_history;
    int m_historyLimit = 0;
    int m_historyIndex = -1;
};

} // namespace vt2
