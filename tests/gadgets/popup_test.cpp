/*
 * Checks pop-ups and message boxes by feeding simulated pointer and key events through the
 * fixtures. A PopUp is built with an owner, and Show makes it visible and runs one step. After
 * that it sits first among the root's children and on the application's modal stack, and it
 * reports its closing and its children's memos to that owner. Owner notes memo types and sources,
 * and Below notes the presses that get through, so each test can see which gadget an event
 * reached. A GadgetMessageBox is built from pictures in the archive that MessageBoxTest::SetUp
 * opens, and is answered by its ok button or by Return.
 */
#include "InputFixture.h"

#include "gadgets/Button.h"
#include "gadgets/GadgetMessageBox.h"
#include "gadgets/PopUp.h"
#include "gadgets/StaticText.h"
#include "gadgets/TextInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Notes the memos it gets as "<type> <source>" and consumes them.
class Owner : public Gadget {
public:
    Owner() : Gadget("owner") {}
    bool HandleMemo(GadgetMemo& memo) override {
        // rfind with position 0 can only match at the start, so this is a prefix test: memos whose
        // type begins with "Mouse" are left out and only the rest are noted.
        if (std::string(memo.TypeName()).rfind("Mouse", 0) != 0) {
            memos.push_back(std::string(memo.TypeName()) + " " + memo.Source()->Name());
        }
        // Every memo counts as handled, the skipped mouse memos included.
        return true;
    }
    std::vector<std::string> memos;
};

// Notes the presses and releases that reach it.
class Below : public Gadget {
public:
    Below() : Gadget("below") {}
    // Coordinates come relative to the gadget: a click at screen (120, 200) on this gadget placed
    // at (100, 100) is noted as "down 20,100".
    void MouseDown(int x, int y, int) override { presses.push_back("down " + Point(x, y)); }
    void MouseUp(int x, int y, int) override { presses.push_back("up " + Point(x, y)); }
    std::vector<std::string> presses;

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

class PopUpTest : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        owner = Place<Owner>(host, 0, 0, 10, 10);
        below = Place<Below>(host, 100, 100, 200, 150);
        // The pop-up is not placed under host; the first test shows it under the root once shown.
        // Its area, (150, 120) to (230, 180), overlaps below's (100, 100) to (300, 250), so (120,
        // 200) is outside the pop-up but on below.
        popUp = new PopUp("menu", owner);
        popUp->MoveTo(150, 120);
        popUp->SetSize(80, 60);
        // Placed relative to the pop-up, the button lands at screen (160, 130) to (200, 150),
        // where the inside click at (170, 140) aims.
        inside = Place<Button>(popUp, 10, 10, 40, 20, "entry", nullptr);
    }
    void Show() {
        popUp->SetVisible(true);
        Step();
    }

    Owner* owner = nullptr;
    Below* below = nullptr;
    PopUp* popUp = nullptr;
    Button* inside = nullptr;
};

TEST_F(PopUpTest, ShowingPutsItInFrontOfEverythingAndOnTopOfTheModalStack) {
    Show();
    EXPECT_EQ(popUp->Parent(), root);
    EXPECT_EQ(root->FirstChild(), popUp);
    EXPECT_TRUE(popUp->IsShownInTree());
    EXPECT_THAT(app.ModalStack(), ElementsAre(popUp));
    popUp->SetVisible(true); // once on the stack, however often it is shown
    EXPECT_THAT(app.ModalStack(), ElementsAre(popUp));
}

TEST_F(PopUpTest, AClickOutsideClosesItTellsTheOwnerAndReachesNothingBelow) {
    Show();
    Click(120, 200); // on "below", outside the pop-up
    EXPECT_FALSE(popUp->IsShown());
    EXPECT_THAT(app.ModalStack(), IsEmpty());
    EXPECT_THAT(owner->memos, ElementsAre("PopDownMemo menu"));
    // The press that closed the pop-up is used up: below saw neither its press nor its release.
    EXPECT_THAT(below->presses, IsEmpty());
    EXPECT_FALSE(popUp->IsDead()); // the owner decides when it goes

    // The next click reaches the screen again.
    Click(120, 200);
    EXPECT_THAT(below->presses, ElementsAre("down 20,100", "up 20,100"));
}

