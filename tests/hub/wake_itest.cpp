// What wakes the hub's loop while the lobby is idle: the keep-alive every
// minute and the time-outs of the datagram checks the server asked for, and
// nothing else.

#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "net/DatagramProbe.h"
#include "net/Net.h"
#include "platform/Clock.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

class HubWakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VT2_VIDEO", "headless", 1);
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        setenv("VT2_REGISTRY", (m_dir / "registry").c_str(), 1);
        SetTickSource([this] { return m_now; });
    }
    void TearDown() override { SetTickSource({}); }

    // Lets ms pass and runs the hub's timer step.
    void Pass(uint32_t ms) {
        m_now += ms;
        m_hub.TimerStep();
    }
    // Milliseconds until the loop's deadline; -1 for none.
    long Due() const {
        uint32_t due = 0;
        return m_hub.NextDeadline(&due) ? static_cast<long>(static_cast<int32_t>(due - m_now)) : -1;
    }

    test::TempDir m_dir;
    test::ScopedCwd m_cwd{m_dir.Path()};
    test::LoopbackServer m_server;
    uint32_t m_now = 5000;
    HubApplication m_hub;
};

TEST_F(HubWakeTest, TheKeepAliveAndTheDatagramChecksWakeTheLoopWhenTheyAreDue) {
    const std::string endpoint = m_server.Endpoint();
    m_hub.HandleOption("/H", "127.0.0.1");
    m_hub.HandleOption("/P", endpoint.substr(endpoint.rfind(':') + 1).c_str());
    m_hub.HandleOption("/K", "secret");
    m_hub.Initialise(); // the session is made at 5000 ms
    ASSERT_TRUE(m_server.Accept());
    m_server.Send("V\t1\n");
    for (int i = 0; i < 100 && m_hub.Session()->State() != SessionState::LoginSent; ++i) {
        NetWaitForActivity(20);
        Pass(1);
    }
    ASSERT_EQ(m_hub.Session()->State(), SessionState::LoginSent);
    m_server.Lines();
    Pass(1);
    EXPECT_EQ(Due(), static_cast<long>(5000 + kKeepAliveInterval - m_now)) << "the next keep-alive";

    if (m_hub.Probe() != nullptr) { // its port may be taken on this machine
        m_server.Send("Uaddr\tudp://127.0.0.1:9\nUStoC\tlobby\t5\t20\t3000\n");
        for (int i = 0; i < 100 && m_hub.Probe()->PendingRequests() == 0; ++i) {
            NetWaitForActivity(20);
            Pass(1);
        }
        ASSERT_EQ(m_hub.Probe()->PendingRequests(), 1u);
        Pass(1);
        EXPECT_EQ(Due(), 3000 - 1) << "the check's time-out comes first";
        Pass(2999);
        EXPECT_EQ(m_server.Lines(), (Lines{"UScRes\tlobby\t0\t-1\t-1"}));
        EXPECT_EQ(m_hub.Probe()->PendingRequests(), 0u);
    }
    const long keepAlive = Due();
    ASSERT_GT(keepAlive, 0);
    EXPECT_EQ(keepAlive, static_cast<long>(5000 + kKeepAliveInterval - m_now));
    Pass(static_cast<uint32_t>(keepAlive));
    EXPECT_EQ(m_server.Lines(), (Lines{"hi"}));
    EXPECT_EQ(Due(), static_cast<long>(kKeepAliveInterval));
}

} // namespace
} // namespace vt2
