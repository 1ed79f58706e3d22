/*
 * Table-driven unit tests for the hub's protocol layer. A RecordingSession in a chosen state is
 * fed one tab-separated line, and the operations it records as strings are compared with what that
 * line should produce. Further tests trace the session states that routing changes and check that
 * city positions come from a seeded generator. Others check that the routing table is ordered and
 * free of conflicts. The rest pin down the field splitter, the number, level, team and game-number
 * decoders, and the base64 coder with its size limit.
 */
#include "hub/protocol/GameProto.h"
#include "tests/hub/protocol/RecordingSession.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::RecordingSession;

// The generator behind city positions, written out independently.
int Lcg(uint32_t& state) {
    // One linear congruential step on the caller's state. The returned value is bits 16 to 30 of
    // the new state, so it lies in 0..32767, and the state passed in moves on for the next draw.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
}

// Builds the UpdateCity call the session should record. The generator is seeded from the id alone
// (id 7 gives state 687491). The first draw modulo 360 is the longitude and the second modulo 100
// plus 40 is the polar value, so longitude is 0..359 and polar 40..139.
std::string ExpectedCity(int id, const std::string& rest) {
    uint32_t state = static_cast<uint32_t>(id) * 98213u;
    const int longitude = Lcg(state) % 360;
    const int polar = Lcg(state) % 100 + 40;
    return "UpdateCity(" + std::to_string(id) + "," + rest + "," + std::to_string(longitude) + "," +
           std::to_string(polar) + ")";
}

// One routing case: the input line with '|' in place of each tab, and the calls the session must
// record for it, in order. An empty list means the line is dropped without any call.
struct RouteCase {
    std::string line; // fields separated by '|' for readability
    std::vector<std::string> calls;
};

// Takes the line by value and returns the copy with every '|' turned into a tab, so a case can
// never carry a literal '|' inside a field.
std::string Tabs(std::string line) {
    for (auto& c : line) {
        if (c == '|') {
            c = '\t';
        }
    }
    return line;
}

