/*
 * Places both lists at zero size and lets Layout give them their bounds, again after every move
 * and every split change. Each per-list call goes through List, which screens the index.
 */
#include "hub/views/DualInfo.h"

#include "framework/Draw.h"
#include "gadgets/Place.h"
#include "hub/views/KeyList.h"

#include <algorithm>

namespace vt2 {

DualInfo::DualInfo(const char* name) : Gadget(name) {
    for (KeyList*& list : m_lists) {
        list = PlaceChild(this, new KeyList("info"), 0, 0, 0, 0);
    }
    Layout();
}

void DualInfo::OnMoved() {
    Gadget::OnMoved();
    Layout();
}

void DualInfo::Layout() {
    const int w = Width(), h = Height();
    // With kGap 1 the left list ends at middle and the right one starts a pixel later. Width 200
    // at split 50 gives left 0..99, the gap at 100, and right from 101, 99 wide. Split 100 leaves
    // the right list 0 wide; split 0 leaves the left one 0 wide.
    const int middle = w * m_split / 100;
    const int leftWidth = std::max(0, middle - kGap / 2);
    const int rightX = std::min(w, middle + kGap - kGap / 2);
    auto place = [h](Gadget* g, int x, int width) {
        // A list is moved or resized only when its bounds differ, so a repeated Layout changes
        // nothing.
        if (g->X() != x || g->Y() != 0) {
            g->MoveTo(x, 0);
        }
        if (g->Width() != width || g->Height() != h) {
            g->SetSize(width, h);
        }
    };
    place(m_lists[0], 0, leftWidth);
    place(m_lists[1], rightX, w - rightX);
}

void DualInfo::Draw(const Rect& clip) {
    // The background fill is what shows through the gap pixel.
    SetColor(kBackground);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
}

KeyList* DualInfo::List(int index) const {
    return index == 0 || index == 1 ? m_lists[static_cast<size_t>(index)] : nullptr;
}

void DualInfo::ClearAll() {
    for (KeyList* list : m_lists) {
        list->Clear();
    }
}

void DualInfo::SetSplit(int percentage) {
    m_split = std::clamp(percentage, 0, 100);
    Layout();
}

void DualInfo::SetLineWidth(int index, int percentage) {
    if (KeyList* list = List(index)) {
        list->SetLineWidth(percentage);
    }
}

void DualInfo::Clear(int index) {
    if (KeyList* list = List(index)) {
        list->Clear();
    }
}

bool DualInfo::SetLine(int index, std::string_view key, std::string_view styleName, Fields fields) {
    KeyList* list = List(index);
    return list != nullptr && list->SetLine(key, styleName, fields);
}

void DualInfo::RemoveLine(int index, std::string_view key) {
    if (KeyList* list = List(index)) {
        list->RemoveLine(key);
    }
}

} // namespace vt2
