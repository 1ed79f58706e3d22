// The hub's download client fetching a 64 MiB file from a running vt2hubd on
// loopback into its target file (request, data into the partial copy,
// expansion, rename), once for game-file-like data that gzip shrinks to about
// a third and once for noise that does not shrink. The reference, measured in
// the same run on the same bytes: a bare socket reading the same compressed
// stream from the same server into memory, plus `gzip -dc` of that stream
// into a file. "vs_reference" is the reference's time over the client's
// (1 = as fast as the reference, 0.5 = twice as long).

#include "framework/Resource.h"
#include "hub/core/FileRegistry.h"
#include "hub/download/DownloadClient.h"
#include "hub/download/DownloadReporter.h"
#include "net/Net.h"
#include "tools/hubd/server/FileSet.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared for posix_spawn so that each child gets this process's environment, including the
// VT2_OPEN_PAUSE_MS value the fixture sets before it starts the server.
extern char** environ;

namespace {

// 64 << 20 = 67,108,864 bytes, the uncompressed size of each served file and the byte count both
// benchmarks report per iteration.
constexpr size_t kFileSize = 64u << 20;

// Deterministic, so BM_Download can build the same bytes again to check its result. In the
// compressible form, the first 40 bytes of every 64-byte block hold the block index mod 251 and
// the other 24 are noise. For example, i = 100 is offset 36 in block 1, so it gets 1. The
// generator advances on every byte either way, so only the seeds 12345 and 777 separate the two
// streams.
std::string MakeData(bool compressible) {
    std::string data(kFileSize, '\0');
    uint32_t x = compressible ? 12345 : 777;
    for (size_t i = 0; i < data.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte because the low bits of a power-of-two linear congruential generator
        // repeat with short periods.
        const auto noise = static_cast<uint8_t>(x >> 24);
        data[i] = static_cast<char>(compressible && i % 64 < 40 ? static_cast<uint8_t>(i / 64 % 251) : noise);
    }
    return data;
}

// Linux only: vt2hubd is looked for in the directory of the running benchmark binary.
std::string BinDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Starts args[0] by path, with no PATH search, and sends the child's stdout to `output`. Returns
// the pid, or -1 when the spawn fails. The argv pointers point into `args`, so they are used
// before this returns.
pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened with truncation, so each gzip run overwrites reference.out instead of
    // appending to it.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// FileRegistry needs a host, and this one ignores every message and rescan request.
class NoHost : public vt2::FileRegistryHost {
public:
    void SendFileMessage(int, std::span<const std::string_view>) override {}
    void RescanLooseFiles() override {}
};

// BM_Download polls these two flags to learn how a download ended. A connect failure and a file
// failure both count as failed.
class Outcome : public vt2::DownloadReporter {
public:
    void SetStatus(std::string_view) override {}
    void SetProgress(uint64_t, uint64_t) override {}
    void ConnectFailed() override { failed = true; }
    void FileDone(const vt2::DownloadEntry&) override { done = true; }
    void FileFailed(const vt2::DownloadEntry&) override { failed = true; }
    bool done = false;
    bool failed = false;
};

// Built once, on the first benchmark that calls Shared(). It writes both files and their gzip
// forms, starts the server, and leaves the working directory in game/, where downloads land.
struct Fixture {
    std::filesystem::path dir;
    std::map<std::string, size_t> gzipSize;
    pid_t server = -1;
    int filePort = 0;
    NoHost host;
    vt2::FileRegistry files{host};

