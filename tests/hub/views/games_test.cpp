// The games list: pod geometry, the order of the entries, what the server's
// updates do to them, how their pods, counts and highlights are drawn, and
// the count-down. VT2_UPDATE_GOLDEN=1 writes the expected list picture anew.

#include "GamesFixture.h"

#include "device/Codec.h"
#include "gadgets/ScrollBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace vt2 {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// The fixture adds nothing to test::GamesFixture; the tests below build lists and games only
// through its helpers, such as MountAll, MakeList, Update and Advance.
class GamesTest : public test::GamesFixture {};

// The 150x32 case is the size an entry reports when it has no picture (see the test on missing
// pictures), so its areas then span the whole entry rather than a picture.
TEST(PodGeometryTest, AreasCellsAndOriginsFollowThePicture) {
    struct Case {
        int w, h;
        int qw, qh, cw, ch;
    };
    for (const Case& c : std::vector<Case>{{48, 32, 21, 13, 6, 3},   // the arena pictures
                                           {150, 32, 72, 13, 23, 3}, // no picture: the entry itself
                                           {5, 5, 0, 0, -1, -1}}) {  // degenerate, truncated toward zero
        // All four derived sizes are compared in one vector so a failure prints every one of them
        // together with the picture size.
        const PodGeometry g = PodGeometry::For(c.w, c.h);
        EXPECT_EQ((std::vector<int>{g.areaWidth, g.areaHeight, g.cellWidth, g.cellHeight}),
                  (std::vector<int>{c.qw, c.qh, c.cw, c.ch}))
            << c.w << "x" << c.h;
    }

    // From here on every position assumes the 48x32 arena picture, whose areas are 21x13 and start
    // two pixels in.
    const PodGeometry g = PodGeometry::For(48, 32);
    struct Origin {
        int type, slot;
        Point at;
    };
    // Four-team games (types 0 and 2) put slots in quadrants: the second column starts at 25 = 2 +
    // 21 + 2 and the second row at 17 = 2 + 13 + 2. Two-team games (type 1) put slots 0 and 2 in
    // the upper-left corner and slots 1 and 3 in the lower-right.
    for (const Origin& o : std::vector<Origin>{{0, 0, {2, 2}},
                                               {0, 1, {25, 2}},
                                               {0, 2, {2, 17}},
                                               {0, 3, {25, 17}},
                                               {2, 3, {25, 17}},
                                               {1, 0, {2, 2}},
                                               {1, 2, {2, 2}},
                                               {1, 1, {25, 17}},
                                               {1, 3, {25, 17}}}) {
        Point p;
        std::string error;
        ASSERT_TRUE(g.AreaOrigin(o.type, o.slot, &p, &error)) << error;
        EXPECT_EQ(p, o.at) << "type " << o.type << " slot " << o.slot;
    }

    struct Offset {
        int type, slot, pod;
        Point at;
    };
    // Offsets are relative to the area origin and depend on the slot, so one pod index lands in
    // different places per corner. Type 2 gives the same offset as type 0, while type 1 reaches
    // pod 14 and can give negative offsets, such as (-14, 9) for slot 3 pod 13.
    for (const Offset& o : std::vector<Offset>{{0, 0, 0, {0, 0}},
                                               {0, 0, 4, {14, 0}},
                                               {0, 0, 14, {0, 16}},
                                               {0, 1, 0, {14, 0}},
                                               {0, 1, 1, {14, 4}},
                                               {0, 1, 4, {14, 8}},
                                               {0, 2, 1, {0, 5}},
                                               {0, 2, 2, {7, 9}},
                                               {0, 3, 0, {14, 9}},
                                               {0, 3, 3, {7, 5}},
                                               {2, 1, 4, {14, 8}},
                                               {1, 0, 13, {28, 0}},
                                               {1, 2, 13, {28, 0}},
                                               {1, 3, 13, {-14, 9}},
                                               {1, 1, 14, {14, -7}}}) {
        Point p;
        std::string error;
        ASSERT_TRUE(g.PodOffset(o.type, o.slot, o.pod, &p, &error)) << error;
        EXPECT_EQ(p, o.at) << "type " << o.type << " slot " << o.slot << " pod " << o.pod;
    }

    struct Bad {
        int type, slot, pod;
        const char* error;
    };
    // Valid pods run 0 to 14, teams 0 to 3 and types 0 to 2; each failure returns false and fills
    // the error, whose number after "Games," is matched as any digits.
    for (const Bad& b : std::vector<Bad>{{0, 0, 15, "Games,[0-9]+: Internal pod error 15"},
                                         {1, 3, -1, "Games,[0-9]+: Internal pod error -1"},
                                         {0, 4, 0, "Games,[0-9]+: Invalid team 4"},
                                         {2, -1, 0, "Games,[0-9]+: Invalid team -1"},
                                         {3, 0, 0, "Games,[0-9]+: Invalid Game Type 3"}}) {
        Point p;
        std::string error;
        EXPECT_FALSE(g.PodOffset(b.type, b.slot, b.pod, &p, &error));
        EXPECT_THAT(error, MatchesRegex(b.error));
    }
    Point p;
    std::string error;
    // AreaOrigin rejects an unknown type with the same message as PodOffset.
    EXPECT_FALSE(g.AreaOrigin(-1, 0, &p, &error));
    EXPECT_THAT(error, MatchesRegex("Games,[0-9]+: Invalid Game Type -1"));
}

