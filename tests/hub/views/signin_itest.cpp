// The sign-in dialog in the hub, against a loopback server the test plays:
// its layout, the keys and buttons, the waiting state, the server's answers
// and the sign-in it remembers.

#include "gadgets/Button.h"
#include "gadgets/StaticText.h"
#include "gadgets/TextInput.h"
#include "hub/core/LoginRecord.h"
#include "hub/views/SignInDialog.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

const std::string kNewAccount = "OB\tnewacct\tNew Account\t1";

// Each test calls Open first: the hub connects to m_server, the loopback endpoint the test plays,
// and the helpers below only work once the dialog exists.
class SignInTest : public test::HubScreenFixture {
protected:
    // Starts the hub without a key; the server's version line opens the dialog.
    void Open(const std::string& key = {}) {
        // StartHub takes only the port, the text after the last colon of the endpoint: "host:5123"
        // gives "5123".
        const std::string endpoint = m_server.Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), key);
        // Lines cannot be read or sent until the hub's connection has been accepted, so a failed
        // accept stops the test here.
        ASSERT_TRUE(m_server.Accept());
        // With a key the main screen is built at once and reports the display setting.
        EXPECT_EQ(m_server.Lines(),
                  key.empty() ? (Lines{"V\t47", "Vb\tnone"}) : (Lines{"V\t47", "Vb\tnone", "Opt\t"}));
        // The server's answer to the version line; without a key this is what brings up the
        // dialog.
        m_server.Send("V\t1\n");
        if (key.empty()) {
            // The assertion stops the test if the dialog never comes, because Account, Password,
            // Result and Child dereference Dialog() unchecked.
            ASSERT_TRUE(PumpUntil([&] { return Dialog() != nullptr; }));
        } else {
            // With a key, the hub signs in with the key alone: the session reaches LoginSent and
            // the only line sent is "A", a tab and the key.
            ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::LoginSent; }));
            EXPECT_EQ(m_server.Lines(), (Lines{"A\t" + key}));
        }
    }
    // This is the only helper that tolerates a missing root or dialog; tests use it to wait for
    // the dialog to appear or to go.
    SignInDialog* Dialog() const { return Root() != nullptr ? Root()->FindSignInDialog() : nullptr; }
    TextInput* Account() const { return Dialog()->AccountInput(); }
    TextInput* Password() const { return Dialog()->PasswordInput(); }
    std::string Result() const { return Dialog()->Result()->Text(); }
    Gadget* Child(const char* name) const { return Dialog()->FindGadget(name); }

    // What the hub sent since the last call, up to and including the web page
    // request that the New button sends: whatever the hub was going to send
    // before it is there by then.
    Lines SentBeforeNew() {
        // Clicking New on every call gives a fixed last line to wait for, so a test can prove that
        // no sign-in line was sent when kNewAccount is all that arrives.
        Click(Child("new"));
        Lines sent;
        // At most three reads, each stopping once the last line is kNewAccount; if it never comes,
        // the lines gathered so far are returned and the caller's comparison fails.
        for (int i = 0; i < 3 && (sent.empty() || sent.back() != kNewAccount); ++i) {
            const Lines more = m_server.Lines();
            sent.insert(sent.end(), more.begin(), more.end());
        }
        return sent;
    }
    // The server turns the sign-in down.
    void Refuse(const std::string& text) {
        // Result must equal this exact text before the wait ends; when a previous refusal already
        // left the same text, the condition could hold before this answer is handled.
        m_server.Send("L\tF\t" + text + "\n");
        ASSERT_TRUE(PumpUntil([&] { return !Dialog()->Waiting() && Result() == text; }));
    }
    void StoreRemembered(const std::string& account, const std::string& password) {
        // LoginRecord::Encode can fail; the test stops then rather than store nothing.
        const auto value = LoginRecord::Encode(account, password, 0x33, "3f2643a35331448bc09d0baa96dec29a");
        ASSERT_TRUE(value);
        // The value must be stored before Open, since the dialog fills both fields from it when it
        // opens.
        ASSERT_TRUE(HubApplication::WriteHubValue(LoginRecord::kValueName, *value));
    }

    test::LoopbackServer m_server;
};

