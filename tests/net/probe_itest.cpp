/*
 * Integration tests for DatagramProbe against a loopback UDP responder. The probe sends a "StoC
 * <index> <count> <value>" request to its target. It counts replies whose text starts with
 * "A<index>.", and reports name, reply count and first and last delay to its reporter. It reports
 * either when the expected count is reached or when Update finds the timeout has passed. A
 * finished request stays listed until the next Update. Drain stands in for the main loop's
 * polling, and a replaceable tick source lets timeouts be driven without waiting.
 */
#include "net/DatagramProbe.h"
#include "net/Net.h"
#include "platform/Clock.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

struct Result {
    std::string name;
    int received;
    long first;
    long last;
};

// Keeps every report in call order, so tests can check both how many requests finished and which
// finished first.
class RecordingReporter : public ProbeReporter {
public:
    void ReportProbeResult(const std::string& name, int received, long firstDelay, long lastDelay) override {
        results.push_back(Result{name, received, firstDelay, lastDelay});
    }
    std::vector<Result> results;
};

class DatagramProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::kOpenPauseShortened);
        ASSERT_TRUE(NetStartup());
        // Each test binds the probe to the fixed local port 20000.
        ASSERT_TRUE(m_probe.Open("udp://:20000"));
    }
    // The wrap test installs a tick function that captures its local `now` by reference, so it
    // must not outlive that test.
    void TearDown() override { SetTickSource({}); }

    void Target() { m_probe.SetTarget("udp://127.0.0.1:" + std::to_string(m_responder.Port())); }

    // The request datagram the responder got; its sender is where replies go.
    std::string ReceiveRequest() {
        std::string text;
        // The sender's address is the probe's socket; Reply sends back to it.
        EXPECT_TRUE(m_responder.Receive(&text, &m_probeAddress));
        return text;
    }
    void Reply(std::string_view bytes) { m_responder.SendTo(m_probeAddress, bytes); }

    // Delivers every datagram that has arrived, the way the main loop does.
    void Drain() {
        // Returns once 100 ms pass with no activity, after delivering everything queued.
        while (NetWaitForActivity(100) > 0) {
            NetPoll();
        }
    }

    RecordingReporter m_reporter;
    DatagramProbe m_probe{&m_reporter};
    test::UdpPeer m_responder;
    sockaddr_in m_probeAddress{};
};

// The deadline is start+200. From 0xFFFFFF80 (2^32-128), start+200 wraps to 72, so a plain
// unsigned comparison would report at once.
TEST_F(DatagramProbeTest, RequestWithoutTargetReportsNothingReceivedAtItsTimeOut) {
    // Starting just below the wrap of the tick counter as well: the deadline
    // comparison is a signed difference.
    for (const uint32_t start : {1000u, 0xFFFFFF80u}) {
        SCOPED_TRACE(start);
        uint32_t now = start;
        SetTickSource([&] { return now; });
        m_reporter.results.clear();
        m_probe.SetTarget("udp://127.0.0.1"); // no port: no valid target
        EXPECT_FALSE(m_probe.HasTarget());

        // Without a target nothing is sent and the call fails, yet the request is still pending
        // and times out like any other.
        EXPECT_FALSE(m_probe.Request("late", 3, 0, 200));
        now = start + 199;
        m_probe.Update();
        EXPECT_TRUE(m_reporter.results.empty());
        EXPECT_EQ(m_probe.PendingRequests(), 1u);

        now = start + 200;
        m_probe.Update();
        ASSERT_EQ(m_reporter.results.size(), 1u);
        EXPECT_EQ(m_reporter.results[0].name, "late");
        EXPECT_EQ(m_reporter.results[0].received, 0);
        EXPECT_EQ(m_reporter.results[0].first, -1);
        EXPECT_EQ(m_reporter.results[0].last, -1);
        EXPECT_EQ(m_probe.PendingRequests(), 0u);
    }
}

