// Built into a program of its own whose run path finds the outdated ticket
// library (no ZCGetTicket2) where the hub looks for "zticketc".

#include "hub/protocol/Directives.h"
#include "net/Net.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/protocol/RecordingSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

constexpr char kOutdated[] =
    "An unknown error occured involving your Zone Ticket. Possible cause: zticketc.dll outdated";

TEST(ZoneOutdatedTest, ALibraryWithoutTheSecondEntryPointGivesTheUnknownErrorText) {
    test::TempDir dir;
    test::ScopedEnv log("VT2_ZTICKET_LOG", dir / "zticket.log");
    std::vector<uint8_t> ticket{1};
    EXPECT_FALSE(GetZoneTicket("VT2", ticket));
    EXPECT_TRUE(ticket.empty());
    EXPECT_EQ(ZoneErrorText(), kOutdated);
    EXPECT_EQ(test::ReadLines(dir / "zticket.log"), (std::vector<std::string>{"load", "unload"}))
        << "the library is found, looked into and freed";

    // Signing in with a Gaming Zone key ends the session with that text.
    test::ScopedEnv pause("VT2_OPEN_PAUSE_MS", "0");
    NetStartup();
    test::LoopbackServer server;
    test::RecordingSession session(server.Endpoint(), "none");
    session.SetProtocolFile("no-such-protocol-file.txt");
    session.sessionKey = "~M";
    ASSERT_TRUE(session.Connect());
    ASSERT_TRUE(server.Accept());
    server.Lines();
    server.Send("V\t1\n");
    for (int i = 0; i < 20 && NetWaitForActivity(50) > 0; ++i) {
        NetPoll();
    }
    EXPECT_TRUE(server.PeerClosed());
    EXPECT_TRUE(server.Lines().empty()) << "no login went out";
    EXPECT_EQ(session.calls, (std::vector<std::string>{"ServerKilled(" + std::string(kOutdated) + ")"}));
}

} // namespace
} // namespace vt2