TEST_F(PopUpTest, AClickInsideReachesItsChildrenAndTheirMemosGoToTheOwner) {
    Show();
    Click(170, 140); // on "entry"
    EXPECT_TRUE(popUp->IsShown());
    // The button's ClickMemo goes to owner although owner is not its parent, and the pop-up stays
    // open.
    EXPECT_THAT(owner->memos, ElementsAre("ClickMemo entry"));

    // Pressed inside and released outside: neither a click nor a close.
    Pointer(EventKind::MouseDown, 170, 140, kButtonLeft);
    // The press began on the button, so the release at (20, 20), outside the pop-up, neither
    // clicks the button nor counts as a click outside.
    Pointer(EventKind::MouseMove, 20, 20, kButtonLeft);
    Pointer(EventKind::MouseUp, 20, 20, kButtonLeft);
    EXPECT_TRUE(popUp->IsShown());
    EXPECT_THAT(owner->memos, ElementsAre("ClickMemo entry"));
}

TEST_F(PopUpTest, DestroyingItLeavesTheModalStackAtOnceAndSendsNothing) {
    Show();
    // Destroy, unlike a close, takes the pop-up off the modal stack with no PopDownMemo to the
    // owner.
    popUp->Destroy();
    EXPECT_THAT(app.ModalStack(), IsEmpty());
    EXPECT_THAT(owner->memos, IsEmpty());
    Click(120, 200); // the dead pop-up no longer stands in the way
    EXPECT_THAT(below->presses, ElementsAre("down 20,100", "up 20,100"));
}

TEST_F(PopUpTest, WhileShownItHasTheKeyboardAndEscapeDismissesIt) {
    auto* field = Place<TextInput>(host, 10, 260, 150, 20, "field");
    field->Focus();
    std::vector<int> handled;
    // The handler notes every key it sees and answers true only for the Down key.
    popUp->SetKeyHandler([&handled](const KeyEvent& key) {
        handled.push_back(key.virtualKey);
        return key.virtualKey == vk::kDown;
    });
    Show();
    Type("a");
    Key(vk::kDown);
    // Neither key reached the field, though the handler answered false for "a": while shown, the
    // pop-up keeps the keys whatever its handler returns.
    EXPECT_EQ(field->Text(), "");
    EXPECT_EQ(handled.size(), 2u);
    EXPECT_TRUE(popUp->IsShown());

    // Escape closes it just as an outside click does, with the same PopDownMemo to the owner.
    Key(vk::kEscape);
    EXPECT_FALSE(popUp->IsShown());
    EXPECT_THAT(owner->memos, ElementsAre("PopDownMemo menu"));
    Type("b"); // the field has the keyboard back
    EXPECT_EQ(field->Text(), "b");
}

