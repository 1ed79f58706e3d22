// vt2hubd's file service beside references measured in the same run:
//   - the checksum that decides whether a download resumes, against memcpy of
//     the same bytes;
//   - the gzip form the server makes once per file, against `gzip -6` on the
//     same bytes;
//   - a whole download from a running vt2hubd over loopback, against a raw
//     read of the same compressed bytes from a file and against `gzip -d`,
//     which the hub runs on every download.

#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/Wire.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// posix_spawn takes the environment explicitly, so the children spawned here run with this
// process's own environment.
extern char** environ;

namespace {

// 8u << 20 is 8,388,608 bytes. This is the size of the test file and of every buffer measured
// against it.
constexpr size_t kFileSize = 8u << 20;

// Game-file-like bytes: runs of structured records with some noise, so that
// gzip has real work and shrinks them to about a third.
std::string MakeData() {
    std::string data(kFileSize, '\0');
    // The seed is fixed, so each run produces the same bytes and therefore the same compressed
    // length.
    uint32_t x = 12345;
    for (size_t i = 0; i < data.size(); ++i) {
        // Each byte advances the multiply-and-add step once, and the top 8 bits give the noise
        // byte.
        x = x * 1103515245u + 12345u;
        const uint8_t noise = static_cast<uint8_t>(x >> 24);
        // In every 64-byte block, the first 40 bytes count the block number mod 251 and the last
        // 24 are noise. For example, i = 130 gives offset 2 and byte value 2, while i = 110 gives
        // offset 46 and a noise byte.
        data[i] = static_cast<char>((i % 64 < 40) ? static_cast<uint8_t>(i / 64 % 251) : noise);
    }
    return data;
}

std::string BinDir() {
    // Resolves the running executable through /proc (a Linux path), so vt2hubd is found in the
    // same directory as this benchmark.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Runs args[0] by its exact path (no PATH search) with standard output sent to /dev/null, then
// waits for it. It returns the exit status, or -1 when the spawn or the wait failed or the child
// did not exit normally.
int RunQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        // The pointers point into args, which outlives the spawn and the wait.
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first Ready call builds one instance, which every benchmark then shares. That instance holds
// the test bytes, their gzip form, the spawned server and the open file connection. Because the
// connection is shared, the downloads read one after another from the same stream.
struct Fixture {
    std::filesystem::path dir;
    std::string error; // what went wrong in the set-up; empty when it worked
    // This is initialised before the constructor body runs, which needs the bytes to write the
    // file and to compress them.
    std::string data = MakeData();
    std::string gzip;
    pid_t server = -1;
    int fd = -1;
    // Holds bytes already received but not yet consumed. One recv can return the tail of a start
    // line, part of the body and the OK line together, so leftovers carry over to the next read.
    std::string pending;

    Fixture() {
        // The process id in the name keeps runs that happen at the same time in separate
        // directories.
        dir = std::filesystem::temp_directory_path() / ("vt2hubdbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "files");
        std::ofstream((dir / "files" / "map.slb").string(), std::ios::binary).write(data.data(), data.size());
        // Download expects the server to announce exactly this length for the file.
        if (!vt2::hubd::GzipBytes(data, &gzip)) {
            error = "cannot compress the test file";
            return;
        }
        // The raw-read and gunzip references use this copy of the compressed bytes.
        std::ofstream((dir / "map.gz").string(), std::ios::binary).write(gzip.data(), gzip.size());

        const std::string portFile = (dir / "ports").string();
        // The service ports are read back from the port file instead of being fixed here, and the
        // UDP and update services are turned off.
        std::vector<std::string> args = {BinDir() + "/vt2hubd",
                                         "--port",
                                         "0",
                                         "--file-port",
                                         "0",
                                         "--udp-port",
                                         "off",
                                         "--update-port",
                                         "off",
                                         "--files",
                                         (dir / "files").string(),
                                         "--port-file",
                                         portFile};
        std::vector<char*> argv;
        for (auto& a : args) {
            // Non-const data() gives the char* that argv needs. args stays alive until after the
            // spawn.
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&server, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            // Setting -1 keeps the destructor from signalling or waiting on a pid that was never
            // started.
            server = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (server < 0) {
            error = "cannot start " + args[0];
            return;
        }
        // The server writes its port file once it listens; give up after 5 s
        // or when it ended.
        for (int i = 0; i < 500 && !std::filesystem::exists(portFile); ++i) {
            // WNOHANG only polls. When the server has already been reaped, server becomes -1 so
            // the destructor does not wait on it again.
            if (waitpid(server, nullptr, WNOHANG) == server) {
                server = -1;
                error = "vt2hubd ended at start";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream ports(portFile);
        std::string name;
        int port = 0, filePort = 0;
        // The file is read as name and port pairs. Only the "file" entry is kept; when it is
        // missing, filePort stays 0.
        while (ports >> name >> port) {
            if (name == "file") {
                filePort = port;
            }
        }
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(filePort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A server that stops sending ends a read after a minute instead of
        // hanging it (the first request waits while the server compresses).
        timeval patience{60, 0};
        // After 60 s without data, recv fails and Fill returns false, so ReadLine and Download
        // give up instead of blocking.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // A zero port is rejected here even though the socket is already open. fd stays set, so
        // the destructor closes it.
        if (filePort == 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            error = "cannot reach vt2hubd's file service";
            return;
        }
        // rfind at position 0 is a prefix test: the greeting line must begin with "OK" and a tab.
        if (ReadLine().rfind("OK\t", 0) != 0) {
            error = "vt2hubd's file service did not greet";
        }
    }

    // Because the fixture is static, this runs at process exit. SIGTERM followed by waitpid reaps
    // the server before its directory is removed.
    ~Fixture() {
        if (fd >= 0) {
            close(fd);
        }
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }

    bool Fill() {
        char buffer[1 << 16];
        // Reads at most 64 KB per call. A return of 0 (peer closed) or -1 (error or receive
        // timeout) ends the read.
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // The next line; empty when the connection ended or stalled first.
    std::string ReadLine() {
        size_t end;
        // Keeps receiving until a newline arrives. The returned line excludes the '\n', and
        // anything after it stays in pending.
        while ((end = pending.find('\n')) == std::string::npos) {
            if (!Fill()) {
                return "";
            }
        }
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
    }
    // One whole download; returns the bytes of data received, 0 when the
    // answer was not the whole compressed file followed by OK.
    size_t Download() {
        const std::string request = "D\tmap.slb\t0\t0\n";
        // MSG_NOSIGNAL turns a closed connection into an error return instead of SIGPIPE. The
        // result is unchecked, so a failed send shows up as a wrong or missing answer.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        const std::string start = ReadLine();
        // For a 3,000,000-byte gzip form, the expected line is "S", "0" and "3000000" separated by
        // tabs.
        if (start != "S\t0\t" + std::to_string(gzip.size())) {
            return 0;
        }
        const size_t length = gzip.size();
        // Part of the body may already be in pending from the recv that delivered the start line.
        while (pending.size() < length && Fill()) {
        }
        if (pending.size() < length) {
            return 0;
        }
        // The body is dropped without being copied out. Only its length and the OK line that
        // follows are checked.
        pending.erase(0, length);
        return ReadLine() == "OK" ? length : 0;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// False (and the benchmark marked as failed) when the shared set-up did not work.
bool Ready(benchmark::State& state) {
    if (!Shared().error.empty()) {
        state.SkipWithError(Shared().error.c_str());
        return false;
    }
    return true;
}

void BM_ResumeChecksum(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const std::string& data = Shared().data;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vt2::hubd::FileChecksum(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    }
    // Throughput is counted in uncompressed bytes checksummed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ResumeChecksum)->Unit(benchmark::kMillisecond);

void BM_MemcpyReference(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const std::string& data = Shared().data;
    std::string copy(data.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), data.data(), data.size());
        // Forces the copy to be treated as observable so the memcpy is not removed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

void BM_GzipForm(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const std::string& data = Shared().data;
    std::string out;
    for (auto _ : state) {
        if (!vt2::hubd::GzipBytes(data, &out)) {
            state.SkipWithError("the compression failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_GzipForm)->Unit(benchmark::kMillisecond);

void BM_GzipToolReference(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const std::string input = (Shared().dir / "files" / "map.slb").string();
    for (auto _ : state) {
        // The time includes starting the gzip process and reading its input file, and the
        // compressed output is discarded.
        if (RunQuiet({"/bin/gzip", "-6", "-c", input}) != 0) {
            state.SkipWithError("gzip -6 failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().data.size()));
}
// The work runs in a child process, so wall time is measured instead of this thread's CPU time.
BENCHMARK(BM_GzipToolReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileServerDownload(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    Fixture& f = Shared();
    // The first request makes the gzip form.
    if (f.Download() == 0) {
        state.SkipWithError("a download did not deliver the whole file");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t got = f.Download();
        if (got == 0) {
            state.SkipWithError("a download did not deliver the whole file");
            break;
        }
        // Sums compressed bytes, so the reported rate is compressed bytes per second.
        bytes += got;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
// Most of the work happens in the server process, so wall time is the meaningful measure.
BENCHMARK(BM_FileServerDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawReadReference(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const std::string path = (Shared().dir / "map.gz").string();
    std::vector<char> buffer(Shared().gzip.size());
    for (auto _ : state) {
        // The file is opened and closed in every iteration, so those calls are timed along with
        // the read.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const size_t n = file != nullptr ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
        benchmark::DoNotOptimize(n);
        if (file != nullptr) {
            std::fclose(file);
        }
        if (n != buffer.size()) {
            state.SkipWithError("short read of the compressed file");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_RawReadReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GunzipToolReference(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const std::string path = (Shared().dir / "map.gz").string();
    for (auto _ : state) {
        if (RunQuiet({"/bin/gzip", "-d", "-c", path}) != 0) {
            state.SkipWithError("gzip -d failed");
            break;
        }
    }
    // Throughput is counted in compressed input bytes, matching the download benchmark.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().gzip.size()));
}
BENCHMARK(BM_GunzipToolReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