TEST_F(SignInTest, OpensWithItsLayoutAndTheRememberedSignIn) {
    // Stored before Open so the dialog opens with these texts already filled in.
    StoreRemembered("rookie", "secret7");
    Open();
    struct Place {
        const char* name;
        Rect screen;
    };
    EXPECT_EQ(Dialog()->ScreenRect(), (Rect{100, 100, 596, 377}));
    EXPECT_TRUE(Dialog()->IsShownInTree());
    // Every rectangle is in screen coordinates, with the dialog's top-left corner at (100, 100).
    for (const Place& p : std::vector<Place>{{"AccountInput", {278, 136, 572, 173}},
                                             {"PasswordInput", {278, 214, 572, 251}},
                                             {"Result", {125, 300, 319, 700}},
                                             {"okay", {505, 281, 585, 309}},
                                             {"exit", {505, 313, 585, 341}},
                                             {"new", {344, 281, 424, 309}}}) {
        // Stops this iteration before ScreenRect would be called on a missing gadget.
        ASSERT_NE(Child(p.name), nullptr) << p.name;
        EXPECT_EQ(Child(p.name)->ScreenRect(), p.screen) << p.name;
    }
    EXPECT_EQ(Account()->Text(), "rookie");
    EXPECT_EQ(Password()->Text(), "secret7");
    EXPECT_TRUE(Account()->HasFocus());
    EXPECT_TRUE(Password()->IsPassword());
    EXPECT_FALSE(Account()->IsPassword());
    EXPECT_EQ(Account()->MaxLength(), 16);
    EXPECT_EQ(Password()->MaxLength(), 16);
    // The two fields form a ring of two, so Tab moves back and forth between them.
    EXPECT_EQ(Password()->RingNext(), Account());
    EXPECT_EQ(Account()->RingNext(), Password());
    EXPECT_EQ(Result(), "Enter your account and password.");
}

TEST_F(SignInTest, KeysAndButtonsSignInOnlyWhenTheTextsAllowIt) {
    Open();
    enum Action { Enter, Tab, Okay };
    struct Case {
        const char* what;
        const char* account;
        const char* password;
        bool inPassword; // the field that has the focus
        Action action;
        bool signsIn;
        bool focusAfterInPassword; // when nothing is sent
    };
    // Enter and Okay follow different rules: Enter from the password field wants at least 3
    // password characters, Okay takes a 1-character one, and in every row an empty password sends
    // nothing.
    const std::vector<Case> cases = {
        {"Enter in the password field, 3 characters", "pilot", "abc", true, Enter, true, false},
        {"Enter in the password field, 2 characters", "pilot", "ab", true, Enter, false, true},
        {"Okay with a 2-character password", "pilot", "ab", true, Okay, true, false},
        {"Okay with a 1-character password", "pilot", "a", false, Okay, true, false},
        {"Enter in the account field, 3 characters, no password", "abc", "", false, Enter, false, true},
        {"Enter in the account field with a password", "pilot", "abc", false, Enter, true, false},
        {"Enter in the account field, 2 characters", "ab", "", false, Enter, false, false},
        {"Enter in the account field, empty account", "", "abc", false, Enter, false, false},
        {"Tab from the account field", "pilot", "abc", false, Tab, false, true},
        {"Tab from the password field", "pilot", "abc", true, Tab, false, false},
        {"Enter in the password field, empty account", "", "abc", true, Enter, true, false},
        {"Okay without an account", "", "abc", true, Okay, false, true},
        {"Okay without a password", "pilot", "", false, Okay, false, false},
    };
    // Each refusal gets a new text, "Refused 1", "Refused 2" and so on, so Refuse cannot end on
    // the text the previous case left.
    int refusal = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Account()->SetText(c.account);
        Password()->SetText(c.password);
        (c.inPassword ? Password() : Account())->Focus();
        switch (c.action) {
        case Enter:
            Key(vk::kReturn);
            break;
        case Tab:
            Key(vk::kTab);
            break;
        case Okay:
            Click(Child("okay"));
            break;
        }
        // The focus and waiting checks come before SentBeforeNew, since clicking New could move
        // the focus.
        if (!c.signsIn) {
            EXPECT_EQ(Password()->HasFocus(), c.focusAfterInPassword);
            EXPECT_FALSE(Dialog()->Waiting());
        }
        // New is clicked in every case; getting kNewAccount alone proves that no "A" line went out
        // first.
        const Lines sent = SentBeforeNew();
        if (!c.signsIn) {
            EXPECT_EQ(sent, (Lines{kNewAccount}));
            continue;
        }
        // A sign-in is sent as "A", the account and the password, split by tabs.
        EXPECT_EQ(sent, (Lines{std::string("A\t") + c.account + "\t" + c.password, kNewAccount}));
        EXPECT_TRUE(Dialog()->Waiting());
        // The refusal keeps the account, empties the password and shows the text.
        const std::string text = "Refused " + std::to_string(++refusal);
        Refuse(text);
        EXPECT_EQ(Account()->Text(), c.account);
        EXPECT_EQ(Password()->Text(), "");
        EXPECT_TRUE(Account()->HasFocus());
        // AwaitingLogin again, so the next case can sign in on the same connection.
        EXPECT_EQ(Session()->State(), SessionState::AwaitingLogin);
    }
}

