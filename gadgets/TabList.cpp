/*
 * Keeps each tab's text with its width in the current font, measured on add and again on font
 * change; a tab's full width adds the strip's current height, so a height change needs no
 * remeasure. Drawing and hit testing both walk the tabs from minus the scroll offset. MouseDown
 * records the tab under the pointer and MouseUp selects it only when released over that same tab.
 */
#include "gadgets/TabList.h"

#include "framework/Draw.h"
#include "gadgets/Style.h"

namespace vt2 {

TabList::TabList(const char* name) : Gadget(name) {}

void TabList::Measure() {
    for (Tab& tab : m_tabs) {
        tab.textWidth = TextWidthIn(m_font.c_str(), tab.text);
    }
}

int TabList::TabWidth(int index) const {
    return m_tabs.at(static_cast<size_t>(index)).textWidth + Height();
}

int TabList::TotalWidth() const {
    int total = 0;
    for (const Tab& tab : m_tabs) {
        total += tab.textWidth + Height();
    }
    return total;
}

int TabList::ScrollOffset() const {
    // m_offset itself is kept while the tabs fit and only written back by Draw, so if the strip
    // shrinks before a Draw the old offset comes back.
    return m_offset > 0 && TotalWidth() <= Width() ? 0 : m_offset;
}

void TabList::SetScrollOffset(int offset) {
    // No clamping: any value is stored; a repaint happens only on a change.
    if (offset != m_offset) {
        m_offset = offset;
        Invalidate(true);
    }
}

int TabList::TabAt(int x) const {
    int left = -ScrollOffset();
    for (int i = 0; i < TabCount(); ++i) {
        const int right = left + TabWidth(i);
        // Half-open ranges: at height 20 with text widths 30 and 50 and offset 0, tab 0 covers x
        // 0-49 and tab 1 covers 50-119; x past the last tab gives -1.
        if (x >= left && x < right) {
            return i;
        }
        left = right;
    }
    return -1;
}

void TabList::Draw(const Rect& clip) {
    m_offset = ScrollOffset(); // all tabs fit again: nothing stays scrolled away
    const int w = Width(), h = Height();
    SetColor(m_background);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(m_highlight);
    Line(0, h - 1, w - 1, h - 1);
    vt2::SetFont(m_font.c_str());
    const int slant = Slant();
    const int textY = (h - FontHeight()) / 2;
    int left = -m_offset;
    for (int i = 0; i < TabCount(); ++i) {
        const int width = TabWidth(i);
        const int right = left + width - 1;
        if (right >= 0 && left < w) {
            const bool selected = i == m_selected;
            SetColor(selected ? m_highlight : m_text);
            Line(left, h - 1, left + slant, 0);
            Line(left + slant, 0, right - slant, 0);
            Line(right - slant, 0, right, h - 1);
            if (selected) {
                SetColor(m_background);
                // Erases the underline beneath the selected tab, keeping its two corner pixels.
                Line(left + 1, h - 1, right - 1, h - 1);
            }
            SetColor(selected || i == m_pressed ? m_highlight : m_text);
            DrawText(left + h / 2, textY, m_tabs[static_cast<size_t>(i)].text);
        }
        left += width;
    }
}

void TabList::MouseDown(int x, int, int) {
    m_pressed = TabAt(x);
    Invalidate(true);
}

void TabList::MouseUp(int x, int y, int) {
    // Any release ends the press, even one that selects nothing.
    const int pressed = m_pressed;
    m_pressed = -1;
    Invalidate(true);
    const bool inside = y >= 0 && y < Height() && x >= 0 && x < Width();
    if (pressed < 0 || !inside || TabAt(x) != pressed) {
        return;
    }
    m_selected = pressed;
    TabSelectMemo memo(this, pressed, m_tabs[static_cast<size_t>(pressed)].text);
    ReportToParent(memo);
}

void TabList::AddTab(const std::string& text) {
    m_tabs.push_back({text, TextWidthIn(m_font.c_str(), text)});
    Invalidate(true);
}

void TabList::RemoveTab(int index) {
    if (index < 0 || index >= TabCount()) {
        return;
    }
    m_tabs.erase(m_tabs.begin() + index);
    // Keeps selected and pressed on their tabs: with tab 3 selected, removing tab 1 makes it 2;
    // removing the selected tab selects nothing.
    auto follow = [index](int& tab) {
        if (tab == index) {
            tab = -1;
        } else if (tab > index) {
            --tab;
        }
    };
    follow(m_selected);
    follow(m_pressed);
    Invalidate(true);
}

void TabList::SelectTab(int index) {
    m_selected = index >= 0 && index < TabCount() ? index : -1;
    Invalidate(true);
}

void TabList::SetFont(const char* name) {
    m_font = name != nullptr ? name : "";
    Measure();
    Invalidate(true);
}

void TabList::SetTextColor(Colour colour) {
    m_text = colour;
    Invalidate(true);
}

void TabList::SetHighlightColor(Colour colour) {
    m_highlight = colour;
    Invalidate(true);
}

void TabList::SetBackground(Colour colour) {
    m_background = colour;
    Invalidate(true);
}

} // namespace vt2
