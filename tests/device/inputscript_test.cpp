/*
 * Tests key-name parsing, input-script parsing and running scripts against a headless display.
 * ParseKeyName turns text into a virtual key plus modifiers, and CharacterForKey gives the
 * character that key would type. InputScript::Parse reports each bad line as "line N: …" and keeps
 * the good commands with their line numbers. Step then runs them at a given millisecond time,
 * pushing events onto the display. Drain and Describe turn the event queue into strings so the
 * exact sequences can be compared. MsUntilDue tells the caller how long to wait before the next
 * Step.
 */
#include "device/Codec.h"
#include "device/Display.h"
#include "device/InputScript.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using ::testing::ElementsAre;

TEST(KeyNameTest, NamesModifiersAndCharacters) {
    struct Case {
        const char* text;
        bool ok;
        int key;
        uint32_t modifiers;
        int character;
    };
    // character is what CharacterForKey returns. Function keys give 0, "Ctrl+c" gives the control
    // code 3, and "+" and "ctrl++" also carry shift because '+' comes from the OemPlus key with
    // shift held.
    const Case cases[] = {
        {"Return", true, vk::kReturn, 0, 13},
        {"ESC", true, vk::kEscape, 0, 27},
        {"F2", true, vk::kF2, 0, 0},
        {"ctrl+F2", true, vk::kF2, kModLeftCtrl, 0},
        {"Ctrl+c", true, 'C', kModLeftCtrl, 3},
        {"a", true, 'A', 0, 'a'},
        {"A", true, 'A', kModLeftShift, 'A'},
        {"shift+Tab", true, vk::kTab, kModLeftShift, 9},
        {"+", true, vk::kOemPlus, kModLeftShift, '+'},
        {"ctrl++", true, vk::kOemPlus, kModLeftCtrl | kModLeftShift, 0},
        {"BackSpace", true, vk::kBack, 0, 8},
        {"F13", false, 0, 0, 0},
        {"hyper+a", false, 0, 0, 0},
        {"ctrl+", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"Fx", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sentinels, so a successful parse must really write both outputs.
        int key = -1;
        uint32_t modifiers = 99;
        // ASSERT ends the loop at the first case whose success flag is wrong, since its outputs
        // would mean nothing.
        ASSERT_EQ(ParseKeyName(c.text, &key, &modifiers), c.ok);
        if (c.ok) {
            EXPECT_EQ(key, c.key);
            EXPECT_EQ(modifiers, c.modifiers);
            EXPECT_EQ(CharacterForKey(key, modifiers), c.character);
        }
    }
}

TEST(InputScriptTest, ReportsEveryBadLineByNumberAndKeepsTheRest) {
    const char* text = "# a comment\n"
                       "click 10 20\n"
                       "clik 1 2\n"
                       "press 5 6 right\n"
                       "press 5 6 middle\n"
                       "move 1\n"
                       "\n"
                       "move 99999999999 0\n"
                       "key NoSuchKey\n"
                       "type  two  spaces \n"
                       "type\n"
                       "wait -5\n"
                       "wait 250\n"
                       "shot\n"
                       "shot out dir/a.png\r\n"
                       "quit now\n"
                       "quit";
    std::vector<std::string> problems;
    const InputScript script = InputScript::Parse(text, &problems);
    // Only bad lines appear here, in line order, and each is left out of the command list below.
    EXPECT_THAT(problems,
                ElementsAre("line 3: unknown command 'clik'",
                            "line 5: unknown button 'middle' (use left or right)",
                            "line 6: expects two whole numbers X Y", "line 8: expects two whole numbers X Y",
                            "line 9: unknown key 'NoSuchKey'", "line 11: expects the text to type",
                            "line 12: expects milliseconds (0 to 3600000)", "line 14: expects a file name",
                            "line 16: unexpected 'now' at the end"));
    using Op = InputScript::Op;
    // Pairs each kept command with its source line, showing that bad lines were skipped without
    // renumbering the rest.
    std::vector<std::pair<Op, int>> ops;
    for (const auto& c : script.Commands()) {
        ops.emplace_back(c.op, c.line);
    }
    EXPECT_THAT(ops, ElementsAre(std::pair{Op::Click, 2}, std::pair{Op::Press, 4}, std::pair{Op::Type, 10},
                                 std::pair{Op::Wait, 13}, std::pair{Op::Shot, 15}, std::pair{Op::Quit, 17}));
    EXPECT_EQ(script.Commands()[1].button, kButtonRight);
    EXPECT_EQ(script.Commands()[2].text, " two  spaces ");
    EXPECT_EQ(script.Commands()[3].waitMs, 250u);
    EXPECT_EQ(script.Commands()[4].text, "out dir/a.png");
}

// One line per event, in the same "kind x,y buttons" shape as the expected strings in the tests
// below.
std::string Describe(const InputEvent& e) {
    switch (e.kind) {
    case EventKind::MouseMove:
        return "move " + std::to_string(e.x) + "," + std::to_string(e.y) + " " + std::to_string(e.buttons);
    case EventKind::MouseDown:
        return "down " + std::to_string(e.x) + "," + std::to_string(e.y) + " " + std::to_string(e.buttons);
    case EventKind::MouseUp:
        return "up " + std::to_string(e.x) + "," + std::to_string(e.y) + " " + std::to_string(e.buttons);
    case EventKind::KeyDown:
        return "keydown " + std::to_string(e.virtualKey) + " '" +
               std::string(1, static_cast<char>(e.character)) + "' " + std::to_string(e.modifiers);
    case EventKind::KeyUp:
        return "keyup " + std::to_string(e.virtualKey);
    default:
        return "other";
    }
}

// Pops every queued event, so each expectation sees only what the latest Step produced.
std::vector<std::string> Drain(DisplayBackend& display) {
    std::vector<std::string> out;
    InputEvent e;
    while (display.NextEvent(&e)) {
        out.push_back(Describe(e));
    }
    return out;
}

TEST(InputScriptTest, EachInputCommandEndsAStepAndWaitsHoldTheRest) {
    // The format is set before the display and its surface are created.
    SetDisplayFormat(PixelFormat::Rgb565);
    auto display = CreateHeadlessDisplay();
    ASSERT_TRUE(display->OpenWindow("t", 8, 4, true));
    // The surface is kept by reference for drawing, and owner frees it at the end of the test.
    Surface& frame = *CreateDisplaySurface(8, 4).release();
    std::unique_ptr<Surface> owner(&frame);
    frame.Clear(ToRgb565({255, 0, 0}));
    display->Present(frame, Region(frame.Bounds()));

    test::TempDir dir;
    const std::string shot = dir / "shot.png";
    std::vector<std::string> problems;
    InputScript script = InputScript::Parse("press 3 4 right\nrelease 5 6 right\ntype Hi\nwait 100\nshot " +
                                                shot + "\nclick 1 2\nquit\nmove 0 0\n",
                                            &problems);
    ASSERT_TRUE(problems.empty());
    using R = InputScript::Result;
    EXPECT_EQ(script.Step(1000, *display), R::Continue);
    // A press is sent as a move to the point, with no buttons, followed by the down. Button value
    // 2 is the right button.
    EXPECT_THAT(Drain(*display), ElementsAre("move 3,4 0", "down 3,4 2"));
    EXPECT_EQ(script.Step(1000, *display), R::Continue);
    // The right button is still held during the move and is reported again on release.
    EXPECT_THAT(Drain(*display), ElementsAre("move 5,6 2", "up 5,6 2"));
    EXPECT_EQ(script.Step(1000, *display), R::Continue);
    // 'H' is sent with modifier 1 (shift, from the capital) and 'i' with none. Each character is a
    // keydown then a keyup, all in one step.
    EXPECT_THAT(Drain(*display), ElementsAre("keydown 72 'H' 1", "keyup 72", "keydown 73 'i' 0", "keyup 73"));

    // The wait has not started yet, so the next command is due now.
    EXPECT_EQ(script.MsUntilDue(1000), 0);
    EXPECT_EQ(script.Step(1000, *display), R::Continue); // starts the wait
    // The wait began at 1000 for 100 ms, so at 1040 it is due in 60.
    EXPECT_EQ(script.MsUntilDue(1040), 60);
    EXPECT_EQ(script.Step(1099, *display), R::Continue);
    EXPECT_FALSE(display->HasPendingEvent());
    EXPECT_FALSE(std::filesystem::exists(shot));

    // The shot is not an input command, so once the wait ends at 1100 this step also reaches and
    // runs the click. The click yields move, down and up with the left button, value 1.
    EXPECT_EQ(script.Step(1100, *display), R::Continue); // the shot, then the click
    RgbImage image;
    ASSERT_TRUE(ReadPng(shot, &image));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.At(7, 3), (Colour{255, 0, 0}));
    EXPECT_THAT(Drain(*display), ElementsAre("move 1,2 0", "down 1,2 1", "up 1,2 1"));

    // Quit stops the run even though "move 0 0" is still queued, so the script is not finished.
    EXPECT_EQ(script.Step(1100, *display), R::Quit);
    EXPECT_FALSE(script.Finished());
}