TEST_F(DatagramProbeTest, ThreeRepliesFinishAtTheThirdWithTheirDelays) {
    Target();
    ASSERT_TRUE(m_probe.HasTarget());
    ASSERT_TRUE(m_probe.Request("burst", 3, 7, 5000));
    // The first request gets index 0, followed by the count 3 and the value 7.
    EXPECT_EQ(ReceiveRequest(), "StoC 0 3 7");

    for (int reply = 0; reply < 3; ++reply) {
        EXPECT_TRUE(m_reporter.results.empty());
        // Sleeping 20 ms before each reply makes the first delay at least 20 and the third at
        // least 40 later.
        SleepMs(20);
        // Bytes after "A0." do not stop a datagram counting as a reply.
        Reply(reply == 1 ? "A0.extra" : "A0.");
        Drain();
    }
    ASSERT_EQ(m_reporter.results.size(), 1u);
    const Result& result = m_reporter.results[0];
    EXPECT_EQ(result.name, "burst");
    EXPECT_EQ(result.received, 3);
    EXPECT_GE(result.first, 20);
    EXPECT_GE(result.last, result.first + 40);

    // Finished but still listed until the next frame's update; a fourth reply
    // changes nothing.
    EXPECT_EQ(m_probe.PendingRequests(), 1u);
    Reply("A0.");
    Drain();
    m_probe.Update();
    EXPECT_EQ(m_probe.PendingRequests(), 0u);
    EXPECT_EQ(m_reporter.results.size(), 1u);
}

TEST_F(DatagramProbeTest, DatagramsThatAreNotRepliesAreIgnored) {
    Target();
    ASSERT_TRUE(m_probe.Request("noise", 3, 0, 5000));
    ReceiveRequest();
    // Each of these is rejected, "A1." because no request has index 1. The empty datagram must not
    // be read as the peer closing.
    for (const char* noise : {"", "B0.", "a0.", "A", "Ax0.", "StoC 0 3 0", "A1."}) {
        Reply(noise);
    }
    // Two of the three expected replies, so nothing is reported yet.
    Reply("A0.");
    Reply("A0.");
    Drain();
    m_probe.Update();
    EXPECT_TRUE(m_reporter.results.empty());
    EXPECT_TRUE(m_probe.IsOpen()) << "an empty datagram is not a closed peer";

    Reply("A0.");
    Drain();
    ASSERT_EQ(m_reporter.results.size(), 1u);
    EXPECT_EQ(m_reporter.results[0].received, 3);
}

TEST_F(DatagramProbeTest, RequestsAreCountedApartAndDroppedTheFrameAfterFinishing) {
    // The target may carry either prefix; the probe always sends datagrams.
    m_probe.SetTarget("tcp://127.0.0.1:" + std::to_string(m_responder.Port()));
    ASSERT_TRUE(m_probe.Request("one", 2, 10, 5000));
    ASSERT_TRUE(m_probe.Request("two", 1, 20, 5000));
    EXPECT_EQ(ReceiveRequest(), "StoC 0 2 10");
    EXPECT_EQ(ReceiveRequest(), "StoC 1 1 20");

    // Request "two" (index 1) needs one reply and finishes here, while "one" keeps waiting for its
    // two.
    Reply("A1.");
    Drain();
    ASSERT_EQ(m_reporter.results.size(), 1u);
    EXPECT_EQ(m_reporter.results[0].name, "two");
    EXPECT_EQ(m_reporter.results[0].received, 1);
    EXPECT_EQ(m_probe.PendingRequests(), 2u);
    m_probe.Update();
    EXPECT_EQ(m_probe.PendingRequests(), 1u);

    Reply("A0.");
    Reply("A0.");
    Drain();
    ASSERT_EQ(m_reporter.results.size(), 2u);
    EXPECT_EQ(m_reporter.results[1].name, "one");
    EXPECT_EQ(m_reporter.results[1].received, 2);
    m_probe.Update();
    EXPECT_EQ(m_probe.PendingRequests(), 0u);
}

TEST_F(DatagramProbeTest, ResultsWithoutAReporterAreDropped) {
    Target();
    // With no reporter the request still completes and is dropped at the next Update.
    m_probe.SetReporter(nullptr);
    ASSERT_TRUE(m_probe.Request("quiet", 1, 0, 5000));
    ReceiveRequest();
    Reply("A0.");
    Drain();
    m_probe.Update();
    EXPECT_EQ(m_probe.PendingRequests(), 0u);
    EXPECT_TRUE(m_reporter.results.empty());
}

} // namespace
} // namespace vt2
