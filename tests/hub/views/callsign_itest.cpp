// The call-sign dialog in the hub, against a loopback server the test plays:
// its layout, the three-letter rule, the waiting state, the server's retry and
// acceptance, and the main screen's panes kept from the pointer meanwhile.

#include "gadgets/StaticText.h"
#include "gadgets/TextInput.h"
#include "hub/views/CallSignDialog.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

// The main screen's parts the dialog deals with, by the names it finds them by.
const std::vector<std::string> kKeptFromPointer = {"ChatOut", "GamesListBox", "ChatInput", "Planet",
                                                   "HUB_Play_Button"};
const std::vector<std::string> kPanes = {"Info", "DualInfo", "TabInfo", "CanvasInfo"};

class CallSignTest : public test::HubScreenFixture {
protected:
    // Signs in with a key: the main screen is there at once.
    void SetUp() override {
        HubScreenFixture::SetUp();
        const std::string endpoint = m_server.Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "newkey");
        ASSERT_TRUE(m_server.Accept());
        m_server.Send("V\t1\n");
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::LoginSent; }));
        // The main screen, built at once for the key, has reported the display setting.
        EXPECT_EQ(m_server.Lines(), (Lines{"V\t47", "Vb\tnone", "Opt\t", "A\tnewkey"}));
        m_server.Send("L\tD\nR\tN\tWelcome, new pilot.\n");
        ASSERT_TRUE(PumpUntil([&] { return Dialog() != nullptr; }));
    }

    CallSignDialog* Dialog() const { return Root()->FindCallSignDialog(); }
    TextInput* Name() const { return Dialog()->NameInput(); }
    std::string Message() const { return Dialog()->Message()->Text(); }
    Gadget* Child(const char* name) const { return Dialog()->FindGadget(name); }
    Gadget* Part(const std::string& name) const { return Root()->FindPane(name.c_str()); }

    // What the hub sent, up to and including the cancel that the Cancel button
    // sends: whatever the hub was going to send before it is there by then.
    Lines SentBeforeCancel() {
        Click(Child("cancel"));
        Lines sent;
        for (int i = 0; i < 3 && (sent.empty() || sent.back() != "Rx"); ++i) {
            const Lines more = m_server.Lines();
            sent.insert(sent.end(), more.begin(), more.end());
        }
        return sent;
    }
    // Presses on every part the dialog keeps from the pointer; true when none
    // of them is hit (nor takes the keyboard).
    bool PartsIgnoreThePointer() {
        Part("ChatOut")->Focus(); // away from the chat input
        for (const std::string& name : kKeptFromPointer) {
            const Rect& r = Part(name)->ScreenRect();
            const Gadget* hit = m_hub->FindGadgetAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            if (hit != nullptr && (hit == Part(name) || hit->IsDescendantOf(Part(name)))) {
                return false;
            }
            Click(Part(name));
        }
        return !Root()->ChatInput()->HasFocus();
    }

    test::LoopbackServer m_server;
};

TEST_F(CallSignTest, OpensOverTheMainScreenWithTheServersText) {
    EXPECT_TRUE(Root()->OnMainScreen());
    EXPECT_EQ(Dialog()->ScreenRect(), (Rect{100, 100, 595, 379}));
    struct Place {
        const char* name;
        Rect screen;
    };
    for (const Place& p : std::vector<Place>{{"NameInput", {245, 140, 570, 170}},
                                             {"NameMessage", {123, 225, 472, 356}},
                                             {"okay", {505, 222, 585, 250}},
                                             {"cancel", {505, 254, 585, 282}}}) {
        ASSERT_NE(Child(p.name), nullptr) << p.name;
        EXPECT_EQ(Child(p.name)->ScreenRect(), p.screen) << p.name;
    }
    EXPECT_TRUE(Name()->HasFocus());
    EXPECT_EQ(Name()->MaxLength(), 16);
    EXPECT_EQ(Message(), "Welcome, new pilot.");
    for (const std::string& pane : kPanes) {
        EXPECT_FALSE(Part(pane)->IsShown()) << pane;
    }
    EXPECT_TRUE(PartsIgnoreThePointer());

    // Opened on its own, before the server's text, it shows its own.
    Dialog()->Destroy();
    Pass();
    Root()->RegistrationNeeded();
    EXPECT_EQ(Message(), "Plese enter your pilot call-sign now.");
}

TEST_F(CallSignTest, NamesOfThreeOrMoreAreSentAndShorterOnesExplained) {
    Name()->SetText("ab");
    Click(Child("okay"));
    EXPECT_EQ(Message(), "Welcome, new pilot.") << "Okay says nothing about a short name";
    Key(vk::kReturn);
    EXPECT_EQ(Message(), "Callsign must be at least 3 letters");
    Key(vk::kTab);
    EXPECT_FALSE(Dialog()->Waiting());
    EXPECT_EQ(SentBeforeCancel(), (Lines{"Rx"}));

    Name()->SetText("Ace");
    Key(vk::kTab);
    EXPECT_EQ(SentBeforeCancel(), (Lines{"Rx"})) << "Tab never proposes";
    Key(vk::kReturn);
    EXPECT_EQ(Message(), "Checking...");
    EXPECT_TRUE(Dialog()->Waiting());
    EXPECT_EQ(SentBeforeCancel(), (Lines{"R\tN\tAce", "Rx"})) << "Cancel still sends while waiting";

    // While the server checks, Enter and Okay send nothing.
    Key(vk::kReturn);
    Click(Child("okay"));
    EXPECT_EQ(SentBeforeCancel(), (Lines{"Rx"}));
}

TEST_F(CallSignTest, TurnedDownNameMayBeFollowedByAnother) {
    Name()->SetText("Ace");
    Click(Child("okay"));
    EXPECT_EQ(Message(), "Checking...");
    m_server.Send("R\tF\tThe call-sign Ace is taken. Choose another one.\n");
    ASSERT_TRUE(PumpUntil([&] { return !Dialog()->Waiting(); }));
    EXPECT_EQ(Message(), "The call-sign Ace is taken. Choose another one.");
    EXPECT_EQ(Name()->Text(), "");
    Type("Bob");
    Key(vk::kReturn);
    EXPECT_EQ(SentBeforeCancel(), (Lines{"R\tN\tAce", "R\tN\tBob", "Rx"}));
}

TEST_F(CallSignTest, AcceptedNameClosesTheDialogAndGivesThePointerBack) {
    // The information panes get the pointer back too, whoever took it.
    for (const char* pane : {"Info", "DualInfo", "TabInfo"}) {
        Part(pane)->SetPointerEnabled(false);
    }
    Type("Ace");
    Key(vk::kReturn);
    m_server.Send("R\tD\tWelcome to the hub, Ace.\n");
    ASSERT_TRUE(PumpUntil([&] { return Dialog() == nullptr; }));
    EXPECT_EQ(Session()->State(), SessionState::Ready);
    EXPECT_TRUE(Root()->ChatInput()->HasFocus());
    for (const char* name : {"ChatOut", "GamesListBox", "ChatInput", "Planet", "HUB_Play_Button", "Info",
                             "DualInfo", "TabInfo"}) {
        EXPECT_FALSE(Part(name)->HasFlag(Gadget::kIgnoresPointer)) << name;
    }
    for (const std::string& pane : kPanes) {
        EXPECT_FALSE(Part(pane)->IsShown()) << pane << " stays hidden until the server shows it";
    }
    EXPECT_FALSE(PartsIgnoreThePointer());
}

} // namespace
} // namespace vt2
