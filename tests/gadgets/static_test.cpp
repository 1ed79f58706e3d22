/*
 * Tests the line breaker and the static gadgets StaticText, StaticBitmap and Frame. BreakLinesTest
 * runs BreakLines with every character 10 pixels wide and compares the pieces of text it cuts.
 * StaticTest mounts two 20 x 10 bitmaps and places a Frame filled with kBackdrop under host. Each
 * test then lets the application draw and reads screen pixels to see where text, pictures and
 * borders land, using Around to find a colour's extent where the glyph shapes are not known.
 */
#include "GadgetFixture.h"

#include "gadgets/Frame.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/StaticText.h"
#include "gadgets/Style.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Shown;
using ::testing::ElementsAre;

// BreakLines hands back start and length pairs into the text; substr turns each pair back into the
// line it names.
std::vector<std::string> Broken(const std::string& text, int width) {
    std::vector<std::string> lines;
    for (const TextLine& line : BreakLines(text, width, [](char) { return 10; })) {
        lines.push_back(text.substr(line.start, line.length));
    }
    return lines;
}

TEST(BreakLinesTest, BreaksAtWhiteSpaceLineFeedsOrInsideLongWords) {
    struct Case {
        std::string text;
        int width; // every character is 10 pixels wide
        std::vector<std::string> lines;
    };
    // Lines must stay narrower than the width: at 30, "abc" would fill exactly 30 pixels and is
    // cut after "ab", and at 35 "abcdefgh" takes three characters, 30 pixels, a line.
    const Case cases[] = {
        {"", 100, {}},
        {"hello world", 200, {"hello world"}},
        {"hello world", 60, {"hello", "world"}},
        {"abc", 30, {"ab", "c"}}, // a line stays narrower than the width
        {"abc", 31, {"abc"}},
        {"abcdefgh", 35, {"abc", "def", "gh"}}, // a long word is cut
        {"ab   cd", 30, {"ab", "cd"}},          // the spaces at a break go
        {"ab   cd", 40, {"ab ", "cd"}},         // the blank that fills the line ends it
        {"ab\ncd", 200, {"ab", "cd"}},          // a line feed starts a new line
        {"ab\n\ncd", 200, {"ab", "", "cd"}},    // an empty line takes its place
        {"ab   \ncd", 200, {"ab   ", "cd"}},    // spaces before a feed stay on the line
        {"ab\n  cd", 200, {"ab", "  cd"}},      // ...and after it on the next
        {"abc \n\nd", 35, {"abc", "", "d"}},    // one feed is eaten by the break
        {"ab\n", 200, {"ab"}},                  // a final feed adds no line
        {"abc", 0, {"a", "b", "c"}},            // zero width: a character a line
        {"a b", 0, {"a", "b"}},
        {" abc", 5, {" ", "a", "b", "c"}},       // a line always holds a character
        {std::string("ab\0cd", 5), 200, {"ab"}}, // the text ends at a zero byte
        {"one two three four", 95, {"one two", "three", "four"}},
        {"one two three", 75, {"one two", "three"}}, // the filling character counts as seen
    };
    for (const Case& c : cases) {
        // The failure message names the text and width of the failing case.
        EXPECT_EQ(Broken(c.text, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
    }
}

class StaticTest : public test::GadgetFixture {
protected:
    void SetUp() override {
        GadgetFixture::SetUp();
        // Both pictures are 20 x 10; the bitmap test reads magenta at the top-left of keyed.bmp
        // and blue at its bottom-right.
        MountWith({{"red.bmp", test::SolidBmp(20, 10, {255, 0, 0})},
                   {"keyed.bmp", test::SolidBmp(20, 10, {0, 0, 255}, {255, 0, 255})}});
        backdrop = test::Place<Frame>(host, 0, 0, 200, 150, "backdrop");
        backdrop->SetFillColor(kBackdrop);
    }

    // The smallest rectangle around the pixels of a colour inside an area.
    Rect Around(Colour colour, const Rect& area) const {
        // The box starts inside out, its left at the area's right and its top at the area's
        // bottom, so the first match sets it; if nothing matches it stays inside out, which the
        // tests check with IsEmpty.
        Rect box{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (Pixel(x, y) == Shown(colour)) {
                    // Right and bottom are exclusive, hence x + 1 and y + 1.
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
                }
            }
        }
        return box;
    }

    static constexpr Colour kBackdrop{0, 0, 96};
    Frame* backdrop = nullptr;
};

TEST_F(StaticTest, TextLinesAreAlignedByTheColumnOfTheCode) {
    const int lineHeight = FontHeightIn("helv11.fnt");
    const int first = TextWidthIn("helv11.fnt", "Wide"), second = TextWidthIn("helv11.fnt", "line");
    // The column of each code, code % 3, sets where each line's left edge must fall.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(code);
        auto* text = test::Place<StaticText>(backdrop, 20, 30, 101, 60, "text", "Wide\nline");
        text->SetAlignment(code);
        text->SetColor(255, 255, 0);
        EXPECT_EQ(text->LineCount(), 2);
        app.Pass();
        const int column = code % 3;
        int line = 0;
        for (int width : {first, second}) {
            const int x = column == 0 ? 0 : column == 1 ? (101 - width) / 2 : 101 - width - 1;
            const Rect box =
                Around({255, 255, 0}, {20, 30 + line * lineHeight, 121, 30 + (line + 1) * lineHeight});
            ASSERT_FALSE(box.IsEmpty()) << line;
            // Glyphs may reach a pixel past their advance.
            EXPECT_TRUE((Rect{19 + x, 30, 22 + x + width, 150}).Contains(box)) << line << " at " << box.left;
            ++line;
        }
        // Nothing yellow below the second line.
        EXPECT_TRUE(Around({255, 255, 0}, {0, 30 + 2 * lineHeight, 200, 150}).IsEmpty());
        // Removed and advanced so the next code draws over the backdrop alone.
        text->Destroy();
        Advance(1);
    }
}