// Four-team presses split the picture in half each way: for 48x32 the second column starts at x 24
// and the second row at y 16. Two-team presses fit a split along the line from (0, 32) to (48, 0):
// at x 47 that line lies near y 0.67, so (47, 0) is team 0 and (47, 1) team 1, and a point on the
// line, such as (24, 16), goes to team 1.
TEST(PodGeometryTest, PressesPickQuadrantsOrDiagonalHalvesAndServerTeamsMapToSlots) {
    struct Press {
        int type, w, h, x, y, team;
    };
    for (const Press& p : std::vector<Press>{{0, 48, 32, 0, 0, 0},
                                             {0, 48, 32, 23, 15, 0},
                                             {0, 48, 32, 24, 0, 1},
                                             {0, 48, 32, 0, 16, 2},
                                             {2, 48, 32, 47, 31, 3},
                                             {0, 150, 32, 100, 20, 3}, // no picture: the whole entry
                                             {0, 48, 32, 48, 0, -1},   // beside the picture
                                             {0, 48, 32, -1, 0, -1},
                                             {1, 48, 32, 0, 0, 0},
                                             {1, 48, 32, 47, 0, 0},
                                             {1, 48, 32, 47, 1, 1},
                                             {1, 48, 32, 0, 31, 0},
                                             {1, 48, 32, 23, 16, 0},
                                             {1, 48, 32, 24, 16, 1}, // on the diagonal
                                             {3, 48, 32, 1, 1, -1}}) {
        // -1 means no team: a press outside the picture, or an unknown type.
        EXPECT_EQ(TeamAt(p.type, p.w, p.h, p.x, p.y), p.team)
            << "type " << p.type << " at " << p.x << "," << p.y << " of " << p.w << "x" << p.h;
    }

    struct Mapping {
        int type, team, index;
    };
    // Four-team types pass the server's team through unchanged, even 7 or -1; type 1 folds server
    // teams 0 and 2 to index 0 and teams 1 and 3 to index 1, and anything outside 0 to 3 to -1.
    for (const Mapping& m : std::vector<Mapping>{{0, 0, 0},
                                                 {0, 3, 3},
                                                 {2, 2, 2},
                                                 {0, 7, 7},
                                                 {0, -1, -1},
                                                 {1, 0, 0},
                                                 {1, 2, 0},
                                                 {1, 1, 1},
                                                 {1, 3, 1},
                                                 {1, 4, -1},
                                                 {1, -1, -1}}) {
        EXPECT_EQ(TeamIndexForServerTeam(m.type, m.team), m.index) << "type " << m.type << " team " << m.team;
    }
}

// CompareGames returns exactly -1, 0 or 1 and takes gadgets, so rows that are not games can share
// the list with games.
TEST_F(GamesTest, TheComparatorOrdersGamesByNumberAfterOtherRows) {
    MountAll();
    VT2HGame a(5, 0), b(7, 1), low(INT_MIN, 0), high(INT_MAX, 2);
    Gadget other("other"), another("another");
    EXPECT_EQ(CompareGames(&a, &b), -1);
    EXPECT_EQ(CompareGames(&b, &a), 1);
    EXPECT_EQ(CompareGames(&a, &a), 0);
    EXPECT_EQ(CompareGames(&low, &high), -1) << "a difference would overflow";
    EXPECT_EQ(CompareGames(&high, &low), 1);
    // Any row that is not a game sorts before every game, and two such rows tie.
    EXPECT_EQ(CompareGames(&a, &other), 1);
    EXPECT_EQ(CompareGames(&other, &a), -1);
    EXPECT_EQ(CompareGames(&other, &another), 0);
}

