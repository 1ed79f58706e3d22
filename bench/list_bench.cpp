// A chat-like list box: one-line rows appended one after the other, the
// first row dropped whenever the list holds more than `cap` rows, and the view
// kept on the newest row. 10,000 appends per iteration into a fresh list; the
// cap varies to show how the cost of an append grows with the number of rows
// held. "per_append" is the time of one append (add, drop, scroll, and the
// deletion of the dropped row); "rows_placed_per_append" counts the rows the
// list moved, showed or hid per append.
//
// The games list of the hub holding 500 games, where the main screen has it,
// with the default arena pictures: one UpdateGame that changes a player count,
// then the frame that shows it ("per_update", "presented_px" per update), for
// a game in view (arg 1) and one scrolled out of view (arg 0); and one tick
// of the whole list, whose 500 count-downs run, with its frame ("per_tick",
// "presented_px" per tick).
//
// Reference in the same run: memcpy of one 800 x 600 RGB565 frame.

#include "device/Display.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "framework/GameApplication.h"
#include "framework/Resource.h"
#include "gadgets/ListBox.h"
#include "gadgets/ScrollBar.h"
#include "hub/views/Games.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
        if (AddDirectory(VT2_FONT_DIR) < 0 || Font("helv11").IsNull()) {
            error = "no font loaded from " VT2_FONT_DIR;
        } else if (OpenArchive(VT2_DATA_DIR "/vt2h.slb") < 0) {
            error = "cannot open " VT2_DATA_DIR "/vt2h.slb";
        }
        Initialise();
    }
    uint64_t Presented() const { return Display()->Stats().presentedPixels; }
    std::string error; // what went wrong in the set-up; empty when it worked
};

BenchApp& App() {
    static BenchApp app;
    return app;
}

// False (and the benchmark marked as failed) when the shared set-up did not work.
bool Ready(benchmark::State& state) {
    if (!App().error.empty()) {
        state.SkipWithError(App().error.c_str());
        return false;
    }
    return true;
}

constexpr int kAppends = 10000;

void BM_ChatAppend(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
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
        // The list holds the newest `cap` rows and shows the last of them.
        const ScrollBar* bar = box->VBar();
        const bool held =
            box->RowCount() == std::min(cap, kAppends) && (bar == nullptr || bar->Value() == bar->Maximum());
        box->Destroy();
        Gadget::DeleteDeadGadgets();
        app.FrameStep();
        if (!held) {
            state.SkipWithError("the list does not hold the newest rows in view");
            break;
        }
        state.ResumeTiming();
    }
    const double appends = static_cast<double>(state.iterations()) * kAppends;
    // Appends per second, inverted: seconds per append.
    state.counters["per_append"] =
        benchmark::Counter(appends, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rows_placed_per_append"] = static_cast<double>(moves) / appends;
}
BENCHMARK(BM_ChatAppend)->Arg(125)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

constexpr int kGames = 500;

// 500 games of every type with count-downs, in the games list's place.
VT2HGames* MakeGames(BenchApp& app) {
    auto* list = new VT2HGames();
    list->MoveTo(22, 237);
    list->SetSize(189, 93);
    list->SetScrollSteps(10, 32);
    list->SetVisible(true);
    app.Root()->AddChildBack(list);
    for (int i = 0; i < kGames; ++i) {
        const TeamCount teams[4] = {{i % 9, 9 - i % 9}, {2, 7}, {3, 6}, {4, 5}};
        list->UpdateGame(i + 1, i % 3, teams, "Open", "Team", 300 + i);
    }
    app.FrameStep();
    return list->GameCount() == kGames ? list : nullptr;
}

void BM_GameUpdate(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    VT2HGames* list = MakeGames(app);
    if (list == nullptr) {
        state.SkipWithError("the games list does not hold its 500 games");
        return;
    }
    // The first game is in view; the 250th lies far below it.
    const int number = state.range(0) != 0 ? 1 : 250;
    const int type = (number - 1) % 3;
    const uint64_t presented = app.Presented();
    int players = 0;
    for (auto _ : state) {
        const TeamCount teams[4] = {{++players % 9, 1}, {2, 7}, {3, 6}, {4, 5}};
        list->UpdateGame(number, type, teams, "Open", "Team", 300);
        app.FrameStep();
    }
    const double updates = static_cast<double>(state.iterations());
    state.counters["per_update"] =
        benchmark::Counter(updates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["presented_px"] = static_cast<double>(app.Presented() - presented) / updates;
    // A game in view shows every change; one out of view shows none.
    const bool inView = state.range(0) != 0;
    if (inView ? app.Presented() == presented : app.Presented() != presented) {
        state.SkipWithError(inView ? "the change in view was not presented"
                                   : "a change out of view was presented");
    }
    list->Destroy();
    Gadget::DeleteDeadGadgets();
    app.FrameStep();
}
BENCHMARK(BM_GameUpdate)->Arg(1)->Arg(0);

void BM_GamesTick(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    VT2HGames* list = MakeGames(app);
    if (list == nullptr) {
        state.SkipWithError("the games list does not hold its 500 games");
        return;
    }
    const uint64_t presented = app.Presented();
    for (auto _ : state) {
        app.Tick(16);
        app.FrameStep();
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["per_tick"] =
        benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["presented_px"] = static_cast<double>(app.Presented() - presented) / ticks;
    list->Destroy();
    Gadget::DeleteDeadGadgets();
    app.FrameStep();
}
BENCHMARK(BM_GamesTick);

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