TEST(InputScriptTest, AwaitHoldsTheRestUntilItsFileExists) {
    auto display = CreateHeadlessDisplay();
    test::TempDir dir;
    const std::string flag = dir / "ready";
    std::vector<std::string> problems;
    // The bare "await" is reported and dropped, so the first Step reaches the move straight away.
    InputScript script = InputScript::Parse("await\nmove 1 1\nawait " + flag + "\nmove 2 2\n", &problems);
    EXPECT_THAT(problems, ElementsAre("line 1: expects a file name"));
    using R = InputScript::Result;
    EXPECT_EQ(script.Step(0, *display), R::Continue);
    EXPECT_THAT(Drain(*display), ElementsAre("move 1,1 0"));
    // However much time passes, nothing happens before the file is there; the
    // main loop is asked back soon to look again.
    for (uint32_t now : {0u, 5000u, 3600000u}) {
        // While the file is missing, the delay is always the poll interval, even at 3600000 ms.
        EXPECT_EQ(script.MsUntilDue(now), InputScript::kAwaitPollMs);
        EXPECT_EQ(script.Step(now, *display), R::Continue);
        EXPECT_FALSE(display->HasPendingEvent());
    }
    test::WriteFile(flag, std::string());
    // Once the file exists, the await is satisfied at once and the following move runs in the same
    // step.
    EXPECT_EQ(script.MsUntilDue(3600000), 0);
    EXPECT_EQ(script.Step(3600000, *display), R::Continue);
    EXPECT_THAT(Drain(*display), ElementsAre("move 2,2 0"));
    EXPECT_TRUE(script.Finished());
}

TEST(InputScriptTest, AShotWithoutAWindowIsReportedAndTheScriptGoesOn) {
    auto display = CreateHeadlessDisplay();
    test::TempDir dir;
    // A null problems list is accepted.
    InputScript script = InputScript::Parse("shot " + (dir / "x.png") + "\nmove 1 1\n", nullptr);
    testing::internal::CaptureStderr();
    // No window was opened and nothing was presented. The shot fails and goes to stderr with its
    // line number, but Step still goes on to the move.
    EXPECT_EQ(script.Step(0, *display), InputScript::Result::Continue);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr("line 1: no frame to write"));
    EXPECT_TRUE(display->HasPendingEvent());
    EXPECT_TRUE(script.Finished());
    // -1 means nothing is left to schedule.
    EXPECT_EQ(script.MsUntilDue(0), -1);
}

} // namespace
} // namespace vt2
