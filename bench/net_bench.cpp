// The socket poll each frame runs, against a bare select() over the same
// sockets; and how long a byte written by a peer takes to reach OnRead in a
// running loop, against a thread blocked in recv() on the same kind of socket.

#include "net/Net.h"
#include "net/NetConnection.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void StartNetwork() {
    static const bool started = [] {
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        return vt2::NetStartup();
    }();
    (void)started;
}

void BM_NetPoll_ThreeIdleSockets(benchmark::State& state) {
    StartNetwork();
    vt2::NetConnection sockets[3];
    for (auto& s : sockets) {
        s.Open("udp://:20000");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(vt2::NetPoll());
    }
}
BENCHMARK(BM_NetPoll_ThreeIdleSockets);

void BM_Reference_SelectThreeIdleSockets(benchmark::State& state) {
    int fds[3];
    int bound = 0;
    for (int& fd : fds) {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        bound = fd + 1 > bound ? fd + 1 : bound;
    }
    for (auto _ : state) {
        fd_set readSet;
        fd_set exceptSet;
        FD_ZERO(&readSet);
        FD_ZERO(&exceptSet);
        for (int fd : fds) {
            FD_SET(fd, &readSet);
            FD_SET(fd, &exceptSet);
        }
        timeval noWait{0, 0};
        benchmark::DoNotOptimize(select(bound, &readSet, nullptr, &exceptSet, &noWait));
    }
    for (int fd : fds) {
        close(fd);
    }
}
BENCHMARK(BM_Reference_SelectThreeIdleSockets);

// A loopback TCP connection: the NetConnection end and the peer's end.
struct Link {
    int listener = -1;
    int peer = -1;

    explicit Link(vt2::NetConnection& connection) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        connection.Open("tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
        peer = accept(listener, nullptr, nullptr);
    }
    ~Link() {
        close(peer);
        close(listener);
    }
};

class StampedConnection : public vt2::NetConnection {
public:
    void OnRead() override {
        char byte;
        if (recv(m_socket, &byte, 1, 0) == 1) {
            readAt = Clock::now();
            arrived = true;
        }
    }
    Clock::time_point readAt;
    bool arrived = false;
};

// A peer thread that, on each request, waits a little (so the byte arrives
// while the loop is waiting, at a varying point of its wait), stamps the time
// and writes one byte.
class Writer {
public:
    explicit Writer(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~Writer() {
        m_stop = true;
        Request();
        m_thread.join();
    }
    // Asks for the next byte; returns at once.
    void Request() {
        m_round.fetch_add(1);
        m_round.notify_one();
    }
    Clock::time_point WrittenAt() const { return Clock::time_point(Clock::duration(m_writtenAt.load())); }

private:
    void Run() {
        int seen = 0;
        for (int i = 0;; ++i) {
            m_round.wait(seen);
            seen = m_round.load();
            if (m_stop) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300 + (i % 7) * 250));
            m_writtenAt = Clock::now().time_since_epoch().count();
            send(m_fd, "x", 1, MSG_NOSIGNAL);
        }
    }
    int m_fd;
    std::atomic<int> m_round{0};
    std::atomic<bool> m_stop{false};
    std::atomic<Clock::rep> m_writtenAt{0};
    std::thread m_thread;
};

// The main loop's shape: wait for sockets (or the next frame), then poll.
void BM_PeerByteToOnRead_SocketPacedLoop(benchmark::State& state) {
    StartNetwork();
    StampedConnection connection;
    Link link(connection);
    Writer writer(link.peer);
    for (auto _ : state) {
        connection.arrived = false;
        writer.Request();
        // The peer answers within milliseconds; a byte that never comes fails
        // the benchmark instead of hanging it.
        const auto giveUp = Clock::now() + std::chrono::seconds(5);
        while (!connection.arrived && Clock::now() < giveUp) {
            vt2::NetWaitForActivity(16);
            vt2::NetPoll();
        }
        if (!connection.arrived) {
            state.SkipWithError("the peer's byte never arrived");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(connection.readAt - writer.WrittenAt()).count());
    }
}
BENCHMARK(BM_PeerByteToOnRead_SocketPacedLoop)->UseManualTime()->Iterations(300);

// For contrast: a loop that only sleeps until its next 10 ms tick.
void BM_PeerByteToOnRead_SleepPacedLoop(benchmark::State& state) {
    StartNetwork();
    StampedConnection connection;
    Link link(connection);
    Writer writer(link.peer);
    for (auto _ : state) {
        connection.arrived = false;
        writer.Request();
        // The peer answers within milliseconds; a byte that never comes fails
        // the benchmark instead of hanging it.
        const auto giveUp = Clock::now() + std::chrono::seconds(5);
        while (!connection.arrived && Clock::now() < giveUp) {
            vt2::SleepMs(10);
            vt2::NetPoll();
        }
        if (!connection.arrived) {
            state.SkipWithError("the peer's byte never arrived");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(connection.readAt - writer.WrittenAt()).count());
    }
}
BENCHMARK(BM_PeerByteToOnRead_SleepPacedLoop)->UseManualTime()->Iterations(100);

void BM_Reference_PeerByteToBlockingRecv(benchmark::State& state) {
    StartNetwork();
    vt2::NetConnection connection;
    Link link(connection);
    const int fd = connection.Handle();
    Writer writer(link.peer);
    for (auto _ : state) {
        writer.Request();
        char byte;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 5000) != 1 || recv(fd, &byte, 1, 0) != 1) {
            state.SkipWithError("the peer's byte never arrived");
            break;
        }
        const Clock::time_point readAt = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(readAt - writer.WrittenAt()).count());
    }
}
BENCHMARK(BM_Reference_PeerByteToBlockingRecv)->UseManualTime()->Iterations(300);

} // namespace

BENCHMARK_MAIN();
