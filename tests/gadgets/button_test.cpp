/*
 * Exercises the Button gadget on the GadgetFixture's headless application: pointer input is pushed
 * a pass at a time, pixels are read back from the 16-bit frame, the host gadget collects memos and
 * sound is mixed on the recording back end. The fixture mounts solid-colour pictures and two
 * constant-level sounds, so a single pixel or a single Heard() value tells which picture or which
 * sounds are active. Cases cover click and double-click timing, auto-repeat, press and release
 * sounds, the bevelled and picture looks, alignment codes, sizing to content and help tags.
 */
#include "GadgetFixture.h"

#include "gadgets/Button.h"
#include "gadgets/HelpTag.h"
#include "gadgets/Style.h"
#include "tests/device/AudioTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Shown;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Filter for Only: just the click memos, each with its button mask.
const std::vector<std::string> kClicks = {"ClickMemo", "DblClickMemo"};

class ButtonTest : public test::GadgetFixture {
protected:
    // Both sounds are 22050 frames long, at levels 100 and 1000. They are still playing whenever a
    // test asks what is heard, and their sum shows which ones play.
    void SetUp() override {
        GadgetFixture::SetUp();
        MountWith({{"red.bmp", test::SolidBmp(30, 16, {255, 0, 0})},
                   {"green.bmp", test::SolidBmp(30, 16, {0, 255, 0})},
                   {"blue.bmp", test::SolidBmp(30, 16, {0, 0, 255})},
                   {"butdn.wav", test::ConstantWav(22050, 100, 100)},
                   {"butup.wav", test::ConstantWav(22050, 1000, 1000)}});
    }
    // Default sounds are copied into buttons when they are made, so they are cleared here to keep
    // them out of the next test.
    void TearDown() override {
        SetDefaultButtonSounds(nullptr, nullptr);
        GadgetFixture::TearDown();
    }

    // A shown bevelled button at (50, 40), 40 x 20.
    Button* Make(const char* label = "OK") { return Show(new Button("button", label)); }
    // Adds the button in front of the host's other children and runs a pass, so it is laid out and
    // painted before the test looks at it.
    Button* Show(Button* b, int x = 50, int y = 40, int w = 40, int h = 20) {
        b->MoveTo(x, y);
        b->SetSize(w, h);
        b->SetVisible(true);
        host->AddChildFront(b);
        app.Pass();
        return b;
    }
    // The pass after Destroy lets the loop dispose of the button, and clearing the log gives the
    // next case an empty start.
    void Drop(Button* b) {
        b->Destroy();
        Advance(1);
        host->memos.clear();
    }
};

