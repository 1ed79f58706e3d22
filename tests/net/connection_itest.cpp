/*
 * Integration tests for NetConnection and the net module's socket registry, run over real loopback
 * sockets. They cover opening endpoints, the registered handle set and its bound NetPollBound, the
 * order in which NetPoll delivers events, and waiting. LoggingConnection appends each callback to
 * a shared log, so a test can compare the exact sequence of events. ReadyPairTest prepares two
 * connections with pending data, so closes and opens made during a NetPoll pass can be tested.
 * SetUp starts the network for every test, and TearDown fails the test if any handle is still
 * registered, so each test must close or destroy its connections before it ends.
 */
#include "net/Net.h"
#include "net/NetConnection.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace vt2 {
namespace {

using test::BoxRecorder;
using test::ScopedFd;
using test::TcpListener;

// Logs every event; OnRead runs a hook instead of the default read when given.
class LoggingConnection : public NetConnection {
public:
    // The log vector is not owned, so it must outlive the connection; the fixtures pass their own
    // m_log member.
    LoggingConnection(std::string name, std::vector<std::string>* log)
        : m_name(std::move(name)), m_log(log) {}

    // When set, this hook replaces the base read. Tests use it to close or open connections from
    // inside a NetPoll pass.
    std::function<void()> onRead;

    // The entry is logged before the hook or base read runs, so the log keeps the delivery order
    // even when the hook closes other connections.
    void OnRead() override {
        m_log->push_back(m_name + " read");
        if (onRead) {
            onRead();
        } else {
            NetConnection::OnRead();
        }
    }
    void OnWrite() override {
        m_log->push_back(m_name + " write");
        NetConnection::OnWrite();
    }
    // Reads the single urgent byte so the exceptional condition clears; otherwise poll would keep
    // reporting POLLPRI for this socket on every pass. The base handler is not called.
    void OnExcept() override {
        m_log->push_back(m_name + " except");
        char urgent;
        ::recv(m_socket, &urgent, 1, MSG_OOB);
    }
    void OnClose() override {
        m_log->push_back(m_name + " close");
        NetConnection::OnClose();
    }

    using NetConnection::WatchWrite;

    // A non-blocking read of up to 256 bytes. It clears the pending data without going through
    // NetConnection::OnRead, so a hook can consume its readiness and then do something else.
    void Drain() {
        char buffer[256];
        ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class NetConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reading the flag ensures setenv has already shortened the pause to 20 ms before any Open
        // runs.
        ASSERT_TRUE(test::kOpenPauseShortened);
        ASSERT_TRUE(NetStartup());
    }
    void TearDown() override { EXPECT_EQ(NetPollBound(), 0) << "a test left a connection registered"; }

    std::vector<std::string> m_log;
};

// The network is stopped first. Open then fails and shows the endpoint box even for a valid
// endpoint. Calling NetStartup twice must succeed both times.
TEST_F(NetConnectionTest, SocketsNeedTheNetworkStartedAndStartupIsIdempotent) {
    NetShutdown();
    {
        BoxRecorder recorder;
        NetConnection connection;
        EXPECT_FALSE(connection.Open("udp://:20000"));
        EXPECT_EQ(recorder.boxes, std::vector<std::string>{"Error|Invalid Network Endpoint : udp://:20000"});
    }
    EXPECT_TRUE(NetStartup());
    EXPECT_TRUE(NetStartup());
    EXPECT_TRUE(NetIsStarted());
    NetConnection connection;
    EXPECT_TRUE(connection.Open("udp://:20000"));
}

// Each bad endpoint must produce exactly one box quoting the whole text and must leave no socket
// registered.
TEST_F(NetConnectionTest, BadEndpointShowsTheBoxWithTheWholeText) {
    const char* const endpoints[] = {"http://127.0.0.1:80", "tcp://127.0.0.1", "udp://127.0.0.1:0",
                                     "tcp://:nosuchservice", "tcp://no.such.host.invalid:21130"};
    for (const char* endpoint : endpoints) {
        SCOPED_TRACE(endpoint);
        BoxRecorder recorder;
        NetConnection connection;
        EXPECT_FALSE(connection.Open(endpoint));
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_EQ(recorder.boxes,
                  std::vector<std::string>{"Error|Invalid Network Endpoint : " + std::string(endpoint)});
        EXPECT_EQ(NetPollBound(), 0);
    }
}

// An empty host means this machine. The timing check shows Open pauses for at least the configured
// 20 ms before connecting.
TEST_F(NetConnectionTest, StreamEndpointWithEmptyHostConnectsToThisMachine) {
    TcpListener listener;
    NetConnection connection;
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(connection.Open("tcp://:" + std::to_string(listener.Port())));
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, std::chrono::milliseconds(test::kTestOpenPauseMs)) << "every open pauses first";