class MessageBoxTest : public test::GadgetFixture {
protected:
    MessageBoxTest() : GadgetFixture(800, 600) {}
    void SetUp() override {
        GadgetFixture::SetUp();
        MountWith({{"helv22b.fnt", test::BuiltFont("helv22b")}});
        // The box's pictures come from this archive; a negative result stops the setup before any
        // box is built.
        ASSERT_GE(OpenArchive(std::string(VT2_DATA_DIR) + "/vt2h.slb"), 0);
        // A button behind where the box appears, covering (500, 450) to (600, 490); clicks at
        // (550, 470) aim at it.
        screen = test::Place<Button>(host, 500, 450, 100, 40, "screen", "Behind");
        screen->SetSounds(nullptr);
        Advance(1);
    }
    void Click(int x, int y) {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    Button* screen = nullptr;
};

TEST_F(MessageBoxTest, IsBuiltFromItsPicturesAndShowsAtOnce) {
    // Nothing places or shows the box: after one step it is already under the root, in front and
    // on the modal stack.
    auto* box = new GadgetMessageBox("notice", "dialog.jpg");
    box->SetMessage("Connection lost");
    Advance(1);
    EXPECT_EQ(box->Parent(), root);
    EXPECT_EQ(root->FirstChild(), box);
    EXPECT_TRUE(box->IsShownInTree());
    EXPECT_THAT(app.ModalStack(), ElementsAre(box));
    EXPECT_EQ(box->ScreenRect(), (Rect{35, 140, 35 + 365, 140 + 240}));
    auto* ok = static_cast<Button*>(box->FindGadget("ok", Button::kTypeName));
    auto* message = static_cast<StaticText*>(box->FindGadget("message", StaticText::kTypeName));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(message, nullptr);
    // ok is 60 x 26 at (288, 203) inside the box at (35, 140), so on screen it spans (323, 343) to
    // (383, 369).
    EXPECT_EQ(ok->ScreenRect(), (Rect{35 + 288, 140 + 203, 35 + 288 + 60, 140 + 203 + 26}));
    EXPECT_NE(ok->NormalImage(), nullptr);
    EXPECT_EQ(message->ScreenRect(), (Rect{35 + 19, 140 + 19, 35 + 19 + 323, 140 + 19 + 168}));
    EXPECT_EQ(message->FontName(), "helv22b.fnt");
    EXPECT_EQ(message->Text(), "Connection lost");
    // A second box with no message set shows "test", and both the root's child order and the modal
    // stack put it above the first.
    auto* fresh = new GadgetMessageBox("fresh", "dialog.jpg");
    EXPECT_EQ(fresh->Message()->Text(), "test");
    EXPECT_EQ(root->FirstChild(), fresh);
    EXPECT_THAT(app.ModalStack(), ElementsAre(box, fresh));
}

TEST_F(MessageBoxTest, BlocksTheScreenUntilOkIsClicked) {
    auto* box = new GadgetMessageBox("notice", "dialog.jpg");
    Advance(1);
    host->memos.clear();
    Click(550, 470); // a button of the screen, outside the box
    Click(100, 200); // the box's picture
    // The screen button's click was held off by the modal box, and the box's own picture makes no
    // ClickMemo.
    EXPECT_THAT(host->Only({"ClickMemo"}), IsEmpty());
    EXPECT_FALSE(box->IsDead());

    // The middle of ok: 323 + 30 = 353 across and 343 + 13 = 356 down.
    Click(35 + 288 + 30, 140 + 203 + 13); // "ok"
    // The click marks the box dead and takes it off the modal stack at once.
    EXPECT_TRUE(box->IsDead());
    EXPECT_THAT(app.ModalStack(), IsEmpty());
    Advance(1);
    Click(550, 470);
    // With the box gone, the screen button's click reaches host again.
    EXPECT_THAT(host->Only({"ClickMemo"}), ElementsAre("ClickMemo 1"));
}

TEST_F(MessageBoxTest, EnterAnswersItLikeOkAndOnlyTheBoxLeavesTheModalStack) {
    auto* under = new Gadget("under");
    // under is pushed before the box pushes itself on construction, and over after it, so the box
    // sits in the middle of the stack.
    app.PushModal(under);
    auto* box = new GadgetMessageBox("notice", "dialog.jpg");
    auto* over = new Gadget("over"); // stacked above the box after it showed
    app.PushModal(over);
    app.PushKey(vk::kReturn, '\r');
    app.Pass(); // no time passes: the box is dead but not yet deleted
    EXPECT_TRUE(box->IsDead());
    // Only the box left the stack; under and over keep their order.
    EXPECT_THAT(app.ModalStack(), ElementsAre(under, over));
    // under and over belong to no tree, so the test pops them and then deletes them itself.
    app.PopModal();
    app.PopModal();
    delete over;
    delete under;
}

} // namespace
} // namespace vt2
