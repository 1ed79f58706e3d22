// Tab bars: geometry, choosing a tab, the arrows and their scrolling, and
// the picture of the outlines (VT2_UPDATE_GOLDEN=1 writes it anew).

#include "InputFixture.h"

#include "device/Codec.h"
#include "gadgets/Style.h"
#include "gadgets/TabBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Notes "TabSelectMemo <source> <index> <text>" and the other memos by type.
class Page : public Gadget {
public:
    Page() : Gadget("page") {}
    // Every memo is noted and consumed; a TabSelectMemo also adds its index and text.
    bool HandleMemo(GadgetMemo& memo) override {
        std::string line = std::string(memo.TypeName()) + " " + memo.Source()->Name();
        if (auto* tab = dynamic_cast<TabSelectMemo*>(&memo)) {
            line += " " + std::to_string(tab->Index()) + " " + tab->Text();
        }
        memos.push_back(line);
        return true;
    }
    std::vector<std::string> memos;
};

class TabBarTest : public test::InputFixture {
protected:
    // The bar's size: a tab is its text width plus kHeight, and each arrow is kHeight wide.
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 24;

    void SetUp() override {
        InputFixture::SetUp();
        // The tab list reports helv15 as its font, mounted here.
        MountWith({{"helv15.fnt", test::BuiltFont("helv15")}});
        page = Place<Page>(host, 0, 0, 400, 300);
        bar = Place<TabBar>(page, 20, 20, kWidth, kHeight, "bar");
    }
    // Widths of tabs as the strip measures them.
    static int TabWidth(const std::string& text) { return TextWidthIn("helv15", text) + kHeight; }
    // Adds tabs named "Tab 1", "Tab 2" ... until they no longer fit.
    void Overflow() {
        // Stops at the first tab count whose total reaches kWidth, so the tabs run past the bar by
        // less than one tab.
        while (bar->Tabs()->TotalWidth() < kWidth) {
            bar->AddTab("Tab " + std::to_string(bar->TabCount() + 1));
        }
        Step();
    }
    std::vector<const char*> Arrows() const {
        std::vector<const char*> shown;
        // Left is listed before right, so expectations name them in that order.
        for (const TabButton* arrow : {bar->LeftArrow(), bar->RightArrow()}) {
            if (arrow->IsShown()) {
                shown.push_back(arrow->Name());
            }
        }
        return shown;
    }
    void PressArrow(const TabButton* arrow) {
        const Rect& r = arrow->ScreenRect();
        // Arrows are kHeight square, so this clicks the middle of the arrow.
        Click(r.left + kHeight / 2, r.top + kHeight / 2);
    }

    Page* page = nullptr;
    TabBar* bar = nullptr;
};

TEST_F(TabBarTest, TabsAreTheirTextWidthPlusTheStripsHeightAndFollowEachOther) {
    bar->AddTab("Video");
    bar->AddTab("Sound");
    bar->AddTab("Keys");
    const TabList* tabs = bar->Tabs();
    EXPECT_STREQ(tabs->Name(), "tabs");
    EXPECT_STREQ(tabs->FontName().c_str(), "helv15");
    EXPECT_EQ(tabs->TotalWidth(), TabWidth("Video") + TabWidth("Sound") + TabWidth("Keys"));
    EXPECT_EQ(tabs->TabWidth(1), TabWidth("Sound"));
    // TabAt takes an x from the strip's left edge: Video covers 0 to its width minus 1, the next
    // pixel starts Sound, and x below 0 or at the total width hits no tab.
    EXPECT_EQ(tabs->TabAt(0), 0);
    EXPECT_EQ(tabs->TabAt(TabWidth("Video") - 1), 0);
    EXPECT_EQ(tabs->TabAt(TabWidth("Video")), 1);
    EXPECT_EQ(tabs->TabAt(tabs->TotalWidth()), -1);
    EXPECT_EQ(tabs->TabAt(-1), -1);
}

