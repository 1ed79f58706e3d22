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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr size_t kFileSize = 8u << 20;

// Game-file-like bytes: runs of structured records with some noise, so that
// gzip has real work and shrinks them to about a third.
std::string MakeData() {
    std::string data(kFileSize, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < data.size(); ++i) {
        x = x * 1103515245u + 12345u;
        const uint8_t noise = static_cast<uint8_t>(x >> 24);
        data[i] = static_cast<char>((i % 64 < 40) ? static_cast<uint8_t>(i / 64 % 251) : noise);
    }
    return data;
}

std::string BinDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

int RunQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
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

struct Fixture {
    std::filesystem::path dir;
    std::string data = MakeData();
    std::string gzip;
    pid_t server = -1;
    int fd = -1;
    std::string pending;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("vt2hubdbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "files");
        std::ofstream((dir / "files" / "map.slb").string(), std::ios::binary).write(data.data(), data.size());
        vt2::hubd::GzipBytes(data, &gzip);
        std::ofstream((dir / "map.gz").string(), std::ios::binary).write(gzip.data(), gzip.size());

        const std::string portFile = (dir / "ports").string();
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
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn(&server, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && !std::filesystem::exists(portFile); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream ports(portFile);
        std::string name;
        int port = 0, filePort = 0;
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
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "cannot reach vt2hubd\n");
            std::abort();
        }
        ReadLine(); // the greeting
    }

    ~Fixture() {
        close(fd);
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }

    bool Fill() {
        char buffer[1 << 16];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<size_t>(n));
        return true;
    }
    std::string ReadLine() {
        size_t end;
        while ((end = pending.find('\n')) == std::string::npos && Fill()) {
        }
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
    }
    // One whole download; returns the bytes of data received.
    size_t Download() {
        const std::string request = "D\tmap.slb\t0\t0\n";
        send(fd, request.data(), request.size(), 0);
        const std::string start = ReadLine();
        const size_t length = std::stoul(start.substr(start.rfind('\t') + 1));
        while (pending.size() < length && Fill()) {
        }
        pending.erase(0, length);
        ReadLine(); // OK
        return length;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_ResumeChecksum(benchmark::State& state) {
    const std::string& data = Shared().data;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vt2::hubd::FileChecksum(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ResumeChecksum)->Unit(benchmark::kMillisecond);

void BM_MemcpyReference(benchmark::State& state) {
    const std::string& data = Shared().data;
    std::string copy(data.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

void BM_GzipForm(benchmark::State& state) {
    const std::string& data = Shared().data;
    std::string out;
    for (auto _ : state) {
        vt2::hubd::GzipBytes(data, &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_GzipForm)->Unit(benchmark::kMillisecond);

void BM_GzipToolReference(benchmark::State& state) {
    const std::string input = (Shared().dir / "files" / "map.slb").string();
    for (auto _ : state) {
        RunQuiet({"/bin/gzip", "-6", "-c", input});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().data.size()));
}
BENCHMARK(BM_GzipToolReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileServerDownload(benchmark::State& state) {
    Fixture& f = Shared();
    f.Download(); // the first request makes the gzip form
    size_t bytes = 0;
    for (auto _ : state) {
        bytes += f.Download();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FileServerDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawReadReference(benchmark::State& state) {
    const std::string path = (Shared().dir / "map.gz").string();
    std::vector<char> buffer(Shared().gzip.size());
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_RawReadReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GunzipToolReference(benchmark::State& state) {
    const std::string path = (Shared().dir / "map.gz").string();
    for (auto _ : state) {
        RunQuiet({"/bin/gzip", "-d", "-c", path});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().gzip.size()));
}
BENCHMARK(BM_GunzipToolReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
