// A chat-like list box: one-line rows appended one after the other, the
// first row dropped whenever the list holds more than `cap` rows, and the view
// kept on the newest row. 10,000 appends per iteration into a fresh list; the
// cap varies to show how the cost of an append grows with the number of rows
// held. "per_append" is the time of one append (add, drop, scroll, and the
// deletion of the dropped row); "rows_placed_per_append" counts the rows the
// list moved, showed or hid per append. Reference in the same run: memcpy of one
// 800 x 600 RGB565 frame.

#include "device/Display.h"
#include "framework/Draw.h"
#include "framework/GameApplication.h"
#include "framework/Resource.h"
#include "gadgets/ListBox.h"
#include "gadgets/ScrollBar.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vt2;

class ChatLine : public Gadget {
public:
    explicit ChatLine(const std::string& text) : Gadget("line"), m_text(text) {}
    void Draw(const Rect&) override {
        SetFont("helv11");
        SetColor(220, 220, 220);
        DrawText(2, 1, m_text);
    }

private:
    std::string m_text;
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
        InitResources(2, 2);
        AddDirectory(VT2_FONT_DIR);
        Initialise();
    }
};

BenchApp& App() {
    static BenchApp app;
    return app;
}

constexpr int kAppends = 10000;

void BM_ChatAppend(benchmark::State& state) {
    BenchApp& app = App();
    const int cap = static_cast<int>(state.range(0));
    uint64_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* box = new ListBox("ChatOut", 600, 400);
        box->SetVisible(true);
        app.Root()->AddChildBack(box);
        app.FrameStep();
        state.ResumeTiming();
        for (int i = 0; i < kAppends; ++i) {
            auto* line = new ChatLine("pilot " + std::to_string(i) + ": a line of chat");
            line->SetSize(580, 14);
            line->SetVisible(true);
            box->AddRow(line);
            if (box->RowCount() > cap) {
                box->RemoveRow(0, true);
            }
            if (ScrollBar* bar = box->VBar()) {
                box->ScrollVerticalTo(bar->Maximum());
            }
            Gadget::DeleteDeadGadgets();
        }
        state.PauseTiming();
        moves += box->ListArea()->RowsPlaced();
        box->Destroy();
        Gadget::DeleteDeadGadgets();
        app.FrameStep();
        state.ResumeTiming();
    }
    const double appends = static_cast<double>(state.iterations()) * kAppends;
    // Appends per second, inverted: seconds per append.
    state.counters["per_append"] =
        benchmark::Counter(appends, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rows_placed_per_append"] = static_cast<double>(moves) / appends;
}
BENCHMARK(BM_ChatAppend)->Arg(125)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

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
