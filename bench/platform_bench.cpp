// The settings store reads its file afresh on every query and rewrites it
// (under a lock, with fsync and rename) on every change; starting a process
// closes descriptors and resets signals on top of a bare spawn. Each is timed
// against the plain system work it is built on, in the same run.

#include "platform/Process.h"
#include "platform/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Store {
    std::filesystem::path dir;
    std::string file;

    Store() {
        dir = std::filesystem::temp_directory_path() / ("vt2bench-platform-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "registry").string();
        setenv("VT2_REGISTRY", file.c_str(), 1);
        vt2::RegistryKey hub;
        vt2::RegistryKey::Create("SOFTWARE\\Corvane\\VTII32", &hub);
        hub.SetBinary("WindowHub", {'1'});
        hub.SetString("Brand", "acme");
        hub.SetBinary("Login", std::vector<uint8_t>(40, 0x5a));
        hub.SetBinary("PlanetMode", {'L'});
        for (const char* product : {"VTII32", "VT32", "ROWAN32", "OAK32"}) {
            vt2::RegistryKey key;
            vt2::RegistryKey::Create(std::string("SOFTWARE\\Corvane\\") + product, &key);
            key.SetString("Directory", std::string("/opt/corvane/") + product);
        }
    }
    ~Store() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

void BM_RegistryQueryValue(benchmark::State& state) {
    TheStore();
    vt2::RegistryKey key;
    vt2::RegistryKey::Open("SOFTWARE\\Corvane\\VTII32", &key);
    for (auto _ : state) {
        uint8_t buffer[64];
        uint32_t size = sizeof buffer;
        vt2::RegistryType type;
        benchmark::DoNotOptimize(key.QueryValue("PlanetMode", &type, buffer, &size));
    }
}
BENCHMARK(BM_RegistryQueryValue);

// Reference: open, read and close the same file.
void BM_ReadStoreFile(benchmark::State& state) {
    const std::string& file = TheStore().file;
    for (auto _ : state) {
        char buffer[4096];
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(read(fd, buffer, sizeof buffer));
        close(fd);
    }
}
BENCHMARK(BM_ReadStoreFile);

void BM_RegistrySetValue(benchmark::State& state) {
    TheStore();
    vt2::RegistryKey key;
    vt2::RegistryKey::Open("SOFTWARE\\Corvane\\VTII32", &key);
    uint8_t mode = 'L';
    for (auto _ : state) {
        mode = mode == 'L' ? 'P' : 'L';
        benchmark::DoNotOptimize(key.SetBinary("PlanetMode", {mode}));
    }
}
BENCHMARK(BM_RegistrySetValue)->Unit(benchmark::kMicrosecond);

// Reference: write the same text to a temporary file, fsync it and rename it.
void BM_WriteFsyncRename(benchmark::State& state) {
    const std::string& file = TheStore().file;
    const std::string copy = file + ".copy";
    std::string text;
    {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        char buffer[4096];
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, in));
        std::fclose(in);
    }
    for (auto _ : state) {
        const std::string temp = copy + ".tmp";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(write(fd, text.data(), text.size()));
        fsync(fd);
        close(fd);
        rename(temp.c_str(), copy.c_str());
    }
}
BENCHMARK(BM_WriteFsyncRename)->Unit(benchmark::kMicrosecond);

void BM_ProcessStartAndWait(benchmark::State& state) {
    for (auto _ : state) {
        vt2::Process process;
        process.Start("/bin/true", {});
        process.Wait(10000);
    }
}
BENCHMARK(BM_ProcessStartAndWait)->Unit(benchmark::kMicrosecond);

// Reference: a bare posix_spawn and waitpid of the same program.
void BM_BareSpawnAndWait(benchmark::State& state) {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
        waitpid(pid, nullptr, 0);
    }
}
BENCHMARK(BM_BareSpawnAndWait)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
