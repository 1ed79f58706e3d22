/*
 * Tests the application layer: command-line splitting and option parsing, the choice of display
 * mode and window size, the system cursor, key and pointer delivery to gadgets, partial
 * presentation, the software pointer, close-box confirmation, the 8-bit palette and fatal exits.
 * Most tests build a TestApp, place Probe gadgets that log what they receive into a vector of
 * strings, push events, run a Pass, and then compare the log, presented pixel counts or
 * front-buffer colours. ManualClock instances make frame times exact, and several tests restore
 * process-wide state such as the message box handler or the display format.
 */
#include "AppFixture.h"

#include "framework/CommandLine.h"
#include "framework/Resource.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using test::Probe;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// A colour as it comes back from the 16-bit frame.
Colour Shown(Colour c) {
    // Expected colours must go through RGB565, because a 16-bit front buffer loses the low bits of
    // each channel.
    return FromRgb565(ToRgb565(c));
}

// Skips argv[0], the program name, and checks that argv ends with a null pointer at Argc.
std::vector<std::string> Words(CommandLine& line) {
    std::vector<std::string> words;
    for (int i = 1; i < line.Argc(); ++i) {
        words.emplace_back(line.Argv()[i]);
    }
    EXPECT_EQ(line.Argv()[line.Argc()], nullptr);
    return words;
}

TEST(CommandLineTest, SplitsWordsLikeTheProgramAlwaysHas) {
    // nineteen holds the words 1 to 19 and twenty holds 1 to 20. Both split to just the first 18,
    // so words past the eighteenth are dropped.
    std::string nineteen, twenty;
    for (int i = 1; i <= 20; ++i) {
        (i <= 19 ? nineteen : twenty) += std::to_string(i) + " ";
    }
    twenty = nineteen + twenty;
    std::vector<std::string> first18;
    for (int i = 1; i <= 18; ++i) {
        first18.push_back(std::to_string(i));
    }
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    // A quote that opens a word groups spaces and is dropped, even when it is left open to the end
    // of the line. A quote inside a word, as in /T="a b", still groups spaces but is kept.
    const Case cases[] = {
        {"", {}},
        {"/w", {"/w"}},
        {"  a\t b  ", {"a", "b"}},
        {R"("C:\My Games\vt2h.exe" /W)", {R"(C:\My Games\vt2h.exe)", "/W"}},
        {R"(/T="a b" x)", {R"(/T="a b")", "x"}},
        {R"("open to the end)", {"open to the end"}},
        {R"(""x)", {"x"}},
        {nineteen, first18},
        {twenty, first18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CommandLine line("prog", c.line);
        EXPECT_STREQ(line.Argv()[0], "prog");
        EXPECT_EQ(Words(line), c.words);
    }
}

TEST(CommandLineTest, KeepsWithinItsBuffers) {
    // Longer input is cut rather than overrun: the program name to 259 characters and a word to
    // 509.
    CommandLine line(std::string(300, 'p'), "a " + std::string(600, 'x'));
    EXPECT_EQ(std::string(line.Argv()[0]), std::string(259, 'p'));
    EXPECT_EQ(Words(line), (std::vector<std::string>{"a", std::string(509, 'x')}));
    const char* argv[] = {"prog", "/W", "My Games/vt2h", "x"};
    // Joining skips argv[0] and quotes any argument that contains a space.
    EXPECT_EQ(JoinCommandLine(4, argv), R"(/W "My Games/vt2h" x)");
}

class RecordingApp : public test::TestApp {
public:
    RecordingApp() : TestApp(200, 150, false) {}
    void HandleOption(const char* name, const char* value) override {
        calls.push_back(std::string("option ") + name + (value != nullptr ? std::string("=") + value : ""));
        // Each call is recorded and then passed on, so the base class still applies options such
        // as /w and /Q.
        GameApplication::HandleOption(name, value);
    }
    void HandleArgument(const char* text) override {
        calls.push_back(std::string("argument ") + text);
        GameApplication::HandleArgument(text);
    }
    void Initialise() override {
        initialised = true;
        TestApp::Initialise();
    }
    std::vector<std::string> calls;
    bool initialised = false;
};

TEST(ParseCommandLineTest, SplitsOptionListsAndCountsWhatNobodyHandles) {
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> calls;
        bool ok;
        bool windowed;
        bool escapeQuits;
    };
    // Several options can run together in one argument. Text before the first '/' becomes an
    // argument after the options. ok is false whenever something is left unhandled, as for /X,
    // setup or a plain argument.
    const Case cases[] = {
        {{"/w"}, {"option /w"}, true, true, false},
        {{"/window"}, {"option /window"}, true, true, false},
        {{"/W", "/f"}, {"option /W", "option /f"}, true, false, false},
        {{"/FULLSCREEN"}, {"option /FULLSCREEN"}, true, false, false},
        {{"/WINDOW/Q"}, {"option /WINDOW", "option /Q"}, true, true, true},
        {{"setup/WINDOW"}, {"option /WINDOW", "argument setup"}, false, true, false},
        {{"/X=1"}, {"option /X=1"}, false, false, false},
        {{"/Q/X"}, {"option /Q", "option /X"}, false, false, true},
        {{"/W=/Q"}, {"option /W=", "option /Q"}, true, true, true},
        {{"\"C:\\My Games\\x\""}, {"argument C:\\My Games\\x"}, false, false, false},
        {{"\""}, {"argument "}, false, false, false},
        {{"plain"}, {"argument plain"}, false, false, false},
    };
    for (const Case& c : cases) {
        // ParseCommandLine takes char**, so the literals are cast; they must not be written to.
        std::vector<char*> argv{const_cast<char*>("prog")};
        std::string shown;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            shown += std::string(a) + " ";
        }
        SCOPED_TRACE(shown);
        RecordingApp app;
        EXPECT_EQ(app.ParseCommandLine(static_cast<int>(argv.size()), argv.data()), c.ok);
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_EQ(app.Windowed(), c.windowed);
        EXPECT_EQ(app.EscapeQuits(), c.escapeQuits);
    }
}

