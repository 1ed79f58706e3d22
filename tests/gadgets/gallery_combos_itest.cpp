// The gallery's combos page run headless from a script: combos chosen by
// pointer and keyboard, a list closed by a click outside that reaches nothing,
// a tab chosen, and the message box holding the screen until it is answered.

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::ReadLines;
using test::ScopedEnv;

TEST(GalleryCombosTest, CombosTabsAndTheMessageBoxReportWhatTheUserDid) {
    test::TempDir dir;
    // The page lies 50 pixels down the screen; its tab sits in the status bar.
    test::WriteFile(dir / "script.txt", "click 457 585\n" // the Combos tab
                                        "click 300 89\n"  // open the video modes
                                        "click 300 136\n" // the third row: 400x300
                                        "click 300 89\n"  // open again: 400x300 is lit
                                        "key Down\n"
                                        "key Return\n"    // 512x384
                                        "click 230 119\n" // open the narrow combo...
                                        "click 480 92\n"  // ...and close it on "Show notice"
                                        "click 54 294\n"  // the first tab
                                        "click 370 294\n" // the right arrow
                                        "click 480 92\n"  // "Show notice"
                                        "click 300 89\n"  // behind the box: nothing
                                        "key Return\n"    // answers the box
                                        "click 480 92\n"  // "Show notice" again
                                        "click 353 356\n" // its "ok"
                                        "click 300 89\n"  // the screen is back: the list opens
                                        "key Escape\n"
                                        "quit\n");
    ScopedEnv video("VT2_VIDEO", "headless");
    ScopedEnv script("VT2_SCRIPT", dir / "script.txt");
    test::ScopedCwd cwd(dir.Path());
    std::string output;
    ASSERT_EQ(test::RunProgram({test::BinDir() + "/gallery", "/LOG=events.log"}, &output), 0) << output;

    // The two clicks on "Show notice" may come close enough for a double click.
    std::vector<std::string> events = ReadLines(dir / "events.log");
    std::erase(events, "Show notice DblClickMemo");
    EXPECT_THAT(events,
                ::testing::ElementsAre("gallery ready", "page Combos", "Modes ComboSelectMemo 400x300",
                                       "Modes ClickMemo 1", "Modes ComboSelectMemo 512x384",
                                       "Modes ClickMemo 1", "tabs TabSelectMemo 0 General", "Notice shown",
                                       "Show notice ClickMemo 1", "Notice shown", "Show notice ClickMemo 1"));
}

} // namespace
} // namespace vt2