TEST_F(SignInTest, WhileWaitingNothingMoreIsSentAndTheConnectionStays) {
    Open();
    Account()->SetText("pilot");
    Password()->SetText("secret");
    Password()->Focus();
    Key(vk::kReturn);
    ASSERT_TRUE(Dialog()->Waiting());
    // Enter in either field and Okay (a double click, say) send nothing more:
    // a second sign-in would make the session drop the connection.
    Key(vk::kReturn);
    Account()->Focus();
    Key(vk::kReturn);
    Click(Child("okay"));
    Click(Child("okay"));
    // Five attempts while waiting produce exactly one "A" line.
    EXPECT_EQ(SentBeforeNew(), (Lines{"A\tpilot\tsecret", kNewAccount}));
    EXPECT_EQ(Session()->State(), SessionState::LoginSent);

    // After a refusal the dialog accepts one more sign-in, again sent once.
    Refuse("Unknown account or wrong password.");
    Password()->SetText("secret");
    Click(Child("okay"));
    EXPECT_EQ(SentBeforeNew(), (Lines{"A\tpilot\tsecret", kNewAccount}));
}

TEST_F(SignInTest, SignInIsRememberedAndTheSameTextsAreWrittenOnce) {
    Open();
    EXPECT_EQ(Account()->Text(), "") << "nothing remembered yet";
    Account()->SetText("rookie");
    Password()->SetText("secret7");
    // The record is written at the click, before the server has answered.
    Click(Child("okay"));
    LoginRecord record;
    record.Load();
    EXPECT_EQ(record.Account(), "rookie");
    EXPECT_EQ(record.Password(), "secret7");

    Refuse("Try again");
    // A marker in place of the record shows whether the next click writes it again.
    const std::vector<uint8_t> marker{0x01};
    ASSERT_TRUE(HubApplication::WriteHubValue(LoginRecord::kValueName, marker));
    Password()->SetText("secret7");
    Click(Child("okay"));
    // The account and password are unchanged, so nothing is written and the marker stays.
    EXPECT_EQ(HubApplication::ReadHubValue(LoginRecord::kValueName), marker) << "the same texts again";
    Refuse("Try again");
    Password()->SetText("other");
    Click(Child("okay"));
    record.Load();
    EXPECT_EQ(record.Password(), "other");
}

TEST_F(SignInTest, SuccessReplacesTheDialogWithTheMainScreen) {
    Open();
    EXPECT_FALSE(Root()->OnMainScreen());
    // The server's success answer; the dialog goes and the main screen takes its place.
    m_server.Send("L\tD\n");
    ASSERT_TRUE(PumpUntil([&] { return Dialog() == nullptr; }));
    EXPECT_TRUE(Root()->OnMainScreen());
}

TEST_F(SignInTest, ExitEndsTheHub) {
    Open();
    Click(Child("exit"));
    EXPECT_TRUE(m_hub->QuitRequested());
}

TEST_F(SignInTest, RefusedSessionKeyOpensTheDialogWithTheServersText) {
    // With a key the main screen comes first, and the dialog opens only when the server refuses
    // that key.
    Open("stale-key");
    ASSERT_TRUE(Root()->OnMainScreen());
    m_server.Send("L\tF\tThat session key is not valid on this server.\n");
    ASSERT_TRUE(PumpUntil([&] { return Dialog() != nullptr; }));
    EXPECT_EQ(Result(), "That session key is not valid on this server.");
    Account()->SetText("pilot");
    Password()->SetText("secret");
    Click(Child("okay"));
    // After the key is refused, a normal sign-in works and is sent only once.
    EXPECT_EQ(SentBeforeNew(), (Lines{"A\tpilot\tsecret", kNewAccount}));
}

} // namespace
} // namespace vt2