// Each arrival order, including repeats of one number, must leave exactly one entry per number,
// sorted ascending.
TEST_F(GamesTest, EntriesStayInNumberOrderWithOneEntryPerNumber) {
    MountAll();
    VT2HGames* list = MakeList();
    for (const std::vector<int>& arrivals :
         std::vector<std::vector<int>>{{5, 1, 3}, {1, 3, 5}, {5, 3, 1}, {3, 3, 1, 5, 1, 5}, {1, 5, 3, 3}}) {
        // Clearing at the start of each round keeps entries of an earlier round from passing as
        // this round's.
        list->ClearGames();
        for (int number : arrivals) {
            Update(list, number, 0, {{1, 2}}, ("state " + std::to_string(number)).c_str());
        }
        Advance(1);
        EXPECT_THAT(Numbers(list), ElementsAre(1, 3, 5)) << ::testing::PrintToString(arrivals);
        EXPECT_EQ(list->GameCount(), 3);
    }
    // An update to a number already listed changes that entry in place instead of adding a row;
    // RowAt(1) is the middle of 1, 3, 5.
    Update(list, 3, 0, {{4, 0}}, "Full", "Team", 75);
    VT2HGame* game = list->FindGame(3);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(list->RowAt(1), game);
    EXPECT_EQ(game->Team(0), (TeamCount{4, 0}));
    // The name shown is the game's number as text.
    EXPECT_EQ(game->NameText()->Text(), "3");
    EXPECT_EQ(game->StateText()->Text(), "Full");
    EXPECT_EQ(game->TypeText()->Text(), "Team");

    // Removing one game leaves the rest in order, so 1 and 5 remain.
    list->RemoveGame(3);
    list->RemoveGame(4); // unknown: ignored
    Advance(1);
    EXPECT_THAT(Numbers(list), ElementsAre(1, 5));
    EXPECT_EQ(list->FindGame(3), nullptr);
    list->ClearGames();
    Advance(1);
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(list->GameCount(), 0);
}

// The first update of a number decides its type for good; later updates with another type still
// apply their counts and texts.
TEST_F(GamesTest, TheTypeIsFixedAndAnUnknownTypeBuildsNothing) {
    MountAll();
    VT2HGames* list = MakeList();
    Update(list, 12, 0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // This update asks for type 1; had it been taken, the teams would merge into two corners as in
    // the merging test below.
    Update(list, 12, 1, {{5, 0}, {6, 0}, {7, 0}, {8, 0}}, "Changed");
    VT2HGame* game = list->FindGame(12);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->Type(), 0);
    EXPECT_EQ(game->Team(1), (TeamCount{6, 0})) << "stored as the four teams it was made with";
    EXPECT_EQ(game->StateText()->Text(), "Changed") << "the rest of the update goes on";

    // Types 3 and -1 match none of the three known types, so no entry is made for 13 or 14 and
    // only 12 remains.
    Update(list, 13, 3, {{1, 1}});
    Update(list, 14, -1, {{1, 1}});
    EXPECT_EQ(list->FindGame(13), nullptr);
    EXPECT_EQ(list->FindGame(14), nullptr);
    EXPECT_EQ(list->RowCount(), 1);
}

