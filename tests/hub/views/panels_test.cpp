// The information panels on their own (no hub: styles are given directly and
// nothing is sent): keyed line lists, the tabbed and the two-column panel,
// and the canvas panes the server lays out, with bad values from the server.

#include "ViewFixture.h"

#include "gadgets/ListBox.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/TabBar.h"
#include "hub/views/CanvasInfo.h"
#include "hub/views/DualInfo.h"
#include "hub/views/KeyList.h"
#include "hub/views/TabDataLine.h"
#include "hub/views/TabInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Shown;
using Texts = std::vector<std::string>;

// Tests the information panels as bare gadgets on a 640 by 480 view with three fonts mounted,
// feeding them styles and fields directly instead of through a server. KeyList is checked for
// keyed, sorted and keyless lines, the loading text, the line width percentage, the follow mode
// and its line limit. TabInfo and DualInfo are checked for how they share their area between a tab
// bar and their two lists. CanvasInfo is checked for placing panes, bars and lines by percent or
// pixels, for replacing and removing them by name, and for bounding extreme values and counts.
// Drawn results are read back as pixel colours and counted with Count.
constexpr Colour kLoadingColour{96, 96, 128};
constexpr Colour kLineColour{64, 128, 192};
constexpr Colour kBlack{0, 0, 0};

class PanelsTest : public test::ViewFixture {
protected:
    PanelsTest() : ViewFixture(640, 480) {}

    void SetUp() override {
        ViewFixture::SetUp();
        Mount({{"helv11.fnt", test::BuiltFont("helv11")},
               {"helv13.fnt", test::BuiltFont("helv13")},
               {"helv29.fnt", test::BuiltFont("helv29")}});
    }

