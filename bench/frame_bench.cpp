// The frame step over an 800 x 600 tree of 200 gadgets (20 panels of 9 tiles,
// each filled, bevelled and labelled): a full repaint, and the repaint after
// one tile changed, against memcpy of a whole 800 x 600 RGB565 frame. The
// "presented_px" counter is the number of frame pixels copied to the display
// per iteration: a one-tile change presents that tile and nothing else.

#include "device/Display.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "framework/Gadget.h"
#include "framework/GameApplication.h"
#include "framework/Resource.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vt2;

class Tile : public Gadget {
public:
    Tile(const char* name, Colour colour) : Gadget(name), m_colour(colour) {}
    void Draw(const Rect&) override {
        SetColor(m_colour);
        FillRect(0, 0, Width(), Height());
        Bevel(0, 0, Width(), Height(), {200, 200, 220}, {20, 20, 40}, 2);
        SetFont("helv11");
        SetColor(255, 255, 255);
        DrawText(4, 4, Name());
    }

private:
    Colour m_colour;
};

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
        for (int p = 0; p < 20; ++p) {
            auto* panel = new Tile("panel", {30, 40, static_cast<uint8_t>(60 + p * 8)});
            panel->MoveTo((p % 5) * 160, (p / 5) * 150);
            panel->SetSize(160, 150);
            panel->SetVisible(true);
            Root()->AddChildBack(panel);
            for (int t = 0; t < 9; ++t) {
                auto* tile = new Tile("tile", {static_cast<uint8_t>(100 + t * 15), 80, 60});
                tile->MoveTo(5 + (t % 3) * 50, 5 + (t / 3) * 48);
                tile->SetSize(48, 46);
                tile->SetVisible(true);
                panel->AddChildBack(tile);
                tiles.push_back(tile);
            }
        }
        FrameStep();
    }
    uint64_t Presented() const { return Display()->Stats().presentedPixels; }
    std::vector<Gadget*> tiles;
};

BenchApp& App() {
    static const bool resources = [] {
        InitResources(2, 2);
        return AddDirectory(VT2_FONT_DIR) >= 0;
    }();
    static BenchApp app;
    static const bool built = (app.Build(), resources);
    (void)built;
    return app;
}

// False (and the benchmark marked as failed) when the fonts are not there:
// every tile would then paint without its label.
bool Ready(benchmark::State& state) {
    App();
    if (Font("helv11").IsNull()) {
        state.SkipWithError("no font loaded from " VT2_FONT_DIR);
        return false;
    }
    return true;
}

// Marks the benchmark as failed unless every iteration presented `expected` pixels.
void CheckPresented(benchmark::State& state, uint64_t presented, uint64_t expected) {
    const auto iterations = static_cast<uint64_t>(state.iterations());
    if (iterations > 0 && presented != expected * iterations) {
        const std::string why = "presented " + std::to_string(presented / iterations) +
                                " pixels an iteration, not " + std::to_string(expected);
        state.SkipWithError(why.c_str());
    }
}

void BM_FullRepaint(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    const uint64_t before = app.Presented();
    for (auto _ : state) {
        app.Invalidate(Rect{0, 0, 800, 600});
        app.FrameStep();
    }
    state.counters["presented_px"] =
        benchmark::Counter(static_cast<double>(app.Presented() - before), benchmark::Counter::kAvgIterations);
    state.counters["gadgets"] = 200;
    CheckPresented(state, app.Presented() - before, 800 * 600);
}
BENCHMARK(BM_FullRepaint);

void BM_OneGadgetChange(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    const uint64_t before = app.Presented();
    size_t i = 0;
    for (auto _ : state) {
        app.tiles[i++ % app.tiles.size()]->Invalidate(false);
        app.FrameStep();
    }
    state.counters["presented_px"] =
        benchmark::Counter(static_cast<double>(app.Presented() - before), benchmark::Counter::kAvgIterations);
    CheckPresented(state, app.Presented() - before, 48 * 46);
}
BENCHMARK(BM_OneGadgetChange);

void BM_IdleFrame(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    const uint64_t before = app.Presented();
    for (auto _ : state) {
        app.FrameStep();
    }
    CheckPresented(state, app.Presented() - before, 0);
}
BENCHMARK(BM_IdleFrame);

// Reference: copying one whole RGB565 frame.
void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(800 * 600 * 2, 7), dst(800 * 600 * 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyFrame);

} // namespace

BENCHMARK_MAIN();