TEST(ParseCommandLineTest, AnUnhandledOptionEndsRunWithOneAndNoWindow) {
    RecordingApp app;
    char* argv[] = {const_cast<char*>("prog"), const_cast<char*>("/X=1")};
    // Run returns 1 before Initialise, so no window is ever opened.
    EXPECT_EQ(app.Run(2, argv), 1);
    EXPECT_FALSE(app.initialised);
    EXPECT_FALSE(app.Display()->IsWindowOpen());
}

TEST(DisplayModeTest, FallsBackThroughTheOtherDepthToA16BitWindow) {
    using F = DriverFamily;
    using Modes = std::set<std::pair<F, int>>;
    struct Case {
        const char* what;
        int depth;
        bool windowed;
        Modes modes;
        DisplayModeChoice expected;
    };
    const Case cases[] = {
        {"16 full screen", 16, false, {{F::FullScreen, 16}}, {16, false, F::FullScreen}},
        {"15 on 16-only hardware", 15, false, {{F::FullScreen, 16}}, {16, false, F::FullScreen}},
        {"16 on 15-only hardware", 16, false, {{F::FullScreen, 15}}, {15, false, F::FullScreen}},
        {"15 windowed, window modes only", 15, true, {{F::Windowed, 16}}, {16, true, F::Windowed}},
        {"16 full screen, window modes only", 16, false, {{F::Windowed, 16}}, {16, true, F::Windowed}},
        {"8 available", 8, false, {{F::Windowed, 8}}, {8, false, F::Windowed}},
        {"8 missing", 8, false, {{F::Windowed, 16}}, {16, true, F::Windowed}},
        {"nothing at all", 16, false, {}, {16, true, F::Windowed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake query ignores the sizes and answers only from the family and depth listed for
        // the case.
        const auto has = [&](F family, int, int, int depth) { return c.modes.count({family, depth}) != 0; };
        // For example, 15 on 16-only hardware finds no 15-bit full screen mode, tries the other
        // depth, 16, and takes it. When no mode is found at all, a 16-bit window is still
        // reported.
        const DisplayModeChoice got = ChooseDisplayMode(800, 600, c.depth, c.windowed, F::Windowed, has);
        EXPECT_EQ(std::tie(got.depth, got.windowed, got.family),
                  std::tie(c.expected.depth, c.expected.windowed, c.expected.family));
    }
}

TEST(WindowSizeTest, OldLowResolutionWindowsGetTheSizesTheyWereAlwaysShownIn) {
    struct Case {
        int width, height;
        bool windowed;
        int frameWidth, frameHeight;
    };
    // In these cases 320-wide windows 200, 400 or 480 high are shown at 320x240, and 640-wide
    // windows at 640x480. Full screen keeps its size.
    const Case cases[] = {
        {320, 200, true, 320, 240},  {320, 400, true, 320, 240}, {320, 480, true, 320, 240},
        {320, 300, true, 320, 300}, // any other 320-wide window keeps its size
        {640, 200, true, 640, 480},  {640, 600, true, 640, 480}, {640, 480, true, 640, 480},
        {800, 600, true, 800, 600},  {200, 150, true, 200, 150}, {320, 200, false, 320, 200},
        {640, 600, false, 640, 600}, // full screen takes what it asks for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.windowed ? " window" : ""));
        test::TestApp app(c.width, c.height, c.windowed);
        app.Initialise();
        ASSERT_EQ(app.Windowed(), c.windowed);
        EXPECT_EQ(app.Display()->FrameWidth(), c.frameWidth);
        EXPECT_EQ(app.Display()->FrameHeight(), c.frameHeight);
        // The application, its drawing surface and its root follow the window.
        EXPECT_EQ(app.DisplayWidth(), c.frameWidth);
        EXPECT_EQ(app.DisplayHeight(), c.frameHeight);
        EXPECT_EQ(app.Offscreen()->Width(), c.frameWidth);
        EXPECT_EQ(app.Root()->ScreenRect(), (Rect{0, 0, c.frameWidth, c.frameHeight}));
    }
}

// Never two pointers and never none: the system cursor is hidden exactly while
// the software pointer stands in for it, and shown again on the way out.
TEST(SystemCursorTest, HiddenWhileTheSoftwarePointerIsDrawnAndBackOnEveryWayOut) {
    test::ManualClock clock;
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "window" : "full screen");
        test::TestApp app(200, 150, windowed);
        app.Initialise();
        const auto shown = [&] { return app.Display()->SystemCursorVisible(); };
        // The first pass comes before any pointer event.
        app.Pass();
        // Full screen hides it from the first frame; a window once the pointer is over it.
        EXPECT_EQ(shown(), windowed);
        app.Push(EventKind::MouseMove, 50, 50);
        app.Pass();
        EXPECT_FALSE(shown());
        app.SetSoftwarePointer(false); // nothing stands in for it: the system's own shows
        app.Pass();
        EXPECT_TRUE(shown());
        app.SetSoftwarePointer(true);
        app.Pass();
        EXPECT_FALSE(shown());
        app.Shutdown();
        EXPECT_TRUE(shown());

        // After Shutdown the app still passes and hides the cursor again; the Escape path then
        // checks the other way out.
        app.Pass();
        ASSERT_FALSE(shown());
        app.SetEscapeQuits(true);
        app.PushKey(vk::kEscape, 27);
        app.MainLoop(); // the window goes
        EXPECT_FALSE(app.Display()->IsWindowOpen());
        EXPECT_TRUE(shown());
    }
}