TEST_F(TabBarTest, ATabIsChosenByPressAndReleaseOnTheSameTab) {
    bar->AddTab("Video");
    bar->AddTab("Sound");
    Step();
    // Middles of the two tabs on screen; the bar starts at x 20, and y 30 is inside its rows 20 to
    // 44.
    const int video = 20 + TabWidth("Video") / 2, sound = 20 + TabWidth("Video") + TabWidth("Sound") / 2;

    Pointer(EventKind::MouseMove, video, 30, 0);
    Pointer(EventKind::MouseDown, video, 30, kButtonLeft);
    // The press marks the tab; a release on a different tab chooses nothing and clears the mark.
    EXPECT_EQ(bar->Tabs()->PressedTab(), 0);
    Pointer(EventKind::MouseMove, sound, 30, kButtonLeft);
    Pointer(EventKind::MouseUp, sound, 30, kButtonLeft);
    EXPECT_THAT(page->memos, IsEmpty());
    EXPECT_EQ(bar->SelectedTab(), -1);
    EXPECT_EQ(bar->Tabs()->PressedTab(), -1);

    Click(sound, 30);
    // The memo's source is the inner list, named tabs, not the bar.
    EXPECT_THAT(page->memos, ElementsAre("TabSelectMemo tabs 1 Sound"));
    EXPECT_EQ(bar->SelectedTab(), 1);

    // Released off the strip, over no tab: nothing.
    Pointer(EventKind::MouseDown, video, 30, kButtonLeft);
    // y 60 is below the strip.
    Pointer(EventKind::MouseUp, video, 60, kButtonLeft);
    EXPECT_EQ(page->memos.size(), 1u);

    bar->SelectTab(0); // no memo
    EXPECT_EQ(bar->SelectedTab(), 0);
    EXPECT_EQ(page->memos.size(), 1u);
}

TEST_F(TabBarTest, ArrowsShowOnlyWhenThereIsSomethingToScrollTheirWay) {
    bar->AddTab("Video");
    Step();
    EXPECT_THAT(Arrows(), IsEmpty());
    // With no arrows the list takes the whole bar.
    EXPECT_EQ(bar->Tabs()->ScreenRect(), (Rect{20, 20, 20 + kWidth, 20 + kHeight}));

    Overflow();
    EXPECT_THAT(Arrows(), ElementsAre(::testing::StrEq("right")));
    // The right arrow takes the last kHeight pixels, 276 to 300 from the bar's left, and the list
    // shrinks to match.
    EXPECT_EQ(bar->RightArrow()->ScreenRect(), (Rect{20 + kWidth - kHeight, 20, 20 + kWidth, 20 + kHeight}));
    EXPECT_EQ(bar->Tabs()->ScreenRect(), (Rect{20, 20, 20 + kWidth - kHeight, 20 + kHeight}));

    // Right scrolls a quarter of the width; with tabs left beyond the
    // right edge both arrows show.
    while (bar->Tabs()->TotalWidth() < 2 * kWidth) {
        bar->AddTab("Tab " + std::to_string(bar->TabCount() + 1));
    }
    PressArrow(bar->RightArrow());
    // A quarter of 300 is 75.
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), kWidth / 4);
    EXPECT_THAT(Arrows(), ElementsAre(::testing::StrEq("left"), ::testing::StrEq("right")));
    // With both arrows shown the list lies between them, from kHeight to kWidth - kHeight.
    EXPECT_EQ(bar->Tabs()->ScreenRect(), (Rect{20 + kHeight, 20, 20 + kWidth - kHeight, 20 + kHeight}));

    // The right arrow goes once the last tab is in view.
    for (int i = 0; i < 20 && bar->RightArrow()->IsShown(); ++i) {
        // Bounded at 20 presses, so a right arrow that never hides fails the next expectation
        // instead of looping forever.
        PressArrow(bar->RightArrow());
    }
    const int offset = bar->Tabs()->ScrollOffset();
    EXPECT_THAT(Arrows(), ElementsAre(::testing::StrEq("left")));
    // The last tab's right end, counted after the left arrow's kHeight, now lies within the bar.
    EXPECT_LE(kHeight + bar->Tabs()->TotalWidth() - offset, kWidth);

    // Left scrolls back a quarter at a time, to 0 once below the bar's height.
    PressArrow(bar->LeftArrow());
    // One press takes a quarter back off.
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), offset - kWidth / 4);
    for (int i = 0; i < 20 && bar->LeftArrow()->IsShown(); ++i) {
        PressArrow(bar->LeftArrow());
    }
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), 0);
    EXPECT_THAT(Arrows(), ElementsAre(::testing::StrEq("right")));
    EXPECT_FALSE(bar->LeftArrow()->IsPressed()); // hidden under the pointer, it let go
}