// In the expected strings each letter is one pod of team 0: going by the cases, 'L' per player,
// 'd' per open place, '.' for no pod, and 'D' on every drawn pod once players exceed the team's
// pods, 9 for four teams and 15 for two.
TEST_F(GamesTest, PodsShowPlayersOpenPlacesAndTheCountOfACrowdedTeam) {
    MountAll();
    VT2HGames* list = MakeList();
    const Colour white{255, 255, 255};
    struct Case {
        int type;
        TeamCount team;
        const char* pods;
        bool count;
    };
    // Worked: {7, 5} fills 7 pods with players and only 2 of its 5 open places; {12, 0} is over
    // the limit, so all 9 pods turn 'D' and the count is drawn. A negative count on either side
    // draws no pods at all.
    for (const Case& c : std::vector<Case>{
             // Four-team games draw at most 9 pods a team: the rest of the
             // pod table stays empty.
             {0, {3, 4}, "LLLdddd........", false},
             {0, {7, 5}, "LLLLLLLdd......", false},
             {0, {9, 0}, "LLLLLLLLL......", false},
             {0, {12, 0}, "DDDDDDDDD......", true},
             {2, {0, 9}, "ddddddddd......", false},
             {1, {15, 0}, "LLLLLLLLLLLLLLL", false},
             {1, {16, 0}, "DDDDDDDDDDDDDDD", true},
             {0, {-5, 3}, "...............", false},
             {0, {0, -3}, "...............", false},
             {0, {INT_MAX, INT_MAX}, "DDDDDDDDD......", true},
             {0, {INT_MIN, INT_MAX}, "...............", false},
             {1, {2, INT_MAX}, "LLddddddddddddd", false},
         }) {
        list->ClearGames();
        Update(list, 1, c.type, {c.team});
        Advance(1);
        const VT2HGame* game = list->FindGame(1);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(Pods(game, 0, 15), c.pods)
            << "type " << c.type << " team " << c.team.players << "/" << c.team.open;
        // White inside the team's area is taken as the count's text, which only crowded teams
        // show.
        EXPECT_EQ(CountInArea(game, 0, white) > 0, c.count)
            << "type " << c.type << " team " << c.team.players << "/" << c.team.open;
    }
}

// Type 1 adds server teams 0 and 2 into slot 0 and teams 1 and 3 into slot 3: {2, 1} + {3, 0}
// gives {5, 1}, and {1, 2} + {4, 0} gives {5, 2}.
TEST_F(GamesTest, ATwoTeamGameMergesTheFourTeamsIntoItsTwoCorners) {
    MountAll();
    VT2HGames* list = MakeList();
    Update(list, 17, 1, {{2, 1}, {1, 2}, {3, 0}, {4, 0}});
    Advance(1);
    const VT2HGame* game = list->FindGame(17);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->Team(0), (TeamCount{5, 1}));
    EXPECT_EQ(game->Team(3), (TeamCount{5, 2}));
    EXPECT_EQ(Pods(game, 0, 15), "LLLLLd.........");
    EXPECT_EQ(Pods(game, 3, 15), "LLLLLdd........");

    // Counts that would overflow when added stop at the limit.
    Update(list, 17, 1, {{INT_MAX, INT_MIN}, {0, 0}, {1, -1}, {0, 0}});
    // Slot 0 sums {INT_MAX, INT_MIN} and {1, -1}: INT_MAX + 1 stays at INT_MAX and INT_MIN - 1
    // stays at INT_MIN. The pointer taken before the update still reads the same entry.
    EXPECT_EQ(game->Team(0), (TeamCount{INT_MAX, INT_MIN}));
}