class ApplicationTest : public ::testing::Test {
protected:
    // A root-filling focus gadget is drawn and focused, and the log is cleared, so each test
    // starts from a painted frame and an empty log.
    void SetUp() override {
        app.Initialise();
        focus = Place(app.Root(), 0, 0, 200, 150, "focus", &log, Colour{20, 30, 60});
        focus->Focus();
        app.Pass();
        log.clear();
    }
    // The pixels one pass presents, taken as the change in the app's running total.
    uint64_t Frame() {
        const uint64_t before = app.PresentedPixels();
        app.Pass();
        return app.PresentedPixels() - before;
    }

    test::ManualClock clock;
    std::vector<std::string> log;
    test::TestApp app;
    Probe* focus = nullptr;
};

TEST_F(ApplicationTest, TwoFramesInOneMillisecondCountOne) {
    app.Pass();
    // No time has passed since SetUp's pass, yet the frame counts as 1 ms rather than 0.
    EXPECT_EQ(app.FrameMs(), 1u);
    clock.Advance(7);
    app.Pass();
    EXPECT_EQ(app.FrameMs(), 7u);
    EXPECT_GT(app.DisplayedFrameMs(), 0.0);
}

TEST_F(ApplicationTest, CtrlF2TogglesTheFrameRateAndPlainF2GoesToTheGadgets) {
    // The frame-rate read-out needs a font. Resources are started in the test, so they are shut
    // down at its end.
    InitResources(2, 2);
    AddDirectory(test::BuildDir() + "/data/fonts");
    // Ctrl with F2 is taken by the application, so the focus gadget never sees it.
    app.PushKey(vk::kF2, 0, kModRightCtrl);
    app.Pass();
    EXPECT_TRUE(app.ShowFrameRate());
    EXPECT_THAT(log, Not(Contains("focus key 113")));
    // The read-out is redrawn and presented every frame while it is on.
    EXPECT_GT(Frame(), 0u);
    // The read-out is drawn at the top-left, so pixel (2,2) shows its colour.
    EXPECT_EQ(app.Display()->Front()->GetColour(2, 2), Shown({100, 100, 0}));

    app.PushKey(vk::kF2, 0);
    app.Pass();
    EXPECT_TRUE(app.ShowFrameRate());
    EXPECT_THAT(log, Contains("focus key 113"));

    app.PushKey(vk::kF2, 0, kModLeftCtrl);
    app.Pass();
    app.Pass();
    EXPECT_FALSE(app.ShowFrameRate());
    // Once the read-out is off, its area is repainted from the focus gadget beneath.
    EXPECT_EQ(app.Display()->Front()->GetColour(2, 2), Shown({20, 30, 60})); // painted over again
    ShutdownResources();
}

