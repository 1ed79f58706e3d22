#pragma once

// A strip of text tabs. Each tab is as wide as its text plus the strip's
// height (half of it on either side of the text); the tabs follow each other
// from the left, shifted by the scroll offset. A line along the bottom
// underlines the strip and every tab is outlined with slanted sides; the
// selected tab is outlined in the highlight colour and the underline is
// left out beneath it, so it opens onto the page below.
//
// A tab is chosen by pressing and releasing the pointer on the same tab: it
// becomes the selected tab and "TabSelectMemo" goes to the parent.

#include "device/Colour.h"
#include "framework/Font.h"
#include "framework/Gadget.h"

#include <string>
#include <vector>

namespace vt2 {

// A tab was clicked; the source is the tab list.
class TabSelectMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "TabSelectMemo";
    TabSelectMemo(Gadget* source, int index, std::string text)
        : GadgetMemo(source), m_index(index), m_text(std::move(text)) {}
    const char* TypeName() const override { return kTypeName; }
    int Index() const { return m_index; }
    const std::string& Text() const { return m_text; }

private:
    int m_index;
    std::string m_text;
};

class TabList : public Gadget {
public:
    static constexpr const char kTypeName[] = "TabList";

    explicit TabList(const char* name);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;

    void AddTab(const std::string& text);
    // Out-of-range indexes are ignored; the selection stays on its tab.
    void RemoveTab(int index);
    // No memo; -1 (or any index out of range) selects nothing.
    void SelectTab(int index);
    int SelectedTab() const { return m_selected; }
    int PressedTab() const { return m_pressed; }
    int TabCount() const { return static_cast<int>(m_tabs.size()); }
    const std::string& TabText(int index) const { return m_tabs.at(static_cast<size_t>(index)).text; }

    // Each setter repaints the strip.
    void SetFont(const char* name);
    void SetTextColor(Colour colour);
    void SetHighlightColor(Colour colour);
    void SetBackground(Colour colour);
    const std::string& FontName() const { return m_font; }
    Colour TextColor() const { return m_text; }
    Colour HighlightColor() const { return m_highlight; }
    Colour Background() const { return m_background; }

    // Pixels of the strip scrolled off to the left; back to 0 as soon as all tabs fit.
    int ScrollOffset() const;
    void SetScrollOffset(int offset);
    // The width of every tab together, and of one.
    int TotalWidth() const;
    int TabWidth(int index) const;
    // How far the slanted sides lean over the tab's height.
    int Slant() const { return Height() / 4; }
    // The tab under x (strip coordinates), -1 for none.
    int TabAt(int x) const;

private:
    struct Tab {
        std::string text;
        int textWidth;
    };
    void Measure();

    std::vector<Tab> m_tabs;
    std::string m_font = kStandardFonts[6];
    Colour m_text{192, 128, 64};
    Colour m_highlight{255, 255, 0};
    Colour m_background{0, 0, 0};
    int m_offset = 0;
    int m_selected = -1;
    int m_pressed = -1;
};

} // namespace vt2