    ScopedFd peer(listener.Accept());
    EXPECT_GE(peer.Get(), 0);
    const int handle = connection.Handle();
    EXPECT_TRUE(NetIsWatched(handle, NetEvent::Read));
    EXPECT_TRUE(NetIsWatched(handle, NetEvent::Except));
    EXPECT_FALSE(NetIsWatched(handle, NetEvent::Write));
    // The bound is one more than the highest registered handle, the value a select-style loop
    // would need.
    EXPECT_EQ(NetPollBound(), handle + 1);
    EXPECT_TRUE(fcntl(handle, F_GETFD) & FD_CLOEXEC) << "the game client must not inherit it";

    connection.Close();
    EXPECT_EQ(connection.Handle(), -1);
    EXPECT_FALSE(NetIsWatched(handle, NetEvent::Read));
    connection.Close(); // closing twice is harmless
}

// For datagram endpoints the port text is only checked. The socket stays unbound (local port 0)
// and unconnected, yet it is still registered for reads.
TEST_F(NetConnectionTest, DatagramEndpointIsNeitherBoundNorConnected) {
    NetConnection connection;
    ASSERT_TRUE(connection.Open("udp://:20000"));
    int type = 0;
    socklen_t size = sizeof type;
    ASSERT_EQ(getsockopt(connection.Handle(), SOL_SOCKET, SO_TYPE, &type, &size), 0);
    EXPECT_EQ(type, SOCK_DGRAM);
    EXPECT_EQ(test::LocalPort(connection.Handle()), 0) << "port 20000 is checked but not bound";
    sockaddr_in peer{};
    socklen_t peerSize = sizeof peer;
    EXPECT_NE(getpeername(connection.Handle(), reinterpret_cast<sockaddr*>(&peer), &peerSize), 0);
    EXPECT_TRUE(NetIsWatched(connection.Handle(), NetEvent::Read));
}

TEST_F(NetConnectionTest, RefusedConnectFailsQuietlyAndLeaksNothing) {
    // A bound socket that does not listen refuses connections to its port.
    ScopedFd closedPort(test::BoundLoopbackSocket(SOCK_STREAM));
    // Counted after closedPort exists, so only descriptors made by Open can change the number.
    const int fdsBefore = test::OpenFdCount();
    BoxRecorder recorder;
    NetConnection connection;
    EXPECT_FALSE(connection.Open("tcp://127.0.0.1:" + std::to_string(test::LocalPort(closedPort.Get()))));
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(test::OpenFdCount(), fdsBefore);
}

TEST_F(NetConnectionTest, ReopeningClosesThePreviousSocket) {
    const int fdsBefore = test::OpenFdCount();
    NetConnection connection;
    ASSERT_TRUE(connection.Open("udp://:20000"));
    // Opening again must close the first socket, so the count rises by one, not two.
    ASSERT_TRUE(connection.Open("udp://:20001"));
    EXPECT_EQ(test::OpenFdCount(), fdsBefore + 1);
    EXPECT_EQ(NetPollBound(), connection.Handle() + 1);
}

// The soft descriptor limit is raised to kMaxSockets + 16 so that a descriptor numbered
// kMaxSockets can exist at all. The test skips when the hard limit does not allow this.
TEST_F(NetConnectionTest, HandleBeyondTheSetSizeIsRefusedAndClosed) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < kMaxSockets + 16) {
        GTEST_SKIP() << "descriptor limit too low to reach handle " << kMaxSockets;
    }
    const rlimit saved = limit;
    limit.rlim_cur = kMaxSockets + 16;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Fill every descriptor below the limit so that the next socket gets it.
    std::vector<int> fillers;
    // open returns the lowest free descriptor. Filling every slot up to kMaxSockets - 1 therefore
    // forces the connection's socket onto exactly kMaxSockets.
    for (int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0 && fd < kMaxSockets;
         fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) {
        fillers.push_back(fd);
        if (fd == kMaxSockets - 1) {
            break;
        }
    }
    ASSERT_EQ(fillers.back(), kMaxSockets - 1);

    BoxRecorder recorder;
    NetConnection connection;
    const bool opened = connection.Open("udp://:20000");
    // Checked before the fillers are closed. After they close, kMaxSockets could only still be
    // open through the refused socket.
    const bool stillOpen = fcntl(kMaxSockets, F_GETFD) != -1;
    for (int fd : fillers) {
        ::close(fd);
    }
    // The fillers and the limit are restored before any expectation runs, so a failing check
    // cannot leave the process short of descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(opened);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(stillOpen) << "the refused socket must be closed";
    EXPECT_EQ(recorder.boxes, std::vector<std::string>{"Error|socket exceeds FD_SETSIZE (1024/1024)\n"});
    EXPECT_EQ(NetPollBound(), 0);
}

