// Resource lookup in a large archive, and loading a big member compared with a
// plain fread of the same bytes from a loose file.

#include "framework/Archive.h"
#include "framework/Resource.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Per-process scratch directory holding an archive of 5000 small members plus one 1 MiB member,
// and a loose copy of that megabyte. The archive is then opened in the resource system for every
// benchmark.
struct Fixture {
    std::filesystem::path dir;
    std::string archive;
    std::string looseMegabyte;
    // Empty when the set-up worked; otherwise what failed (every benchmark
    // then reports it instead of timing nothing).
    std::string error;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("vt2bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::vector<vt2::ArchiveInput> inputs;
        for (int i = 0; i < 5000; ++i) {
            vt2::ArchiveInput in;
            char name[32];
            // Names run member00000.dat to member04999.dat. Each member is 64 bytes, all equal to
            // the low byte of its index.
            std::snprintf(name, sizeof name, "member%05d.dat", i);
            in.longName = name;
            in.bytes.assign(64, static_cast<uint8_t>(i));
            inputs.push_back(std::move(in));
        }
        vt2::ArchiveInput big;
        big.longName = "big.bin";
        big.bytes.resize(1 << 20);
        for (size_t i = 0; i < big.bytes.size(); ++i) {
            // The same buffer goes to the loose file and to the archive member, so the two load
            // benchmarks move identical bytes.
            big.bytes[i] = static_cast<uint8_t>(i * 31 + 7);
        }
        looseMegabyte = (dir / "loose.bin").string();
        std::FILE* f = std::fopen(looseMegabyte.c_str(), "wb");
        // A failed loose file is recorded, but the archive is still built. A later archive error
        // then replaces the message.
        if (f == nullptr || std::fwrite(big.bytes.data(), 1, big.bytes.size(), f) != big.bytes.size()) {
            error = "cannot write " + looseMegabyte;
        }
        if (f != nullptr) {
            std::fclose(f);
        }
        // Moved into inputs only after the fwrite above, since moving may leave big.bytes empty.
        inputs.push_back(std::move(big));
        archive = (dir / "bench.slb").string();
        std::string why;
        if (!vt2::WriteArchive(archive, std::move(inputs), &why)) {
            error = "cannot write the archive: " + why;
        } else if (!vt2::InitResources(20, 20) || vt2::OpenArchive(archive) < 0) {
            // ResourceError's number is added to the message as it stands.
            error = "cannot open the archive (" + std::to_string(vt2::ResourceError()) + ")";
        }
    }
    ~Fixture() {
        // Shut down before the directory is removed, since the resource system holds the archive
        // open.
        vt2::ShutdownResources();
        std::filesystem::remove_all(dir);
    }
};

Fixture& Shared() {
    // Built once on the first call, so the 5000-member archive is written a single time per run.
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

void BM_LookupHit(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    int i = 0;
    char name[32];
    for (auto _ : state) {
        // 7919 shares no factor with 5000, so (i * 7919) % 5000 visits all 5000 indices in
        // scattered order before repeating. The upper-case names only hit if lookup ignores case.
        std::snprintf(name, sizeof name, "MEMBER%05d.DAT", (i++ * 7919) % 5000);
        uint32_t size = 0;
        std::FILE* f = vt2::OpenResource(name, &size);
        benchmark::DoNotOptimize(f);
        if (f == nullptr || size != 64) {
            state.SkipWithError("a lookup that should hit missed");
            break;
        }
        // Each hit's handle is closed inside the loop, so handles do not pile up over millions of
        // iterations.
        vt2::CloseResource(f);
    }
}
BENCHMARK(BM_LookupHit);

void BM_LookupMiss(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    int i = 0;
    char name[32];
    for (auto _ : state) {
        // No member has these names, so every lookup must miss. Using the same index pattern keeps
        // the name formatting cost equal to BM_LookupHit.
        std::snprintf(name, sizeof name, "absent%05d.dat", (i++ * 7919) % 5000);
        uint32_t size = 0;
        std::FILE* f = vt2::OpenResource(name, &size);
        benchmark::DoNotOptimize(f);
        if (f != nullptr) {
            // A stray hit is closed before the benchmark is marked failed.
            vt2::CloseResource(f);
            state.SkipWithError("a lookup that should miss found something");
            break;
        }
    }
}
BENCHMARK(BM_LookupMiss);

void BM_LoadResource1MB(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    for (auto _ : state) {
        uint32_t size = 0;
        auto bytes = vt2::LoadResource("big.bin", &size);
        benchmark::DoNotOptimize(bytes);
        // Checks the returned bytes as well as the pointer: a load that came back short fails.
        if (!bytes || bytes->size() != (1u << 20)) {
            state.SkipWithError("the megabyte did not load");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_LoadResource1MB);

// The reference: open, allocate and fread the same megabyte from a plain file.
void BM_Fread1MB(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const std::string path = Shared().looseMegabyte;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("cannot open the plain file");
            break;
        }
        // Allocated per iteration, matching LoadResource, which returns fresh storage on each
        // call.
        std::vector<uint8_t> bytes(1 << 20);
        size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (n != bytes.size()) {
            state.SkipWithError("short read of the plain file");
            break;
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_Fread1MB);

} // namespace

BENCHMARK_MAIN();
