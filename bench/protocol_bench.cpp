// Lines per second through field splitting and routing for a realistic mix of
// server lines, against a plain memchr scan for line ends over the same buffer.

#include "hub/protocol/GameProto.h"

#include "net/Net.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Counts the lines that reached their handler: the chat lines, the games-list
// lines and the info pane lines of the mix.
class NullSession : public vt2::HubSession {
public:
    // Put in Ready at once, without calling Connect, so lines given straight to HandleLine are
    // routed with no socket involved.
    NullSession() : HubSession("tcp://127.0.0.1:1", "none") { SetState(vt2::SessionState::Ready); }
    void AddChatText(std::string_view, std::string_view) override { ++handled; }
    void AddChatText(std::string_view) override { ++handled; }
    void AddChatLine(std::string_view, vt2::Fields) override { ++handled; }
    void UpdateGame(int, int, const vt2::TeamCount (&)[4], std::string_view, std::string_view, int) override {
        ++handled;
    }
    void InfoAdd(std::string_view, std::string_view, vt2::Fields) override { ++handled; }
    // Grows by one per handler call. BM_SplitAndDispatch requires exactly one call per line of the
    // mix.
    long handled = 0;
};

// Line i is kMix[i % 4], so 4000 lines hold each kind 1000 times. Every line, the last included,
// ends in '\n'.
std::string MakeTraffic(int lines) {
    const char* const kMix[] = {
        "C\tA\tRedFox\tanyone up for a round on the north ridge?",
        "G\tA\t12m\tx\t3/4\t2/4\t4/4\t1/4\tWaiting\tCampaign\t45",
        "IA\tnews1\tnews\tServer maintenance at 04:00\tsee the forum",
        "C\tS\tRedFox has joined the hub",
    };
    std::string traffic;
    for (int i = 0; i < lines; ++i) {
        traffic += kMix[i % 4];
        traffic += '\n';
    }
    return traffic;
}

void BM_SplitAndDispatch(benchmark::State& state) {
    const std::string traffic = MakeTraffic(4000);
    NullSession session;
    for (auto _ : state) {
        size_t start = 0;
        while (start < traffic.size()) {
            // MakeTraffic ends the buffer with '\n', so find never returns npos here. After the
            // last line, start lands exactly on traffic.size() and the loop stops.
            const size_t end = traffic.find('\n', start);
            // The view leaves out the '\n', so each handler sees only the tab-separated fields.
            session.HandleLine(std::string_view(traffic).substr(start, end - start));
            start = end + 1;
        }
    }
    // Every line of every iteration must reach a counting handler. A line dropped or routed
    // elsewhere fails the benchmark instead of flattering the rate.
    if (session.handled != 4000 * static_cast<long>(state.iterations())) {
        state.SkipWithError("not every line reached its handler");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4000);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK(BM_SplitAndDispatch);

// The reference: finding the line ends alone.
void BM_MemchrLineScan(benchmark::State& state) {
    const std::string traffic = MakeTraffic(4000);
    for (auto _ : state) {
        const char* p = traffic.data();
        const char* end = p + traffic.size();
        int lines = 0;
        while (p < end) {
            const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
            // Only reached if the buffer ever lacks a final '\n'; MakeTraffic's output never does.
            if (lf == nullptr) {
                break;
            }
            ++lines;
            p = static_cast<const char*>(lf) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    // Items and bytes are counted exactly as in BM_SplitAndDispatch, so the two rates compare
    // directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4000);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK(BM_MemchrLineScan);

// Bytes per second the session takes from a loopback peer that floods it with
// valid lines, all the way through reading, cutting, splitting and routing.
class CountingSession : public vt2::HubSession {
public:
    explicit CountingSession(std::string endpoint) : HubSession(std::move(endpoint), "none") {}
    // The flood below sends only one kind of chat line, and the benchmark waits for kLinesPerRound
    // of them, so every such line has to land in this overload.
    void AddChatText(std::string_view, std::string_view) override { ++lines; }
    long lines = 0;
};

void BM_SessionFromLoopbackPeer(benchmark::State& state) {
    setenv("VT2_OPEN_PAUSE_MS", "0", 1);
    vt2::NetStartup();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port stays 0, so bind lets the kernel pick a free port. getsockname reads it back for the
    // endpoint.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("cannot listen on loopback");
        // A failure can come after socket() succeeded, so the listener is closed only if it
        // exists.
        if (listener >= 0) {
            close(listener);
        }
        return;
    }

    CountingSession session("tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    pollfd waiting{listener, POLLIN, 0};
    // poll waits up to 5 s for the incoming connection, so accept below never blocks when Connect
    // produced nothing.
    const bool connected = session.Connect() && poll(&waiting, 1, 5000) == 1;
    const int peer = connected ? accept(listener, nullptr, nullptr) : -1;
    if (peer < 0) {
        state.SkipWithError("the session did not connect");
        close(listener);
        return;
    }
    // Ready only once the peer is accepted, so the flood is the first traffic the session handles
    // in that state.
    session.SetState(vt2::SessionState::Ready);

    const std::string line = "C\tA\tRedFox\tanyone up for a round on the north ridge?\n";
    // The line is 53 bytes, so one round sends 53 × 20000 = 1,060,000 bytes.
    constexpr int kLinesPerRound = 20000;
    std::string round;
    for (int i = 0; i < kLinesPerRound; ++i) {
        round += line;
    }
    for (auto _ : state) {
        session.lines = 0;
        // The send runs on its own thread, so a send that has to wait for the reader proceeds
        // while this thread polls and drains the socket.
        std::thread writer([&] { vt2::NetSend(peer, round.data(), round.size()); });
        // A round takes milliseconds; a session that stops reading fails the
        // benchmark instead of hanging it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session.lines < kLinesPerRound && std::chrono::steady_clock::now() < giveUp) {
            vt2::NetWaitForActivity(100);
            vt2::NetPoll();
        }
        if (session.lines < kLinesPerRound) {
            shutdown(peer, SHUT_RDWR); // releases the writer
            writer.join();
            state.SkipWithError("the session did not take every line");
            break;
        }
        // Joined before the next round, so two writers never share peer at once.
        writer.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * round.size()));
    close(peer);
    close(listener);
}
// Real time, because the work is split between two threads and the kernel. The main thread's CPU
// time alone would leave out the writer.
BENCHMARK(BM_SessionFromLoopbackPeer)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