// The handles are opened in ascending order. Closing the middle one leaves the bound at c + 1.
// Closing c must then drop the bound past b's empty slot down to a + 1.
TEST_F(NetConnectionTest, ClosingTheHighestHandleLowersTheBoundPastEmptyEntries) {
    NetConnection a, b, c;
    ASSERT_TRUE(a.Open("udp://:20000"));
    ASSERT_TRUE(b.Open("udp://:20000"));
    ASSERT_TRUE(c.Open("udp://:20000"));
    ASSERT_LT(a.Handle(), b.Handle());
    ASSERT_LT(b.Handle(), c.Handle());
    EXPECT_EQ(NetPollBound(), c.Handle() + 1);

    b.Close();
    EXPECT_EQ(NetPollBound(), c.Handle() + 1);
    const int aHandle = a.Handle();
    c.Close();
    EXPECT_EQ(NetPollBound(), aHandle + 1);
    EXPECT_EQ(NetPoll(), 1);
    a.Close();
    EXPECT_EQ(NetPollBound(), 0);
    EXPECT_EQ(NetPoll(), 0);
}

// Write watching is turned on and both a normal byte and an urgent byte are sent, so one pass has
// all three events pending for the same handle.
TEST_F(NetConnectionTest, EventsOfOneHandleComeAsWriteReadExceptAndDefaultWriteStopsWatching) {
    TcpListener listener;
    LoggingConnection connection("c", &m_log);
    ASSERT_TRUE(connection.Open(listener.Endpoint()));
    ScopedFd peer(listener.Accept());
    ASSERT_GE(peer.Get(), 0);
    connection.WatchWrite(true);
    EXPECT_TRUE(NetIsWatched(connection.Handle(), NetEvent::Write));

    ASSERT_EQ(::send(peer.Get(), "x", 1, 0), 1);
    ASSERT_EQ(::send(peer.Get(), "!", 1, MSG_OOB), 1);
    pollfd entry{connection.Handle(), POLLIN | POLLPRI, 0};
    // Polls for up to 500 × 10 ms until POLLIN and POLLPRI are both reported, so the single
    // NetPoll below sees both at once rather than in separate passes.
    for (int i = 0; i < 500 && (entry.revents & (POLLIN | POLLPRI)) != (POLLIN | POLLPRI); ++i) {
        ::poll(&entry, 1, 10);
    }

    EXPECT_EQ(NetPoll(), 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"c write", "c read", "c except"}));
    EXPECT_FALSE(NetIsWatched(connection.Handle(), NetEvent::Write));
    EXPECT_TRUE(connection.IsOpen()) << "data was read, the peer is still there";

    // The base read consumed the normal byte, OnExcept consumed the urgent one, and writes are no
    // longer watched, so this pass has nothing to deliver.
    NetPoll();
    EXPECT_EQ(m_log.size(), 3u) << "nothing new after the default write handler turned writes off";
}

// The first read takes "hello". The read after the peer closes sees end of stream, and that leads
// to OnClose and unregistration, giving two reads and then a close.
TEST_F(NetConnectionTest, PeerClosingEndsInOnCloseAndUnregisters) {
    TcpListener listener;
    LoggingConnection connection("c", &m_log);
    ASSERT_TRUE(connection.Open(listener.Endpoint()));
    ScopedFd peer(listener.Accept());
    ASSERT_EQ(::send(peer.Get(), "hello", 5, 0), 5);
    ASSERT_TRUE(test::RunFramesUntil([&] { return !m_log.empty(); }, [] { NetPoll(); }));
    EXPECT_TRUE(connection.IsOpen());

    peer.Reset();
    ASSERT_TRUE(test::RunFramesUntil([&] { return !connection.IsOpen(); }, [] { NetPoll(); }));
    EXPECT_EQ(m_log, (std::vector<std::string>{"c read", "c read", "c close"}));
    EXPECT_EQ(NetPollBound(), 0);
}