TEST(RoutingTest, IncomingLinesReachTheRightOperationWithDecodedFields) {
    const std::string none;
    // In this table a level word "V" is 0, "V+" is 999, "hN" is N, and a bare "H" or "h0" is 100.
    // A choice word is matched in any case against the choices after it ("B" picks index 1 of a,
    // b, c), and a word that matches nothing becomes -1, as do "purple" and "Q". A case expecting
    // no call is rejected whole, such as a city add with five fields instead of six, or a DC line
    // whose level is "X".
    const std::vector<RouteCase> cases = {
        // Tag words ignore case; the game number carries its type letter.
        {"g|a|12m|x|1/2|3/4|0/0|5", {"UpdateGame(12,2,1/2,3/4,0/0,5/0,Open,Playing,-1)"}},
        {"G|A|7t|x|1/2|3/4|0/0|5|Waiting|Arena|30", {"UpdateGame(7,1,1/2,3/4,0/0,5/0,Waiting,Arena,30)"}},
        {"G|A|9|x|a|/4||2/", {"UpdateGame(9,0,0/0,0/0,0/0,2/0,Open,Playing,-1)"}},
        {"G|A|9|x|1/1|1/1|1/1", {}},
        {"A|A|C", {"ClearCities"}},
        {"a|a|c|extra", {}},
        {"A|A|7|Rigel|3|9|100|50", {"UpdateCity(7,Rigel,3,9,100,50)"}},
        {"A|A|7|Rigel|3", {}},
        {"A|D|4", {"RemoveCity(4)"}},
        {"AMv|4", {"SetHomeCity(4)"}},
        {"U|A|3", {"SelectCityAndMap(3,-1)"}},
        {"U|A|3|12", {"SelectCityAndMap(3,12)"}},
        {"G|C", {"ClearGames"}},
        {"G|D|4", {"RemoveGame(4)"}},
        {"G|D|4|5", {}},
        {"C|A|bob|hello there", {"AddChatText(bob,hello there)"}},
        {"c|g|bob|x", {"AddChatText(bob,x)"}},
        {"C|P|bob|x", {"AddChatText(bob,x)"}},
        {"C|S|notice", {"AddChatText(notice)"}},
        {"C|I|info", {"AddChatText(info)"}},
        {"CF|alert|a|b", {"AddChatLine(alert,[a,b])"}},
        {"L|F|bad password", {"LoginFailed(bad password)"}},
        {"L|D", {"LoginDone"}},
        {"R|N|pick a name", {"RegistrationNeeded", "ShowRegistrationText(pick a name)"}},
        {"R|F|taken", {"ShowRegistrationText(taken)", "RegistrationFailed"}},
        {"R|D|welcome", {"RegistrationDone(welcome)"}},
        {"IC|h5", {"InfoClear(5)"}},
        {"IC|H", {"InfoClear(100)"}},
        {"IC|v", {"InfoClear(0)"}},
        {"IC|v+", {"InfoClear(999)"}},
        {"IC|X", {}},
        {"IA|key|style|a|b", {"InfoAdd(key,style,[a,b])"}},
        {"IA|key", {}},
        {"ID|key", {"InfoDelete(key)"}},
        {"DC|2|V+|h0", {"DualClear(2,999,100)"}},
        {"DC|0|V|V", {}},
        {"DC|2|X|V", {}},
        {"DCP|1|X", {"DualColumn(1,-1)"}},
        {"DA|1|k|s", {"DualAdd(1,k,s,[])"}},
        {"DD|1|k", {"DualDelete(1,k)"}},
        {"SC|3|V|h7", {"TabClear(3,0,7)"}},
        {"SA|0|k|s|x", {"TabAdd(0,k,s,[x])"}},
        {"SD|0|k", {"TabDelete(0,k)"}},
        {"SCP|0|h2", {"TabColumn(0,2)"}},
        {"ST|tabs|B|a|b|c", {"TabChoice(tabs,1,[a,b,c])"}},
        {"ST|tabs|z|a", {"TabChoice(tabs,-1,[a])"}},
        {"ST|tabs", {"TabChoice(tabs,-1,[])"}},
        {"VC", {"CanvasClear(canvas)"}},
        {"MVC", {"CanvasClear(game)"}},
        {"PuVC", {"CanvasClear(popup)"}},
        {"VPA|n|1|2|1050|4|V+", {"CanvasAddP(canvas,n,1,2,1050,4,999)"}},
        {"MVPA|n|1|2|3|4|Q", {"CanvasAddP(game,n,1,2,3,4,-1)"}},
        {"PuMVPD|x", {"CanvasRemoveP(popup,x)"}},
        {"VPC|x", {"CanvasPC(canvas,x)"}},
        {"PuVPE|x", {"CanvasPE(popup,x)"}},
        {"MVA|p|k|s|f", {"CanvasAdd(game,[p,k,s,f])"}},
        {"VD|p|k", {"CanvasRemove(canvas,p,k)"}},
        {"MVT|n|b|a|B", {"CanvasChoice(game,n,1,[a,B])"}},
        {"VT|n", {}},
        {"PuVTA|t|1|2|3|4", {"CanvasAddT(popup,t,1,2,3,4)"}},
        {"VTD|t", {"CanvasRemoveT(canvas,t)"}},
        {"MVLA|1|2|3|4", {"CanvasAddL(game,1,2,3,4)"}},
        {"PuVLD|1|2|3|4", {"CanvasRemoveL(popup,1,2,3,4)"}},
        {"KM", {"ShowClanManage"}},
        {"KC|ann", {"AddApplicant(ann)"}},
        {"FS|chat|x|y", {"DefineTabStyle(chat,[x,y])"}},
        {"FCHK|map.slb|10|4294967295", {"CheckAndReport(map.slb,10,4294967295)"}},
        {"FO|key|name.dat|5", {"OpenForWrite(name.dat,key)"}},
        {"F|key|AAEC", {"WriteData(key,0.1.2.)"}},
        {"F|key|AA==", {"WriteData(key,0.)"}},
        {"FC|key", {"CloseFile(key)"}},
        {"GS|5|Blue", {"SelectGame(5,2)"}},
        {"CbA|levelFilter|V", {"ComboListAdd(levelFilter,V)"}},
        {"CbR|levelFilter|V|x", {"ComboListRemove(levelFilter,V)"}},
        {"CbC|levelFilter", {"ComboListClear(levelFilter)"}},
        {"web|http://x", {"OpenPageAndQuit(http://x)"}},
        {"Rcc", {"Rcc"}},
        {"Rca|t", {"Rca(t)"}},
        {"Rcs|t", {"Rcs(t)"}},
        {"Lcc", {"Lcc"}},
        {"Lca|t", {"Lca(t)"}},
        {"Lcs|t", {"Lcs(t)"}},
        {"Exd|bye", {"SetExitMessage(bye)"}},
        {"Exd", {"SetExitMessage()"}},
        {"Mbm|map.bmp", {"Mbm(map.bmp)"}},
        {"MgS|0aFz", {"SetMgS(0.10.15.0.)"}},
        {"MgR|", {"SetMgR()"}},
        {"MPC", {"MPC"}},
        {"MPA|1|2|3|purple", {"MPA(1,2,3,-1)"}},
        {"MPD|2", {"MPD(2)"}},
        {"MPX|3", {"MPX(3)"}},
        {"Cbg", {"SetChatSize(large)"}},
        {"Csm", {"SetChatSize(small)"}},
        {"IO", {"SetIoFlag(true)"}},
        {"DlF|a.gz|100|7", {"DownloadFile(a.gz,100,7)"}},
        {"DlS|host|3333", {"DownloadServer(host,3333)"}},
        {"L+|city3.slb", {"MountArchive(city3.slb)"}},
        {"L-|city3.slb", {"UnmountArchive(city3.slb)"}},
        {"L-*", {"UnmountAllArchives"}},
        {"PuSz|10|20|30|40", {"PopupPlace(10,20,30,40)"}},
        {"PuX", {"PopupHide"}},
        {"Uaddr|udp://1.2.3.4:5", {"SetTarget(udp://1.2.3.4:5)"}},
        {"UStoC|n|3|7|1000", {"Request(n,3,7,1000)"}},
        {"Sw", {"ShowSignUp(Sign up)"}},
        {"Sw|", {"ShowSignUp()"}},
        {"Sw|Join now", {"ShowSignUp(Join now)"}},
        {"nonsense|1", {}},
        {"G", {}},
    };
    // Each case gets a fresh session set to Ready, so no case can leak state or recorded calls
    // into the next. The line is appended to the failure message to name the failing case.
    for (const auto& c : cases) {
        RecordingSession session;
        session.SetState(SessionState::Ready);
        session.HandleLine(Tabs(c.line));
        EXPECT_EQ(session.calls, c.calls) << c.line;
    }
}

