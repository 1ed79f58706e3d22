// The gallery's widgets page run headless from a script: what its widgets
// report and what the screenshots show.

#include "device/Codec.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::ReadLines;
using test::ScopedEnv;

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Where a line first appears (lines.size() when it does not).
size_t Find(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

int WhiteInRow(const RgbImage& image, int y, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) {
        n += image.At(x, y) == Colour{255, 255, 255} ? 1 : 0;
    }
    return n;
}

TEST(GalleryWidgetsTest, ButtonsReportClicksRepeatsAndReleasesAndShowTheirHelpTags) {
    test::TempDir dir;
    const std::string one = dir / "one.png", two = dir / "two.png", three = dir / "three.png";
    // The widgets page lies 50 pixels down the screen; its tab sits in the status bar.
    test::WriteFile(dir / "script.txt", "click 745 585\n" // the Widgets tab
                                        "click 465 90\n"  // "Disabled": nothing happens
                                        "move 110 100\n"  // rest on "Play"
                                        "wait 60\n"
                                        "shot " +
                                            one +
                                            "\n"
                                            "press 455 122\n" // hold "Hold to repeat"...
                                            "wait 450\n"
                                            "release 455 122\n"
                                            "press 370 90\n" // press "Cancel" and let go elsewhere
                                            "release 370 200\n"
                                            "click 335 122\n" // "Enable it"
                                            "click 465 90\n"  // "Disabled" now clicks
                                            "click 465 90\n"  // ...twice, one frame apart
                                            "move 745 590\n"  // rest on the Widgets tab
                                            "wait 60\n"
                                            "shot " +
                                            two +
                                            "\n"
                                            "click 650 585\n" // back to the tiles
                                            "wait 30\n"
                                            "shot " +
                                            three +
                                            "\n"
                                            "quit\n");
    ScopedEnv video("VT2_VIDEO", "headless");
    ScopedEnv script("VT2_SCRIPT", dir / "script.txt");
    test::ScopedCwd cwd(dir.Path());
    std::string output;
    ASSERT_EQ(test::RunProgram({test::BinDir() + "/gallery", "/LOG=events.log"}, &output), 0) << output;

    const std::vector<std::string> events = ReadLines(dir / "events.log");
    const std::string all = ::testing::PrintToString(events);
    EXPECT_EQ(Count(events, "page Widgets"), 1u) << all;
    EXPECT_EQ(Count(events, "Play MouseEnterMemo"), 1u) << all;
    // Held for 450 ms: at least three repeat clicks, then one more on release.
    const size_t up = Find(events, "Repeat MouseUpMemo");
    ASSERT_LT(up, events.size()) << all;
    EXPECT_GE(std::count(events.begin(), events.begin() + static_cast<long>(up), "Repeat ClickMemo 1"), 4)
        << all;
    EXPECT_EQ(Count(events, "Cancel MouseDownMemo"), 1u) << all;
    EXPECT_EQ(Count(events, "Cancel MouseUpMemo"), 1u) << all;
    EXPECT_EQ(Count(events, "Cancel ClickMemo 1"), 0u) << all;
    EXPECT_EQ(Count(events, "Disabled ClickMemo 1"), 2u) << all;
    EXPECT_EQ(Count(events, "Disabled DblClickMemo"), 1u) << all;
    EXPECT_LT(Find(events, "Toggle ClickMemo 1"), Find(events, "Disabled MouseDownMemo")) << all;
    EXPECT_EQ(Count(events, "page Tiles"), 1u) << all;

    RgbImage first, second, third;
    ASSERT_TRUE(ReadPng(one, &first));
    ASSERT_TRUE(ReadPng(two, &second));
    ASSERT_TRUE(ReadPng(three, &third));
    // The "Play" picture from the hub's archive, and its help tag 5 pixels
    // below it (the picture ends at y = 121): a white top border.
    EXPECT_GT(first.At(40, 100).r, 200);
    EXPECT_GT(WhiteInRow(first, 126, 20, 234), 40);
    EXPECT_EQ(WhiteInRow(first, 125, 20, 234), 0);
    // The tab's tag has no room below: it sits above the tab (top 573) and
    // ends at the right edge of the screen.
    EXPECT_GT(WhiteInRow(second, 567, 500, 800), 100);
    EXPECT_EQ(second.At(799, 567), (Colour{255, 255, 255}));
    EXPECT_EQ(WhiteInRow(second, 568, 500, 600), 0);
    // Back on the first page: the Red tile shows again.
    EXPECT_GT(third.At(200, 170).r, 150);
    EXPECT_LT(third.At(200, 170).g, 80);
}

} // namespace
} // namespace vt2
