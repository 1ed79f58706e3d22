// The standard widgets on a full 800 x 600 screen: 160 labelled bevelled
// buttons and 20 word-wrapped texts. A full repaint, and hovering one button
// (its repaint after the pointer enters it), against memcpy of a whole RGB565
// frame; breaking a 4 KB text into lines against memcpy of the text.
//
// A combo box of 1,000 items on the same screen: opening its list (a row
// button for every item), scrolling the list to the end and painting the
// frame, then closing it and deleting the rows; and, with the list open,
// scrolling it from one end to the other and back with a frame painted at
// each end. Both against the same memcpy of a frame.

#include "device/DeviceFont.h"
#include "device/Display.h"
#include "framework/Font.h"
#include "framework/GameApplication.h"
#include "framework/Resource.h"
#include "gadgets/Button.h"
#include "gadgets/ComboBox.h"
#include "gadgets/ListBox.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vt2;

const char kParagraph[] = "Word wrap keeps whole words together and breaks long lines at white space; "
                          "a line feed\nstarts a new line.";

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
        for (int i = 0; i < 160; ++i) {
            auto* b = new Button("button", ("Button " + std::to_string(i)).c_str());
            b->MoveTo((i % 8) * 100 + 2, (i / 8) * 20 + 2);
            b->SetSize(96, 18);
            b->SetFaceColor({70, 96, 140});
            b->SetLabelColor({255, 255, 255});
            b->SetVisible(true);
            Root()->AddChildBack(b);
            buttons.push_back(b);
        }
        for (int i = 0; i < 20; ++i) {
            auto* t = new StaticText("text", kParagraph);
            t->MoveTo((i % 4) * 200, 404 + (i / 4) * 39);
            t->SetSize(196, 38);
            t->SetAlignment(i % 3);
            if (i % 2 == 0) {
                t->SetBackground({36, 52, 84});
            }
            t->SetVisible(true);
            Root()->AddChildBack(t);
        }
        combo = new ComboBox("combo");
        combo->MoveTo(10, 10);
        combo->SetSize(200, 20);
        combo->SetVisible(true);
        Root()->AddChildFront(combo);
        for (int i = 0; i < 1000; ++i) {
            combo->AddItem("mode " + std::to_string(i), "Display mode number " + std::to_string(i));
        }
        FrameStep();
    }
    uint64_t Presented() const { return Display()->Stats().presentedPixels; }
    std::vector<Button*> buttons;
    ComboBox* combo = nullptr;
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

// False (and the benchmark marked as failed) when the screen was not built as
// described: without its font every label and text would be skipped.
bool Ready(benchmark::State& state) {
    BenchApp& app = App();
    if (Font("helv11").IsNull()) {
        state.SkipWithError("no font loaded from " VT2_FONT_DIR);
        return false;
    }
    if (app.buttons.size() != 160 || app.combo == nullptr || app.combo->Items().size() != 1000) {
        state.SkipWithError("the screen was not built");
        return false;
    }
    return true;
}

// The list a click on the combo box opened, when it holds every item.
ListBox* OpenedList(ComboBox* combo) {
    combo->Click(1);
    ListBox* list = combo->OpenList();
    return list != nullptr && list->RowCount() == 1000 && list->VBar() != nullptr ? list : nullptr;
}

void BM_WidgetsFullRepaint(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    const uint64_t before = app.Presented();
    for (auto _ : state) {
        app.Invalidate(Rect{0, 0, 800, 600});
        app.FrameStep();
    }
    state.counters["gadgets"] = 180;
    if (app.Presented() - before != 800u * 600u * static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a full repaint did not present the whole frame");
    }
}
BENCHMARK(BM_WidgetsFullRepaint);

void BM_ButtonHover(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    const uint64_t before = app.Presented();
    size_t i = 0;
    for (auto _ : state) {
        Button* b = app.buttons[i++ % app.buttons.size()];
        b->MouseEnter();
        app.FrameStep();
        b->MouseLeave();
        app.FrameStep();
    }
    // Entering and leaving each repaint (part of) the button, and nothing else.
    const uint64_t presented = app.Presented() - before;
    const auto iterations = static_cast<uint64_t>(state.iterations());
    if (presented == 0 || presented > 2u * 96u * 18u * iterations) {
        const std::string why = "hovering presented " +
                                std::to_string(presented / std::max<uint64_t>(1, iterations)) +
                                " pixels an iteration, not up to the button's twice";
        state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_ButtonHover);

void BM_BreakLines4K(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    std::string text;
    while (text.size() < 4096) {
        text += kParagraph;
        text += ' ';
    }
    const DeviceFont* font = Font("helv11.fnt").Device();
    size_t lines = 0;
    for (auto _ : state) {
        lines = BreakLines(text, 240, [font](char c) {
                    return font->CharWidth(static_cast<unsigned char>(c));
                }).size();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = static_cast<double>(lines);
    // 4 KB of words in 240 pixels of helv11 make dozens of lines.
    if (lines < 50) {
        state.SkipWithError("the text was not broken into lines");
    }
}
BENCHMARK(BM_BreakLines4K);

void BM_ComboOpen1000AndScrollToEnd(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    ComboBox* combo = app.combo;
    for (auto _ : state) {
        ListBox* list = OpenedList(combo);
        if (list == nullptr) {
            state.SkipWithError("the click did not open a list of 1,000 rows");
            break;
        }
        list->ScrollVerticalTo(list->VBar()->Maximum());
        app.FrameStep();
        combo->ClosePopUp();
        Gadget::DeleteDeadGadgets();
        app.FrameStep();
    }
    state.counters["items"] = 1000;
    if (combo->OpenList() != nullptr) {
        state.SkipWithError("the list did not close");
    }
}
BENCHMARK(BM_ComboOpen1000AndScrollToEnd)->Unit(benchmark::kMicrosecond);

void BM_ComboScrollOpenList1000(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    BenchApp& app = App();
    ComboBox* combo = app.combo;
    ListBox* list = OpenedList(combo);
    if (list == nullptr) {
        state.SkipWithError("the click did not open a list of 1,000 rows");
        return;
    }
    app.FrameStep();
    const int end = list->VBar()->Maximum();
    int reached = 0;
    for (auto _ : state) {
        list->ScrollVerticalTo(end);
        app.FrameStep();
        reached = list->VBar()->Value();
        list->ScrollVerticalTo(0);
        app.FrameStep();
    }
    if (end <= 0 || reached != end || list->VBar()->Value() != 0) {
        state.SkipWithError("the list did not scroll from end to end");
    }
    combo->ClosePopUp();
    Gadget::DeleteDeadGadgets();
    app.FrameStep();
}
BENCHMARK(BM_ComboScrollOpenList1000)->Unit(benchmark::kMicrosecond);

// References: copying one whole RGB565 frame; copying the 4 KB text.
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

void BM_MemcpyText4K(benchmark::State& state) {
    std::vector<char> src(4096 + sizeof kParagraph, 'x'), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyText4K);

} // namespace

BENCHMARK_MAIN();