TEST_F(StaticTest, TextIsTransparentUntilItGetsABackground) {
    auto* text = test::Place<StaticText>(backdrop, 20, 30, 100, 40, "text", "Hi");
    app.Pass();
    // (110, 60) lies inside the text's 100 x 40 area but away from "Hi", so it shows what is
    // beneath.
    EXPECT_FALSE(text->IsOpaque());
    EXPECT_EQ(Pixel(110, 60), Shown(kBackdrop));
    text->SetBackground({40, 40, 40});
    app.Pass();
    EXPECT_TRUE(text->IsOpaque());
    EXPECT_EQ(Pixel(110, 60), Shown({40, 40, 40}));
    // A change of text repaints what is beneath a transparent one.
    auto* clear = test::Place<StaticText>(backdrop, 20, 80, 100, 20, "clear", "Long words here");
    app.Pass();
    // The test looks for white, the colour this text draws in when no colour is set.
    ASSERT_FALSE(Around({255, 255, 255}, {20, 80, 120, 100}).IsEmpty());
    clear->SetText("");
    app.Pass();
    EXPECT_TRUE(Around({255, 255, 255}, {20, 80, 120, 100}).IsEmpty());
}

TEST_F(StaticTest, TextSendsTheMouseMemosButNoClick) {
    // Built and added by hand with AddChildFront rather than through Place.
    auto* link = new StaticText("link", "Visit us");
    link->MoveTo(20, 30);
    link->SetSize(100, 40);
    link->SetVisible(true);
    host->AddChildFront(link);
    Move(30, 40);
    Press(30, 40);
    Move(35, 42);
    Release(35, 42);
    Move(150, 140);
    // Memo positions are relative to the text at (20, 30): (30, 40) becomes 10,10 and (35, 42)
    // becomes 15,12. A press and release on the text bring no ClickMemo.
    EXPECT_THAT(host->memos,
                ElementsAre("MouseEnterMemo", "MouseMoveMemo 10,10", "MouseDownMemo 1 10,10",
                            "MouseMoveMemo pressed 15,12", "MouseUpMemo 1 15,12", "MouseLeaveMemo"));
}