TEST_F(ButtonTest, TwoClicksMakeADoubleClickOnlyWhenLessThan300MsApartOnTheButtonClock) {
    struct Case {
        uint32_t gap;
        std::vector<std::string> memos;
    };
    // Press and Release run passes without moving the clock, so the gap is all the time between
    // the first release and the second press. A gap of 0 keeps both clicks in one millisecond, and
    // 300 is already too long.
    const Case cases[] = {
        {299, {"ClickMemo 1", "ClickMemo 1", "DblClickMemo 1"}},
        {300, {"ClickMemo 1", "ClickMemo 1"}},
        {0, {"ClickMemo 1", "ClickMemo 1", "DblClickMemo 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Button* b = Make();
        Advance(10); // a first click soon after the button was made is no double click
        Move(60, 50);
        Press(60, 50);
        Release(60, 50);
        if (c.gap > 0) {
            Advance(c.gap);
        }
        Press(60, 50);
        Release(60, 50);
        EXPECT_EQ(host->Only(kClicks), c.memos);
        Drop(b);
    }
}

TEST_F(ButtonTest, AutoRepeatClicksEveryIntervalWhileHeldOverTheButton) {
    struct Case {
        const char* what;
        std::function<void(Button*)> during; // after the first 200 ms of holding
        std::vector<std::string> memos;
    };
    // With a 100 ms interval, holding 350 ms and releasing over the button yields four clicks.
    // Dragging off or disabling at 200 ms stops the repeats there and gives no click on release,
    // which leaves two.
    const Case cases[] = {
        {"held 350 ms, released over it",
         [](Button*) {},
         {"ClickMemo 1", "ClickMemo 1", "ClickMemo 1", "ClickMemo 1"}},
        {"dragged off after 200 ms", [this](Button*) { Move(150, 120); }, {"ClickMemo 1", "ClickMemo 1"}},
        {"disabled after 200 ms",
         [](Button* b) { b->SetPointerEnabled(false); },
         {"ClickMemo 1", "ClickMemo 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button* b = Make();
        b->SetAutoRepeat(100);
        Move(60, 50);
        Press(60, 50);
        for (int i = 0; i < 4; ++i) {
            Advance(50);
        }
        c.during(b);
        for (int i = 0; i < 3; ++i) {
            Advance(50);
        }
        // Releases wherever the pointer now is, so in the drag case the release happens off the
        // button.
        Release(app.PointerX(), app.PointerY());
        EXPECT_EQ(host->Only(kClicks), c.memos);
        Drop(b);
    }
}

TEST_F(ButtonTest, ReleasingOutsideReportsTheReleaseButNoClickAndPlaysNoReleaseSound) {
    // SetDefaultButtonSounds takes the release sound first and the press sound second, as the two
    // getters below show.
    SetDefaultButtonSounds("butup.wav", "butdn.wav");
    Button* b = Make();
    EXPECT_EQ(b->PressSound(), "butdn.wav");
    EXPECT_EQ(b->ReleaseSound(), "butup.wav");
    Move(60, 50);
    Press(60, 50);
    EXPECT_EQ(Heard(), 100);
    Move(150, 120); // the button keeps the pointer while it is held
    Release(150, 120);
    // Still only the press sound is heard: releasing off the button plays no release sound.
    EXPECT_EQ(Heard(), 100);
    // Memo coordinates are relative to the button at (50, 40). The press at (60, 50) reads 10,10
    // and the release at (150, 120) reads 100,80.
    EXPECT_THAT(host->Only({"MouseDownMemo", "MouseMoveMemo", "MouseUpMemo", "ClickMemo"}),
                ElementsAre("MouseMoveMemo 10,10", "MouseDownMemo 1 10,10", "MouseMoveMemo pressed 100,80",
                            "MouseUpMemo 1 100,80"));

    host->memos.clear();
    Move(60, 50);
    Press(60, 50);
    Release(60, 50);
    // Nothing has been rendered since the first press, so its long sound still plays alongside the
    // new press sound and the release sound.
    EXPECT_EQ(Heard(), 100 + 100 + 1000); // both press sounds overlap the release sound
    // The click is reported before the release memo.
    EXPECT_THAT(host->Only({"MouseUpMemo", "ClickMemo"}), ElementsAre("ClickMemo 1", "MouseUpMemo 1 10,10"));
}

TEST_F(ButtonTest, SoundsComeFromTheDefaultsWhenTheButtonIsMade) {
    Button* before = Make("before");
    SetDefaultButtonSounds("butup.wav", "butdn.wav");
    Button* after = Show(new Button("after", "after"), 120, 40);
    // A button made before the defaults were set has no sound, so pressing it at (60, 50), which
    // lies on that first button, is silent.
    EXPECT_EQ(before->PressSound(), "");
    EXPECT_EQ(after->PressSound(), "butdn.wav");
    Move(60, 50);
    Press(60, 50);
    Release(60, 50);
    EXPECT_EQ(Heard(), 0);
    // One name sets both the press and the release sound.
    after->SetSounds("butup.wav");
    EXPECT_EQ(after->PressSound(), "butup.wav");
    EXPECT_EQ(after->ReleaseSound(), "butup.wav");
}

TEST_F(ButtonTest, BevelledLookFollowsTheStateAndDisabledWinsOverHoverAndPress) {
    struct Case {
        const char* what;
        std::function<void(Button*)> setUp;
        Colour face, first, second;
    };
    const Colour grey{128, 128, 128};
    // The normal look has a light top-left bevel at 160 and a dark bottom-right at 96. Pressed
    // swaps them, and dragging off while held shows the unpressed look. Disabled darkens the face
    // and both sides to three quarters of the normal values.
    const Case cases[] = {
        {"normal", [](Button*) {}, grey, {160, 160, 160}, {96, 96, 96}},
        {"hover", [this](Button*) { Move(60, 50); }, grey, {160, 160, 160}, {96, 96, 96}},
        {"pressed",
         [this](Button*) {
             Move(60, 50);
             Press(60, 50);
         },
         grey,
         {96, 96, 96},
         {160, 160, 160}},
        {"pressed, pointer dragged off",
         [this](Button*) {
             Move(60, 50);
             Press(60, 50);
             Move(150, 120);
         },
         grey,
         {160, 160, 160},
         {96, 96, 96}},
        {"disabled while hovered and pressed",
         [this](Button* b) {
             Move(60, 50);
             Press(60, 50);
             b->SetPointerEnabled(false);
         },
         {96, 96, 96},
         {120, 120, 120},
         {72, 72, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No label, so the face pixels checked below are not covered by text.
        Button* b = Make(nullptr);
        c.setUp(b);
        app.Pass();
        // Ring 0 and ring 1 of the bevel on each side, then the face.
        for (int ring = 0; ring < 2; ++ring) {
            // The button spans 50..89 across and 40..59 down. So rings 0 and 1 are x 50 and 51 on
            // the left, y 40 and 41 on top, x 89 and 88 on the right and y 59 and 58 at the
            // bottom.
            EXPECT_EQ(Pixel(50 + ring, 50), Shown(c.first));
            EXPECT_EQ(Pixel(60, 40 + ring), Shown(c.first));
            EXPECT_EQ(Pixel(89 - ring, 50), Shown(c.second));
            EXPECT_EQ(Pixel(60, 59 - ring), Shown(c.second));
        }
        EXPECT_EQ(Pixel(89, 40), Shown(c.second)); // the top-right corner belongs to the dark side
        EXPECT_EQ(Pixel(52, 42), Shown(c.face));
        EXPECT_EQ(Pixel(70, 50), Shown(c.face));
        // Letting go keeps the next case from starting with the pointer held.
        Release(app.PointerX(), app.PointerY());
        Drop(b);
    }
}

TEST_F(ButtonTest, ADisabledButtonLetsThePointerThroughToWhatIsBeneath) {
    Button* b = Make();
    Move(60, 50);
    ASSERT_EQ(app.HoverGadget(), b);
    // Once disabled, the button loses the hover after a pass. A click on its area then leaves the
    // host's log empty and does not press the button.
    b->SetPointerEnabled(false);
    Advance(1);
    EXPECT_EQ(app.HoverGadget(), host);
    host->memos.clear();
    Press(60, 50);
    Release(60, 50);
    EXPECT_THAT(host->memos, IsEmpty());
    EXPECT_FALSE(b->IsPressed());
}

TEST_F(ButtonTest, PicturesFallBackToTheNormalOne) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        Colour all, partial; // with every picture named; with only the normal one
    };
    // The constructor's pictures are normal, pressed, hover and disabled, in that order. Hover
    // names a missing file and falls back to red, as does every state when only the normal picture
    // is given.
    const Case cases[] = {
        {"normal", [] {}, {255, 0, 0}, {255, 0, 0}},
        {"hover (its picture is missing)", [this] { Move(60, 50); }, {255, 0, 0}, {255, 0, 0}},
        {"pressed",
         [this] {
             Move(60, 50);
             Press(60, 50);
         },
         {0, 255, 0},
         {255, 0, 0}},
        {"disabled", [this] { host->FirstChild()->SetPointerEnabled(false); }, {0, 0, 255}, {255, 0, 0}},
    };
    for (bool every : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (every ? ", every picture named" : ", normal only"));
            auto* b = every ? new Button("pic", "label", "red.bmp", "green.bmp", "nothere.bmp", "blue.bmp")
                            : new Button("pic", "label", "red.bmp");
            // A picture button takes the picture's 30 x 16 size when it is made.
            EXPECT_EQ(b->Width(), 30);
            EXPECT_EQ(b->Height(), 16);
            b->MoveTo(50, 40);
            b->SetVisible(true);
            host->AddChildFront(b);
            c.setUp();
            app.Pass();
            const Colour expected = every ? c.all : c.partial;
            EXPECT_EQ(Pixel(50, 40), Shown(expected));
            EXPECT_EQ(Pixel(65, 48), Shown(expected)); // no label over a picture
            Release(app.PointerX(), app.PointerY());
            Drop(b);
        }
    }
}

TEST_F(ButtonTest, APictureSmallerThanTheButtonIsPlacedByTheAlignmentCode) {
    auto* b = new Button("pic", nullptr, "red.bmp");
    // Code 8 is bottom-right in the next test's table, so the 30 x 16 picture in a 50 x 30 button
    // sits at 70..99 across and 54..69 down, leaving (69, 53) uncovered.
    b->SetAlignment(8);
    Show(b, 50, 40, 50, 30); // the picture is 30 x 16
    EXPECT_EQ(Pixel(99, 69), Shown({255, 0, 0}));
    EXPECT_EQ(Pixel(70, 54), Shown({255, 0, 0}));
    EXPECT_NE(Pixel(69, 53), Shown({255, 0, 0}));
    b->SetImage(nullptr); // back to the bevelled look
    app.Pass();
    // Without a picture, the bottom-right corner is drawn in the dark bevel colour.
    EXPECT_EQ(Pixel(99, 69), Shown({96, 96, 96}));
}

TEST_F(ButtonTest, AlignmentCodesPlaceABoxInAnArea) {
    const Rect area{2, 2, 38, 18};                           // 36 x 16
    const Point expected[9] = {{2, 7},  {15, 7},  {28, 7},   // centred vertically
                               {2, 2},  {15, 2},  {28, 2},   // top
                               {2, 12}, {15, 12}, {28, 12}}; // bottom
    // For a 10 x 6 box in the 36 x 16 area, left, centre and right give x = 2, 2 + (36 - 10) / 2 =
    // 15 and 38 - 10 = 28. Centre, top and bottom give y = 2 + (16 - 6) / 2 = 7, 2 and 18 - 6 =
    // 12.
    for (int code = 0; code < 9; ++code) {
        EXPECT_EQ(AlignedOrigin(area, 10, 6, code), expected[code]) << code;
    }
    // Codes outside 0..8 give the result of code 1.
    EXPECT_EQ(AlignedOrigin(area, 10, 6, 9), expected[1]);
    EXPECT_EQ(AlignedOrigin(area, 10, 6, -1), expected[1]);
}

// The smallest rectangle around the pixels that differ from the face colour
// inside the button's bevel.
Rect LabelBox(const std::function<Colour(int, int)>& pixel, const Rect& inner) {
    const Colour face = Shown({128, 128, 128});
    // Starts inverted, with right and bottom at the inner left and top and the other way round, so
    // the first differing pixel sets all four edges through min and max.
    Rect box{inner.right, inner.bottom, inner.left, inner.top};
    for (int y = inner.top; y < inner.bottom; ++y) {
        for (int x = inner.left; x < inner.right; ++x) {
            if (pixel(x, y) != face) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    return box;
}

TEST_F(ButtonTest, TheLabelSitsWhereItsAlignmentCodePutsItAndMovesWhenPressed) {
    const int width = TextWidthIn("helv11.fnt", "OK"), height = FontHeightIn("helv11.fnt");
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const Rect button{20, 20, 120, 70}; // 100 x 50 with a bevel of 3
    // The inner area is the button inset by its bevel of 3 on each side.
    const Rect inner{23, 23, 117, 67};
    auto pixel = [this](int x, int y) { return Pixel(x, y); };
    for (int code = 0; code < 9; ++code) {
        SCOPED_TRACE(code);
        auto* b = new Button("label", "OK");
        b->SetBevel(3);
        b->SetAlignment(code);
        Show(b, button.left, button.top, button.Width(), button.Height());
        const Point at = AlignedOrigin(inner, width, height, code);
        // Anti-aliased glyphs may reach a pixel past their advance.
        const Rect expected{at.x - 1, at.y, at.x + width + 1, at.y + height};
        const Rect drawn = LabelBox(pixel, inner);
        ASSERT_FALSE(drawn.IsEmpty());
        EXPECT_TRUE(expected.Contains(drawn))
            << drawn.left << "," << drawn.top << " " << drawn.right << "," << drawn.bottom;
        // (70, 45) lies on the button; while it is pressed, the label is drawn one pixel right and
        // one down.
        Move(70, 45);
        Press(70, 45);
        const Rect pressed = LabelBox(pixel, inner);
        EXPECT_EQ(pressed.left, drawn.left + 1);
        EXPECT_EQ(pressed.top, drawn.top + 1);
        Release(70, 45);
        Drop(b);
    }
}

TEST_F(ButtonTest, SizeToContentFitsThePictureOrTheLabelAndBevel) {
    const int okWidth = TextWidthIn("helv11.fnt", "OK"), height = FontHeightIn("helv11.fnt");
    struct Case {
        const char* what;
        Button* button;
        int bevel;
        int width, height;
    };
    // A label with bevel b sizes to its text plus 2b + 1 each way: +5 for bevel 2 and +1 for bevel
    // 0. No label gives 16 x 16, a picture gives its own 30 x 16 whatever the label, and a missing
    // picture falls back to label sizing.
    const Case cases[] = {
        {"label, bevel 2", new Button("b", "OK"), 2, okWidth + 5, height + 5},
        {"label, bevel 0", new Button("b", "OK"), 0, okWidth + 1, height + 1},
        {"no label", new Button("b", nullptr), 2, 16, 16},
        {"picture and label", new Button("b", "OK", "red.bmp"), 2, 30, 16},
        {"missing picture", new Button("b", "OK", "nothere.bmp"), 2, okWidth + 5, height + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Before sizing, a button has its picture's width of 30, or else 10.
        EXPECT_EQ(c.button->Width(), c.button->NormalImage() != nullptr ? 30 : 10);
        c.button->SetBevel(c.bevel);
        c.button->SizeToContent();
        EXPECT_EQ(c.button->Width(), c.width);
        EXPECT_EQ(c.button->Height(), c.height);
        delete c.button; // never attached
    }
}

TEST_F(ButtonTest, HelpTagShowsUnderTheButtonWhileThePointerRestsOnIt) {
    Button* b = Make();
    b->SetHelpText("Starts the game");
    HelpTagStyle style;
    style.text = {255, 255, 0};
    style.background = {0, 0, 128};
    SetHelpTagStyle(style);
    Move(60, 50);
    auto* tag = dynamic_cast<HelpTag*>(root->FindGadget("helptag", HelpTag::kTypeName));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(root->FirstChild(), tag);
    EXPECT_EQ(tag->Text(), "Starts the game");
    EXPECT_EQ(tag->FontName(), "fix6x12");
    EXPECT_EQ(tag->BorderColor(), style.text);
    EXPECT_EQ(tag->FillColor(), style.background);
    // The tag sits 5 pixels below the button's bottom edge at 60. It is as wide as its text plus 6
    // and centred on the button's 40 pixels, so X falls left of 50 when the tag is wider.
    EXPECT_EQ(tag->Y(), 65);
    EXPECT_EQ(tag->Width(), TextWidthIn("fix6x12", "Starts the game") + 6);
    EXPECT_EQ(tag->Height(), FontHeightIn("fix6x12") + 6);
    EXPECT_EQ(tag->X(), 50 + (40 - tag->Width()) / 2);
    app.Pass();
    EXPECT_EQ(Pixel(tag->X() + 1, tag->Y() + 1), Shown(style.background));
    EXPECT_EQ(Pixel(tag->X(), tag->Y() + 1), Shown(style.text)); // its border

    Move(150, 120);
    EXPECT_EQ(b->ShownHelpTag(), nullptr);
    EXPECT_EQ(root->FindGadget("helptag"), nullptr);
    // Restores the default style for the tests that follow.
    SetHelpTagStyle({});
}

TEST_F(ButtonTest, AForcedHelpTagStaysWhileTheButtonIsEnabledAndOnScreen) {
    auto* panel = test::Place<Gadget>(host, 0, 0, 200, 150, "panel");
    auto* b = new Button("button", "OK");
    b->MoveTo(50, 40);
    b->SetSize(40, 20);
    panel->AddChildBack(b);
    b->SetHelpText("Always here");
    b->SetHelpTagShown(true);
    // Forcing the tag shows nothing while the button is hidden; making the button visible shows
    // the tag at once, without a pass.
    EXPECT_EQ(b->ShownHelpTag(), nullptr); // nothing to show it next to yet
    b->SetVisible(true);
    ASSERT_NE(b->ShownHelpTag(), nullptr);
    Move(60, 50);
    Move(150, 120);
    // A forced tag stays after the pointer leaves. It goes when the button is disabled and comes
    // back when it is enabled, both without a pass.
    EXPECT_NE(root->FindGadget("helptag"), nullptr);
    b->SetPointerEnabled(false);
    EXPECT_EQ(root->FindGadget("helptag"), nullptr);
    b->SetPointerEnabled(true);
    EXPECT_NE(root->FindGadget("helptag"), nullptr);
    // The screen around the button goes and comes back: so does the tag.
    panel->SetVisible(false);
    // Changes to the panel's visibility reach the tag only after a pass.
    Advance(1);
    EXPECT_EQ(root->FindGadget("helptag"), nullptr);
    panel->SetVisible(true);
    Advance(1);
    EXPECT_NE(root->FindGadget("helptag"), nullptr);
    // A tag destroyed by someone else leaves the button safe, and comes back.
    root->FindGadget("helptag")->Destroy();
    // The button forgets a tag destroyed elsewhere at once and makes a new one in the next pass.
    EXPECT_EQ(b->ShownHelpTag(), nullptr);
    Advance(1);
    EXPECT_NE(b->ShownHelpTag(), nullptr);
    b->SetHelpTagShown(false);
    EXPECT_EQ(root->FindGadget("helptag"), nullptr);
    // A tag on show goes with its button.
    Move(60, 50);
    ASSERT_NE(b->ShownHelpTag(), nullptr);
    b->Destroy();
    // Destroying the button removes its tag immediately, and the dead list is empty after one
    // pass.
    EXPECT_EQ(root->FindGadget("helptag"), nullptr);
    Advance(1);
    EXPECT_TRUE(Gadget::DeadListEmpty());
}

TEST_F(ButtonTest, AClickOnWhatAHelpTagCoveredReachesItAtOnce) {
    Button* tagged = Make();
    tagged->SetHelpText("A long help text that covers the next button");
    Move(60, 50);
    const HelpTag* tag = tagged->ShownHelpTag();
    ASSERT_NE(tag, nullptr);
    Button* below = Show(new Button("below", "Below"), 55, 66, 40, 20);
    // The tag covers (70, 75), which lies inside the lower button at 55..94 across and 66..85
    // down.
    ASSERT_TRUE(tag->ScreenRect().Contains(70, 75));
    host->memos.clear();
    // Moving onto the tag makes the button let go of it; the click, in the
    // same frame, goes to the button that was beneath.
    app.Push(EventKind::MouseMove, 70, 75);
    app.Push(EventKind::MouseDown, 70, 75, kButtonLeft);
    app.Push(EventKind::MouseUp, 70, 75, kButtonLeft);
    // All three events go into one pass, so the click lands on the lower button in the same frame
    // in which the pointer moves onto the tag.
    app.Pass();
    EXPECT_EQ(app.HoverGadget(), below);
    EXPECT_THAT(host->Only({"MouseEnterMemo", "ClickMemo"}), ElementsAre("MouseEnterMemo", "ClickMemo 1"));
}

} // namespace
} // namespace vt2
