// The gallery's lists page run headless from a script: fields, bars and lists
// report what the user did, and the screenshot shows the selection and the
// line the chat field added.

#include "device/Codec.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::ReadLines;
using test::ScopedEnv;

using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;

TEST(GalleryListsTest, FieldsBarsAndListsReportWhatTheUserDid) {
    test::TempDir dir;
    const std::string shot = dir / "lists.png";
    // The page lies 50 pixels down the screen; its tab sits in the status bar.
    test::WriteFile(dir / "script.txt", "click 555 585\n" // the Lists tab
                                        "click 200 120\n" // the PIN field
                                        "type 4a2\n"      // digits only
                                        "key Tab\n"       // to the password field
                                        "type pw\n"
                                        "key Tab\n"       // and round to the PIN again
                                        "click 200 150\n" // the chat field
                                        "type hello\n"
                                        "key Return\n"    // a new last row; the list follows it
                                        "click 500 200\n" // a row
                                        "press 27 318\n"  // the upright bar's thumb...
                                        "move 27 338\n"   // ...dragged down 20 pixels
                                        "move 100 338\n"  // ...and far off to the side
                                        "release 100 338\n"
                                        "click 150 280\n" // the slider's track
                                        "wait 30\n"
                                        "shot " +
                                            shot + "\nquit\n");
    ScopedEnv video("VT2_VIDEO", "headless");
    ScopedEnv script("VT2_SCRIPT", dir / "script.txt");
    test::ScopedCwd cwd(dir.Path());
    std::string output;
    ASSERT_EQ(test::RunProgram({test::BinDir() + "/gallery", "/LOG=events.log"}, &output), 0) << output;

    const std::vector<std::string> events = ReadLines(dir / "events.log");
    EXPECT_THAT(events,
                IsSupersetOf({"page Lists", "PIN TextChangedMemo '42' by Tab",
                              "Password TextChangedMemo (2 characters) by Tab",
                              "Chat TextChangedMemo 'hello'", "Rows ClickMemo row 189",
                              "Upright ScrollMemo 4", "Upright ScrollMemo 0", "Slider ScrollMemo 20"}))
        << ::testing::PrintToString(events);
    EXPECT_THAT(events, Not(Contains(::testing::HasSubstr("pw"))));

    RgbImage image;
    ASSERT_TRUE(ReadPng(shot, &image));
    // The selected row is lit across its width.
    EXPECT_EQ(image.At(700, 200), FromRgb565(ToRgb565({70, 96, 140})));
    // The chat line is the last row, in amber, at the bottom of the list.
    int amber = 0;
    for (int y = 351; y < 366; ++y) {
        for (int x = 404; x < 460; ++x) {
            const Colour c = image.At(x, y);
            amber += c.r > 200 && c.g > 150 && c.b < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(amber, 20);
}

} // namespace
} // namespace vt2
