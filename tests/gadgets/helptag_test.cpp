/*
 * Places help tags next to an anchor gadget and checks the rectangle each one gets, what happens
 * once the anchor is gone, and how a button's own tag is drawn. The fixture mounts an 800x600
 * screen and works out the size of a "Help" tag from the fix6x12 font. Each test puts anchors and
 * tags on the root, calls SizeToText to place the tag, and calls Advance so destroyed gadgets are
 * deleted before the next case or test.
 */
#include "GadgetFixture.h"

#include "gadgets/Button.h"
#include "gadgets/HelpTag.h"
#include "gadgets/Style.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

using test::Shown;

class HelpTagTest : public test::GadgetFixture {
protected:
    HelpTagTest() : GadgetFixture(800, 600) {}
    void SetUp() override {
        GadgetFixture::SetUp();
        MountWith({});
        // The tag is the text plus 3 pixels on each side. The last test's text scan starts 3
        // pixels in for the same reason.
        width = TextWidthIn("fix6x12", "Help") + 6;
        height = FontHeightIn("fix6x12") + 6;
        ASSERT_GT(width, 6);
    }
    int width = 0, height = 0;
};

TEST_F(HelpTagTest, SitsCentredBelowItsAnchorOrAboveItAndAlwaysInsideTheScreen) {
    struct Case {
        const char* what;
        Rect anchor; // x, y, width, height
        std::function<Point(int w, int h)> expected;
    };
    // The rules the cases trace: centred on the anchor, 5 pixels below its bottom (200 + 20 + 5 =
    // 225); with no room below, 5 pixels above its top (580 - 5 - h); pushed back inside at the
    // right (800 - w) and left (0) edges; and at y 0 when it fits neither below nor above.
    const Case cases[] = {
        {"room below",
         {300, 200, 100, 20},
         [](int w, int) {
             return Point{300 + (100 - w) / 2, 225};
         }},
        {"at the right edge",
         {780, 100, 20, 20},
         [](int w, int) {
             return Point{800 - w, 125};
         }},
        {"at the bottom",
         {300, 580, 100, 20},
         [](int w, int h) {
             return Point{300 + (100 - w) / 2, 575 - h};
         }},
        {"in the bottom-right corner",
         {790, 570, 10, 30},
         [](int w, int h) {
             return Point{800 - w, 565 - h};
         }},
        {"narrow anchor at the left edge",
         {0, 100, 4, 10},
         [](int, int) {
             return Point{0, 115};
         }},
        {"no room below or above",
         {300, 0, 100, 600},
         [](int w, int) {
             return Point{300 + (100 - w) / 2, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* anchor =
            test::Place<Gadget>(root, c.anchor.left, c.anchor.top, c.anchor.right, c.anchor.bottom, "anchor");
        auto* tag = new HelpTag("helptag", "Help", anchor);
        root->AddChildFront(tag);
        // SizeToText both sizes the tag and places it against its anchor, so the rectangle can be
        // checked right away.
        tag->SizeToText();
        const Point at = c.expected(width, height);
        EXPECT_EQ(tag->ScreenRect(), (Rect{at.x, at.y, at.x + width, at.y + height}));
        EXPECT_TRUE(root->ScreenRect().Contains(tag->ScreenRect()));
        // Both gadgets are destroyed, and Advance lets them be deleted before the next case places
        // a new anchor.
        tag->Destroy();
        anchor->Destroy();
        Advance(1);
    }
}

TEST_F(HelpTagTest, ATagOutlivingItsAnchorNeverTouchesIt) {
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "a button" : "a plain gadget");
        Gadget* anchor = button ? new Button("anchor", "Go") : new Gadget("anchor");
        anchor->MoveTo(300, 200);
        anchor->SetSize(100, 20);
        anchor->SetVisible(true);
        root->AddChildBack(anchor);
        auto* tag = new HelpTag("helptag", "Help", anchor);
        root->AddChildFront(tag);
        tag->SizeToText();
        ASSERT_EQ(tag->Anchor(), anchor);
        const Rect placed = tag->ScreenRect();

        anchor->Destroy();
        EXPECT_EQ(tag->Anchor(), anchor) << "destroyed, but not yet deleted";
        Advance(1); // the dead list is emptied: the anchor is deleted
        EXPECT_EQ(tag->Anchor(), nullptr);
        tag->SizeToText(); // keeps its size, stays where it was
        EXPECT_EQ(tag->ScreenRect(), placed);
        tag->Destroy(); // and does not tell a deleted anchor that it goes
        Advance(1);
    }
}

TEST_F(HelpTagTest, ButtonInTheBottomRightCornerShowsItsTagAboveIt) {
    auto* button = new Button("corner", "Go");
    button->SetHelpText("Help");
    button->MoveTo(780, 570);
    button->SetSize(20, 30);
    button->SetVisible(true);
    host->AddChildBack(button);
    Move(790, 585);
    // Moving the pointer onto the button is enough to show its tag; no wait comes between them.
    const HelpTag* tag = button->ShownHelpTag();
    ASSERT_NE(tag, nullptr);
    // Centring on the 20-pixel button would cross the right edge, so the tag ends at 800. The
    // button reaches the bottom at 600, so the tag sits 5 pixels above its top at 570.
    EXPECT_EQ(tag->ScreenRect(), (Rect{800 - width, 565 - height, 800, 565}));
    // Pass draws a frame, so Pixel reads what the tag painted.
    app.Pass();
    // Border and text in the style's text colour on its background.
    const Rect r = tag->ScreenRect();
    EXPECT_EQ(Pixel(r.left, r.top), Shown({255, 255, 255}));
    EXPECT_EQ(Pixel(r.right - 1, r.bottom - 1), Shown({255, 255, 255}));
    EXPECT_EQ(Pixel(r.left + 1, r.top + 1), Shown({64, 64, 64}));
    int textPixels = 0;
    // Any pixel inside the 3-pixel margin that differs from the background counts as text.
    for (int y = r.top + 3; y < r.bottom - 3; ++y) {
        for (int x = r.left + 3; x < r.right - 3; ++x) {
            textPixels += Pixel(x, y) != Shown({64, 64, 64}) ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 10);
}

} // namespace
} // namespace vt2