// Two connections with data waiting, the second one above the first.
class ReadyPairTest : public NetConnectionTest {
protected:
    // low is opened first so it gets the lower handle. Both are waited on until readable, so a
    // single NetPoll pass finds both ready.
    void SetUp() override {
        NetConnectionTest::SetUp();
        ASSERT_TRUE(m_low.Open(m_listener.Endpoint()));
        m_lowPeer.Reset(m_listener.Accept());
        ASSERT_TRUE(m_high.Open(m_listener.Endpoint()));
        m_highPeer.Reset(m_listener.Accept());
        ASSERT_LT(m_low.Handle(), m_high.Handle());
        ASSERT_EQ(::send(m_lowPeer.Get(), "a", 1, 0), 1);
        ASSERT_EQ(::send(m_highPeer.Get(), "b", 1, 0), 1);
        ASSERT_TRUE(test::WaitReadable(m_low.Handle()));
        ASSERT_TRUE(test::WaitReadable(m_high.Handle()));
    }

    TcpListener m_listener;
    LoggingConnection m_low{"low", &m_log};
    LoggingConnection m_high{"high", &m_log};
    ScopedFd m_lowPeer;
    ScopedFd m_highPeer;
};

// low is dispatched first and closes high inside its hook. high's readiness from the same pass
// must then be dropped, not delivered to a closed connection.
TEST_F(ReadyPairTest, ReadEventForAHandleClosedEarlierInThePassIsDropped) {
    const int highHandle = m_high.Handle();
    m_low.onRead = [this] {
        m_low.Drain();
        m_high.Close();
    };
    EXPECT_EQ(NetPoll(), 1);
    EXPECT_EQ(m_log, std::vector<std::string>{"low read"});
    EXPECT_FALSE(NetIsWatched(highHandle, NetEvent::Read));
    EXPECT_EQ(NetPollBound(), m_low.Handle() + 1);
    m_low.Close();
}

TEST_F(ReadyPairTest, ConnectionOpenedDuringThePassGetsNoStaleEvents) {
    // The new connection takes the handle just freed; the pass's readiness for
    // that handle belongs to the closed one. Delivering it would make the new
    // connection read a socket that has nothing to read, and block.
    const int highHandle = m_high.Handle();
    LoggingConnection fresh("fresh", &m_log);
    // The empty hook means a wrongly delivered read would not block the test; it would only add
    // "fresh read" to the log, which the expectation below rules out.
    fresh.onRead = [] {};
    m_low.onRead = [&] {
        m_low.Drain();
        m_high.Close();
        ASSERT_TRUE(fresh.Open(m_listener.Endpoint()));
    };
    EXPECT_EQ(NetPoll(), 1);
    // The lowest free descriptor is reused, so fresh takes exactly the handle high just released.
    ASSERT_EQ(fresh.Handle(), highHandle);
    EXPECT_EQ(m_log, std::vector<std::string>{"low read"});
    EXPECT_TRUE(NetIsWatched(highHandle, NetEvent::Read));
    EXPECT_EQ(NetPollBound(), highHandle + 1);
    m_low.Close();
    fresh.Close();
}

// NetAppendPollFds must append only registered sockets after the caller's own entries.
// NetWaitForActivity reports readiness without dispatching anything, and the callbacks run only in
// NetPoll.
TEST_F(NetConnectionTest, WaitingWakesUpForRegisteredSockets) {
    std::vector<pollfd> fds;
    NetAppendPollFds(fds);
    EXPECT_TRUE(fds.empty());
    EXPECT_EQ(NetWaitForActivity(0), 0);

    TcpListener listener;
    LoggingConnection connection("c", &m_log);
    ASSERT_TRUE(connection.Open(listener.Endpoint()));
    ScopedFd peer(listener.Accept());
    connection.WatchWrite(true);
    fds.push_back(pollfd{0, POLLIN, 0}); // the caller's own descriptors stay
    NetAppendPollFds(fds);
    ASSERT_EQ(fds.size(), 2u);
    EXPECT_EQ(fds[1].fd, connection.Handle());
    // With writes watched, the mask is read plus write plus urgent data.
    EXPECT_EQ(fds[1].events, POLLIN | POLLOUT | POLLPRI);
    // Write watching is switched off again; a connected socket is writable at once, so leaving it
    // on would make the zero-timeout wait below report activity.
    connection.WatchWrite(false);

    EXPECT_EQ(NetWaitForActivity(0), 0);
    ASSERT_EQ(::send(peer.Get(), "x", 1, 0), 1);
    EXPECT_EQ(NetWaitForActivity(5000), 1);
    EXPECT_TRUE(m_log.empty()) << "waiting delivers nothing";
    NetPoll();
    EXPECT_EQ(m_log, std::vector<std::string>{"c read"});
}

} // namespace
} // namespace vt2