// Follows one session through the state changes routed lines cause: a registration success in
// LoginSent moves it to Ready, and a login failure moves it back to AwaitingLogin.
TEST(RoutingTest, SessionStateChangesFromRouting) {
    RecordingSession session;
    session.SetState(SessionState::LoginSent);
    session.HandleLine("R\tD\tok");
    EXPECT_EQ(session.State(), SessionState::Ready);
    session.HandleLine("L\tF\tno");
    EXPECT_EQ(session.State(), SessionState::AwaitingLogin);

    session.SetState(SessionState::Ready);
    // launchResult is what the recording session answers for LaunchGame. When it is false the
    // state stays Ready, and a missing fifth field shows up as -1 in the call.
    session.launchResult = false;
    session.HandleLine("G\tL\thost\t21130\tkey");
    EXPECT_EQ(session.calls.back(), "LaunchGame(host,21130,key,-1)");
    EXPECT_EQ(session.State(), SessionState::Ready) << "nothing was launched";
    session.launchResult = true;
    session.HandleLine("G\tL\thost\t21130\tkey\t4");
    EXPECT_EQ(session.calls.back(), "LaunchGame(host,21130,key,4)");
    EXPECT_EQ(session.State(), SessionState::Playing);
    // G R after a successful launch moves Playing to GameReturned.
    session.HandleLine("G\tR");
    EXPECT_EQ(session.State(), SessionState::GameReturned);

    // A bare "die" uses a built-in message, and the tag in upper case with its own text is
    // accepted too. Both end in Disconnected.
    session.HandleLine("die");
    EXPECT_EQ(session.calls.back(), "ServerKilled(Server has killed you.)");
    EXPECT_EQ(session.State(), SessionState::Disconnected);
    RecordingSession other;
    other.SetState(SessionState::Ready);
    other.HandleLine("DIE\tGoodbye");
    EXPECT_EQ(other.calls, std::vector<std::string>{"ServerKilled(Goodbye)"});
}

