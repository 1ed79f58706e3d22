/*
 * Turns one parsed help topic into gadgets. The constructor branches on the topic's hasTabs.
 * BuildTabs makes a tab bar, and ShowSubTopic puts a nested HelpDisplay for the chosen sub-topic
 * under it, replacing that display on each tab choice. BuildItems loads the pictures, asks
 * PlaceHelpItems where each item goes, creates texts and bitmaps there, and sizes the scroll bar
 * to the lowest item. HandleMemo sends tab memos to ShowSubTopic and scroll memos to the items'
 * content offset, while m_file shares the parsed tree with every nested display.
 */
#include "hub/options/HelpDisplay.h"

#include "device/DeviceFont.h"
#include "framework/Font.h"
#include "gadgets/Place.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/StaticText.h"
#include "gadgets/Style.h"
#include "gadgets/TabBar.h"

#include <algorithm>
#include <utility>

namespace vt2 {

namespace {

constexpr Colour kTabText{0, 127, 0};
constexpr Colour kTabHighlight{0, 255, 0};
constexpr Colour kTabBackground{12, 25, 5};
constexpr Colour kBarFace{40, 80, 40};
constexpr Colour kBarArrow{0, 255, 0};
constexpr Colour kBarArrowIdle{0, 96, 0};

const char* FontName(int font) {
    // Font numbers come from the file, so they are clamped into the standard table: 99 gives the
    // last font, -3 the first.
    return kStandardFonts[std::clamp(font, 0, kStandardFontCount - 1)];
}

// Help pictures are resources found by a bare name, never a path.
bool IsPictureName(const std::string& file) {
    // Empty names and any containing "/" or "\" are refused, so "pics/a.jpg" is left off the page.
    return !file.empty() && file.find_first_of("/\\") == std::string::npos;
}

} // namespace

HelpDisplay::HelpDisplay(const char* name, std::shared_ptr<const HelpTopic> file, const HelpTopic& topic,
                         int width, int height)
    : Frame(name), m_file(std::move(file)), m_topic(&topic) {
    // Negative sizes, as from a nested display under a tab bar taller than its parent, become 0.
    SetSize(std::max(0, width), std::max(0, height));
    if (m_topic->hasTabs) {
        BuildTabs();
    } else {
        BuildItems();
    }
}

void HelpDisplay::BuildTabs() {
    m_tabs = new TabBar("tabs");
    m_tabs->SetTextColor(kTabText);
    m_tabs->SetHighlightColor(kTabHighlight);
    m_tabs->SetBackground(kTabBackground);
    PlaceChild(this, m_tabs, 0, kTabBarTop, Width(), kTabBarHeight);
    for (const std::string& name : m_topic->order) {
        m_tabs->AddTab(name);
    }
    // With no sub-topics ShowSubTopic(0) returns false and no nested display is made.
    ShowSubTopic(0);
}

bool HelpDisplay::ShowSubTopic(int index) {
    // A negative index is refused before the size_t cast, which would turn -1 into a huge index.
    const HelpTopic* sub = index >= 0 ? m_topic->At(static_cast<size_t>(index)) : nullptr;
    if (m_tabs == nullptr || sub == nullptr) {
        return false;
    }
    m_tabs->SelectTab(index);
    if (m_subHelp != nullptr) {
        // The previous nested display is destroyed first, so one sub-topic's gadgets exist at a
        // time.
        m_subHelp->Destroy();
    }
    const int top = kTabBarTop + kTabBarHeight;
    // Passing m_file on keeps the tree that *sub lives in alive as long as the nested display
    // exists.
    m_subHelp = new HelpDisplay("subhelp", m_file, *sub, Width(), Height() - top);
    PlaceChild(this, m_subHelp, 0, top, m_subHelp->Width(), m_subHelp->Height());
    return true;
}

void HelpDisplay::BuildItems() {
    const int frameWidth = std::max(0, Width() - kScrollWidth);
    m_items = PlaceChild(this, new Frame("items"), 0, 0, frameWidth, Height());

    // The pictures are loaded first: their sizes place what follows them. One
    // that cannot be loaded is left out (the rest of the page still shows).
    std::vector<std::unique_ptr<StaticBitmap>> pictures(m_topic->items.size());
    // pictures has one slot per item, so an item's index finds its picture later; slots of texts
    // and of unloadable pictures stay null.
    for (size_t i = 0; i < m_topic->items.size(); ++i) {
        const HelpItem& item = m_topic->items[i];
        if (item.kind != HelpItem::Kind::Image || !IsPictureName(item.image)) {
            continue;
        }
        auto picture = std::make_unique<StaticBitmap>("image", nullptr);
        if (picture->SetImage(item.image.c_str())) {
            pictures[i] = std::move(picture);
        }
    }
    size_t next = 0;
    const HelpLayout layout = PlaceHelpItems(
        m_topic->items, frameWidth,
        [](const HelpItem& text, int width) {
            // The lines the static text will break the text into.
            const char* font = FontName(text.font);
            const DeviceFont* device = Font(font).Device();
            const auto lines = BreakLines(text.text, width, [device](char c) {
                return device != nullptr ? device->CharWidth(static_cast<unsigned char>(c)) : 0;
            });
            // The line count is capped at kHelpMaxExtent before multiplying by the font height,
            // which keeps a huge text from overflowing.
            return static_cast<int>(std::min<size_t>(lines.size(), kHelpMaxExtent)) * FontHeightIn(font);
        },
        [&](const std::string&, int* width, int* height) {
            // Asked once per picture item, in order.
            while (next < pictures.size() && m_topic->items[next].kind != HelpItem::Kind::Image) {
                ++next;
            }
            const StaticBitmap* picture = next < pictures.size() ? pictures[next].get() : nullptr;
            ++next;
            if (picture == nullptr) {
                return false;
            }
            *width = picture->Width();
            *height = picture->Height();
            return true;
        });

    for (size_t i = 0; i < m_topic->items.size(); ++i) {
        const HelpItem& item = m_topic->items[i];
        const Rect& place = layout.places[i];
        if (item.kind == HelpItem::Kind::Text) {
            auto* text = new StaticText("text", item.text.c_str());
            text->SetFont(FontName(item.font));
            text->SetColor(item.font == kHelpFontBig ? kHeadingColour : kTextColour);
            PlaceChild(m_items, text, place.left, place.top, place.Width(), place.Height());
        } else if (pictures[i] != nullptr) {
            // release hands the bitmap's ownership to the frame as it is placed.
            PlaceChild(m_items, pictures[i].release(), place.left, place.top, place.Width(), place.Height());
        }
    }
    m_lowest = layout.lowest;

    m_scroll = new ScrollBar("scroll", kScrollWidth, std::max(0, Height() - 6), ScrollBar::kVertical);
    m_scroll->SetFaceColor(kBarFace);
    PlaceChild(this, m_scroll, frameWidth, 0, kScrollWidth, std::max(0, Height() - 6));
    // Room below the lowest item as between two items.
    // Room below the lowest item as between two items; the range in whole
    // steps, as the thumb moves by them.
    const int overflow = m_lowest + kHelpStackGap - m_items->Height();
    m_scroll->SetStep(kScrollStep);
    m_scroll->SetPage(std::max(kScrollStep, m_items->Height() - 2 * kScrollStep));
    // Example: lowest 500 in a 400-high frame gives overflow 500 + 10 - 400 = 110, rounded up to
    // whole 12-pixel steps as a range of 120; the page is 400 - 24 = 376.
    m_scroll->SetRange(0, overflow > 0 ? (overflow + kScrollStep - 1) / kScrollStep * kScrollStep : 0);
    m_scroll->SetValue(0);
    m_scroll->SetPointerEnabled(overflow > 0);
    // A page that fits shows its bar dimmed, so nobody tries it in vain.
    m_scroll->SetArrowColor(overflow > 0 ? kBarArrow : kBarArrowIdle);
}

void HelpDisplay::ScrollTo(int offset) {
    if (m_scroll == nullptr) {
        return;
    }
    m_scroll->SetValue(offset);
    // The offset is read back from the bar, so the frame follows the value the bar held it to.
    m_items->SetContentOffsetY(m_scroll->Value());
}

bool HelpDisplay::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (source == nullptr) {
        return false;
    }
    // Tab memos come from the tab gadgets inside the bar, so their parent is matched, not the
    // source itself.
    if (m_tabs != nullptr && memo.IsA(TabSelectMemo::kTypeName) && source->Parent() == m_tabs) {
        ShowSubTopic(static_cast<TabSelectMemo&>(memo).Index());
        return true;
    }
    if (m_scroll != nullptr && source == m_scroll && memo.IsA(ScrollMemo::kTypeName)) {
        m_items->SetContentOffsetY(m_scroll->Value());
        return true;
    }
    return false;
}

} // namespace vt2