TEST_F(StaticTest, BitmapTakesThePictureSizeAndIsPlacedByTheAlignmentCode) {
    struct Case {
        int code;
        bool transparent;
        Point at;    // where the picture's top-left pixel lands (gadget 60 x 40 at 20, 30)
        Colour seen; // what that pixel shows
    };
    const Case cases[] = {
        {3, false, {20, 30}, {255, 0, 255}}, // the default: top-left
        {3, true, {20, 30}, kBackdrop},      // its colour key lets the backdrop through
        {1, false, {40, 45}, {255, 0, 255}},
        {8, false, {60, 60}, {255, 0, 255}},
    };
    // Code 1 puts the picture at (20 + (60 - 20) / 2, 30 + (40 - 10) / 2) = (40, 45), the middle;
    // code 8 puts it at (60, 60), against the right and bottom edges.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The constructor loads the picture and takes its size before any SetSize.
        auto* bitmap = new StaticBitmap("picture", "keyed.bmp", c.transparent);
        EXPECT_EQ(bitmap->Width(), 20);
        EXPECT_EQ(bitmap->Height(), 10);
        if (c.code != 3) {
            // Code 3 is never set, so that case covers the default.
            bitmap->SetAlignment(c.code);
        }
        bitmap->MoveTo(20, 30);
        bitmap->SetSize(60, 40);
        bitmap->SetVisible(true);
        backdrop->AddChildFront(bitmap);
        app.Pass();
        EXPECT_EQ(Pixel(c.at.x, c.at.y), Shown(c.seen));
        EXPECT_EQ(Pixel(c.at.x + 19, c.at.y + 9), Shown({0, 0, 255}));
        // One pixel past the picture shows the backdrop: the picture is not stretched to the 60 x
        // 40 gadget.
        EXPECT_EQ(Pixel(c.at.x + 20, c.at.y + 9), Shown(kBackdrop));
        bitmap->Destroy();
        Advance(1);
    }
}

TEST_F(StaticTest, BitmapSetImageReportsAFailureAndEmptiesTheGadget) {
    // A local gadget, never added to a tree.
    StaticBitmap bitmap("picture", "red.bmp");
    ASSERT_TRUE(bitmap.SetImage("keyed.bmp"));
    EXPECT_EQ(bitmap.ImageFile(), "keyed.bmp");
    // A failed load returns false and empties the gadget instead of keeping keyed.bmp; clearing
    // with nullptr succeeds.
    EXPECT_FALSE(bitmap.SetImage("missing.bmp"));
    EXPECT_EQ(bitmap.GetImage(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_TRUE(bitmap.SetImage(nullptr));
}

TEST_F(StaticTest, BitmapThatCannotLoadItsPictureEndsTheProgram) {
    // EXPECT_EXIT runs the constructor in a child process, which must exit with kFatalExitCode and
    // write an error naming the missing file.
    EXPECT_EXIT(StaticBitmap("picture", "missing.bmp"), ::testing::ExitedWithCode(kFatalExitCode),
                "Error.*\n?.*missing.bmp");
}

TEST_F(StaticTest, FrameDrawsItsBorderOnTheChosenSides) {
    struct Case {
        bool border;
        int sides;
        bool left, top, right, bottom;
    };
    const Case cases[] = {
        {true, Frame::kAllSides, true, true, true, true},
        {false, Frame::kAllSides, false, false, false, false},
        {true, Frame::kLeft | Frame::kRight, true, false, true, false},
        {true, Frame::kTop | Frame::kBottom, false, true, false, true},
        {true, Frame::kBottom, false, false, false, true},
        {true, 0, false, false, false, false},
    };
    // The frame covers (20, 30) to (70, 70); its edges are sampled at x 20 and 69 and at y 30 and
    // 69, its inside at (45, 50), and the backdrop just outside at x 70.
    const Colour fill{0, 128, 0}, border{255, 200, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        auto* frame = test::Place<Frame>(backdrop, 20, 30, 50, 40, "frame");
        frame->SetFillColor(fill);
        frame->SetBorderColor(border);
        // A border needs both the flag and a side: the flag off with every side, or the flag on
        // with no side, shows only fill.
        frame->SetBorder(c.border);
        frame->SetBorderSides(c.sides);
        app.Pass();
        auto edge = [&](bool shown) { return Shown(shown ? border : fill); };
        EXPECT_EQ(Pixel(20, 50), edge(c.left));
        EXPECT_EQ(Pixel(40, 30), edge(c.top));
        EXPECT_EQ(Pixel(69, 50), edge(c.right));
        EXPECT_EQ(Pixel(40, 69), edge(c.bottom));
        EXPECT_EQ(Pixel(45, 50), Shown(fill));
        EXPECT_EQ(Pixel(70, 50), Shown(kBackdrop));
        frame->Destroy();
        Advance(1);
    }
}

} // namespace
} // namespace vt2