// The same id placed twice gets the same position, because the expected value depends only on the
// id. Seeding with 1 first makes the later draw predictable.
TEST(RoutingTest, CityPositionsAreRepeatableAndTheGeneratorMovesOn) {
    SeedCityGenerator(1);
    RecordingSession session;
    session.SetState(SessionState::Ready);
    session.HandleLine("A\tA\t7\tRigel\t3\t9");
    session.HandleLine("A\tA\t7\tRigel\t3\t9");
    session.HandleLine("A\tA\t12\tVega\t0\t1");
    ASSERT_EQ(session.calls.size(), 3u);
    EXPECT_EQ(session.calls[0], ExpectedCity(7, "Rigel,3,9"));
    EXPECT_EQ(session.calls[1], session.calls[0]);
    EXPECT_EQ(session.calls[2], ExpectedCity(12, "Vega,0,1"));

    // After a placement the generator continues from the value drawn before it.
    SeedCityGenerator(1);
    uint32_t reference = 1;
    // From state 1 the step gives 1*214013+2531011 = 2745024, and 2745024 >> 16 is 41. So drawn is
    // 41, and NextCityRandom must match the step that starts from 41.
    const int drawn = Lcg(reference);
    int longitude = 0, polar = 0;
    CityPosition(99, &longitude, &polar);
    uint32_t reseeded = static_cast<uint32_t>(drawn);
    EXPECT_EQ(NextCityRandom(), Lcg(reseeded));
    // Whatever id is placed, the outputs keep the ranges of the formula: longitude 0..359 and
    // polar 40..139.
    EXPECT_GE(polar, 40);
    EXPECT_LT(polar, 140);
    EXPECT_GE(longitude, 0);
    EXPECT_LT(longitude, 360);
}

// Tags are tried in table order, so a tag that another one begins with must come after it.
// CountProtocolConflicts over the table's own 111 tags must find none.
TEST(RoutingTest, TableIsOrderedAndFreeOfConflicts) {
    const auto tags = RoutingTags();
    ASSERT_EQ(tags.size(), 111u);
    EXPECT_EQ(tags.front(), "L\tF");
    EXPECT_EQ(tags.back(), "Sw");
    const auto aac = std::find(tags.begin(), tags.end(), "A\tA\tC");
    const auto aa = std::find(tags.begin(), tags.end(), "A\tA");
    EXPECT_LT(aac, aa) << "the longer tag must be tried first";
    std::vector<const char*> raw;
    for (const auto& t : tags) {
        raw.push_back(t.c_str());
    }
    EXPECT_EQ(CountProtocolConflicts(raw), 0);
    // Each of the two tags added here counts as one conflict with the table, so the count rises to
    // exactly 2.
    raw.push_back("G\tA");
    raw.push_back("zig");
    EXPECT_EQ(CountProtocolConflicts(raw), 2);

    // kMessageNames gives the wire text for each message id; kMsgAMv and kMsgAMv_In share one
    // name.
    EXPECT_STREQ(kMessageNames[kMsg_47], "47");
    EXPECT_STREQ(kMessageNames[kMsgI_R_U], "I\tR\tU");
    EXPECT_STREQ(kMessageNames[kMsgAMv], kMessageNames[kMsgAMv_In]);
    EXPECT_STREQ(kMessageNames[kMsgSwCl], "SwCl");
}

