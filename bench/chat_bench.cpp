// The chat pane at its limit: 500 chat lines held, then 10,000 more styled
// lines (a player's name button and a text) appended, each pushing the oldest
// one out, with the frame that shows them. The argument is how many lines
// arrive per frame: 1 (every line in a frame of its own, the worst case) or
// 10 (a burst). "per_line" is the time of one line: building it from its
// style, appending, dropping the oldest, scrolling, deleting the dropped
// line, and its share of the frame; "presented_px" the pixels presented per
// line. The pane presents only itself, so a line costs at most its area.
// Also one tick of a full pane at rest.
//
// Reference in the same run: memcpy of one 800 x 600 RGB565 frame.

#include "device/Display.h"
#include "framework/GameApplication.h"
#include "framework/Resource.h"
#include "hub/views/ChatOut.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vt2;

class BenchApp : public GameApplication {
public:
    BenchApp() {
        m_width = 800;
        m_height = 600;
        m_depth = 16;
        m_windowed = true;
        m_state &= ~kSoftwarePointer;
        UseDisplayBackend(CreateHeadlessDisplay());
        InitResources(2, 2);
        AddDirectory(VT2_FONT_DIR);
        Initialise();
    }
    uint64_t Presented() const { return Display()->Stats().presentedPixels; }
};

BenchApp& App() {
    static BenchApp app;
    return app;
}

constexpr int kLines = 10000;

const char* const kNames[] = {"Ann", "Vexa", "Ortolan", "Mirelle", "Halden", "Sable"};

void BM_ChatLines(benchmark::State& state) {
    BenchApp& app = App();
    const int perFrame = static_cast<int>(state.range(0));
    uint64_t presented = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* chat = new ChatOut();
        chat->MoveTo(253, 185);
        chat->SetSize(521, 290);
        chat->SetVisible(true);
        app.Root()->AddChildBack(chat);
        for (int i = 0; i < ChatOut::kHistoryLimit; ++i) {
            chat->AddChatText(kNames[i % 6], "an older line of chat " + std::to_string(i));
        }
        Gadget::DeleteDeadGadgets();
        app.FrameStep();
        const uint64_t before = app.Presented();
        state.ResumeTiming();
        for (int i = 0; i < kLines; ++i) {
            chat->AddChatText(kNames[i % 6], "pilot chat, line " + std::to_string(i) + " of the evening");
            if ((i + 1) % perFrame == 0) {
                Gadget::DeleteDeadGadgets();
                app.FrameStep();
            }
        }
        state.PauseTiming();
        presented += app.Presented() - before;
        if (chat->RowCount() != ChatOut::kHistoryLimit) {
            state.SkipWithError("the pane does not hold its limit");
        }
        chat->Destroy();
        Gadget::DeleteDeadGadgets();
        app.FrameStep();
        state.ResumeTiming();
    }
    const double lines = static_cast<double>(state.iterations()) * kLines;
    state.counters["per_line"] =
        benchmark::Counter(lines, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["presented_px"] = static_cast<double>(presented) / lines;
}
BENCHMARK(BM_ChatLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A full pane at rest: one tick of the whole tree (every line and its items
// tick, the hidden ones too) and the frame after it, which has nothing to show.
void BM_ChatTick(benchmark::State& state) {
    BenchApp& app = App();
    auto* chat = new ChatOut();
    chat->MoveTo(253, 185);
    chat->SetSize(521, 290);
    chat->SetVisible(true);
    app.Root()->AddChildBack(chat);
    for (int i = 0; i < ChatOut::kHistoryLimit; ++i) {
        chat->AddChatText(kNames[i % 6], "a line of chat " + std::to_string(i));
    }
    Gadget::DeleteDeadGadgets();
    app.FrameStep();
    const uint64_t before = app.Presented();
    for (auto _ : state) {
        app.Tick(16);
        app.FrameStep();
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["per_tick"] =
        benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["presented_px"] = static_cast<double>(app.Presented() - before) / ticks;
    chat->Destroy();
    Gadget::DeleteDeadGadgets();
    app.FrameStep();
}
BENCHMARK(BM_ChatTick);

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