TEST_F(GamesTest, SelectGameHighlightsTheServersTeamAndMinusOneClears) {
    MountAll();
    VT2HGames* list = MakeList();
    Update(list, 12, 0, {});
    Update(list, 17, 1, {});
    Advance(1);
    VT2HGame* four = list->FindGame(12);
    VT2HGame* two = list->FindGame(17);
    // Pixels read from an entry are compared with what test::Shown gives for the plain colours.
    const Colour white = test::Shown({255, 255, 255}), shade = test::Shown({32, 32, 32});
    // Turns a row of probe pixels into one letter each: 'W' for white, 's' for shade, '-' for
    // anything else.
    auto code = [&](const VT2HGame* game, std::vector<Point> points) {
        std::string s;
        for (const Point& p : points) {
            const Colour c = At(game, p.x, p.y);
            s += c == white ? 'W' : c == shade ? 's' : '-';
        }
        return s;
    };

    // Four teams: two rings in the margin around the team's area.
    struct Ring {
        int team;
        const char* rings;
    };
    // The probes sit in the two-pixel gap between the left and right areas (x 23 and 24, as the
    // left area covers 2 to 22), once at a top-row height (y 8) and once at a bottom-row height (y
    // 24). Team 7 draws no ring but still selects the game.
    for (const Ring& r : std::vector<Ring>{{0, "sW--"}, {1, "Ws--"}, {2, "--sW"}, {3, "--Ws"}, {7, "----"}}) {
        list->SelectGame(12, r.team);
        Advance(1);
        EXPECT_EQ(list->SelectedGame(), four);
        EXPECT_EQ(code(four, {{23, 8}, {24, 8}, {23, 24}, {24, 24}}), r.rings) << "team " << r.team;
        // The frame is white on the entry's outer pixels with shade one pixel in, and is drawn for
        // any team, even 7.
        EXPECT_EQ(code(four, {{0, 10}, {1, 10}, {47, 31}, {46, 30}}), "WsWs") << "the selection frame";
    }

    // Two teams: the team's triangle, white over a dark copy just inside it.
    // Points on the upper-left half's edges, the lower-right half's, then
    // one on each dark copy.
    const std::vector<Point> halves = {{20, 2}, {2, 15}, {20, 29}, {45, 15}, {20, 3}, {20, 28}};
    struct Half {
        int team;
        int index;
        const char* triangles;
    };
    // Server teams 1 and 3 give index 1 and teams 0 and 2 index 0, as TeamIndexForServerTeam maps
    // them for type 1.
    for (const Half& h :
         std::vector<Half>{{1, 1, "--WW-s"}, {3, 1, "--WW-s"}, {0, 0, "WW--s-"}, {2, 0, "WW--s-"}}) {
        list->SelectGame(17, h.team);
        Advance(1);
        EXPECT_EQ(list->SelectedGame(), two);
        EXPECT_EQ(two->SelectedTeam(), h.index);
        // Selecting a team in game 17 deselects game 12, so one game at most is selected.
        EXPECT_FALSE(four->IsSelected());
        EXPECT_EQ(code(two, halves), h.triangles) << "team " << h.team;
    }

    list->SelectGame(99, 0); // unknown: ignored
    EXPECT_EQ(list->SelectedGame(), two);
    // -1 as the number clears the selection, taking both the frame and the triangles away.
    list->SelectGame(-1, 0);
    Advance(1);
    EXPECT_EQ(list->SelectedGame(), nullptr);
    EXPECT_FALSE(two->IsSelected());
    EXPECT_EQ(code(two, {{0, 10}, {20, 29}, {45, 15}}), "---");
}

// Both games then use the 150x32 entry size from the geometry test, so their areas are spread over
// the whole entry.
TEST_F(GamesTest, WithoutAPictureTheTeamAreasAreFilledInTheirColours) {
    // The four-team picture does not decode; the two-team one is missing.
    Mount({{"game4.bmp", std::vector<uint8_t>{'B', 'M', 1, 2, 3}}});
    MountAll(false);
    VT2HGames* list = MakeList();
    Update(list, 12, 0, {{1, 0}, {0, 0}, {0, 2}, {0, 0}});
    Update(list, 17, 1, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    Advance(1);
    for (const int number : {12, 17}) {
        const VT2HGame* game = list->FindGame(number);
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(game->HasPicture());
        EXPECT_EQ(game->PictureWidth(), 150);
        EXPECT_EQ(game->PictureHeight(), 32);
    }
    // Below the pods, in each corner of the whole entry.
    const VT2HGame* four = list->FindGame(12);
    // Each slot has its own fill colour, checked at one pixel inside each of the four areas.
    EXPECT_EQ(At(four, 5, 14), test::Shown({150, 0, 0}));
    EXPECT_EQ(At(four, 146, 14), test::Shown({0, 150, 0}));
    EXPECT_EQ(At(four, 5, 29), test::Shown({0, 0, 150}));
    EXPECT_EQ(At(four, 146, 29), test::Shown({150, 0, 150}));
    // Pods are still drawn over the fill: team 0's {1, 0} gives one player and team 2's {0, 2} two
    // open places.
    EXPECT_EQ(Pods(four, 0, 9), "L........");
    EXPECT_EQ(Pods(four, 2, 9), "dd.......");
    const VT2HGame* two = list->FindGame(17);
    EXPECT_EQ(At(two, 5, 14), test::Shown({150, 0, 0}));
    EXPECT_EQ(At(two, 146, 29), test::Shown({150, 0, 150}));
    // The two-team game fills only slots 0 and 3, leaving the upper-right black.
    EXPECT_EQ(At(two, 146, 14), test::Shown({0, 0, 0})) << "only two teams";
}

TEST_F(GamesTest, TheTimeCountsDownAndIsHiddenWithoutOne) {
    MountAll();
    VT2HGames* list = MakeList();
    // The last argument of Update is the time in seconds, so 75 shows as 1:15.
    Update(list, 12, 0, {}, "Open", "Team", 75);
    const VT2HGame* game = list->FindGame(12);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->Time()->IsShown());
    EXPECT_EQ(game->Time()->Text(), "1:15");
    Advance(1001);
    EXPECT_EQ(game->Time()->Text(), "1:14") << "the tree ticks it";
    // A negative time hides the count-down and empties its text, while 0 shows it again.
    Update(list, 12, 0, {}, "Open", "Team", -1);
    EXPECT_FALSE(game->Time()->IsShown());
    EXPECT_EQ(game->Time()->Text(), "");
    Update(list, 12, 0, {}, "Open", "Team", 0);
    EXPECT_TRUE(game->Time()->IsShown());
    EXPECT_EQ(game->Time()->Text(), "0:00");
}

