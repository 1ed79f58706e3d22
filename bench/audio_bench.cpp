// The mixer's cost for one second of output with 16 sounds playing at once, as
// SDL's audio thread would ask for it (512 frames a call), against a memcpy of
// the same number of output bytes.

#include "device/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kCallFrames = 512;
constexpr size_t kSecondFrames = vt2::kAudioRate;
constexpr size_t kSecondBytes = kSecondFrames * vt2::kAudioChannels * sizeof(int16_t);

class BenchMixer final : public vt2::MixingAudioBackend {
public:
    using MixingAudioBackend::Mix;
    void Serve() override {}
};

void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A 16-bit stereo WAVE file of the given length, filled with a cheap sawtooth.
std::vector<uint8_t> Wave(uint32_t frames, uint32_t seed) {
    std::vector<uint8_t> b;
    const uint32_t dataBytes = frames * 4;
    auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    PutLe(b, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLe(b, 16, 4);
    PutLe(b, 1, 2);
    PutLe(b, 2, 2);
    PutLe(b, vt2::kAudioRate, 4);
    PutLe(b, vt2::kAudioRate * 4, 4);
    PutLe(b, 4, 2);
    PutLe(b, 16, 2);
    tag("data");
    PutLe(b, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        PutLe(b, static_cast<uint16_t>((i * (seed + 3) * 97) & 0x3FFF), 2);
        PutLe(b, static_cast<uint16_t>((i * (seed + 5) * 89) & 0x3FFF), 2);
    }
    return b;
}

void BM_MixOneSecond(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    BenchMixer mixer;
    std::vector<vt2::AudioHandle> handles;
    for (int v = 0; v < voices; ++v) {
        // Lengths differ so the voices wrap at different places.
        const auto wav = Wave(static_cast<uint32_t>(kSecondFrames / 2 + 997 * v), static_cast<uint32_t>(v));
        const vt2::AudioHandle h = mixer.LoadMem(wav.data(), wav.size());
        mixer.SetVolume(h, 60 + v * 4, v * 8);
        if (h == 0 || !mixer.Play(h, 0)) { // 0: loop until halted
            state.SkipWithError("a sound did not load or start");
            return;
        }
        handles.push_back(h);
    }
    std::vector<int16_t> out(kCallFrames * vt2::kAudioChannels);
    for (auto _ : state) {
        for (size_t done = 0; done < kSecondFrames; done += kCallFrames) {
            mixer.Mix(out.data(), std::min(kCallFrames, kSecondFrames - done));
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    // Every voice still plays at the end, so every second mixed all of them.
    for (const vt2::AudioHandle h : handles) {
        if (mixer.Status(h) != vt2::kAudioPlaying) {
            state.SkipWithError("a voice stopped while mixing");
            break;
        }
    }
    if (std::all_of(out.begin(), out.end(), [](int16_t sample) { return sample == 0; })) {
        state.SkipWithError("the mix is silent");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSecondBytes));
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(16);

void BM_MemcpyOneSecond(benchmark::State& state) {
    std::vector<uint8_t> source(kSecondBytes, 0x5A);
    std::vector<uint8_t> target(kSecondBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kSecondBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSecondBytes));
}
BENCHMARK(BM_MemcpyOneSecond);

} // namespace

BENCHMARK_MAIN();
