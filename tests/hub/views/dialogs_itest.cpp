// The main screen's exit dialog and notice, in the hub: one exit dialog at a
// time, its buttons by the safe flag, modality, dragging, and the notice's
// Okay.

#include "gadgets/Button.h"
#include "hub/views/ExitDialog.h"
#include "hub/views/MsgDialog.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

namespace vt2 {
namespace {

// Drives the hub's exit dialog and notice straight through the root gadget, with a loopback server
// that only takes the hub's connection. SetUp starts the hub on the server's port and accepts it.
// The helpers count the live exit dialogs among the root's children, find the current one, and
// find its buttons by name. Each test shows a dialog, runs a Pass so the hub acts on it, then
// checks the placement, labels, the modal stack and whether a quit was requested.
class DialogsTest : public test::HubScreenFixture {
protected:
    // The port is the text after the last colon of the endpoint; the Pass gives the hub a turn
    // after the accept, before any test begins.
    void SetUp() override {
        HubScreenFixture::SetUp();
        const std::string endpoint = m_server.Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "key");
        ASSERT_TRUE(m_server.Accept());
        Pass();
    }

    int ExitDialogs() const {
        // Only the root's direct children are counted, and one marked dead is skipped, so a
        // replaced dialog that is still linked does not raise the count.
        int count = 0;
        for (Gadget* child = Root()->FirstChild(); child != nullptr; child = child->NextSibling()) {
            count += child->IsA(ExitDialog::kTypeName) && !child->IsDead() ? 1 : 0;
        }
        return count;
    }
    ExitDialog* Exit() const {
        return static_cast<ExitDialog*>(Root()->FindGadget(ExitDialog::kName, ExitDialog::kTypeName));
    }
    Button* ButtonOf(Gadget* dialog, const char* name) const {
        return static_cast<Button*>(dialog->FindGadget(name, Button::kTypeName));
    }

    test::LoopbackServer m_server;
};

TEST_F(DialogsTest, ShowingTheExitDialogTwiceLeavesOneAndItsButtonsFollowTheSafeFlag) {
    // The second call replaces the first dialog. Its safe flag of 1 leaves a single "Exit" button
    // at the bottom right and no Cancel.
    Root()->ShowExitDialog("first", 0);
    Root()->ShowExitDialog("second", 1);
    Pass();
    EXPECT_EQ(ExitDialogs(), 1);
    ASSERT_NE(Exit(), nullptr);
    EXPECT_EQ(Exit()->Message(), "second");
    EXPECT_EQ(m_hub->ModalStack(), std::vector<Gadget*>{Exit()}) << "the old one left the modal stack";
    EXPECT_EQ(Exit()->ScreenRect(), (Rect{150, 150, 450, 330}));
    Button* okay = ButtonOf(Exit(), "okay");
    ASSERT_NE(okay, nullptr);
    EXPECT_EQ(okay->Label(), "Exit");
    // The dialog spans 150..450 by 150..330, so this button ends one pixel inside its right and
    // bottom edges.
    EXPECT_EQ(okay->ScreenRect(), (Rect{349, 309, 449, 329}));
    EXPECT_EQ(ButtonOf(Exit(), "cancel"), nullptr);

    // With the flag at 0, okay moves to the bottom left as "Exit Anyway", and Cancel takes the
    // right-hand place.
    Root()->ShowExitDialog("unsafe", 0);
    Pass();
    okay = ButtonOf(Exit(), "okay");
    Button* cancel = ButtonOf(Exit(), "cancel");
    ASSERT_NE(okay, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(okay->Label(), "Exit Anyway");
    EXPECT_EQ(okay->ScreenRect(), (Rect{151, 309, 251, 329}));
    EXPECT_EQ(cancel->Label(), "Cancel");
    EXPECT_EQ(cancel->ScreenRect(), (Rect{349, 309, 449, 329}));
}

TEST_F(DialogsTest, CancelRemovesTheDialogAndOnlyTheExitButtonQuits) {
    Root()->ShowExitDialog("Really?", 0);
    Pass();
    // Cancel must close the dialog, empty the modal stack and leave no quit request.
    Click(ButtonOf(Exit(), "cancel"));
    Pass();
    EXPECT_EQ(ExitDialogs(), 0);
    EXPECT_TRUE(m_hub->ModalStack().empty());
    EXPECT_FALSE(m_hub->QuitRequested());

    Root()->ShowExitDialog("Server has disconnected", 1);
    Pass();
    Click(20, 20); // outside: the modal dialog keeps it
    EXPECT_FALSE(m_hub->QuitRequested());
    EXPECT_EQ(ExitDialogs(), 1);
    Click(ButtonOf(Exit(), "okay"));
    EXPECT_TRUE(m_hub->QuitRequested());
    EXPECT_TRUE(m_hub->Quitting());
}

TEST_F(DialogsTest, DraggingByTheFrameKeepsTheGrabOffset) {
    Root()->ShowExitDialog("Drag me", 1);
    Pass();
    // The grab at (160, 300) is 10, 150 from the corner at (150, 150). The final move to (420,
    // 500) puts the corner at (410, 350), whatever the moves before it did.
    Pointer(EventKind::MouseMove, 160, 300, 0);
    Pointer(EventKind::MouseDown, 160, 300, kButtonLeft);
    Pointer(EventKind::MouseMove, 100, 250, kButtonLeft);
    Pointer(EventKind::MouseMove, 420, 500, kButtonLeft);
    Pointer(EventKind::MouseUp, 420, 500, kButtonLeft);
    EXPECT_EQ(Exit()->ScreenRect(), (Rect{410, 350, 710, 530}))
        << "the corner stays 10, 150 from the pointer";
    // After the release, a move with no button held must not move the dialog.
    Pointer(EventKind::MouseMove, 100, 100, 0);
    EXPECT_EQ(Exit()->ScreenRect().left, 410) << "released";
    EXPECT_FALSE(m_hub->QuitRequested());
}

TEST_F(DialogsTest, TheNoticeIsNotModalAndOkayClosesIt) {
    Root()->ShowNotice("Mouse Mode option set to Arcade style.");
    Pass();
    auto* notice = static_cast<MsgDialog*>(Root()->FindGadget("notice", MsgDialog::kTypeName));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->ScreenRect(), (Rect{100, 100, 400, 280}));
    // Unlike the exit dialog, the notice is never placed on the modal stack.
    EXPECT_TRUE(m_hub->ModalStack().empty());
    EXPECT_EQ(ButtonOf(notice, "okay")->Label(), "Okay");
    Click(ButtonOf(notice, "okay"));
    Pass();
    EXPECT_EQ(Root()->FindGadget("notice"), nullptr);
    EXPECT_FALSE(m_hub->QuitRequested());
}

} // namespace
} // namespace vt2
