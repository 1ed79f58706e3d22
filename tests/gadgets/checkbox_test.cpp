// Two-state buttons, check boxes and radio boxes: what a click does to the
// state and which memos it sends, the radio groups, and how each draws.

#include "InputFixture.h"

#include "gadgets/CheckBox.h"
#include "gadgets/RadioBox.h"
#include "gadgets/Style.h"
#include "gadgets/TwoStateButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using test::Shown;
using ::testing::ElementsAre;

// kFace comes from CheckBox itself, so the expected face follows the gadget's own colour. kMixed
// is what a greyed square is expected to show, whether it is pressed or disabled.
constexpr Colour kFace = CheckBox::kFaceColour;
constexpr Colour kInk{0, 0, 0};
constexpr Colour kMixed{78, 77, 78}; // face and ink, channel by channel

// Notes each click memo with the state its source reports at that moment.
class StateRecorder : public test::MemoRecorder {
public:
    // Only click and double-click memos are noted. The state is read when the memo arrives, so
    // each entry shows the state after the toggle: a first click on a clear box records "ClickMemo
    // sound checked".
    void OnMemo(GadgetMemo& memo) override {
        if (memo.IsA(ClickMemo::kTypeName) || memo.IsA(DblClickMemo::kTypeName)) {
            auto* button = static_cast<TwoStateButton*>(memo.Source());
            states.push_back(std::string(memo.TypeName()) + " " + button->Name() + " " +
                             (button->IsChecked() ? "checked" : "clear"));
        }
    }
    // One entry per memo, in arrival order, as "<type> <name> checked|clear". Tests clear it
    // between phases.
    std::vector<std::string> states;
};

class CheckBoxTest : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // The recorder spans the 400x300 host and is the parent of every box, so every memo the
        // boxes send lands here.
        recorder = Place<StateRecorder>(host, 0, 0, 400, 300);
        // The mark's square is expected to be s pixels across. Needing s > 8 keeps the centre s /
        // 2 apart from the spot at y 2 that the tests use as "inside, off the mark".
        s = FontHeightIn("helv11.fnt");
        ASSERT_GT(s, 8);
    }

    template <typename T, typename... Args>
    T* Box(int x, int y, Args&&... args) {
        // Top-left alignment puts the mark at the box's top-left corner, which ClickMark and At
        // rely on. The Step lets the new box lay out and draw before anything looks at it.
        T* box = Place<T>(recorder, x, y, 120, s + 4, std::forward<Args>(args)...);
        box->SetAlignment(kAlignTopLeft);
        Step();
        return box;
    }
    // Clicks on the mark of a box.
    void ClickMark(const Gadget* box) {
        // Aims at the square's centre; for s = 11 that is 5 pixels right and 5 down from the box's
        // corner.
        Click(box->ScreenRect().left + s / 2, box->ScreenRect().top + s / 2);
    }
    // The wait between the two clicks keeps the second one from counting as a double click, so
    // each click sends exactly one ClickMemo.
    void ClickTwiceApart(const Gadget* box) {
        ClickMark(box);
        Step(Button::kDoubleClickMs);
        ClickMark(box);
    }
    // Coordinates are taken relative to the box's top-left corner on screen.
    Colour At(const Gadget* box, int x, int y) const {
        return Pixel(box->ScreenRect().left + x, box->ScreenRect().top + y);
    }
    // A working radio group gives exactly one name here. The names come back in the order of the
    // boxes passed in.
    static std::vector<std::string> Checked(const std::vector<RadioBox*>& boxes) {
        std::vector<std::string> names;
        for (const RadioBox* box : boxes) {
            if (box->IsChecked()) {
                names.push_back(box->Name());
            }
        }
        return names;
    }

    StateRecorder* recorder = nullptr;
    int s = 0;
};

TEST_F(CheckBoxTest, ACheckBoxClickedTwiceIsClearAgainAndReportsTwoClicksWithTheNewState) {
    CheckBox* box = Box<CheckBox>(20, 20, "sound", "Sound");
    ClickTwiceApart(box);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_THAT(recorder->states, ElementsAre("ClickMemo sound checked", "ClickMemo sound clear"));

    // Two quick clicks are two toggles as well, with the double click after the second.
    recorder->states.clear();
    // Waits out the window left by the earlier second click, so the next click starts a fresh
    // pair.
    Step(Button::kDoubleClickMs);
    ClickMark(box);
    // Within the window, the second click still toggles, and the DblClickMemo follows it carrying
    // the cleared state.
    ClickMark(box);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_THAT(recorder->states,
                ElementsAre("ClickMemo sound checked", "ClickMemo sound clear", "DblClickMemo sound clear"));

    // Setting the state sends nothing; a disabled box does not toggle.
    recorder->states.clear();
    box->SetChecked(true);
    box->SetPointerEnabled(false);
    ClickMark(box);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(recorder->states.empty());
}