// SplitFields fills at most kMaxFields slots. With 40 fields, fields 0..30 are kept and the 32nd
// slot is left empty, rather than holding field 31 or the rest of the line.
TEST(FieldTest, SplitKeepsAtMostThirtyTwoFieldsTheLastEmpty) {
    std::array<std::string_view, kMaxFields> fields;
    std::string line;
    for (int i = 0; i < 40; ++i) {
        line += (i ? "\t" : "") + std::to_string(i);
    }
    ASSERT_EQ(SplitFields(line, fields), 32);
    EXPECT_EQ(fields[0], "0");
    EXPECT_EQ(fields[30], "30");
    EXPECT_EQ(fields[31], "");

    line.clear();
    for (int i = 0; i < 31; ++i) {
        line += (i ? "\t" : "") + std::to_string(i);
    }
    // 31 fields fit below that cut-off, so the count is exact.
    ASSERT_EQ(SplitFields(line, fields), 31);
    EXPECT_EQ(fields[30], "30");

    // An empty line is one empty field, and adjacent or trailing tabs give empty fields, so
    // "a\t\tb\t" has four.
    EXPECT_EQ(SplitFields("", fields), 1);
    EXPECT_EQ(fields[0], "");
    ASSERT_EQ(SplitFields("a\t\tb\t", fields), 4);
    EXPECT_EQ(fields[1], "");
    EXPECT_EQ(fields[3], "");
    // The length is given explicitly so the NUL byte stays in the string. Only the tab splits, so
    // the first field keeps all three bytes: x, NUL and y.
    const std::string binary("x\0y\t\x80\xff", 6);
    ASSERT_EQ(SplitFields(binary, fields), 2);
    EXPECT_EQ(fields[0].size(), 3u);
}

