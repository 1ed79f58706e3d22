/*
 * Integration tests that run a RecordingSession against a LoopbackServer over real loopback
 * sockets. They drive the network layer with NetWaitForActivity and NetPoll and drain the lines
 * the session held back with HandleHeldLines. The fixture's Connect helper connects, answers the
 * version line and pumps. Tests whose connection ends closed, or that need another key or protocol
 * file, build their own server and session pair. Together they fix the handshake and sign-in
 * forms, disconnection on bad input or wrong-state calls, line framing, per-frame time and
 * per-poll read limits, keep-alive timing, the protocol file and out-file reports.
 */
#include "framework/Resource.h"
#include "hub/protocol/Directives.h"
#include "hub/protocol/GameProto.h"
#include "net/Net.h"
#include "platform/Clock.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/protocol/RecordingSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vt2 {
namespace {

using test::LoopbackServer;
using test::RecordingSession;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// The diagnostic trace of this test program, in a file of its own: the trace
// picks its destination once, at its first line, so this is set before main.
const std::string& TraceFile() {
    // The lambda runs once, on the first call. It names the file after the process id, so separate
    // test processes write separate files, and exports it in VT2_TRACE.
    static const std::string path = [] {
        const std::string file = std::filesystem::temp_directory_path() /
                                 ("vt2-session-trace-" + std::to_string(::getpid()) + ".log");
        setenv("VT2_TRACE", file.c_str(), 1);
        return file;
    }();
    return path;
}
// Initialising this namespace-scope constant calls TraceFile during static initialisation, which
// sets the variable before main.
const bool g_traceSet = !TraceFile().empty();

// Reads the whole trace file each time. Callers record its size before an action and search only
// from that offset.
std::string TraceText() {
    std::ifstream in(TraceFile());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SessionTest : public ::testing::Test {
protected:
    // Runs once for the suite: it sets VT2_OPEN_PAUSE_MS to 0 and starts the network layer that
    // every test's sockets use.
    static void SetUpTestSuite() {
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        NetStartup();
    }

    void SetUp() override {
        InitResources(4, 4);
        // Nothing in the test's working directory may answer for the protocol file.
        m_session.SetProtocolFile("no-such-protocol-file.txt");
    }
    void TearDown() override {
        // Some tests install tick sources that capture their own local counters by reference.
        // Clearing the source here keeps later tests from calling a lambda whose variables are
        // gone.
        SetTickSource({});
        ShutdownResources();
    }

    // Connects and answers the version line; returns what the server received.
    Lines Connect(const std::string& versionLine = "V\t2.0\n") {
        // Right after Accept, the server's Lines() holds what the session sent on connecting. An
        // empty versionLine leaves the session waiting for the version.
        EXPECT_TRUE(m_session.Connect());
        EXPECT_TRUE(m_server.Accept());
        Lines received = m_server.Lines();
        if (!versionLine.empty()) {
            m_server.Send(versionLine);
            Pump();
        }
        return received;
    }

    // Runs the poll until the session has read what the server sent, and
    // handled what a frame's time left for later.
    void Pump() {
        // Waits up to 100 rounds of 50 ms, ending at the first wait that sees no activity. Held
        // lines are then handled until none remain, so one call leaves nothing half-handled.
        for (int i = 0; i < 100 && NetWaitForActivity(50) > 0; ++i) {
            NetPoll();
        }
        while (m_session.HasHeldLines()) {
            m_session.HandleHeldLines();
        }
    }

    // Declared before m_session, because members are initialised in declaration order and
    // m_session is built from m_server's endpoint.
    LoopbackServer m_server;
    RecordingSession m_session{m_server.Endpoint(), "Corvane"};
};

TEST_F(SessionTest, HandshakeThenSignInDialogWithoutKey) {
    // With no version answered, the session has sent its own version and its name and is waiting.
    // The answer's tag is matched in any case, and its text is not checked.
    EXPECT_EQ(Connect(""), (Lines{"V\t47", "Vb\tCorvane"}));
    EXPECT_EQ(m_session.State(), SessionState::AwaitingVersion);
    m_server.Send("v\tanything at all\n");
    Pump();
    EXPECT_EQ(m_session.State(), SessionState::AwaitingLogin);
    // Without a session key the sign-in dialog is asked for, and the account login goes out as one
    // A line with name and password.
    EXPECT_EQ(m_session.calls, (Lines{"ShowSignIn"}));
    m_session.LoginWithAccount("ann", "secret");
    EXPECT_EQ(m_server.Lines(), (Lines{"A\tann\tsecret"}));
    EXPECT_EQ(m_session.State(), SessionState::LoginSent);
}

TEST_F(SessionTest, BadVersionLineDisconnects) {
    // A wrong tag, a missing version and an extra field each end the session. Each case uses its
    // own pair because the connection is closed afterwards.
    for (const char* line : {"X\t1\n", "V\n", "V\t1\t2\n"}) {
        LoopbackServer server;
        RecordingSession session(server.Endpoint(), "none");
        ASSERT_TRUE(session.Connect());
        ASSERT_TRUE(server.Accept());
        server.Send(line);
        Pump();
        EXPECT_EQ(session.State(), SessionState::Disconnected) << line;
        EXPECT_EQ(session.calls, (Lines{"ServerDisconnected"})) << line;
        EXPECT_TRUE(server.PeerClosed()) << line;
    }
}

// A sign-in before the version line, or after a login already went out, is traced with the state
// shown in the table. It closes the connection and sends nothing.
TEST_F(SessionTest, SignInInTheWrongStateIsTracedAndDisconnects) {
    struct Case {
        const char* what;
        bool versionFirst; // sign in once properly before the second try
        bool withKey;
        const char* trace;
    };
    for (const Case& c :
         std::vector<Case>{{"key before the version line", false, true, "Invalid state? (2)\n"},
                           {"account before the version line", false, false, "Invalid state? (2)\n"},
                           {"key after the login went out", true, true, "Invalid state? (4)\n"},
                           {"account after the login went out", true, false, "Invalid state? (4)\n"}}) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        RecordingSession session(server.Endpoint(), "none");
        session.SetProtocolFile("no-such-protocol-file.txt");
        // With a key, the session signs in by itself at the version line and is in LoginSent
        // before the second try.
        session.sessionKey = c.versionFirst ? "first" : "";
        ASSERT_TRUE(session.Connect());
        ASSERT_TRUE(server.Accept());
        server.Lines();
        if (c.versionFirst) {
            server.Send("V\t1\n");
            Pump();
            ASSERT_EQ(server.Lines(), (Lines{"A\tfirst"}));
        }
        // Only trace text written after this offset is searched, so earlier cases cannot satisfy
        // the check.
        const size_t traced = TraceText().size();
        if (c.withKey) {
            session.LoginWithKey("again");
        } else {
            session.LoginWithAccount("ann", "pw");
        }
        EXPECT_EQ(session.State(), SessionState::Disconnected);
        EXPECT_EQ(session.calls, (Lines{"ServerDisconnected"}));
        EXPECT_TRUE(server.PeerClosed());
        EXPECT_TRUE(server.Lines().empty()) << "nothing was sent";
        EXPECT_NE(TraceText().find(c.trace, traced), std::string::npos) << TraceText().substr(traced);
    }
}

TEST_F(SessionTest, RefusedConnectionFails) {
    // Nothing listens on port 1 of the loopback address, so Connect fails at once and the state
    // stays Disconnected.
    RecordingSession session("tcp://127.0.0.1:1", "none");
    EXPECT_FALSE(session.Connect());
    EXPECT_EQ(session.State(), SessionState::Disconnected);
}

TEST_F(SessionTest, KeyFormsAtTheVersionLine) {
    struct Case {
        std::string key;
        std::string sent;
    };
    for (const Case& c :
         std::vector<Case>{{"xyz", "A\txyz"}, {"~abc:def", "LOGIN\tabc\tdef"}, {"~abc", "LOGIN\tabc\tVT2"}}) {
        LoopbackServer server;
        RecordingSession session(server.Endpoint(), "none");
        session.SetProtocolFile("no-such-protocol-file.txt");
        session.sessionKey = c.key;
        ASSERT_TRUE(session.Connect());
        ASSERT_TRUE(server.Accept());
        server.Lines();
        server.Send("V\t1\n");
        Pump();
        EXPECT_EQ(server.Lines(), (Lines{c.sent})) << c.key;
        EXPECT_EQ(session.State(), SessionState::LoginSent);
        EXPECT_TRUE(session.calls.empty()) << "no sign-in dialog with a key";
    }
}

TEST_F(SessionTest, LinesAcrossReadsAndTogether) {
    Connect();
    m_session.SetState(SessionState::Ready);
    m_session.calls.clear();
    // The last line has no line feed, so it is kept until the next send completes it as "cyd".
    m_server.Send("C\tA\tann\tone\nC\tA\tbob\ttwo\nC\tA\tcy");
    Pump();
    EXPECT_EQ(m_session.calls, (Lines{"AddChatText(ann,one)", "AddChatText(bob,two)"}));
    m_server.Send("d\tthree\n");
    Pump();
    EXPECT_EQ(m_session.calls.back(), "AddChatText(cyd,three)");

    // Bytes 0 and 0x80..0xFF are part of a line; a CR stays in the text.
    m_server.Send("C\tA\tx\0y\t\x80\xff\r\n"s);
    Pump();
    // A CR that reaches the session over the socket stays in the text, while the protocol-file
    // test shows a CR before the line feed dropped there.
    EXPECT_EQ(m_session.calls.back(), "AddChatText(x\0y,\x80\xff\r)"s);

    // A burst far larger than the receive buffer arrives whole.
    std::string burst;
    for (int i = 0; i < 3000; ++i) {
        burst += "C\tS\tnotice " + std::to_string(i) + "\n";
    }
    m_session.calls.clear();
    m_server.Send(burst);
    Pump();
    // Each call is checked before the count, so a failure names the first line missing or out of
    // order.
    for (size_t i = 0; i < m_session.calls.size(); ++i) {
        ASSERT_EQ(m_session.calls[i], "AddChatText(notice " + std::to_string(i) + ")");
    }
    ASSERT_EQ(m_session.calls.size(), 3000u);
    EXPECT_EQ(m_session.calls.back(), "AddChatText(notice 2999)");
}

// A frame spends at most kHandlePerPollMs on lines, so a flood on a slow
// machine cannot stop the painting; the lines left go in the next frames, in
// order, none lost. Every look at the clock here is a millisecond later.
TEST_F(SessionTest, AFrameHandlesLinesForAtMostItsTimeAndTheRestFollowInOrder) {
    Connect();
    m_session.SetState(SessionState::Ready);
    m_session.calls.clear();
    uint32_t now = 1000;
    // Each clock read adds 1 ms, so a budget of kHandlePerPollMs allows only a bounded number of
    // lines per frame, which the checks below require.
    SetTickSource([&now] { return ++now; });
    std::string burst;
    for (int i = 0; i < 400; ++i) {
        burst += "C\tS\tnotice " + std::to_string(i) + "\n";
    }
    m_server.Send(burst);
    // One wait and one poll without Pump, so the lines left over stay held for later frames.
    ASSERT_GT(NetWaitForActivity(5000), 0);
    NetPoll();
    const size_t first = m_session.calls.size();
    EXPECT_GE(first, 1u);
    EXPECT_LE(first, static_cast<size_t>(kHandlePerPollMs)) << "one frame took them all";
    EXPECT_TRUE(m_session.HasHeldLines());
    // A frame may run both a poll and HandleHeldLines, hence the bound of twice the budget per
    // frame. The cap of 10000 frames keeps a stalled session from looping forever.
    for (int frame = 0; frame < 10000 && m_session.calls.size() < 400; ++frame) {
        const size_t before = m_session.calls.size();
        if (NetWaitForActivity(0) > 0) {
            NetPoll();
        }
        m_session.HandleHeldLines();
        EXPECT_LE(m_session.calls.size() - before, 2 * static_cast<size_t>(kHandlePerPollMs));
    }
    ASSERT_EQ(m_session.calls.size(), 400u);
    for (size_t i = 0; i < m_session.calls.size(); ++i) {
        ASSERT_EQ(m_session.calls[i], "AddChatText(notice " + std::to_string(i) + ")");
    }
    EXPECT_FALSE(m_session.HasHeldLines());
    EXPECT_EQ(m_session.State(), SessionState::Ready);
}

TEST_F(SessionTest, OverLongLineDisconnects) {
    Connect();
    m_session.SetState(SessionState::Ready);
    m_session.calls.clear();
    m_server.Send("C\tS\t" + std::string(8186, 'x') + "\n"); // 8190 bytes and a line feed: accepted
    Pump();
    ASSERT_EQ(m_session.calls.size(), 1u);
    EXPECT_EQ(m_session.State(), SessionState::Ready);
    // 8191 bytes without a line feed are more than the 8190 a line may hold, so the session
    // disconnects without waiting for the line's end.
    m_server.Send(std::string(8191, 'y'));
    Pump();
    EXPECT_EQ(m_session.State(), SessionState::Disconnected);
    EXPECT_EQ(m_session.calls.back(), "ServerDisconnected");
    EXPECT_TRUE(m_server.PeerClosed());
}

TEST_F(SessionTest, PingsAndIgnoredLinesSendOnlyWhatTheyShould) {
    Connect();
    m_session.SetState(SessionState::Ready);
    m_server.Lines();
    // "zig" is answered "zag" in any case, and a single argument is echoed back. With two
    // arguments only "zag" goes out, and the unknown tag and the G D line with an extra field send
    // nothing.
    m_server.Send("zig\nZIG\tabc\nzig\ta\tb\nnonsense\tx\nG\tD\t1\t2\n");
    Pump();
    EXPECT_EQ(m_server.Lines(), (Lines{"zag", "zag\tabc", "zag"}));
}

TEST_F(SessionTest, PlayChatAndRequestsDependOnState) {
    Connect();
    m_server.Lines();
    ASSERT_EQ(m_session.State(), SessionState::AwaitingLogin);
    // Before Ready, these requests and the chat are not sent at all.
    m_session.RequestPlay(5, 2);
    m_session.RequestObserve(5, 2);
    m_session.SendChat("hello");
    EXPECT_TRUE(m_server.Lines().empty());

    m_session.SetState(SessionState::Ready);
    // Colour numbers go out as names, with 9 as "none", and the lowest int is written in full.
    // Each SetOption sends the whole set of options now on, with hires before zeta, and an empty
    // field once the set is empty.
    m_session.RequestPlay(5, 2);
    m_session.RequestObserve(7, 9);
    m_session.RequestJoin(12, 1);
    m_session.RequestJoin(-2147483648L, 3);
    m_session.SendChat("hello");
    m_session.RegisterCallSign("Ace");
    m_session.CancelRegistration();
    m_session.SetOption("zeta", true);
    m_session.SetOption("hires", true);
    m_session.SetOption("zeta", false);
    m_session.SetOption("hires", false);
    m_session.ReportError("oops");
    EXPECT_EQ(m_server.Lines(),
              (Lines{"P\t5\tblue", "PO\t7\tnone", "GS\t12\tgreen", "GS\t-2147483648\tblack", "C\tA\thello",
                     "R\tN\tAce", "Rx", "Opt\tzeta", "Opt\thires\tzeta", "Opt\thires", "Opt\t", "?\toops"}));

    // The file name is cut to its first 128 characters and joined to the line number with ','.
    // This report also ends the session, so the calls after it send nothing.
    m_session.ReportErrorAt(std::string(200, 'f'), 12, "bad thing");
    EXPECT_EQ(m_server.Lines(), (Lines{"?\t" + std::string(128, 'f') + ",12\tbad thing"}));
    EXPECT_EQ(m_session.State(), SessionState::Disconnected);
    m_session.SendChat("after");
    m_session.ReportError("after");
    EXPECT_TRUE(m_server.PeerClosed());
}

TEST_F(SessionTest, GameReturnedThenReadyInTheNextFrame) {
    Connect();
    m_session.SetState(SessionState::Playing);
    m_server.Lines();
    m_session.calls.clear();
    // In Playing, AfterGame does nothing. After G R it sends "C R", moves to Ready and clears the
    // chat in the same call.
    m_session.AfterGame();
    EXPECT_TRUE(m_server.Lines().empty()) << "nothing while playing";
    m_server.Send("G\tR\n");
    Pump();
    EXPECT_EQ(m_session.State(), SessionState::GameReturned);
    m_session.AfterGame();
    EXPECT_EQ(m_server.Lines(), (Lines{"C\tR"}));
    EXPECT_EQ(m_session.State(), SessionState::Ready);
    EXPECT_EQ(m_session.calls, (Lines{"ClearChat"}));

    // GameEnded sends "DoA" and records SetIoFlag(true).
    m_session.GameEnded();
    EXPECT_EQ(m_server.Lines(), (Lines{"DoA"}));
    EXPECT_EQ(m_session.calls.back(), "SetIoFlag(true)");
}

TEST_F(SessionTest, KeepAliveEvery60001Milliseconds) {
    uint32_t now = 0xfffff000u; // across the counter's wrap
    SetTickSource([&] { return now; });
    LoopbackServer server;
    RecordingSession session(server.Endpoint(), "none");
    ASSERT_TRUE(session.Connect());
    ASSERT_TRUE(server.Accept());
    server.Lines();
    session.SetState(SessionState::Ready);
    // The start tick 0xfffff000 plus 60000 wraps past 2^32, so elapsed time only works as an
    // unsigned difference. Exactly 60000 ms sends nothing, and sending chat does not restart the
    // count.
    now += 60000;
    session.SendChat("traffic does not reset the timer");
    session.KeepAlive();
    EXPECT_EQ(server.Lines(), (Lines{"C\tA\ttraffic does not reset the timer"}));
    now += 1;
    // A second call in the same millisecond sends no second ping, and the next one is due 60001 ms
    // after this one.
    session.KeepAlive();
    session.KeepAlive();
    EXPECT_EQ(server.Lines(), (Lines{"hi"}));
    now += 60000;
    session.KeepAlive();
    EXPECT_TRUE(server.Lines().empty());
    now += 1;
    session.KeepAlive();
    EXPECT_EQ(server.Lines(), (Lines{"hi"}));
}

TEST_F(SessionTest, ServerKillClosesAndReports) {
    Connect();
    m_session.SetState(SessionState::Ready);
    m_session.calls.clear();
    // A kill line with text reports that text and closes the socket.
    m_server.Send("die\tGo away\n");
    Pump();
    EXPECT_EQ(m_session.calls, (Lines{"ServerKilled(Go away)"}));
    EXPECT_TRUE(m_server.PeerClosed());
}

TEST_F(SessionTest, ProtocolFileIsReadAtTheVersionLine) {
    test::TempDir dir;
    // The file holds a CRLF line, a blank line, a line with an unknown tag, and a last line
    // without a line feed. Every valid line is routed with its CR dropped, and the sign-in dialog
    // follows once the file is done.
    test::WriteFile(dir / "dfltproto.txt", std::string("FS\talert\tx\r\n"
                                                       "\n"
                                                       "FS\tmember\ty\n"
                                                       "bogus line\n"
                                                       "C\tS\tno newline at the end"));
    test::ScopedCwd cwd(dir.Path());
    // Adding the temporary directory lets the name given to SetProtocolFile be found there.
    ASSERT_GE(AddCurrentDirectory(), 0);
    m_session.SetProtocolFile("dfltproto.txt");
    Connect();
    EXPECT_EQ(m_session.calls, (Lines{"DefineTabStyle(alert,[x])", "DefineTabStyle(member,[y])",
                                      "AddChatText(no newline at the end)", "ShowSignIn"}));
}

// Lines of the definition file that change the session's state leave it where
// the sign-in takes it from there: on with the key or the dialog, or ended
// with "Invalid state?" - never waiting for nothing.
TEST_F(SessionTest, StateChangingLinesInTheProtocolFileNeverLeaveTheSessionStuck) {
    struct Case {
        const char* file;
        const char* key;
        Lines calls; // what the hub is told
        Lines sent;  // what the server receives after the version line
        SessionState state;
        bool closed;
    };
    // With a key set, a registration success from the file ends the session; without a key the
    // session is left Ready with the dialog shown. A login failure still lets the key go out, and
    // a kill line ends the session before anything is sent.
    const Case cases[] = {
        {"R\tD\tAce\n",
         "xyz",
         {"RegistrationDone(Ace)", "ServerDisconnected"},
         {},
         SessionState::Disconnected,
         true},
        {"R\tD\tAce\n", "", {"RegistrationDone(Ace)", "ShowSignIn"}, {}, SessionState::Ready, false},
        {"L\tF\tnot yet\n", "xyz", {"LoginFailed(not yet)"}, {"A\txyz"}, SessionState::LoginSent, false},
        {"die\tGo away\n", "xyz", {"ServerKilled(Go away)"}, {}, SessionState::Disconnected, true},
    };
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    // An empty file exists before the directory is added. Each case then rewrites it and rescans
    // that slot before connecting.
    test::WriteFile(dir / "proto.txt", std::string());
    const int slot = AddCurrentDirectory();
    ASSERT_GE(slot, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with key '" + c.key + "'");
        test::WriteFile(dir / "proto.txt", std::string(c.file));
        ASSERT_TRUE(RescanDirectory(slot));
        LoopbackServer server;
        RecordingSession session(server.Endpoint(), "none");
        session.SetProtocolFile("proto.txt");
        session.sessionKey = c.key;
        ASSERT_TRUE(session.Connect());
        ASSERT_TRUE(server.Accept());
        server.Lines();
        server.Send("V\t1\n");
        Pump();
        EXPECT_EQ(session.calls, c.calls);
        EXPECT_EQ(session.State(), c.state);
        EXPECT_EQ(server.Lines(), c.sent);
        EXPECT_EQ(server.PeerClosed(), c.closed);
        if (session.State() == SessionState::Ready) {
            // Answering the dialog in Ready is a wrong-state sign-in, so the session disconnects.
            session.LoginWithAccount("ann", "secret"); // the dialog's answer in the wrong state
            EXPECT_EQ(session.State(), SessionState::Disconnected);
            EXPECT_EQ(session.calls.back(), "ServerDisconnected");
        }
    }
}

// A server that never pauses is read a bounded amount per poll: the rest
// stays in the socket for the frames after, in order, and nothing is lost.
TEST_F(SessionTest, AFloodIsTakenABoundedAmountPerPoll) {
    Connect();
    m_session.SetState(SessionState::Ready);
    m_session.calls.clear();
    std::vector<std::string> lines;
    std::string flood;
    // The flood is over three poll-sized reads of numbered lines, so order and loss can be
    // checked.
    while (flood.size() < 3 * kReadPerPoll) {
        lines.push_back("C\tS\tline " + std::to_string(lines.size()) + "\n");
        flood += lines.back();
    }
    // Sends from another thread so this one can watch the socket fill while the flood is still
    // going out.
    std::thread sender([&] { m_server.Send(flood); });
    // Wait until the socket holds more than one poll may take.
    const int bound = static_cast<int>(kReadPerPoll + kReceiveBufferSize);
    int held = 0;
    // FIONREAD reports the bytes queued on the session's socket. The loop waits up to 500 rounds
    // for more than one poll plus the receive buffer can take.
    for (int i = 0; i < 500 && held <= bound; ++i) {
        NetWaitForActivity(10);
        ASSERT_EQ(::ioctl(m_session.Handle(), FIONREAD, &held), 0);
    }
    // The sender is joined before skipping, because destroying a joinable std::thread terminates
    // the program.
    if (held <= bound) {
        sender.join();
        GTEST_SKIP() << "the loopback socket holds only " << held << " bytes here";
    }
    // After one poll, the lengths of the lines handled must add up to no more than the bound and
    // less than what was queued.
    NetPoll();
    const size_t first = m_session.calls.size();
    size_t taken = 0;
    for (size_t i = 0; i < first; ++i) {
        taken += lines[i].size();
    }
    EXPECT_GT(first, 0u);
    EXPECT_LE(taken, static_cast<size_t>(bound));
    EXPECT_LT(taken, static_cast<size_t>(held)) << "the first poll took everything there was";
    // Pumps until every line has arrived, then joins the sender and checks count and order.
    for (int i = 0; i < 200 && m_session.calls.size() < lines.size(); ++i) {
        Pump();
    }
    sender.join();
    ASSERT_EQ(m_session.calls.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(m_session.calls[i], "AddChatText(line " + std::to_string(i) + ")");
    }
}

TEST_F(SessionTest, ProbeResultsAndOutFilesGoToTheServer) {
    Connect();
    m_session.SetState(SessionState::Ready);
    m_server.Lines();
    // A probe result goes out as one UScRes line with its four values.
    m_session.ReportProbeResult("probe1", 0, -1, -1);
    EXPECT_EQ(m_server.Lines(), (Lines{"UScRes\tprobe1\t0\t-1\t-1"}));

    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    m_session.calls.clear();
    m_server.Send("?Gem\n");
    Pump();
    EXPECT_EQ(m_server.Lines(), (Lines{"Gem\t<none>"}));

    // The two file names differ only in case. Without training only gamesout.cfg is read, and only
    // its upper-case USERMSG and SHUTDOWN lines are sent: a tab becomes backslash-t, the control
    // byte and CR are dropped, and "<done>" ends the list.
    test::WriteFile(dir / "gamesout.cfg",
                    std::string("USERMSG=hello\nSHUTDOWN=a\tb\x01\r\nother=1\nusermsg=no\n"));
    test::WriteFile(dir / "GamesOut.cfg", std::string("PRIMARY_END_GAME=won\nUSERMSG=ignored\n"));
    ReportOutFile(m_session);
    EXPECT_EQ(m_server.Lines(), (Lines{"Gem\tUSERMSG=hello", "Gem\tSHUTDOWN=a\\tb", "Gem\t<done>"}));
    EXPECT_EQ(m_session.calls, (Lines{"SetIoFlag(true)", "SetIoFlag(true)"}));

    // With training set, GamesOut.cfg is read instead, where only PRIMARY_END_GAME goes out. The
    // next report reads gamesout.cfg again.
    m_session.training = true;
    ReportOutFile(m_session);
    EXPECT_EQ(m_server.Lines(), (Lines{"Gem\tPRIMARY_END_GAME=won", "Gem\t<done>"}));
    ReportOutFile(m_session);
    EXPECT_EQ(m_server.Lines().front(), "Gem\tUSERMSG=hello") << "the training flag is taken once";
}

} // namespace
} // namespace vt2