    // One text in white, size 2.
    static SharedTabStyle Text() {
        return std::make_shared<const TabDataStyle>(TabDataStyle::Parse({"lTW2"}));
    }
    // Sets one line with a single text field in the Text style and returns what SetLine returns.
    static bool Set(KeyList* list, std::string_view key, const std::string& text) {
        const std::string_view field = text;
        return list->SetLine(key, Text(), Fields(&field, 1));
    }
    // The lines of a list as their texts, top to bottom.
    static Texts TextsOf(const KeyList* list) {
        Texts out;
        for (int i = 0; i < list->LineCount(); ++i) {
            std::string text;
            static_cast<const TabDataLine*>(list->List()->RowAt(i))->ExportText(&text);
            out.push_back(text.substr(0, text.size() - 2)); // "text \n"
        }
        return out;
    }
    // Pixels of a colour inside a screen rectangle.
    int Count(const Rect& area, Colour colour) const {
        int count = 0;
        // Right and bottom are excluded, so {10, 150, 70, 162} covers 60 by 12 pixels.
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                count += Pixel(x, y) == test::Shown(colour) ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(PanelsTest, OneLinePerKeyAndSortedKeysWithKeylessLinesOnTop) {
    KeyList* list = Show(new KeyList("Info"), 10, 10, 439, 129);
    ASSERT_TRUE(list->IsSorted()) << "keyed lists are sorted from the start";
    EXPECT_TRUE(Set(list, "b", "bravo"));
    EXPECT_TRUE(Set(list, "a", "alpha"));
    EXPECT_TRUE(Set(list, "c", "charlie"));
    // The keys came in the order b, a, c and are shown sorted.
    EXPECT_EQ(TextsOf(list), (Texts{"alpha", "bravo", "charlie"}));

    // The same key again rebuilds its line in place.
    TabDataLine* bravo = list->LineFor("b");
    EXPECT_TRUE(Set(list, "b", "bravo two"));
    // This is the same line object, rebuilt rather than replaced.
    EXPECT_EQ(list->LineFor("b"), bravo);
    EXPECT_EQ(TextsOf(list), (Texts{"alpha", "bravo two", "charlie"}));
    EXPECT_EQ(list->KeyCount(), 3u);

    // Lines without a key go above the smallest key, in the order they came.
    EXPECT_TRUE(Set(list, "", "heading"));
    EXPECT_TRUE(Set(list, "", "subheading"));
    // aa falls between a and b in plain string order.
    EXPECT_TRUE(Set(list, "aa", "alpha-alpha"));
    EXPECT_EQ(TextsOf(list),
              (Texts{"heading", "subheading", "alpha", "alpha-alpha", "bravo two", "charlie"}));
    // A tick lays the rows out before their positions are read.
    Advance(1);
    // The rows stand one below the other in that order.
    for (int i = 1; i < list->LineCount(); ++i) {
        const Gadget* above = list->List()->RowAt(i - 1);
        const Gadget* row = list->List()->RowAt(i);
        EXPECT_EQ(row->Y(), above->Y() + above->Height()) << "row " << i;
    }

    // Removing: an unknown or empty key changes nothing; a known one goes.
    list->RemoveLine("zz");
    list->RemoveLine("");
    EXPECT_EQ(list->LineCount(), 6);
    list->RemoveLine("aa");
    EXPECT_EQ(TextsOf(list), (Texts{"heading", "subheading", "alpha", "bravo two", "charlie"}));
    EXPECT_EQ(list->LineFor("aa"), nullptr);

    // Unsorted, every new line is appended.
    KeyList* plain = Show(new KeyList("plain"), 10, 200, 200, 100);
    plain->SetSorted(false);
    for (const char* key : {"b", "a", "", "c"}) {
        Set(plain, key, std::string("line ") + (*key != 0 ? key : "-"));
    }
    EXPECT_EQ(TextsOf(plain), (Texts{"line b", "line a", "line -", "line c"}));

    // A line with an input that asks for the keyboard takes it, new or rebuilt.
    const auto input = std::make_shared<const TabDataStyle>(TabDataStyle::Parse({"E"}));
    const std::vector<std::string_view> entry = {"motto+", "Strike first"};
    ASSERT_TRUE(list->SetLine("m", input, entry));
    // The line's first child is its input, which took the focus when the line was built.
    EXPECT_TRUE(list->LineFor("m")->FirstChild()->HasFocus());
    // Focusing another list takes the focus away, so the rebuild below has to bring it back.
    Show(new KeyList("other"), 500, 10, 100, 100)->Focus();
    ASSERT_FALSE(list->LineFor("m")->FirstChild()->HasFocus());
    list->SetLine("m", input, entry);
    EXPECT_TRUE(list->LineFor("m")->FirstChild()->HasFocus());
    list->RemoveLine("m");

    // A style nobody defined sets nothing (the list has no hub to ask).
    const std::string_view field = "x";
    // A style named by text cannot be found here, so SetLine returns false and no line for d
    // appears.
    EXPECT_FALSE(list->SetLine("d", "nosuchstyle", Fields(&field, 1)));
    EXPECT_EQ(list->LineFor("d"), nullptr);
}

TEST_F(PanelsTest, LoadingShowsUntilTheFirstLineAndOnlyWhereItFits) {
    KeyList* list = Show(new KeyList("Info"), 10, 10, 300, 100);
    // At 60 by 12 the list is too small for the loading text, yet it still counts as loading.
    KeyList* tiny = Show(new KeyList("tiny"), 10, 150, 60, 12);
    Advance(1);
    const Rect area{10, 10, 310, 110};
    EXPECT_TRUE(list->IsLoading());
    EXPECT_GT(Count(area, kLoadingColour), 50) << "\"Loading...\" in its colour";
    EXPECT_EQ(Count({10, 150, 70, 162}, kLoadingColour), 0) << "too small for the text";
    EXPECT_EQ(Count({10, 150, 70, 162}, kBlack), 60 * 12) << "the too small list is black";

    Set(list, "1", "first");
    Advance(1);
    EXPECT_FALSE(list->IsLoading());
    EXPECT_EQ(Count(area, kLoadingColour), 0);

    // Clear drops lines and keys and brings the loading text back.
    list->Clear();
    Advance(1);
    EXPECT_EQ(list->LineCount(), 0);
    EXPECT_EQ(list->KeyCount(), 0u);
    EXPECT_GT(Count(area, kLoadingColour), 50) << "cleared lists load again";

    // The loading text can go without a line.
    list->EndLoading();
    Advance(1);
    EXPECT_EQ(Count(area, kLoadingColour), 0);
    EXPECT_TRUE(tiny->IsLoading());
}

TEST_F(PanelsTest, TheLineWidthPercentageSetsHowWideLinesAreBuilt) {
    KeyList* list = Show(new KeyList("Info"), 10, 10, 416, 129);
    // The room kept for the vertical bar comes off the list width before any percentage applies.
    const int item = 416 - KeyList::kBarRoom;
    struct Case {
        int percentage;
        int stored;
        int width;
        bool sideways;
    };
    // 0 and 999 build lines as wide as the item, and 999 also follows the newest line. Other
    // values in range are percents of the item width, and -1 and 1000 are stored as 0.
    const Case cases[] = {
        {0, 0, item, false},
        {50, 50, item / 2, true},
        {998, 998, item * 998 / 100, true},
        {999, 999, item, false},
        {-1, 0, item, false},
        {1000, 0, item, false},
        {150, 150, item * 3 / 2, true},
    };
    for (const Case& c : cases) {
        list->SetLineWidth(c.percentage);
        EXPECT_EQ(list->LineWidthPercentage(), c.stored) << c.percentage;
        EXPECT_EQ(list->LineBuildWidth(), c.width) << c.percentage;
    }
    // A line wider than the list scrolls sideways in the wide-lines mode.
    list->SetLineWidth(150);
    Set(list, "w", std::string(200, 'w'));
    // At 150 a line is built half as wide again as the item.
    EXPECT_EQ(list->LineFor("w")->Width(), item * 3 / 2);
    ASSERT_NE(list->List()->HBar(), nullptr) << "wide lines get a horizontal bar";
    list->List()->ScrollHorizontalTo(64);
    EXPECT_GT(list->List()->HBar()->Value(), 0);
    list->SetLineWidth(0);
    EXPECT_EQ(list->List()->HBar(), nullptr) << "whole-width lines have none";
    EXPECT_EQ(list->List()->ListArea()->HorizontalOffset(), 0) << "and start at the left again";
}

TEST_F(PanelsTest, TheFollowingWidthKeepsTheNewestLineInViewAndOthersDoNot) {
    // With 999 the view stays at the bottom as lines are appended; with 0 it stays at the top.
    for (const int percentage : {999, 0}) {
        KeyList* list = Show(new KeyList("log"), 10, 10, 300, 60);
        list->SetSorted(false);
        list->SetLineWidth(percentage);
        for (int i = 0; i < 20; ++i) {
            Set(list, std::to_string(100 + i), "line " + std::to_string(i));
        }
        ScrollBar* bar = list->List()->VBar();
        ASSERT_NE(bar, nullptr);
        if (percentage == 999) {
            EXPECT_EQ(bar->Value(), bar->Maximum()) << "the view follows the newest line";
        } else {
            EXPECT_EQ(bar->Value(), 0);
        }
        // The list is destroyed and a tick passed, so the next pass starts with a new list in the
        // same place.
        list->Destroy();
        Advance(1);
    }
}

TEST_F(PanelsTest, AListTakesSoManyLinesAndNoMoreWhileReplacingStillWorks) {
    KeyList* list = Show(new KeyList("Info"), 10, 10, 300, 100);
    for (int i = 0; i < 10000; ++i) {
        char key[16];
        // 7919 shares no factor with 10000, so the keys run over every number below 10000 once, in
        // scattered order. Padding to five digits makes string order match number order.
        std::snprintf(key, sizeof key, "%05d", (i * 7919) % 10000); // all over the list
        Set(list, key, key);
    }
    // New keys past kMaxLines are refused, so lines and keys stop at exactly that count.
    EXPECT_EQ(list->LineCount(), KeyList::kMaxLines);
    EXPECT_EQ(list->KeyCount(), static_cast<size_t>(KeyList::kMaxLines));
    // The first key in order is still where it belongs, and can be replaced.
    const Texts shown = TextsOf(list);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    const std::string first = shown.front();
    // Replacing a kept key adds no line, so it still works at the limit.
    EXPECT_TRUE(Set(list, first, "replaced"));
    EXPECT_EQ(TextsOf(list).front(), "replaced");
    Advance(1);
}

TEST_F(PanelsTest, TabInfoSplitsTheHeightBelowItsBarBetweenItsLists) {
    auto* panel = Show(new TabInfo(), 10, 10, 439, 129);
    // The bar takes the top of the panel and the two lists share the rest.
    const int bar = panel->BarHeight();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(panel->Bar()->ScreenRect(), (Rect{10, 10, 449, 10 + bar}));
    const int rest = 129 - bar;
    struct Case {
        int split;
        int upper;
    };
    for (const Case c :
         {Case{50, rest * 50 / 100}, Case{100, rest}, Case{0, 0}, Case{250, rest}, Case{-5, 0}}) {
        panel->SetSplit(c.split);
        EXPECT_EQ(panel->List(0)->ScreenRect(), (Rect{10, 10 + bar, 449, 10 + bar + c.upper})) << c.split;
        // List 1 always runs from the bottom of list 0 to the panel bottom at 139.
        EXPECT_EQ(panel->List(1)->ScreenRect(), (Rect{10, 10 + bar + c.upper, 449, 139})) << c.split;
    }
    panel->SetSplit(100);
    EXPECT_EQ(panel->List(1)->Height(), 0) << "a split of 100 leaves list 1 no height";
    EXPECT_STREQ(panel->List(0)->Name(), "info");
    EXPECT_STREQ(panel->List(1)->Name(), "info");

    // Lines go to the list named by index; other indexes are ignored.
    panel->List(1)->SetLine("k", Text(), {});
    panel->SetLineWidth(7, 50);
    panel->Clear(-1);
    panel->RemoveLine(2, "k");
    EXPECT_FALSE(panel->SetLine(2, "k", "any", {}));
    EXPECT_EQ(panel->List(2), nullptr);
    EXPECT_EQ(panel->List(1)->LineCount(), 1);
    panel->RemoveLine(1, "k");
    EXPECT_EQ(panel->List(1)->LineCount(), 0);

    // The tabs are replaced as a whole; an index out of range selects nothing.
    const std::vector<std::string_view> first = {"Open", "Campaign", "Training"};
    const std::vector<std::string_view> second = {"News", "Server"};
    panel->SetTabs(first, 1);
    EXPECT_EQ(panel->Bar()->TabCount(), 3);
    EXPECT_EQ(panel->SelectedTab(), 1);
    // Index 5 of two tabs selects nothing, though the tabs are still replaced.
    panel->SetTabs(second, 5);
    EXPECT_EQ(panel->Bar()->TabCount(), 2);
    EXPECT_EQ(panel->Bar()->Tabs()->TabText(0), "News");
    EXPECT_EQ(panel->SelectedTab(), -1);
    panel->AddTab("More");
    panel->SelectTab(2);
    EXPECT_EQ(panel->SelectedTab(), 2);
}

TEST_F(PanelsTest, DualInfoPutsItsListsSideBySideWithAGapInTheBackground) {
    auto* panel = Show(new DualInfo(), 10, 10, 439, 129);
    // By default list 0 takes 219 of the 439 pixels, one pixel is the gap, and list 1 takes the
    // other 219.
    EXPECT_EQ(panel->List(0)->ScreenRect(), (Rect{10, 10, 10 + 219, 139}));
    EXPECT_EQ(panel->List(1)->ScreenRect(), (Rect{10 + 220, 10, 449, 139}));
    Advance(1);
    EXPECT_EQ(Pixel(10 + 219, 70), Shown(DualInfo::kBackground)) << "the gap";
    EXPECT_EQ(Pixel(10 + 218, 70), Shown(kBlack));
    EXPECT_EQ(Pixel(10 + 220, 70), Shown(kBlack));
    panel->SetSplit(100);
    EXPECT_EQ(panel->List(0)->Width(), 439);
    EXPECT_EQ(panel->List(1)->Width(), 0);
    panel->SetSplit(30);
    // 30% of 439 is 131.7, truncated to 131; list 1 starts after the one-pixel gap at 132 and
    // takes the remaining 307.
    EXPECT_EQ(panel->List(0)->Width(), 131);
    EXPECT_EQ(panel->List(1)->X(), 132);
    EXPECT_EQ(panel->List(1)->Width(), 439 - 132);
}

TEST_F(PanelsTest, CanvasPlacesItemsByPercentOrPixels) {
    auto* canvas = Show(new CanvasInfo("CanvasInfo"), 100, 50, 439, 129);
    struct Case {
        int value;
        int dimension;
        int pixels;
    };
    // Up to 999 a value is a percent of the dimension, truncated toward zero (50 of 439 is 219,
    // -10 of 439 is -43, 999 of 100 is 999). From 1000 it is pixels plus 1000, so 1100 is 100. The
    // last case shows a huge value capped at 1 << 24.
    const Case rule[] = {{50, 439, 219},  {1100, 439, 100}, {100, 129, 129}, {0, 129, 0},
                         {999, 100, 999}, {1000, 439, 0},   {-10, 439, -43}, {2147483647, 5, 1 << 24}};
    for (const Case& c : rule) {
        EXPECT_EQ(CanvasInfo::ToPixels(c.value, c.dimension), c.pixels) << c.value << " of " << c.dimension;
    }

    // The arguments are name, x, y, width, height and then the line width percentage: 50% of 439
    // is 219, 1010 is 10 pixels, 1100 is 100 pixels and 50% of 129 is 64.
    canvas->CanvasAddP("pilots", 50, 1010, 1100, 50, 0);
    KeyList* pilots = canvas->Pane("pilots");
    ASSERT_NE(pilots, nullptr);
    EXPECT_EQ(pilots->ScreenRect(), (Rect{100 + 219, 50 + 10, 100 + 219 + 100, 50 + 10 + 64}));
    EXPECT_STREQ(pilots->Name(), "pilots");
    EXPECT_EQ(canvas->FirstChild(), pilots) << "the frontmost child";

    // The same name again replaces the list.
    Set(pilots, "1", "old");
    // The old list goes with its lines, and an empty one takes the name with the new place and
    // width percentage.
    canvas->CanvasAddP("pilots", 0, 0, 100, 100, 50);
    KeyList* again = canvas->Pane("pilots");
    EXPECT_EQ(canvas->PaneCount(), 1u);
    EXPECT_TRUE(pilots->IsDead());
    EXPECT_EQ(again->ScreenRect(), (Rect{100, 50, 539, 179}));
    EXPECT_EQ(again->LineCount(), 0);
    EXPECT_EQ(again->LineWidthPercentage(), 50);

    // Lines and the loading text of a list, by name.
    canvas->CanvasAdd("pilots", "b", "nosuchstyle", {});
    again->SetLine("a", Text(), {});
    // CanvasPE ends the loading text; CanvasPC clears the list and shows the loading text again.
    canvas->CanvasPE("pilots");
    EXPECT_FALSE(again->IsLoading());
    canvas->CanvasPC("pilots");
    EXPECT_TRUE(again->IsLoading());
    EXPECT_EQ(again->LineCount(), 0);

    // Tab bars: placed the same way, their tabs replaced by a choice.
    canvas->CanvasAddT("teams", 0, 0, 100, 1016);
    TabBar* bar = canvas->Bar("teams");
    ASSERT_NE(bar, nullptr);
    // 1016 is a height of 16 pixels, so the bar spans 50 to 66.
    EXPECT_EQ(bar->ScreenRect(), (Rect{100, 50, 539, 66}));
    const std::vector<std::string_view> teams = {"Red", "Green", "Blue"};
    canvas->CanvasChoice("teams", 2, teams);
    // Each choice replaces the tabs, so three are left, and the later index wins.
    canvas->CanvasChoice("teams", 1, teams);
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(bar->SelectedTab(), 1);

    // Names the canvas does not know change nothing.
    canvas->CanvasRemoveP("nobody");
    canvas->CanvasRemoveT("nobody");
    // Panes and bars are looked up separately: CanvasPC ignores a bar name and CanvasChoice
    // ignores a pane name.
    canvas->CanvasPC("teams");
    canvas->CanvasChoice("pilots", 0, teams);
    canvas->CanvasRemove("nobody", "a");
    EXPECT_EQ(canvas->PaneCount(), 1u);
    EXPECT_EQ(canvas->BarCount(), 1u);

    canvas->CanvasRemoveT("teams");
    canvas->CanvasRemoveP("pilots");
    EXPECT_EQ(canvas->Bar("teams"), nullptr);
    EXPECT_EQ(canvas->Pane("pilots"), nullptr);
    // Removed items are destroyed, not just hidden.
    EXPECT_TRUE(bar->IsDead());
    EXPECT_TRUE(again->IsDead());
}

TEST_F(PanelsTest, CanvasLinesDrawTheDiagonalAndComeOffOnlyWhenTheyMatch) {
    auto* canvas = Show(new CanvasInfo("GameInfo"), 21, 21, 193, 193);
    canvas->CanvasAddL(0, 0, 100, 100);
    // This line starts 16 pixels down and runs across the whole width with no height, so it is
    // horizontal.
    canvas->CanvasAddL(0, 1016, 100, 0);
    Advance(1);
    ExpectGolden({21, 21, 214, 214}, "canvas_lines.png");
    EXPECT_EQ(Pixel(21, 21), Shown(kLineColour)) << "the top-left corner";
    // The diagonal reaches the last pixel, 213, of the 193-pixel square.
    EXPECT_EQ(Pixel(213, 213), Shown(kLineColour)) << "the bottom-right corner";
    EXPECT_EQ(Pixel(21 + 96, 21 + 96), Shown(kLineColour));
    EXPECT_EQ(Pixel(21 + 150, 21 + 16), Shown(kLineColour)) << "the horizontal line at 16 pixels";
    EXPECT_EQ(Pixel(21 + 150, 21 + 20), Shown(kBlack));

    const std::vector<Rect> before = canvas->Lines();
    // A removal needs all four values to equal an added line; being one off in any of them means
    // it is ignored.
    canvas->CanvasRemoveL(0, 0, 100, 99);
    canvas->CanvasRemoveL(1, 0, 100, 100);
    EXPECT_EQ(canvas->Lines(), before) << "an unmatched removal changes nothing";
    canvas->CanvasRemoveL(0, 0, 100, 100);
    EXPECT_EQ(canvas->Lines().size(), 1u);
    Advance(1);
    EXPECT_EQ(Pixel(21 + 96, 21 + 96), Shown(kBlack)) << "the diagonal is gone";
    canvas->CanvasClear();
    EXPECT_TRUE(canvas->Lines().empty());
}

TEST_F(PanelsTest, CoordinatesFarOutsideThePaneAreKeptOnItAndCountsAreBounded) {
    auto* canvas = Show(new CanvasInfo("PopupInfo"), 100, 100, 300, 200);
    const Rect pane{100, 100, 400, 300};
    struct Case {
        int x, y, w, h;
    };
    // The cases cover negative values, pixels far past the pane, the int limits, and a negative
    // width with a large height.
    const Case cases[] = {{-50, -999, 100, 100},
                          {11000, 11000, 11000, 11000},
                          {999, 999, 999, 999},
                          {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1},
                          {50, 50, -20, 1000}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "p" + std::to_string(n++);
        canvas->CanvasAddP(name, c.x, c.y, c.w, c.h, -1); // a level that did not decode
        canvas->CanvasAddT("t" + name, c.x, c.y, c.w, c.h);
        canvas->CanvasAddL(c.x, c.y, c.w, c.h);
        // Whatever the values, each pane and bar lands inside the 300 by 200 pane at (100, 100).
        EXPECT_TRUE(pane.Contains(canvas->Pane(name)->ScreenRect())) << name;
        EXPECT_TRUE(pane.Contains(canvas->Bar("t" + name)->ScreenRect())) << name;
    }
    Advance(1); // the lines far outside draw clipped
    // Lines far off the pane leave the pixel just above and to the left of it black.
    EXPECT_EQ(Pixel(99, 99), Shown(kBlack));

    // So many items and lines, and no more.
    for (int i = 0; i < 10000; ++i) {
        canvas->CanvasAddL(i % 100, 0, 1, 100);
        canvas->CanvasAddP("n" + std::to_string(i), 0, 0, 10, 10, 0);
    }
    EXPECT_EQ(canvas->Lines().size(), CanvasInfo::kMaxLines);
    EXPECT_EQ(canvas->PaneCount(), CanvasInfo::kMaxItems);
    Advance(1);
    canvas->CanvasClear();
    EXPECT_EQ(canvas->PaneCount(), 0u);
    EXPECT_EQ(canvas->BarCount(), 0u);
    Advance(1);
}

} // namespace
} // namespace vt2
