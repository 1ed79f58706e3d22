// One animation step of the planet view with 200 cities on an 800 x 600
// screen: the next globe picture from the image cache, the markers and the
// city name over it, and the frame step that paints and presents the globe's
// square. Against memcpy of a whole RGB565 frame and of the globe's square.
// "presented_px" counts the frame pixels copied to the display per step;
// a step at rest (nothing moving) presents nothing.

#include "device/Display.h"
#include "device/Surface.h"
#include "framework/GameApplication.h"
#include "framework/Resource.h"
#include "hub/views/Planet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vt2;

constexpr int kCities = 200;

class BenchApp : public GameApplication {
public:
    BenchApp() {
        m_width = 800;
        m_height = 600;
        m_depth = 16;
        m_windowed = true;
        m_state &= ~kSoftwarePointer;
        UseDisplayBackend(CreateHeadlessDisplay());
    }
    void Build() {
        Initialise();
        planet = new VT2HPlanet();
        planet->MoveTo(27, 27);
        planet->SetSize(190, 190);
        planet->SetVisible(true);
        Root()->AddChildBack(planet);
        std::mt19937 random(1);
        for (int i = 0; i < kCities; ++i) {
            const int players = i % 3 == 0 ? 0 : static_cast<int>(random() % 40);
            planet->UpdateCity(i, "City " + std::to_string(i), players, i, static_cast<int>(random() % 360),
                               static_cast<int>(random() % 100) + 40);
        }
        planet->SetHomeCity(3);
        planet->SelectCity(7);
        FrameStep();
    }
    uint64_t Presented() const { return Display()->Stats().presentedPixels; }
    // Pixels of the globe's square on screen unlike its corner: a globe
    // picture that did not load leaves the square nearly plain.
    int GlobeDetail() const {
        const Surface* front = Display()->Front();
        if (front == nullptr) {
            return 0;
        }
        const uint16_t corner = front->Row16(27)[27];
        int count = 0;
        for (int y = 27; y < 27 + 190; ++y) {
            for (int x = 27; x < 27 + 190; ++x) {
                count += front->Row16(y)[x] != corner ? 1 : 0;
            }
        }
        return count;
    }
    VT2HPlanet* planet = nullptr;
};

BenchApp& App() {
    static const bool resources = [] {
        InitResources(4, 2);
        return OpenArchive(std::string(VT2_DATA_DIR) + "/vt2h.slb") >= 0 &&
               OpenArchive(std::string(VT2_DATA_DIR) + "/fonts.slb") >= 0;
    }();
    static BenchApp app;
    static const bool built = (app.Build(), resources);
    if (!built) {
        std::fprintf(stderr, "cannot open the archives in %s\n", VT2_DATA_DIR);
        std::abort();
    }
    return app;
}

// The pointer at the globe's left edge keeps it turning: every 50 ms tick is a step.
void BM_GlobeStep(benchmark::State& state) {
    BenchApp& app = App();
    app.planet->MouseMove(10, 94);
    const uint64_t before = app.Presented();
    for (auto _ : state) {
        app.planet->Tick(VT2HPlanet::kStepMs);
        app.FrameStep();
    }
    state.counters["presented_px"] =
        benchmark::Counter(static_cast<double>(app.Presented() - before), benchmark::Counter::kAvgIterations);
    state.counters["cities"] = kCities;
    // A turning globe presents its square on every step.
    if (!app.planet->Animating() ||
        app.Presented() - before < 190u * 190u * static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("the globe did not turn on every step");
    } else if (app.GlobeDetail() < 190 * 190 / 4) {
        state.SkipWithError("the globe pictures did not load");
    }
    app.planet->MouseLeave();
}
BENCHMARK(BM_GlobeStep);

// Nothing moves: the tick and the frame step do no work.
void BM_GlobeAtRest(benchmark::State& state) {
    BenchApp& app = App();
    app.planet->MouseLeave();
    for (int i = 0; i < 200 && app.planet->Animating(); ++i) {
        app.planet->Tick(VT2HPlanet::kStepMs);
        app.FrameStep();
    }
    if (app.planet->Animating()) {
        state.SkipWithError("the globe did not come to rest");
        return;
    }
    const uint64_t before = app.Presented();
    for (auto _ : state) {
        app.planet->Tick(VT2HPlanet::kStepMs);
        app.FrameStep();
    }
    state.counters["presented_px"] =
        benchmark::Counter(static_cast<double>(app.Presented() - before), benchmark::Counter::kAvgIterations);
    if (app.Presented() != before) {
        state.SkipWithError("a globe at rest presented pixels");
    }
}
BENCHMARK(BM_GlobeAtRest);

void Memcpy(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// References: copying one whole RGB565 frame, and the globe's square of it.
void BM_MemcpyFrame(benchmark::State& state) {
    Memcpy(state, 800 * 600 * 2);
}
BENCHMARK(BM_MemcpyFrame);

void BM_MemcpyGlobe(benchmark::State& state) {
    Memcpy(state, 190 * 190 * 2);
}
BENCHMARK(BM_MemcpyGlobe);

} // namespace

BENCHMARK_MAIN();
