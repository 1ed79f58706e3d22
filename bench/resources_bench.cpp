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

struct Fixture {
    std::filesystem::path dir;
    std::string archive;
    std::string looseMegabyte;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("vt2bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::vector<vt2::ArchiveInput> inputs;
        for (int i = 0; i < 5000; ++i) {
            vt2::ArchiveInput in;
            char name[32];
            std::snprintf(name, sizeof name, "member%05d.dat", i);
            in.longName = name;
            in.bytes.assign(64, static_cast<uint8_t>(i));
            inputs.push_back(std::move(in));
        }
        vt2::ArchiveInput big;
        big.longName = "big.bin";
        big.bytes.resize(1 << 20);
        for (size_t i = 0; i < big.bytes.size(); ++i) {
            big.bytes[i] = static_cast<uint8_t>(i * 31 + 7);
        }
        looseMegabyte = (dir / "loose.bin").string();
        std::FILE* f = std::fopen(looseMegabyte.c_str(), "wb");
        std::fwrite(big.bytes.data(), 1, big.bytes.size(), f);
        std::fclose(f);
        inputs.push_back(std::move(big));
        archive = (dir / "bench.slb").string();
        vt2::WriteArchive(archive, std::move(inputs), nullptr);
        vt2::InitResources(20, 20);
        vt2::OpenArchive(archive);
    }
    ~Fixture() {
        vt2::ShutdownResources();
        std::filesystem::remove_all(dir);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_LookupHit(benchmark::State& state) {
    Shared();
    int i = 0;
    char name[32];
    for (auto _ : state) {
        std::snprintf(name, sizeof name, "MEMBER%05d.DAT", (i++ * 7919) % 5000);
        uint32_t size = 0;
        std::FILE* f = vt2::OpenResource(name, &size);
        benchmark::DoNotOptimize(f);
        vt2::CloseResource(f);
    }
}
BENCHMARK(BM_LookupHit);

void BM_LookupMiss(benchmark::State& state) {
    Shared();
    int i = 0;
    char name[32];
    for (auto _ : state) {
        std::snprintf(name, sizeof name, "absent%05d.dat", (i++ * 7919) % 5000);
        uint32_t size = 0;
        std::FILE* f = vt2::OpenResource(name, &size);
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_LookupMiss);

void BM_LoadResource1MB(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        uint32_t size = 0;
        auto bytes = vt2::LoadResource("big.bin", &size);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_LoadResource1MB);

// The reference: open, allocate and fread the same megabyte from a plain file.
void BM_Fread1MB(benchmark::State& state) {
    const std::string path = Shared().looseMegabyte;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<uint8_t> bytes(1 << 20);
        size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_Fread1MB);

} // namespace

BENCHMARK_MAIN();