    Fixture() {
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        dir = std::filesystem::temp_directory_path() / ("vt2downloadbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "files");
        std::filesystem::create_directories(dir / "game");
        for (const bool compressible : {true, false}) {
            const std::string name = compressible ? "text.bin" : "noise.bin";
            const std::string data = MakeData(compressible);
            // Only the files/ directory is served. The .gz copies sit beside it for the gzip -dc
            // reference.
            std::ofstream((dir / "files" / name).string(), std::ios::binary).write(data.data(), data.size());
            std::string gzip;
            if (!vt2::hubd::GzipBytes(data, &gzip)) {
                std::fprintf(stderr, "cannot compress %s\n", name.c_str());
                std::abort();
            }
            std::ofstream((dir / (name + ".gz")).string(), std::ios::binary).write(gzip.data(), gzip.size());
            // RawTransfer expects the server's start line to announce exactly this length, so the
            // server's compressed form must have the same byte count as GzipBytes output.
            gzipSize[name] = gzip.size();
        }
        const std::string portFile = (dir / "ports").string();
        // Port 0 lets the server pick free ports and write them to the port file. The UDP and
        // update services are switched off.
        server = Spawn({BinDir() + "/vt2hubd", "--port", "0", "--file-port", "0", "--udp-port", "off",
                        "--update-port", "off", "--files", (dir / "files").string(), "--port-file", portFile},
                       "/dev/null");
        // Waits up to 500 × 10 ms = 5 s for the port file to appear.
        for (int i = 0; i < 500 && !std::filesystem::exists(portFile); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream ports(portFile);
        std::string service;
        int port = 0;
        // The file holds pairs of service name and port; only the "file" service is kept.
        while (ports >> service >> port) {
            if (service == "file") {
                filePort = port;
            }
        }
        if (filePort == 0) {
            std::fprintf(stderr, "vt2hubd did not start\n");
            std::abort();
        }
        std::filesystem::current_path(dir / "game");
        std::ofstream("game.cfg") << "sound=1\n";
        vt2::NetStartup();
        vt2::InitResources(4, 4);
        vt2::AddCurrentDirectory();
    }

    // The server is stopped and reaped before the directory goes. The working directory is moved
    // out of dir first, because it still points inside it.
    ~Fixture() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        vt2::ShutdownResources();
        std::filesystem::current_path(dir.parent_path());
        std::filesystem::remove_all(dir);
    }

    // The compressed stream as a bare client reads it: request, start line,
    // the data into memory, the closing OK. Returns the bytes of data, 0 when
    // the answer was not the whole compressed file followed by OK.
    size_t RawTransfer(const std::string& name) const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(filePort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A server that stops sending ends a read after a minute instead of
        // hanging it (the first request of a file waits while the server
        // compresses all 64 MiB of it).
        timeval patience{60, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return 0;
        }
        std::string pending;
        std::vector<char> buffer(256u << 10);
        // Appends one recv's worth to `pending`. Returns false on close, error or the 60-second
        // timeout.
        const auto fill = [&] {
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                return false;
            }
            pending.append(buffer.data(), static_cast<size_t>(n));
            return true;
        };
        // Returns the text before the first newline and drops it, together with the newline, from
        // `pending`.
        const auto line = [&] {
            size_t end;
            while ((end = pending.find('\n')) == std::string::npos && fill()) {
            }
            std::string text = pending.substr(0, end);
            pending.erase(0, end + 1);
            return text;
        };
        line(); // greeting
        // The request names the file followed by two zero fields. The answer's start line must be
        // "S", 0 and the compressed length, tab-separated.
        const std::string request = "D\t" + name + "\t0\t0\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        const size_t length = gzipSize.at(name);
        if (line() != "S\t0\t" + std::to_string(length)) {
            close(fd);
            return 0;
        }
        // Data that arrived with the start line counts toward the length. With 1,000 such bytes
        // and a length of 22,000,000, 21,999,000 are still read. Anything after the data stays in
        // `pending` for the OK line.
        const size_t have = std::min(length, pending.size());
        pending.erase(0, have);
        size_t left = length - have;
        while (left > 0) {
            // Reads at most `left` bytes, so the closing OK line is not swallowed as data. The
            // data is counted and thrown away, never kept.
            const ssize_t n = recv(fd, buffer.data(), std::min(buffer.size(), left), 0);
            if (n <= 0) {
                close(fd);
                return 0;
            }
            left -= static_cast<size_t>(n);
        }
        const bool done = line() == "OK";
        close(fd);
        return done ? length : 0;
    }
};

// A function-local static, so it is built on first use and destroyed at exit.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Each iteration does the network transfer into memory and then decompresses the local .gz copy,
// one after the other, so the time is their sum.
void BM_Reference(benchmark::State& state, const std::string& name) {
    Fixture& f = Shared();
    const std::string gz = (f.dir / (name + ".gz")).string();
    const std::string target = (f.dir / "reference.out").string();
    // The server makes its compressed form at the first request.
    if (f.RawTransfer(name) == 0) {
        state.SkipWithError("the server did not send the whole compressed file");
        return;
    }
    for (auto _ : state) {
        if (f.RawTransfer(name) == 0) {
            state.SkipWithError("the server did not send the whole compressed file");
            break;
        }
        // gzip reads the .gz file written at set-up, not the discarded received bytes; both hold
        // the same compressed data.
        const pid_t gzip = Spawn({"/bin/gzip", "-dc", gz}, target);
        int status = 0;
        if (gzip < 0 || waitpid(gzip, &status, 0) != gzip || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("gzip -dc failed");
            break;
        }
    }
    // Counts the uncompressed 64 MiB, the same figure BM_Download reports, so the two rates
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_Download(benchmark::State& state, const std::string& name) {
    Fixture& f = Shared();
    Outcome outcome;
    vt2::DownloadClient client(f.files);
    client.SetEndpoint("tcp://127.0.0.1:" + std::to_string(f.filePort));
    client.SetReporter(&outcome);
    for (auto _ : state) {
        state.PauseTiming();
        // Removes both the target and its copy under DL/, so every round starts with nothing on
        // disk.
        std::filesystem::remove(name);
        std::filesystem::remove("DL/" + name);
        outcome = Outcome();
        state.ResumeTiming();
        // Enqueue only queues the file. The transfer makes progress only inside the NetPoll loop
        // below, which is why the waiting is part of the timed work.
        client.Enqueue(name, name);
        // A download takes a second or so; one that stalls fails the
        // benchmark instead of hanging it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!outcome.done && !outcome.failed && std::chrono::steady_clock::now() < giveUp) {
            vt2::NetWaitForActivity(10);
            vt2::NetPoll();
        }
        if (!outcome.done) {
            state.SkipWithError(outcome.failed ? "the download failed" : "the download stalled");
            break;
        }
    }
    client.Close();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    std::error_code ec;
    // file_size with an error code gives an error value for a missing file, and that value never
    // equals kFileSize.
    if (std::filesystem::file_size(name, ec) != kFileSize) {
        state.SkipWithError("the target has the wrong size");
        return;
    }
    // The last download's target holds the served bytes.
    std::string target(kFileSize, '\0');
    std::ifstream(name, std::ios::binary).read(target.data(), static_cast<std::streamsize>(kFileSize));
    // text.bin is the compressible file, so this rebuilds exactly the bytes that were served.
    if (target != MakeData(name == "text.bin")) {
        state.SkipWithError("the target's bytes are not the served file");
    }
}

} // namespace

