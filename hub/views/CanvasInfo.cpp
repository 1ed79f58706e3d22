/*
 * Lays out a pane from server instructions. Named lists and tab bars become child gadgets held in
 * two maps, and lines are kept as endpoint pairs that Draw paints over black. Positions are per
 * cent of the gadget's size, or pixels plus 1000. Re-adding a name destroys the old child first,
 * calls on unknown names do nothing, and a tab selection in a known bar is sent back as "VTC".
 */
#include "hub/views/CanvasInfo.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/TabBar.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/KeyList.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>

namespace vt2 {

namespace {

// Far beyond any screen, near enough to zero that sums of two stay in range.
constexpr int64_t kCoordinateLimit = 1 << 24;

template <typename T>
void Forget(std::map<std::string, T*, std::less<>>& items, std::string_view name) {
    const auto it = items.find(name);
    if (it != items.end()) {
        it->second->Destroy();
        items.erase(it);
    }
}

} // namespace

CanvasInfo::CanvasInfo(const char* name) : Gadget(name) {}

int CanvasInfo::ToPixels(int value, int dimension) {
    // Below 1000 a value is per cent of the dimension; from 1000 on it is pixels plus 1000. For
    // example, 50 on a width of 640 gives 320, and 1250 gives 250. The 64-bit product keeps large
    // values from overflowing before the clamp.
    const int64_t pixels =
        value < 1000 ? static_cast<int64_t>(dimension) * value / 100 : static_cast<int64_t>(value) - 1000;
    return static_cast<int>(std::clamp(pixels, -kCoordinateLimit, kCoordinateLimit));
}

Rect CanvasInfo::PlaceInside(int x, int y, int w, int h) const {
    const int width = Width(), height = Height();
    // Each edge is clamped so the child stays inside. With a width of 400, x 90 puts left at 360,
    // and w 20 (80 pixels) is cut to the 40 pixels left, so right is 400.
    const int left = std::clamp(ToPixels(x, width), 0, width);
    const int top = std::clamp(ToPixels(y, height), 0, height);
    const int right = left + std::clamp(ToPixels(w, width), 0, width - left);
    const int bottom = top + std::clamp(ToPixels(h, height), 0, height - top);
    return {left, top, right, bottom};
}

Rect CanvasInfo::LineRect(int x, int y, int w, int h) const {
    // The second endpoint is the first plus w and h, and nothing is clamped to the gadget, so
    // negative sizes keep their direction. The limit on each term keeps the sums in int range.
    const int left = ToPixels(x, Width()), top = ToPixels(y, Height());
    return {left, top, left + ToPixels(w, Width()), top + ToPixels(h, Height())};
}

void CanvasInfo::Draw(const Rect& clip) {
    SetColor(0, 0, 0);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(64, 128, 192);
    for (const Rect& line : m_lines) {
        Line(line.left, line.top, line.right, line.bottom);
    }
}

void CanvasInfo::CanvasClear() {
    for (auto& [name, pane] : m_panes) {
        pane->Destroy();
    }
    for (auto& [name, bar] : m_bars) {
        bar->Destroy();
    }
    m_panes.clear();
    m_bars.clear();
    m_lines.clear();
    m_lines.shrink_to_fit();
    Invalidate(false);
}

KeyList* CanvasInfo::Pane(std::string_view name) const {
    const auto it = m_panes.find(name);
    return it != m_panes.end() ? it->second : nullptr;
}

TabBar* CanvasInfo::Bar(std::string_view name) const {
    const auto it = m_bars.find(name);
    return it != m_bars.end() ? it->second : nullptr;
}

void CanvasInfo::CanvasAddP(std::string_view name, int x, int y, int w, int h, int lineWidth) {
    // Dropping any list of that name first makes a re-add a replacement and keeps it out of the
    // kMaxItems count.
    Forget(m_panes, name);
    if (m_panes.size() >= kMaxItems) {
        Trace("CanvasInfo %s: too many lists, one is dropped\n", Name());
        return;
    }
    // The owned string gives the gadget a null-terminated name and the map its key.
    const std::string key(name);
    auto* pane = new KeyList(key.c_str());
    const Rect place = PlaceInside(x, y, w, h);
    AddChildFront(pane);
    pane->SetSize(place.Width(), place.Height());
    pane->MoveTo(place.left, place.top);
    pane->SetVisible(true);
    pane->SetLineWidth(lineWidth);
    m_panes.emplace(key, pane);
}

void CanvasInfo::CanvasRemoveP(std::string_view name) {
    Forget(m_panes, name);
}

void CanvasInfo::CanvasPC(std::string_view name) {
    if (KeyList* pane = Pane(name)) {
        pane->Clear();
    }
}

void CanvasInfo::CanvasPE(std::string_view name) {
    if (KeyList* pane = Pane(name)) {
        pane->EndLoading();
    }
}

void CanvasInfo::CanvasAdd(std::string_view name, std::string_view key, std::string_view style,
                           Fields fields) {
    if (KeyList* pane = Pane(name)) {
        pane->SetLine(key, style, fields);
    }
}

void CanvasInfo::CanvasRemove(std::string_view name, std::string_view key) {
    if (KeyList* pane = Pane(name)) {
        pane->RemoveLine(key);
    }
}

void CanvasInfo::CanvasAddT(std::string_view name, int x, int y, int w, int h) {
    Forget(m_bars, name);
    if (m_bars.size() >= kMaxItems) {
        Trace("CanvasInfo %s: too many tab bars, one is dropped\n", Name());
        return;
    }
    const std::string key(name);
    auto* bar = new TabBar(key.c_str());
    bar->SetFont(kStandardFonts[kBarFont]);
    const Rect place = PlaceInside(x, y, w, h);
    AddChildFront(bar);
    bar->SetSize(place.Width(), place.Height());
    bar->MoveTo(place.left, place.top);
    bar->SetVisible(true);
    m_bars.emplace(key, bar);
}

void CanvasInfo::CanvasRemoveT(std::string_view name) {
    Forget(m_bars, name);
}

void CanvasInfo::CanvasChoice(std::string_view name, int selected, Fields choices) {
    TabBar* bar = Bar(name);
    if (bar == nullptr) {
        return;
    }
    while (bar->TabCount() > 0) {
        bar->RemoveTab(bar->TabCount() - 1);
    }
    for (std::string_view choice : choices) {
        bar->AddTab(std::string(choice));
    }
    // The selected index is passed through as given.
    bar->SelectTab(selected);
}

void CanvasInfo::CanvasAddL(int x, int y, int w, int h) {
    if (m_lines.size() >= kMaxLines) {
        Trace("CanvasInfo %s: too many lines, one is dropped\n", Name());
        return;
    }
    m_lines.push_back(LineRect(x, y, w, h));
    Invalidate(false);
}

void CanvasInfo::CanvasRemoveL(int x, int y, int w, int h) {
    const Rect line = LineRect(x, y, w, h);
    // Matching uses the rect recomputed from the same four values at the current size. Only the
    // first equal line is removed, so a line added twice needs two removals.
    const auto it = std::find(m_lines.begin(), m_lines.end(), line);
    if (it != m_lines.end()) {
        m_lines.erase(it);
        Invalidate(false);
    }
}

bool CanvasInfo::HandleMemo(GadgetMemo& memo) {
    if (!memo.IsA(TabSelectMemo::kTypeName) || memo.Source() == nullptr) {
        return ReportToParent(memo);
    }
    // The memo's source is a tab, so its parent is what is compared with the known bars.
    Gadget* bar = memo.Source()->Parent();
    for (const auto& [name, known] : m_bars) {
        if (known == bar) {
            const auto& select = static_cast<TabSelectMemo&>(memo);
            HubApplication* hub = HubApplication::Hub();
            if (HubSession* session = hub != nullptr ? hub->Session() : nullptr) {
                session->SendMessage(kMsgVTC, {name, std::to_string(select.Index()), select.Text()});
            }
            // The memo is taken even when no session exists to send to.
            return true;
        }
    }
    return ReportToParent(memo);
}

} // namespace vt2