TEST_F(ApplicationTest, EscapeQuitsOnlyWhenAsked) {
    app.PushKey(vk::kEscape, 27);
    app.Pass();
    EXPECT_FALSE(app.QuitRequested());
    EXPECT_THAT(log, Contains("focus key 27"));
    app.SetEscapeQuits(true);
    app.PushKey(vk::kEscape, 27);
    app.Pass();
    EXPECT_TRUE(app.QuitRequested());
    // Quitting also makes the display inactive.
    EXPECT_FALSE(app.IsDisplayActive());
}

TEST_F(ApplicationTest, AltCombinationsAndF10AreTheSystemsKeys) {
    struct Case {
        int key;
        uint32_t modifiers;
        bool delivered;
    };
    // Alt with any key, F10 and Menu are kept from the gadgets. Alt together with Ctrl, as AltGr
    // sends, still goes through.
    const Case cases[] = {
        {'X', 0, true},
        {'X', kModLeftAlt, false},
        {vk::kF1 + 3, kModRightAlt, false},
        {vk::kF10, 0, false},
        {vk::kMenu, 0, false},
        {'X', kModRightAlt | kModRightCtrl, true}, // AltGr typing a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " mods " + std::to_string(c.modifiers));
        log.clear();
        app.PushKey(c.key, 0, c.modifiers);
        app.Pass();
        // Delivered means the log holds exactly that one key line.
        const std::vector<std::string> delivered{"focus key " + std::to_string(c.key)};
        EXPECT_EQ(log == delivered, c.delivered);
    }
}

TEST_F(ApplicationTest, CaptureKeepsThePointerUntilReleaseAndHoverFollowsAfter) {
    auto* a = Place(focus, 0, 0, 50, 50, "a", &log);
    auto* b = Place(focus, 100, 0, 50, 50, "b", &log);
    app.Pass();
    log.clear();
    // The four events go in one pass. Capture by a keeps sending it the move and release at
    // 120,10, outside its bounds, in a's coordinates, which equal the root's because a is at 0,0.
    app.Push(EventKind::MouseMove, 10, 10);
    app.Push(EventKind::MouseDown, 10, 10, kButtonLeft);
    app.Push(EventKind::MouseMove, 120, 10, kButtonLeft);
    app.Push(EventKind::MouseUp, 120, 10, kButtonLeft);
    app.Pass();
    EXPECT_THAT(log,
                ElementsAre("a enter", "a move 10,10", "a down 10,10 1", "a move 120,10", "a up 120,10 1"));
    EXPECT_EQ(app.CaptureGadget(), nullptr);
    log.clear();
    clock.Advance(1);
    // Hover is not updated on release; the next tick finds the pointer over b, at 120 - 100 = 20
    // in b's coordinates.
    app.Pass(); // the tick re-evaluates the pointer after the release
    EXPECT_THAT(log, ElementsAre("a leave", "b enter", "b move 20,10"));
    EXPECT_EQ(app.HoverGadget(), b);

    // Neither button: ignored. Right button: passed on as 2.
    log.clear();
    // A press with no button is dropped, and the right button is logged as 2.
    app.Push(EventKind::MouseDown, 120, 10, 0);
    app.Push(EventKind::MouseDown, 120, 10, kButtonRight);
    app.Pass();
    EXPECT_THAT(log, ElementsAre("b down 20,10 2"));
    (void)a;
}