TEST_F(CheckBoxTest, OneBoxOfARadioGroupIsCheckedAndAClickOnItKeepsItSo) {
    std::vector<RadioBox*> group;
    for (const char* name : {"low", "medium", "high"}) {
        // Each box is named and labelled by its level and sits in the group "detail", 30 pixels
        // below the previous one.
        group.push_back(Box<RadioBox>(20, 20 + 30 * static_cast<int>(group.size()), name, "detail", name));
    }
    // A box in a second group, checked beforehand, shows whether changes in "detail" reach other
    // groups.
    RadioBox* other = Box<RadioBox>(200, 20, "waveout", "output", "WaveOut");
    other->SetChecked(true);

    struct Action {
        const char* what;
        int click;      // -1: none
        int setChecked; // -1: none
        const char* checked;
    };
    // Clicking the checked box again keeps it checked and still sends a ClickMemo, so "medium
    // checked" is recorded twice. Checking a box by hand sends nothing, so five clicks give five
    // entries.
    const Action actions[] = {
        {"the first", 0, -1, "low"},
        {"the second unchecks the first", 1, -1, "medium"},
        {"the second again keeps it", 1, -1, "medium"},
        {"the third", 2, -1, "high"},
        {"checking the first by hand", -1, 0, "low"},
        {"then a click on the second", 1, -1, "medium"},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        if (action.click >= 0) {
            ClickMark(group[static_cast<size_t>(action.click)]);
            // The pause keeps a repeated click on the same box from turning into a double click.
            Step(Button::kDoubleClickMs);
        } else {
            group[static_cast<size_t>(action.setChecked)]->SetChecked(true);
        }
        EXPECT_THAT(Checked(group), ElementsAre(action.checked));
        // Asserting first stops the next line from dereferencing null.
        ASSERT_NE(RadioBox::CheckedInGroup("detail"), nullptr);
        EXPECT_STREQ(RadioBox::CheckedInGroup("detail")->Name(), action.checked);
        EXPECT_TRUE(other->IsChecked()) << "another group is left alone";
    }
    EXPECT_THAT(recorder->states,
                ElementsAre("ClickMemo low checked", "ClickMemo medium checked", "ClickMemo medium checked",
                            "ClickMemo high checked", "ClickMemo medium checked"));

    // The checked box is destroyed: the group has no choice until another is clicked.
    group[1]->Destroy();
    // Lets the destruction take effect before the group is queried.
    Step();
    EXPECT_EQ(RadioBox::CheckedInGroup("detail"), nullptr);
    EXPECT_TRUE(RadioBox::GroupExists("detail"));
    // After the destruction the group still exists; a click makes group[2] its choice and leaves
    // group[0] clear.
    ClickMark(group[2]);
    EXPECT_EQ(RadioBox::CheckedInGroup("detail"), group[2]);
    EXPECT_FALSE(group[0]->IsChecked());
}

