#pragma once

// One help topic on screen. A topic of sub-topics shows a tab bar "tabs" (at
// (0, 3), as wide as the display, a tab per sub-topic in file order) and under
// it a nested HelpDisplay "subhelp" over the rest, showing the chosen tab's
// sub-topic (the first when the display opens). A topic of items shows them
// in a frame "items" ((W - 16) x H at (0, 0)) beside a vertical scroll bar
// "scroll" (16 x (H - 6) at (W - 16, 0)) whose range follows the lowest item:
// texts as static texts named "text", pictures as static bitmaps named
// "image", placed by PlaceHelpItems.
//
// The display keeps the parsed file alive while it exists, so a tab may be
// chosen whenever the player likes, whatever became of the screen's copy.

#include "gadgets/Frame.h"
#include "hub/options/HelpText.h"

#include <memory>

namespace vt2 {

class ScrollBar;
class TabBar;

class HelpDisplay : public Frame {
public:
    static constexpr const char kTypeName[] = "HelpDisplay";
    static constexpr int kScrollWidth = 16;
    static constexpr int kTabBarTop = 3;
    static constexpr int kTabBarHeight = 22;
    // The arrows of the scroll bar move by this many pixels.
    static constexpr int kScrollStep = 12;
    static constexpr Colour kTextColour{170, 255, 170};
    static constexpr Colour kHeadingColour{0, 255, 0};

    // Builds the display of topic (a node of the tree file holds) at the size given.
    HelpDisplay(const char* name, std::shared_ptr<const HelpTopic> file, const HelpTopic& topic, int width,
                int height);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Frame::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;

    const HelpTopic& Topic() const { return *m_topic; }
    // A topic of sub-topics: its tab bar and the nested display (null when it has none).
    TabBar* Tabs() const { return m_tabs; }
    HelpDisplay* SubHelp() const { return m_subHelp; }
    // A topic of items: their frame and its scroll bar.
    Frame* Items() const { return m_items; }
    ScrollBar* Scroll() const { return m_scroll; }
    // The bottom of the lowest item in the frame.
    int Lowest() const { return m_lowest; }

    // Selects a sub-topic's tab and shows it; false when there is none at index.
    bool ShowSubTopic(int index);
    // Scrolls the items to an offset (held to the scroll bar's range).
    void ScrollTo(int offset);

private:
    void BuildTabs();
    void BuildItems();

    std::shared_ptr<const HelpTopic> m_file;
    const HelpTopic* m_topic;
    TabBar* m_tabs = nullptr;
    HelpDisplay* m_subHelp = nullptr;
    Frame* m_items = nullptr;
    ScrollBar* m_scroll = nullptr;
    int m_lowest = 0;
};

} // namespace vt2