TEST_F(TabBarTest, ScrollingStopsAtTheBarsHeightAndTabsThatFitAgainComeBackFromTheLeft) {
    // The bar is 60 high now, so the scroll rules use 60 where they used 24.
    bar->SetSize(kWidth, 60);
    Overflow();
    for (int i = 0; i < 3; ++i) {
        bar->AddTab("More " + std::to_string(i));
    }
    bar->ScrollRight();
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), kWidth / 4); // 75: above the height
    bar->ScrollRight();
    // Right takes it to 150 and left back to 75, which is still above 60, so it stays.
    bar->ScrollLeft();
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), kWidth / 4);
    bar->ScrollLeft(); // 0 directly
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), 0);
    // From 100, a step of 75 would leave 25, under 60, so the offset goes straight to 0.
    bar->Tabs()->SetScrollOffset(100);
    bar->ScrollLeft(); // 25 would be less than the height
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), 0);

    // Right goes no further than the total width less four fifths of the bar.
    for (int i = 0; i < 30; ++i) {
        bar->ScrollRight();
    }
    // 4 * 300 / 5 = 240, so the offset stops at the total width less 240.
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), bar->Tabs()->TotalWidth() - 4 * kWidth / 5);

    bar->ScrollRight();
    while (bar->TabCount() > 1) {
        bar->RemoveTab(bar->TabCount() - 1);
    }
    Step();
    // Once the one remaining tab fits, the offset returns to 0 and both arrows go.
    EXPECT_EQ(bar->Tabs()->ScrollOffset(), 0);
    EXPECT_THAT(Arrows(), IsEmpty());
    // x 5 hits the first tab again now that nothing is scrolled away.
    EXPECT_EQ(bar->Tabs()->TabAt(5), 0);
}

TEST_F(TabBarTest, RemovingATabKeepsTheSelectionOnItsTab) {
    for (const char* text : {"A", "B", "C"}) {
        bar->AddTab(text);
    }
    bar->SelectTab(2);
    // Removing an earlier tab moves the selection down by one, so it stays on C.
    bar->RemoveTab(0);
    EXPECT_EQ(bar->SelectedTab(), 1);
    bar->RemoveTab(1);
    // Removing the selected tab leaves nothing selected.
    EXPECT_EQ(bar->SelectedTab(), -1);
    // An index past the end removes nothing.
    bar->RemoveTab(7);
    EXPECT_EQ(bar->TabCount(), 1);
}

TEST_F(TabBarTest, OutlinesMatchTheirPicture) {
    auto* small = Place<TabBar>(page, 10, 100, 220, 22, "small");
    for (const char* text : {"Video", "Sound", "Keys", "Network", "Help"}) {
        small->AddTab(text);
    }
    small->SelectTab(1);
    small->SetBackground({10, 20, 40});
    // Scrolled right so both arrows appear in the picture.
    small->ScrollRight();
    Step();
    ASSERT_TRUE(small->LeftArrow()->IsShown());
    ASSERT_TRUE(small->RightArrow()->IsShown());

    // The shot copies screen rows 90 to 129 and columns 0 to 239 in RGB565, around the small bar
    // at (10, 100) to (230, 122).
    auto shot = Surface::Create(240, 40, PixelFormat::Rgb565);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 240; ++x) {
            shot->SetPixel(x, y, ToRgb565(Pixel(x, 90 + y)));
        }
    }
    const std::string golden = test::SourceDir() + "/tests/gadgets/golden/tabbar.png";
    // With VT2_UPDATE_GOLDEN set, the shot is first written as the golden picture, and the
    // comparison below then runs against it.
    if (std::getenv("VT2_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(WritePng(*shot, golden));
    }
    RgbImage expected;
    ASSERT_TRUE(ReadPng(golden, &expected)) << "no golden picture; run once with VT2_UPDATE_GOLDEN=1";
    // Both pictures are compared as RGB, pixel by pixel; the sizes must match before pixels are
    // counted.
    const RgbImage actual = SurfaceToRgb(*shot);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            differing += actual.At(x, y) != expected.At(x, y) ? 1 : 0;
        }
    }
    if (differing != 0) {
        // The shot is written to the temporary directory so the failure can name a file to look
        // at.
        const std::string path = (std::filesystem::temp_directory_path() / "vt2-tabbar-actual.png").string();
        WritePng(*shot, path);
        ADD_FAILURE() << differing << " pixels differ from " << golden << "; this run drew " << path;
    }
}

} // namespace
} // namespace vt2
