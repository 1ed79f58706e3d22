// Signing in with an account on vt2hubd --accounts: a new pilot registers and
// picks a call-sign; the next time the dialog remembers the sign-in, a wrong
// password brings the server's text, and the right one lets the pilot in.

#include "gadgets/StaticText.h"
#include "gadgets/TextInput.h"
#include "hub/views/CallSignDialog.h"
#include "hub/views/SignInDialog.h"
#include "tests/hub/views/HubScreenFixture.h"

namespace vt2 {
namespace {

// Each accessor first checks Root(), so PumpUntil predicates can poll them before any root exists
// and simply see null.
class AccountsTest : public test::HubScreenFixture {
protected:
    SignInDialog* SignIn() const { return Root() != nullptr ? Root()->FindSignInDialog() : nullptr; }
    CallSignDialog* CallSign() const { return Root() != nullptr ? Root()->FindCallSignDialog() : nullptr; }
    // All four conditions must hold at once: the session is Ready, neither dialog is open, and the
    // main screen is showing.
    bool SignedIn() const {
        return Session()->State() == SessionState::Ready && SignIn() == nullptr && CallSign() == nullptr &&
               Root()->OnMainScreen();
    }
    void OpenSignIn(const test::HubServer& server) {
        StartHub(server.Port());
        ASSERT_TRUE(PumpUntil([&] { return SignIn() != nullptr; }));
    }
};

TEST_F(AccountsTest, NewPilotRegistersThenSignsInAgainAfterAWrongPassword) {
    // The server keeps its accounts in the test directory and accepts new ones; an empty port
    // means it did not start, and its output explains why.
    test::HubServer server(m_dir, {}, {"--accounts", m_dir / "pilots.txt", "--open-registration"});
    ASSERT_FALSE(server.Port().empty()) << server.Output();

    OpenSignIn(server);
    EXPECT_EQ(SignIn()->AccountInput()->Text(), "");
    Type("rookie");
    Key(vk::kTab);
    Type("secret7");
    Key(vk::kReturn);
    // A newly registered account is not let in straight away: the call-sign dialog comes first.
    ASSERT_TRUE(PumpUntil([&] { return CallSign() != nullptr; }));
    EXPECT_EQ(CallSign()->Message()->Text(), "Welcome, new pilot. Please enter your pilot call-sign.");
    Type("Ace");
    Key(vk::kReturn);
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
    StopHub();

    OpenSignIn(server);
    // The second start against the same server finds the account and password from the first
    // sign-in already filled in.
    EXPECT_EQ(SignIn()->AccountInput()->Text(), "rookie");
    EXPECT_EQ(SignIn()->PasswordInput()->Text(), "secret7");
    // Tab moves to the password, End puts the caret after its text, and seven backspaces erase the
    // seven characters of "secret7".
    Key(vk::kTab);
    Key(vk::kEnd);
    for (int i = 0; i < 7; ++i) {
        Key(vk::kBack);
    }
    Type("wrong77");
    Key(vk::kReturn);
    // The refusal empties the password but keeps the account name, and the keyboard goes back to
    // the account input.
    ASSERT_TRUE(PumpUntil([&] { return !SignIn()->Waiting() && SignIn()->PasswordInput()->Text().empty(); }));
    EXPECT_EQ(SignIn()->Result()->Text(), "Unknown account or wrong password.");
    EXPECT_EQ(SignIn()->AccountInput()->Text(), "rookie");
    EXPECT_TRUE(SignIn()->AccountInput()->HasFocus());

    // From the account input, Tab reaches the password input, which is empty now.
    Key(vk::kTab);
    Type("secret7");
    Key(vk::kReturn);
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
    StopHub();

    const std::string log = server.Log();
    // The server's log names the pilot by call-sign, not by account, both when registering and
    // when signing in later.
    EXPECT_NE(log.find("registered as Ace"), std::string::npos) << log;
    EXPECT_NE(log.find("signed in as Ace"), std::string::npos) << log;
}

} // namespace
} // namespace vt2