// Format and a CountDown set to the same seconds must agree; minutes never fold into hours, so
// 36000 gives 600:00 and INT_MAX, 2147483647 = 35791394 * 60 + 7, gives 35791394:07.
TEST(CountDownTest, TextsOfSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{75, "1:15"},
                                           {0, "0:00"},
                                           {59, "0:59"},
                                           {60, "1:00"},
                                           {3599, "59:59"},
                                           {36000, "600:00"},
                                           {INT_MAX, "35791394:07"},
                                           {-1, ""},
                                           {-30, ""}}) {
        EXPECT_EQ(CountDown::Format(c.seconds), c.text) << c.seconds;
        CountDown time("time");
        time.Set(c.seconds);
        EXPECT_EQ(time.Text(), c.text) << c.seconds;
        // Negative input is stored as kNoTime rather than as given.
        EXPECT_EQ(time.Seconds(), c.seconds < 0 ? CountDown::kNoTime : c.seconds);
    }
}

// Milliseconds gather until they pass 1000, and each second taken off keeps the excess. Trace:
// 600, then 1200 (0:01, 200 kept), then 1200 (0:00, 200 kept); at zero the sum goes on, reading
// "-:--" from 1100 until 2001, when it restarts from nothing, so 1000 more still reads "0:00" and
// one more blinks.
TEST(CountDownTest, CountsWholeSecondsThenBlinksAtZero) {
    CountDown time("time");
    time.Set(2);
    struct Step {
        uint32_t ms;
        const char* text;
    };
    std::vector<std::string> texts;
    for (const Step& s : std::vector<Step>{{600, "0:02"},
                                           {600, "0:01"}, // past a second: 200 ms carried over
                                           {1000, "0:00"},
                                           {900, "-:--"}, // first past a second at zero
                                           {900, "-:--"},
                                           {1, "0:00"}, // 2001 ms: back to "0:00", counting afresh
                                           {1000, "0:00"},
                                           {1, "-:--"}}) {
        time.Tick(s.ms);
        texts.push_back(time.Text());
        EXPECT_EQ(time.Text(), s.text) << "after step " << texts.size();
    }
    EXPECT_EQ(time.Seconds(), 0);

    // A tick far longer than the seconds left stops at zero instead of going negative.
    time.Set(5);
    time.Tick(60000); // a long stall
    EXPECT_EQ(time.Text(), "0:00");
    EXPECT_EQ(time.Seconds(), 0) << "never below zero";
    time.Set(3);
    time.Tick(999);
    time.Set(3); // setting again forgets the part of a second gone
    time.Tick(999);
    EXPECT_EQ(time.Text(), "0:03");
    // With no time set, ticks change nothing and the text stays empty.
    time.Set(-1);
    time.Tick(5000);
    EXPECT_EQ(time.Text(), "");
    EXPECT_EQ(time.Seconds(), CountDown::kNoTime);
}

