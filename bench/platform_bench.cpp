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

// posix_spawn in BM_BareSpawnAndWait passes this environment on to the child, so the bare spawn
// and Process::Start run the same program under the same variables.
extern char** environ;

namespace {

// Per-process settings file in the temporary directory, filled with the hub key and four product
// keys. Named by process id so two runs at once do not share a file.
struct Store {
    std::filesystem::path dir;
    std::string file;
    bool ready = true; // every value of the set-up was written

    Store() {
        dir = std::filesystem::temp_directory_path() / ("vt2bench-platform-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "registry").string();
        // Set before the first Create, so every key below and every benchmark after goes to this
        // file, the same one BM_ReadStoreFile and BM_WriteFsyncRename read.
        setenv("VT2_REGISTRY", file.c_str(), 1);
        // Folds each status into ready. One non-Ok result leaves it false for good, and OpenHubKey
        // then fails every settings benchmark instead of timing a partial store.
        const auto ok = [this](vt2::RegistryStatus status) {
            ready = ready && status == vt2::RegistryStatus::Ok;
        };
        vt2::RegistryKey hub;
        ok(vt2::RegistryKey::Create("SOFTWARE\\Corvane\\VTII32", &hub));
        ok(hub.SetBinary("WindowHub", {'1'}));
        ok(hub.SetString("Brand", "acme"));
        ok(hub.SetBinary("Login", std::vector<uint8_t>(40, 0x5a)));
        // PlanetMode is the value BM_RegistryQueryValue checks byte for byte, and the one
        // BM_RegistrySetValue toggles and puts back to 'L'.
        ok(hub.SetBinary("PlanetMode", {'L'}));
        for (const char* product : {"VTII32", "VT32", "ROWAN32", "OAK32"}) {
            vt2::RegistryKey key;
            ok(vt2::RegistryKey::Create(std::string("SOFTWARE\\Corvane\\") + product, &key));
            ok(key.SetString("Directory", std::string("/opt/corvane/") + product));
        }
    }
    ~Store() {
        // The error_code overload keeps a failed removal at exit from throwing out of a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Store& TheStore() {
    // Built on the first call, whichever benchmark makes it, and removed at exit.
    static Store store;
    return store;
}

// The hub's key opened, or the benchmark marked as failed.
bool OpenHubKey(benchmark::State& state, vt2::RegistryKey* key) {
    // ready is checked first, so a store whose set-up failed is never opened.
    if (!TheStore().ready ||
        vt2::RegistryKey::Open("SOFTWARE\\Corvane\\VTII32", key) != vt2::RegistryStatus::Ok) {
        state.SkipWithError("the settings store was not set up");
        return false;
    }
    return true;
}

void BM_RegistryQueryValue(benchmark::State& state) {
    vt2::RegistryKey key;
    if (!OpenHubKey(state, &key)) {
        return;
    }
    for (auto _ : state) {
        uint8_t buffer[64];
        // size goes in as the buffer's capacity, 64, and must come back as the value's length, 1.
        uint32_t size = sizeof buffer;
        vt2::RegistryType type;
        const vt2::RegistryStatus status = key.QueryValue("PlanetMode", &type, buffer, &size);
        benchmark::DoNotOptimize(status);
        // A wrong answer ends the loop at once, so failing queries are never reported as timings.
        if (status != vt2::RegistryStatus::Ok || size != 1 || buffer[0] != 'L') {
            state.SkipWithError("the query did not find the value");
            break;
        }
    }
}
BENCHMARK(BM_RegistryQueryValue);

// Reference: open, read and close the same file.
void BM_ReadStoreFile(benchmark::State& state) {
    const std::string& file = TheStore().file;
    for (auto _ : state) {
        char buffer[4096];
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // One read of at most 4096 bytes. This reference therefore covers the file only up to that
        // size.
        const ssize_t n = read(fd, buffer, sizeof buffer);
        benchmark::DoNotOptimize(n);
        close(fd);
        // Also catches a failed open: read on descriptor -1 fails, so n is negative.
        if (n <= 0) {
            state.SkipWithError("cannot read the store file");
            break;
        }
    }
}
BENCHMARK(BM_ReadStoreFile);

void BM_RegistrySetValue(benchmark::State& state) {
    vt2::RegistryKey key;
    if (!OpenHubKey(state, &key)) {
        return;
    }
    uint8_t mode = 'L';
    for (auto _ : state) {
        // Alternating 'L' and 'P' makes every iteration a real change of the stored value.
        mode = mode == 'L' ? 'P' : 'L';
        if (key.SetBinary("PlanetMode", {mode}) != vt2::RegistryStatus::Ok) {
            state.SkipWithError("the value was not written");
            break;
        }
    }
    // Leave the value the query benchmark looks for.
    if (key.SetBinary("PlanetMode", {'L'}) != vt2::RegistryStatus::Ok) {
        state.SkipWithError("the value was not written");
    }
}
BENCHMARK(BM_RegistrySetValue)->Unit(benchmark::kMicrosecond);

// Reference: write the same text to a temporary file, fsync it and rename it.
void BM_WriteFsyncRename(benchmark::State& state) {
    const std::string& file = TheStore().file;
    const std::string copy = file + ".copy";
    std::string text;
    // Copies the store file's current text, up to 4 KB, so each write below is about the size of
    // the store's own rewrite.
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[4096];
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, in));
        std::fclose(in);
    }
    if (text.empty()) {
        state.SkipWithError("cannot read the store file");
        return;
    }
    for (auto _ : state) {
        // Writes copy.tmp and renames it over copy, leaving the store's own file untouched.
        const std::string temp = copy + ".tmp";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Short-circuits: write only runs on a valid descriptor, and fsync only after a complete
        // write.
        const bool written = fd >= 0 &&
                             write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                             fsync(fd) == 0;
        // Closed whether or not the write succeeded, so a failing iteration leaks no descriptor.
        if (fd >= 0) {
            close(fd);
        }
        if (!written || rename(temp.c_str(), copy.c_str()) != 0) {
            state.SkipWithError("cannot write the copy");
            break;
        }
    }
}
BENCHMARK(BM_WriteFsyncRename)->Unit(benchmark::kMicrosecond);

void BM_ProcessStartAndWait(benchmark::State& state) {
    for (auto _ : state) {
        vt2::Process process;
        // Starts at 1, so an exit code that GetExitCode never fills in cannot pass as 0.
        uint32_t code = 1;
        // Each step must succeed in order. Wait allows up to 10000 before giving up.
        if (!process.Start("/bin/true", {}) || !process.Wait(10000) || !process.GetExitCode(&code) ||
            code != 0) {
            state.SkipWithError("/bin/true did not run to a clean end");
            break;
        }
    }
}
BENCHMARK(BM_ProcessStartAndWait)->Unit(benchmark::kMicrosecond);

// Reference: a bare posix_spawn and waitpid of the same program.
void BM_BareSpawnAndWait(benchmark::State& state) {
    // posix_spawn takes argv as char* const*, so the program name is a writable array, not a
    // string literal.
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // waitpid blocks until the child ends. A child killed by a signal fails WIFEXITED, and one
        // that exits non-zero fails WEXITSTATUS.
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("/bin/true did not run to a clean end");
            break;
        }
    }
}
BENCHMARK(BM_BareSpawnAndWait)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