TEST_F(ApplicationTest, ARootThatIgnoresThePointerKeepsItFromEveryGadgetModalOnesToo) {
    auto* a = Place(focus, 0, 0, 50, 50, "a", &log);
    auto* dialog = Place(focus, 100, 0, 50, 50, "dialog", &log);
    app.Pass();
    log.clear();
    const auto click = [&](int x, int y) {
        app.Push(EventKind::MouseMove, x, y);
        app.Push(EventKind::MouseDown, x, y, kButtonLeft);
        app.Push(EventKind::MouseUp, x, y, kButtonLeft);
        app.PumpEvents();
    };
    // With the root ignoring the pointer, clicks reach no gadget and nothing is captured, modal or
    // not.
    app.Root()->SetPointerEnabled(false);
    click(10, 10);
    app.PushModal(dialog);
    click(110, 10);
    click(10, 10); // outside the modal gadget, which would otherwise get it
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(app.CaptureGadget(), nullptr);

    app.Root()->SetPointerEnabled(true);
    click(110, 10);
    // Coordinates are local to the dialog: 110 - 100 = 10.
    EXPECT_THAT(log,
                ElementsAre("dialog enter", "dialog move 10,10", "dialog down 10,10 1", "dialog up 10,10 1"));
    app.PopModal();
    (void)a;
}

TEST_F(ApplicationTest, OnlyTheChangedAreaIsPresented) {
    // A 10x10 gadget covers 100 pixels, so one redraw presents 100.
    auto* g = Place(focus, 10, 10, 10, 10, "g", &log);
    app.Pass();
    EXPECT_EQ(Frame(), 0u);
    g->Invalidate(false);
    EXPECT_EQ(Frame(), 100u);
    // The old and new places do not overlap, so 2 * 100 pixels are presented.
    g->MoveTo(40, 10); // old and new places
    EXPECT_EQ(Frame(), 200u);
    // The new 5x5 area lies inside the old 10x10 one, so only the 100 old pixels are presented.
    g->SetSize(5, 5); // the old area, which now shows what lies beneath
    EXPECT_EQ(Frame(), 100u);
}

TEST_F(ApplicationTest, TheSoftwarePointerIsRepaintedOnlyWhenItMovesOrSomethingBeneathChanges) {
    auto isPointerGrey = [&](int x, int y) {
        for (int dy = 0; dy < 16; ++dy) {
            for (int dx = 0; dx < 16; ++dx) {
                if (app.Display()->Front()->GetColour(x + dx, y + dy) == Shown({160, 160, 160})) {
                    return true;
                }
            }
        }
        return false;
    };
    app.Push(EventKind::MouseMove, 50, 50);
    // The pointer is a 16x16 square, so drawing it presents 256 pixels.
    EXPECT_EQ(Frame(), 16u * 16u);
    EXPECT_TRUE(isPointerGrey(50, 50));
    EXPECT_EQ(Frame(), 0u); // idle: nothing to do
    focus->InvalidateRect({0, 0, 60, 60});
    // Repainted beneath (the pointer's square included), and the pointer back on top.
    EXPECT_EQ(Frame(), 60u * 60u + 16u * 16u - 10u * 10u);
    EXPECT_TRUE(isPointerGrey(50, 50));
    app.Push(EventKind::MouseMove, 100, 50);
    // The squares at 50 and 100 do not overlap: the old one is restored and the new one drawn, 2 *
    // 256 pixels.
    EXPECT_EQ(Frame(), 2u * 16u * 16u);
    EXPECT_FALSE(isPointerGrey(50, 50));
    EXPECT_TRUE(isPointerGrey(100, 50));
}

// The parameter is whether the app runs in a window.
class CloseTest : public ::testing::TestWithParam<bool> {};