TEST_F(CheckBoxTest, TheCrossShowsOnlyOnAnEnabledCheckedBox) {
    CheckBox* box = Box<CheckBox>(20, 20, "glow", "Glow Effects");
    const int middle = s / 2;
    struct Case {
        const char* what;
        bool checked;
        bool enabled;
        Colour middle; // the centre of the square
        Colour inside; // a spot inside the square off the cross
    };
    // When disabled, the whole inside of the square is greyed, so checked and clear look alike.
    // The cross appears at the centre only when the box is both enabled and checked.
    const Case cases[] = {
        {"clear", false, true, kFace, kFace},
        {"checked", true, true, kInk, kFace},
        {"checked but disabled", true, false, kMixed, kMixed},
        {"clear and disabled", false, false, kMixed, kMixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->SetChecked(c.checked);
        box->SetPointerEnabled(c.enabled);
        Step();
        EXPECT_EQ(At(box, middle, middle), Shown(c.middle));
        EXPECT_EQ(At(box, middle, 2), Shown(c.inside));
        // Outline at columns 0 and s makes the square s + 1 pixels wide. Column s + 2 is face
        // again.
        EXPECT_EQ(At(box, 0, middle), Shown(kInk)) << "the square's outline";
        EXPECT_EQ(At(box, s, middle), Shown(kInk)) << "the outline's far side";
        EXPECT_EQ(At(box, s + 2, middle), Shown(kFace)) << "the face between square and label";
    }
}

TEST_F(CheckBoxTest, ThePressedSquareIsGreyedAndTheLabelSitsByItsColumn) {
    CheckBox* box = Box<CheckBox>(20, 20, "filter", "Texture Filtering");
    const Rect& r = box->ScreenRect();
    // The pointer moves in before the press so it counts as inside. The spot at y 2 is inside the
    // square but off the cross.
    Pointer(EventKind::MouseMove, r.left + s / 2, r.top + 2, 0);
    Pointer(EventKind::MouseDown, r.left + s / 2, r.top + 2, kButtonLeft);
    EXPECT_EQ(At(box, s / 2, 2), Shown(kMixed)) << "held with the pointer inside";
    Pointer(EventKind::MouseUp, r.left + s / 2, r.top + 2, kButtonLeft);
    // Releasing checks the box, but y 2 lies off the cross, so it shows the face again.
    EXPECT_EQ(At(box, s / 2, 2), Shown(kFace));

    box->SizeToContent();
    const int labelWidth = TextWidthIn("helv11.fnt", "Texture Filtering");
    // For s = 11 and a 90-pixel label this gives 111 wide and 12 high.
    EXPECT_EQ(box->Width(), labelWidth + 10 + s);
    EXPECT_EQ(box->Height(), s + 1);

    // The first inked column of the label, by alignment column.
    const auto firstInk = [&] {
        Step();
        for (int x = s + 1; x < box->Width(); ++x) {
            for (int y = 3; y < box->Height(); ++y) {
                if (At(box, x, y) != Shown(kFace)) {
                    return x;
                }
            }
        }
        return -1;
    };
    // Widened to 300 so that the alignment has room to move the label.
    box->SetSize(300, s + 4);
    box->SetAlignment(kAlignTopLeft);
    const int left = firstInk();
    // The label is expected to start 5 to 7 pixels past the square; the range allows for blank
    // columns at the font's left edge.
    EXPECT_GE(left, s + 5);
    EXPECT_LE(left, s + 7);
    box->SetAlignment(kAlignCentre);
    const int centred = firstInk() - left;
    // The label is expected to be centred in the full 300 pixels, measured from the left-aligned
    // start. For s = 11 and a 100-pixel label that is 100 - 16 = 84, within 1 for rounding.
    EXPECT_NEAR(centred, (300 - labelWidth) / 2 - (s + 5), 1);
    box->SetAlignment(2);
    // The expected shift places the label flush with the box's right edge.
    EXPECT_NEAR(firstInk() - left, 300 - labelWidth - (s + 5), 1);
}

TEST_F(CheckBoxTest, ARadioBoxShowsItsDotOnlyWhenChecked) {
    RadioBox* box = Box<RadioBox>(20, 20, "directsound", "soundoutput", "Use Direct Sound");
    EXPECT_EQ(At(box, s / 2, s / 2), Shown(kFace));
    // The mark is round, so its bounding corner stays face while the top middle is on the outline.
    EXPECT_EQ(At(box, 0, 0), Shown(kFace)) << "outside the round mark";
    EXPECT_EQ(At(box, s / 2, 0), Shown(kInk)) << "the mark's outline";
    ClickMark(box);
    EXPECT_EQ(At(box, s / 2, s / 2), Shown(kInk));
    // Once checked, the dot fills the centre and a ring of face separates it from the outline.
    EXPECT_EQ(At(box, s / 2, 2), Shown(kFace)) << "between outline and dot";
}

TEST_F(CheckBoxTest, APictureButtonShowsTheStateAReleaseWouldLeaveWhileHeld) {
    MountWith({{"up.bmp", test::SolidBmp(30, 16, {255, 0, 0})},
               {"down.bmp", test::SolidBmp(30, 16, {0, 0, 255})},
               {"off.bmp", test::SolidBmp(30, 16, {0, 255, 0})}});
    // Under test::SolidBmp, up.bmp is red, down.bmp blue and off.bmp green, each the button's full
    // 30x16 size.
    auto* button = Place<TwoStateButton>(recorder, 20, 20, 30, 16, "music", nullptr, "up.bmp", "down.bmp",
                                         nullptr, "off.bmp");
    Step();
    const Colour red = Shown({255, 0, 0}), blue = Shown({0, 0, 255});
    // Point (25, 25) lies inside the button, which spans 20..50 across and 20..36 down.
    const auto look = [&] { return Pixel(25, 25); };
    EXPECT_EQ(look(), red);
    Pointer(EventKind::MouseMove, 25, 25, 0);
    Pointer(EventKind::MouseDown, 25, 25, kButtonLeft);
    EXPECT_EQ(look(), blue) << "held: shows checked";
    Pointer(EventKind::MouseMove, 100, 100, kButtonLeft);
    // Once the pointer is dragged off, the button shows its real state; moving back and releasing
    // inside still toggles it to checked.
    EXPECT_EQ(look(), red) << "dragged off: the state as it is";
    Pointer(EventKind::MouseMove, 25, 25, kButtonLeft);
    Pointer(EventKind::MouseUp, 25, 25, kButtonLeft);
    EXPECT_TRUE(button->IsChecked());
    EXPECT_EQ(look(), blue);
    // No move is needed first: the pointer is still at (25, 25) from the previous release.
    Pointer(EventKind::MouseDown, 25, 25, kButtonLeft);
    EXPECT_EQ(look(), red) << "held while checked: shows clear";
    Pointer(EventKind::MouseUp, 25, 25, kButtonLeft);
    EXPECT_FALSE(button->IsChecked());
    button->SetPointerEnabled(false);
    Step();
    // Disabled, the button shows off.bmp; the box is clear at this point.
    EXPECT_EQ(look(), Shown({0, 255, 0}));
}

} // namespace
} // namespace vt2