TEST(FieldTest, Decoders) {
    struct NumberCase {
        const char* text;
        int value;
        uint32_t unsignedValue;
    };
    // ReadNumber skips leading spaces, takes an optional sign, stops at the first non-digit, gives
    // 0 when no digit starts the text, and saturates at INT_MAX or INT_MIN. ReadUnsigned wraps a
    // negative value modulo 2^32, so "-7x" gives 2^32 - 7 = 4294967289. Its answer of 1 for
    // "-99999999999" matches capping at 4294967295 and then negating modulo 2^32.
    for (const NumberCase& c : std::vector<NumberCase>{{"42", 42, 42},
                                                       {"  -7x", -7, 4294967289u},
                                                       {"+5", 5, 5},
                                                       {"x9", 0, 0},
                                                       {"", 0, 0},
                                                       {"99999999999", INT_MAX, 4294967295u},
                                                       {"-99999999999", INT_MIN, 1u},
                                                       {"4294967295", INT_MAX, 4294967295u}}) {
        EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
        EXPECT_EQ(ReadUnsigned(c.text), c.unsignedValue) << c.text;
    }

    // "V" and "V+" decode in any case. An "h" with a positive number gives that number, while "h0"
    // or a negative number gives 100. An extra "+" or empty text gives -1.
    EXPECT_EQ(DecodeLevel("V"), 0);
    EXPECT_EQ(DecodeLevel("v+"), 999);
    EXPECT_EQ(DecodeLevel("h0"), 100);
    EXPECT_EQ(DecodeLevel("H-3"), 100);
    EXPECT_EQ(DecodeLevel("h12"), 12);
    EXPECT_EQ(DecodeLevel("V++"), -1);
    EXPECT_EQ(DecodeLevel(""), -1);

    // A count is "first/second", with a missing second part read as 0. When the first part is not
    // a number both parts come out 0, even though "4" follows. Leading spaces in either part are
    // skipped.
    EXPECT_EQ(DecodeTeamCount("3/4"), (TeamCount{3, 4}));
    EXPECT_EQ(DecodeTeamCount("5"), (TeamCount{5, 0}));
    EXPECT_EQ(DecodeTeamCount("x/4"), (TeamCount{0, 0}));
    EXPECT_EQ(DecodeTeamCount(" 2/ 3"), (TeamCount{2, 3}));

    int number = -5, type = -5;
    // The type comes from a letter right after the digits: m is 2, t is 1 and no letter is 0. "3
    // m" shows the letter must touch the number, and "m" alone reads as number 0.
    DecodeGameNumber("12m", &number, &type);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(type, 2);
    DecodeGameNumber("3t", &number, &type);
    EXPECT_EQ(type, 1);
    DecodeGameNumber("3", &number, &type);
    EXPECT_EQ(type, 0);
    DecodeGameNumber("3 m", &number, &type);
    EXPECT_EQ(type, 0);
    DecodeGameNumber("m", &number, &type);
    EXPECT_EQ(number, 0);

    // Names and colours round-trip for 0..3, while -1 and 4 both decode back to -1. Index 7 is
    // named "none", names decode in any case, and TeamBit gives 0 for an index out of range.
    for (int i = -1; i < 5; ++i) {
        EXPECT_EQ(DecodeTeamColour(TeamColourName(i)), i >= 0 && i < 4 ? i : -1);
    }
    EXPECT_STREQ(TeamColourName(7), "none");
    EXPECT_EQ(DecodeTeamColour("BLACK"), 3);
    EXPECT_EQ(TeamBit(3), 1);
    EXPECT_EQ(TeamBit(0), 2);
    EXPECT_EQ(TeamBit(9), 0);
}

TEST(FieldTest, Base64BothWaysAndItsLimit) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<uint8_t>(i));
    }
    // The encoder never emits '=' padding. Lengths 0..4 cover every remainder of a three-byte
    // group, and 256 bytes use every byte value.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        const std::string text = EncodeBase64(std::span(bytes).first(n));
        EXPECT_EQ(text.find('='), std::string::npos);
        std::vector<uint8_t> back;
        ASSERT_TRUE(DecodeBase64(text, back));
        EXPECT_EQ(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    }
    // Two bytes encode as three characters with no padding.
    EXPECT_EQ(EncodeBase64(std::vector<uint8_t>{'M', 'a'}), "TWE");
    std::vector<uint8_t> out;
    // The spaces, the line feed and the trailing "=*" do not change the decoded bytes.
    ASSERT_TRUE(DecodeBase64("T W\nE=*", out));
    EXPECT_EQ(out, (std::vector<uint8_t>{'M', 'a'}));

    // 1024 bytes is the most a decode accepts. One byte more fails, and a file-data line carrying
    // it is dropped whole.
    const std::vector<uint8_t> full(1024, 0xab);
    ASSERT_TRUE(DecodeBase64(EncodeBase64(full), out));
    EXPECT_EQ(out.size(), 1024u);
    std::vector<uint8_t> tooMany(1025, 1);
    EXPECT_FALSE(DecodeBase64(EncodeBase64(tooMany), out));

    RecordingSession session;
    session.SetState(SessionState::Ready);
    session.HandleLine("F\tk\t" + EncodeBase64(tooMany));
    EXPECT_TRUE(session.calls.empty()) << "more than 1024 bytes make the line invalid";
}

} // namespace
} // namespace vt2