TEST_P(CloseTest, TheCloseBoxAsksInAWindowAndIsIgnoredFullScreen) {
    const bool windowed = GetParam();
    std::vector<std::string> boxes;
    for (const MessageBoxResult answer : {MessageBoxResult::No, MessageBoxResult::Yes}) {
        SCOPED_TRACE(answer == MessageBoxResult::Yes ? "Yes" : "No");
        std::vector<std::string> log;
        test::TestApp app(200, 150, windowed);
        app.SetEscapeQuits(true);
        app.Initialise();
        ASSERT_EQ(app.Windowed(), windowed);
        auto* probe = Place(app.Root(), 0, 0, 200, 150, "probe", &log);
        boxes.clear();
        // The handler is swapped in for this run and restored afterwards. It records each box with
        // its caption and answers as the case says.
        const auto previous = SetMessageBoxHandler([&](const std::string& text, const std::string& caption,
                                                       MessageBoxButtons buttons) {
            boxes.push_back(caption + ": " + text + (buttons == MessageBoxButtons::YesNo ? " [Yes/No]" : ""));
            return answer;
        });
        // After the close request: a move (reaches the gadgets only while the
        // window stays) and Escape, which quits in any case.
        app.Push(EventKind::CloseRequest);
        app.Push(EventKind::MouseMove, 5, 5);
        app.PushKey(vk::kEscape, 27);
        app.MainLoop();
        SetMessageBoxHandler(previous);
        EXPECT_TRUE(app.QuitRequested());
        EXPECT_FALSE(app.Display()->IsWindowOpen());
        if (windowed) {
            EXPECT_THAT(boxes, ElementsAre("Confirm Exit: Are you sure you want to quit? [Yes/No]"));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The close box does nothing full screen, and in a window answering No keeps the app
        // running. Only then does the move reach the probe before Escape quits.
        const bool keptRunning = !windowed || answer == MessageBoxResult::No;
        const std::vector<std::string> moved{"probe enter", "probe move 5,5"};
        EXPECT_EQ(log == moved, keptRunning);
        (void)probe;
    }
}

// Bool runs the test once full screen (false) and once in a window (true).
INSTANTIATE_TEST_SUITE_P(WindowedAndFullScreen, CloseTest, ::testing::Bool());

class PaletteApp : public test::TestApp {
public:
    explicit PaletteApp(const char* image = "") {
        // Set before Initialise, which reads them to pick the depth and the palette source.
        m_depth = 8;
        m_paletteImage = image;
    }
};

TEST(PaletteTest, AnEightBitDisplayGetsTheColourCubeAndShowsThroughIt) {
    // The display format and palette are process-wide: leave them as found
    // for the tests that run after this one, however this one ends.
    struct Restore {
        ~Restore() {
            DisplayPalette()->SetEntries(0, std::vector<Colour>(256, Colour{}));
            SetDisplayFormat(PixelFormat::Rgb565);
        }
    } restore;
    std::vector<std::string> log;
    PaletteApp app;
    app.Initialise();
    ASSERT_EQ(app.Depth(), 8);
    const Palette& palette = *DisplayPalette();
    // The cube has six levels per channel in steps of 51, with index 36r + 6g + b, so 215 = 36*5 +
    // 6*5 + 5 is white.
    EXPECT_EQ(palette.Entry(0), (Colour{0, 0, 0}));
    EXPECT_EQ(palette.Entry(1), (Colour{0, 0, 51})); // blue fastest
    EXPECT_EQ(palette.Entry(6), (Colour{0, 51, 0}));
    EXPECT_EQ(palette.Entry(36), (Colour{51, 0, 0})); // red slowest
    EXPECT_EQ(palette.Entry(215), (Colour{255, 255, 255}));
    EXPECT_EQ(palette.Entry(216), (Colour{0, 0, 0})); // the rest stays black
    Place(app.Root(), 0, 0, 10, 10, "g", &log, Colour{204, 102, 0});
    app.Pass();
    EXPECT_EQ(app.Display()->Front()->Format(), PixelFormat::Indexed8);
    // {204, 102, 0} lies exactly on the cube (4*51, 2*51, 0), so it reads back unchanged through
    // the indexed frame.
    EXPECT_EQ(app.Display()->Front()->GetColour(5, 5), (Colour{204, 102, 0}));
}

TEST(PaletteTest, AMissingPaletteImageIsFatal) {
    // EXPECT_EXIT runs the block in a child process, which must exit with 3 and print the message
    // on stderr.
    EXPECT_EXIT(
        {
            PaletteApp app("missing.bmp");
            app.Initialise();
        },
        ::testing::ExitedWithCode(3), "Error: Cannot load the palette image 'missing.bmp'");
}

class FatalApp : public test::TestApp {
public:
    // Printing to stderr lets the death test see that the hook ran before the error box.
    void OnFatalError() override { std::fprintf(stderr, "hook called\n"); }
};

TEST(FatalErrorTest, EndsWithExitCodeThreeAfterTheHookAndAnErrorBox) {
    EXPECT_EXIT(
        {
            FatalApp app;
            app.Initialise();
            GameApplication::FatalError("Failed to create root gadget %d", 7);
        },
        ::testing::ExitedWithCode(3),
        "hook called(.|\n)*\\[message box\\] Error: Failed to create root gadget 7");
    // A null format still exits with 3 and reports a default message.
    EXPECT_EXIT(GameApplication::FatalError(nullptr), ::testing::ExitedWithCode(3),
                "Error: Unknown fatal error!");
}

} // namespace
} // namespace vt2