// Registers the benchmarks by hand so that each Reference runs just before its Download, and
// installs a reporter that relates the two.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each download is compared with its reference, measured just before it.
    class Ratio : public benchmark::ConsoleReporter {
    public:
        // Tabular output is used when stdout is not a terminal.
        Ratio() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
        // Runs arrive as const, so counters are added to a copy. The key is the name after the
        // first slash, so Reference/text and Download/text share it. Only plain iteration runs of
        // a Reference are stored, not aggregates. Example: a reference of 800 and a download of
        // 1000 give 0.8. Both times are in the same unit, so the ratio has none.
        void ReportRuns(const std::vector<Run>& runs) override {
            std::vector<Run> copy = runs;
            for (Run& run : copy) {
                const std::string name = run.benchmark_name();
                const double seconds = run.GetAdjustedRealTime();
                const size_t slash = name.find('/');
                const std::string kind = slash == std::string::npos ? name : name.substr(slash + 1);
                if (name.rfind("Reference", 0) == 0 && run.run_type == Run::RT_Iteration) {
                    m_reference[kind] = seconds;
                } else if (name.rfind("Download", 0) == 0 && m_reference.count(kind) != 0 && seconds > 0) {
                    run.counters["vs_reference"] = m_reference[kind] / seconds;
                }
            }
            ConsoleReporter::ReportRuns(copy);
        }

    private:
        std::map<std::string, double> m_reference;
    };
    for (const char* kind : {"text.bin", "noise.bin"}) {
        const std::string name = kind;
        const std::string label = name.substr(0, name.find('.'));
        // Real time is used because most of the work happens in the server and in gzip, outside
        // this thread's CPU time. Each run lasts at least 2 s.
        benchmark::RegisterBenchmark(("Reference/" + label).c_str(), BM_Reference, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        benchmark::RegisterBenchmark(("Download/" + label).c_str(), BM_Download, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    }
    Ratio reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
