// The gallery's checks page run headless from a script: the clicks that
// check and clear, the disabled boxes that ignore them, the radio groups, and
// the screenshot of the marks.

#include "device/Codec.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::ReadLines;
using test::ScopedEnv;

TEST(GalleryChecksTest, ChecksAndRadiosReportTheirStateAndDisabledOnesStayStill) {
    test::TempDir dir;
    const std::string shot = dir / "checks.png";
    // The page lies 50 pixels down the screen; its tab is the first in the status bar.
    test::WriteFile(dir / "script.txt", "click 361 585\n" // the Checks tab
                                        "click 28 112\n"  // "Background Sky"
                                        "click 28 112\n"  // ...and again
                                        "click 28 136\n"  // the disabled "Texture Filtering"
                                        "click 428 108\n" // the checked high resolution: stays
                                        "click 428 132\n" // low resolution
                                        "click 428 232\n" // arcade mode without physics
                                        "click 428 280\n" // the disabled choice
                                        "click 50 320\n"  // the picture button
                                        "shot " +
                                            shot + "\nquit\n");
    ScopedEnv video("VT2_VIDEO", "headless");
    ScopedEnv script("VT2_SCRIPT", dir / "script.txt");
    test::ScopedCwd cwd(dir.Path());
    std::string output;
    ASSERT_EQ(test::RunProgram({test::BinDir() + "/gallery", "/LOG=events.log"}, &output), 0) << output;

    // The two clicks on "Background Sky" may come close enough for a double click.
    std::vector<std::string> events = ReadLines(dir / "events.log");
    std::erase(events, "skydome DblClickMemo clear");
    EXPECT_THAT(events, ::testing::ElementsAre("gallery ready", "page Checks", "skydome ClickMemo checked",
                                               "skydome ClickMemo clear", "hirestextures ClickMemo checked",
                                               "lorestextures ClickMemo checked",
                                               "mc_arcade_mode_no_physics ClickMemo checked",
                                               "music ClickMemo checked"));

    RgbImage picture;
    ASSERT_TRUE(ReadPng(shot, &picture));
    const auto shown = [](Colour c) { return FromRgb565(ToRgb565(c)); };
    const Colour ink = shown({0, 0, 0}), face = shown({156, 154, 156}), greyed = shown({78, 77, 78});
    // The middle of each mark, 8 pixels into it.
    EXPECT_EQ(picture.At(28, 88), ink) << "Dynamic Lighting is crossed";
    EXPECT_EQ(picture.At(28, 112), face) << "Background Sky is clear again";
    EXPECT_EQ(picture.At(28, 136), greyed) << "the disabled, checked Texture Filtering shows no cross";
    EXPECT_EQ(picture.At(428, 108), face) << "high resolution gave way";
    EXPECT_EQ(picture.At(428, 132), ink) << "to low resolution";
    EXPECT_EQ(picture.At(428, 232), ink);
    EXPECT_EQ(picture.At(428, 184), face);
}

} // namespace
} // namespace vt2