// The loop sleeps while nothing is due: a running count-down asks for the tick
// of its next change, and one without a time asks for nothing.
TEST_F(GamesTest, ACountDownAsksTheLoopForTheTickOfItsNextChange) {
    // The count-down is placed on its own in host, with no games list, and app.NextDeadline is
    // read after each step.
    auto* time = test::Place<CountDown>(host, 0, 0, 60, 20, "time");
    const auto due = [&] {
        uint32_t at = 0;
        // The difference is taken in uint32_t and read as int32_t, so a wrapped tick counter still
        // gives the right milliseconds from now and a deadline already past comes out negative; -1
        // stands for no deadline.
        return app.NextDeadline(&at) ? static_cast<long>(static_cast<int32_t>(at - clock.Now())) : -1;
    };
    // Changes come only past 1000 ms, so one set at tick 0 is next due at 1001; with 1 ms gone
    // that is 1000 ahead, and each later Advance(1000) lands on a change, leaving the next again
    // 1000 away.
    time->Set(2);
    Advance(1);
    EXPECT_EQ(due(), 1000); // 1001 ms after it was set
    Advance(1000);
    EXPECT_EQ(time->Text(), "0:01");
    EXPECT_EQ(due(), 1000);
    Advance(1000);
    EXPECT_EQ(time->Text(), "0:00");
    EXPECT_EQ(due(), 1000);
    Advance(1000);
    EXPECT_EQ(time->Text(), "-:--");
    EXPECT_EQ(due(), 1000); // back to "0:00" at 2001 ms
    Advance(1000);
    EXPECT_EQ(time->Text(), "0:00");
    // After kNoTime it asks the loop for no tick, so due returns -1.
    time->Set(CountDown::kNoTime);
    Advance(1000);
    Advance(1);
    EXPECT_EQ(due(), -1);
}

// Numbers i * 2 give the even numbers 0 to 19998, and the late ones 19999 - i * 100 are the odd
// numbers 19999 down to 99, so none collides and 10200 entries are expected.
TEST_F(GamesTest, TenThousandGamesStayInOrderAndTheListHoldsNoMore) {
    MountAll();
    VT2HGames* list = MakeList();
    for (int i = 0; i < 10000; ++i) {
        Update(list, i * 2, i % 3, {{i, 9 - i % 10}});
    }
    // Late arrivals between them, and every game updated again.
    for (int i = 0; i < 200; ++i) {
        Update(list, 19999 - i * 100, 1, {{i, 1}});
    }
    for (int i = 0; i < 10000; ++i) {
        // This pass hits only the even numbers already listed, so it must update in place and add
        // no rows.
        Update(list, i * 2, i % 3, {{-i, i}}, "Again");
    }
    Advance(1);
    // RowCount equal to GameCount shows the list keeps no rows beyond its games.
    EXPECT_EQ(list->RowCount(), 10200);
    EXPECT_EQ(list->GameCount(), 10200);
    const std::vector<int> numbers = Numbers(list);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    // With the numbers sorted, no equal neighbours means no number appears twice.
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    // Scrolling to the bar's maximum and letting a tick pass before ClearGames makes the list
    // clear while showing its last rows.
    list->ScrollVerticalTo(list->VBar()->Maximum());
    Advance(1);
    list->ClearGames();
    Advance(1);
    EXPECT_EQ(list->RowCount(), 0);
}

// Game 23 gets -1 seconds so its time is hidden, game 12's third team of 12 players is crowded so
// its count is drawn, and team 1 of game 17 is selected.
TEST_F(GamesTest, AListWithOneGameOfEachTypeAndASelectedTeamMatchesItsPicture) {
    MountAll();
    VT2HGames* list = MakeList();
    Update(list, 23, 2, {{9, 0}, {7, 2}, {6, 3}, {2, 7}}, "Playing", "Campaign", -1);
    Update(list, 12, 0, {{2, 7}, {1, 8}, {12, 0}, {3, 6}}, "Open", "Team", 300);
    Update(list, 17, 1, {{4, 3}, {5, 2}, {0, 0}, {0, 0}}, "Open", "Capture", 75);
    list->SelectGame(17, 1);
    Advance(1);

    const Surface& s = *app.Offscreen();
    const std::string golden = test::SourceDir() + "/tests/hub/views/golden/games.png";
    // With the variable set, the golden is written from this run's surface before it is read, so
    // that run compares against itself.
    if (std::getenv("VT2_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(WritePng(s, golden));
    }
    RgbImage expected;
    ASSERT_TRUE(ReadPng(golden, &expected)) << "no golden picture; run once with VT2_UPDATE_GOLDEN=1";
    const RgbImage actual = SurfaceToRgb(s);
    // Sizes are checked first so the pixel loop cannot read past either picture.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            differing += actual.At(x, y) != expected.At(x, y) ? 1 : 0;
        }
    }
    // On a mismatch this run's picture goes to the temp folder, and the failure names it along
    // with the count of differing pixels.
    if (differing != 0) {
        const std::string path = (std::filesystem::temp_directory_path() / "vt2-games-actual.png").string();
        WritePng(s, path);
        ADD_FAILURE() << differing << " pixels differ from " << golden << "; this run drew " << path;
    }
}

} // namespace
} // namespace vt2
