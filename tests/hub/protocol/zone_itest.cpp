/*
 * Integration tests of the Gaming Zone ticket path. A loopback server and a recording session sign
 * in with a "~" key and check the LOGIN line sent after the handshake, whose base64 ticket names
 * the service. Environment variables choose the ticket library's result and where it logs each
 * load and unload. SetUp gives every test its own log in a temporary directory, and TearDown
 * clears both variables. GetZoneTicket and ZoneErrorText are also called directly to check the
 * text for each result code.
 */
#include "hub/protocol/Directives.h"
#include "hub/protocol/GameProto.h"
#include "net/Net.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/protocol/RecordingSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::LoopbackServer;
using test::RecordingSession;
using Lines = std::vector<std::string>;

class ZoneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set once for the whole suite, before the network starts, so that every connection in
        // every test sees it.
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        NetStartup();
    }
    void SetUp() override { setenv("VT2_ZTICKET_LOG", (m_dir / "zticket.log").c_str(), 1); }
    void TearDown() override {
        unsetenv("VT2_ZTICKET_LOG");
        unsetenv("VT2_ZTICKET_RESULT");
    }

    std::string Log() {
        auto bytes = test::ReadFile(m_dir / "zticket.log");
        return std::string(bytes.begin(), bytes.end());
    }

    // Signs in with the key and returns the server's view: the lines it got
    // after the handshake, and the session's listener calls.
    std::pair<Lines, Lines> SignIn(const std::string& key) {
        LoopbackServer server;
        RecordingSession session(server.Endpoint(), "none");
        session.SetProtocolFile("no-such-protocol-file.txt");
        session.sessionKey = key;
        EXPECT_TRUE(session.Connect());
        EXPECT_TRUE(server.Accept());
        // Discards what the session sent on connecting, so the returned lines are only those that
        // follow the server's "V\t1".
        server.Lines();
        server.Send("V\t1\n");
        // At most 20 rounds, each waiting up to 50 ms, ending early once nothing is pending; a
        // sign-in takes about a second at most.
        for (int i = 0; i < 20 && NetWaitForActivity(50) > 0; ++i) {
            NetPoll();
        }
        Lines sent = server.Lines();
        // A session that dropped the connection shows up as this one extra line, so a refused
        // ticket yields exactly {"<closed>"}.
        if (server.PeerClosed()) {
            sent.push_back("<closed>");
        }
        return {sent, session.calls};
    }

    test::TempDir m_dir;
};

TEST_F(ZoneTest, TicketLoginsLoadAndFreeTheLibraryEachTime) {
    for (int round = 0; round < 2; ++round) {
        const auto [sent, calls] = SignIn("~M");
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].rfind("LOGIN\tM\t", 0), 0u) << sent[0];
        // Eight characters skip the "LOGIN\tM\t" prefix checked above, leaving just the base64
        // ticket.
        const std::string text = sent[0].substr(8);
        EXPECT_EQ(text.find('='), std::string::npos) << "no padding";
        std::vector<uint8_t> ticket;
        ASSERT_TRUE(DecodeBase64(text, ticket, 8192));
        const std::string plain(ticket.begin(), ticket.end());
        EXPECT_EQ(plain.rfind("ZT1;service=VT2;", 0), 0u) << "the default service name";
        EXPECT_TRUE(calls.empty());
    }
    const std::string log = Log();
    size_t loads = 0, unloads = 0;
    // Every "load" found is counted once; one preceded by "un" is an unload, so a log of "load",
    // "unload" per round gives 2 and 2 after two rounds.
    for (size_t at = 0; (at = log.find("load", at)) != std::string::npos; ++at) {
        (at >= 2 && log.compare(at - 2, 2, "un") == 0) ? ++unloads : ++loads;
    }
    EXPECT_EQ(loads, 2u) << log;
    EXPECT_EQ(unloads, 2u) << log;

    // The part after the colon replaces the default service name "VT2" in the ticket.
    const auto [sent, calls] = SignIn("~M:Arena");
    ASSERT_EQ(sent.size(), 1u);
    std::vector<uint8_t> ticket;
    ASSERT_TRUE(DecodeBase64(sent[0].substr(8), ticket, 8192));
    EXPECT_EQ(std::string(ticket.begin(), ticket.end()).rfind("ZT1;service=Arena;", 0), 0u);
}

TEST_F(ZoneTest, RefusedTicketEndsTheSessionWithItsText) {
    setenv("VT2_ZTICKET_RESULT", "3", 1);
    const auto [sent, calls] = SignIn("~M");
    EXPECT_EQ(sent, (Lines{"<closed>"}));
    EXPECT_EQ(calls, (Lines{"ServerKilled(No Microsoft Gaming Zone Ticket available.)"}));
}

TEST_F(ZoneTest, ErrorTexts) {
    struct Case {
        const char* result;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{"1", "ZoneTicket Internal Error."},
                                           {"2", "ZoneTicket Internal Error."},
                                           {"3", "No Microsoft Gaming Zone Ticket available."},
                                           {"4", "No Microsoft Gaming Zone Ticket Server."},
                                           {"5", "ZoneTicket Internal Error."},
                                           {"6", "Microsoft Gaming Zone Registry Error."},
                                           {"9", "Failed to get Microsoft Gaming Zone Ticket."}}) {
        setenv("VT2_ZTICKET_RESULT", c.result, 1);
        // Starts non-empty so that the check below shows a failed call empties it.
        std::vector<uint8_t> ticket{1};
        EXPECT_FALSE(GetZoneTicket("VT2", ticket)) << c.result;
        EXPECT_TRUE(ticket.empty());
        EXPECT_EQ(ZoneErrorText(), c.text) << c.result;
    }
    unsetenv("VT2_ZTICKET_RESULT");
    std::vector<uint8_t> ticket;
    // 40 characters fail and 39 succeed, marking the longest name the call accepts.
    EXPECT_FALSE(GetZoneTicket(std::string(40, 's'), ticket)) << "the name must fit the library's buffer";
    EXPECT_TRUE(GetZoneTicket(std::string(39, 's'), ticket));

    // A library path the loader would resolve against the working directory is
    // never used: the library counts as not installed.
    const char* previous = std::getenv("LD_LIBRARY_PATH");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("LD_LIBRARY_PATH", "relative/dir", 1);
    EXPECT_FALSE(GetZoneTicket("VT2", ticket));
    EXPECT_EQ(ZoneErrorText(), "Microsoft Gaming Zone software is not properly installed.");
    // Restores the earlier value, or removes the variable if it was unset, so later tests see the
    // original search path.
    if (previous != nullptr) {
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    } else {
        unsetenv("LD_LIBRARY_PATH");
    }
}

} // namespace
} // namespace vt2
