// The games list talking to the server through a session on a loopback
// socket: a press on a team asks to join it, and what the list cannot show is
// reported.

#include "GamesFixture.h"

#include "hub/protocol/GameProto.h"
#include "net/Net.h"
#include "tests/hub/protocol/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vt2 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using Lines = std::vector<std::string>;

// Tests the games list against a loopback server through a real HubSession, on the session's lines
// rather than on screen. Before the list is made, the session connects and the server reads the
// two version lines. The list is then tied to the session. Each test adds games with Update, lets
// time pass with Advance, and either clicks entries or sends game types. It then checks the
// server's lines, the selection, and the click memos the host records.
class GamesSessionTest : public test::GamesFixture {
protected:
    // Runs once for the whole suite: it sets VT2_OPEN_PAUSE_MS to 0 and starts the network layer
    // before any session is made.
    static void SetUpTestSuite() {
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        NetStartup();
    }

    void SetUp() override {
        GamesFixture::SetUp();
        MountAll();
        ASSERT_TRUE(m_session.Connect());
        ASSERT_TRUE(m_server.Accept());
        // The version lines are read here, so each test's checks of m_server.Lines() start empty.
        ASSERT_THAT(m_server.Lines(), ElementsAre("V\t47", "Vb\tnone"));
        list = MakeList();
        list->SetSession(&m_session);
    }

    // A press and release of the left button at (x, y) of an entry.
    void ClickOn(const VT2HGame* game, int x, int y) {
        // Turns a point given relative to the entry into screen coordinates. The pointer moves
        // there first, then presses and releases at the same spot.
        const int sx = game->ScreenRect().left + x, sy = game->ScreenRect().top + y;
        Move(sx, sy);
        Press(sx, sy);
        Release(sx, sy);
    }

    test::LoopbackServer m_server;
    // Members are built in declaration order, so m_server must come before m_session, which takes
    // its endpoint.
    HubSession m_session{m_server.Endpoint(), "none"};
    VT2HGames* list = nullptr;
};

TEST_F(GamesSessionTest, APressOnATeamAsksToJoinItAndSelectsTheGame) {
    // Games 12 and 23 get four entries each and 17 gets two, matching the team indexes 0–3 and 0–1
    // clicked below.
    Update(list, 12, 0, {{1, 8}, {1, 8}, {1, 8}, {1, 8}});
    Update(list, 17, 1, {{1, 6}, {1, 6}});
    Update(list, 23, 2, {{1, 8}, {1, 8}, {1, 8}, {1, 8}});
    Advance(1);
    struct Case {
        int number;
        int x, y;
        int team;
        const char* line;
    };
    int clicks = 0;
    // Each case gives a point inside the entry, the team index it must select, and the single line
    // the server must read. Every click, team or not, adds one ClickMemo.
    for (const Case& c : std::vector<Case>{{12, 5, 5, 0, "GS\t12\tred"},
                                           {12, 30, 5, 1, "GS\t12\tgreen"},
                                           {12, 5, 25, 2, "GS\t12\tblue"},
                                           {12, 40, 25, 3, "GS\t12\tblack"},
                                           {17, 5, 5, 0, "GS\t17\tred"},
                                           {17, 40, 28, 1, "GS\t17\tgreen"}, // below the diagonal
                                           {23, 40, 25, 3, "GS\t23\tblack"}}) {
        VT2HGame* game = list->FindGame(c.number);
        ASSERT_NE(game, nullptr);
        ClickOn(game, c.x, c.y);
        EXPECT_THAT(m_server.Lines(), ElementsAre(c.line)) << c.number << " at " << c.x << "," << c.y;
        EXPECT_EQ(list->SelectedGame(), game);
        EXPECT_EQ(game->SelectedTeam(), c.team);
        EXPECT_EQ(host->Only({"ClickMemo"}).size(), static_cast<size_t>(++clicks));
    }

    // On the texts beside the picture: the game is chosen, but no team.
    VT2HGame* four = list->FindGame(12);
    // x = 100 falls on the texts, so no line is sent. The game is selected and keeps team 3 from
    // the earlier click on it.
    ClickOn(four, 100, 10);
    EXPECT_THAT(m_server.Lines(), IsEmpty());
    EXPECT_EQ(list->SelectedGame(), four);
    EXPECT_EQ(four->SelectedTeam(), 3) << "the team chosen before stays";
    EXPECT_EQ(host->Only({"ClickMemo"}).size(), static_cast<size_t>(++clicks));
}

TEST_F(GamesSessionTest, ATypeThatCannotBeShownIsReportedAndTheSessionGoesOn) {
    Update(list, 12, 0, {{1, 1}});
    EXPECT_THAT(m_server.Lines(), IsEmpty());
    // Game 12 was added with type 0, so sending type 2 for it is reported instead of applied.
    Update(list, 12, 2, {{2, 2}});
    EXPECT_THAT(m_server.Lines(), ElementsAre("?\tcan't change game type"));
    Update(list, 30, 3, {{1, 1}});
    // Types 3 and -7 for new games are each reported, with any number after "Games,". Neither game
    // is added, so only game 12 stays in the list and the session stays connected.
    Update(list, 31, -7, {{1, 1}});
    const Lines reports = m_server.Lines();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[0], MatchesRegex("\\?\tGames,[0-9]+: Invalid Game Type 3"));
    EXPECT_THAT(reports[1], MatchesRegex("\\?\tGames,[0-9]+: Invalid Game Type -7"));
    EXPECT_EQ(list->RowCount(), 1);
    EXPECT_NE(m_session.State(), SessionState::Disconnected);
}

} // namespace
} // namespace vt2
