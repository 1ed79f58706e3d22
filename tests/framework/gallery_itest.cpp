// The gadget gallery run headless from a script: what the gadgets log and what
// the screenshots show.

#include "device/Codec.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::ReadLines;
using test::ScopedEnv;

using ::testing::HasSubstr;

// True when `wanted` appears in `lines` in this order (other lines may come between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& line : lines) {
        if (next < wanted.size() && line == wanted[next]) {
            ++next;
        }
    }
    return next == wanted.size();
}

TEST(GalleryRunTest, AScriptClicksAndTypesIntoTheGadgetsAndTakesScreenshots) {
    test::TempDir dir;
    const std::string one = dir / "one.png", two = dir / "two.png", log = dir / "events.log";
    // The Red tile covers (40, 60) to (260, 190); "Destroy me" (540, 400) to (760, 480).
    test::WriteFile(dir / "script.txt", "move 150 125\n"
                                        "click 150 125\n"
                                        "type Hi!\n"
                                        "key BackSpace\n"
                                        "wait 30\n"
                                        "shot " +
                                            one +
                                            "\n"
                                            "click 650 440\n"
                                            "wait 30\n"
                                            "move 400 10\n"
                                            "bogus 1 2\n"
                                            "shot " +
                                            two +
                                            "\n"
                                            "quit\n");
    ScopedEnv video("VT2_VIDEO", "headless");
    ScopedEnv script("VT2_SCRIPT", dir / "script.txt");
    // Option values cannot hold a "/" (it starts the next option): the log is
    // named relative to the working directory.
    test::ScopedCwd cwd(dir.Path());
    std::string output;
    ASSERT_EQ(test::RunProgram({test::BinDir() + "/gallery", "/LOG=events.log"}, &output), 0) << output;
    EXPECT_THAT(output, HasSubstr("line 10: unknown command 'bogus'"));

    const std::vector<std::string> events = ReadLines(log);
    EXPECT_TRUE(InOrder(events, {"gallery ready", "Red enter", "Red mouse-down 110 65 1", "Red focus",
                                 "Red mouse-up 110 65 1", "Red click", "Red key-down 72 'H'", "Red key-up 72",
                                 "Red key-down 73 'i'", "Red key-down 49 '!'", "Red key-down 8", "Red leave",
                                 "Destroy me enter", "Destroy me click", "Destroy me destroyed"}))
        << ::testing::PrintToString(events);

    RgbImage first, second;
    ASSERT_TRUE(ReadPng(one, &first));
    ASSERT_TRUE(ReadPng(two, &second));
    ASSERT_EQ(first.width, 800);
    ASSERT_EQ(first.height, 600);
    const Colour white{255, 255, 255};
    const Colour backdrop = FromRgb565(ToRgb565({20, 32, 56}));
    // The focused, hovered Red tile: brightened, with its white focus frame.
    EXPECT_EQ(first.At(43, 120), white);
    EXPECT_GT(first.At(200, 170).r, 180);
    EXPECT_LT(first.At(200, 170).g, 80);
    EXPECT_NE(first.At(650, 470), backdrop);
    // Afterwards: the focus frame has gone with the focus, and the destroyed
    // gadget has left the backdrop behind.
    EXPECT_NE(second.At(43, 120), white);
    EXPECT_EQ(second.At(650, 470), backdrop);
    EXPECT_EQ(second.At(700, 420), backdrop);
}

} // namespace
} // namespace vt2
