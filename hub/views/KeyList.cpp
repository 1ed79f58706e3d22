/*
 * Keeps a list box of tab data lines, with a byte-ordered map from each key to the line shown for
 * it; the map's pointers and the list's rows must be kept in step. SetLine either rebuilds a key's
 * existing line in place or builds a new line and inserts it in front of the line of the next
 * greater key, so in sorted mode the rows follow key order; RemoveLine drops the map entry and the
 * row together. The loading flag starts set, is cleared by any SetLine call or by EndLoading, and
 * is set again by Clear. SetLineWidth decides how wide lines built afterwards are.
 */
#include "hub/views/KeyList.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/ListBox.h"
#include "gadgets/ScrollBar.h"
#include "hub/core/HubApplication.h"
#include "hub/views/TabDataLine.h"
#include "platform/Trace.h"

#include <algorithm>

namespace vt2 {

// The list starts at a placeholder size; OnMoved gives it the gadget's size. Only the vertical bar
// is automatic until SetLineWidth picks a percentage.
KeyList::KeyList(const char* name) : Gadget(name), m_list(new ListBox("list", 50, 50)) {
    m_list->SetBarColors({192, 192, 192}, {127, 127, 127});
    m_list->SetScrollSteps(10, 32);
    m_list->SetAutoBars(true, false);
    m_list->SetVisible(true);
    AddChildBack(m_list);
}

void KeyList::OnMoved() {
    Gadget::OnMoved();
    // Only a change of size is passed on, so a move that keeps the size leaves the list's layout
    // alone.
    if (m_list->Width() != Width() || m_list->Height() != Height()) {
        m_list->SetSize(Width(), Height());
    }
}

void KeyList::Draw(const Rect& clip) {
    SetColor(0, 0, 0);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    if (!m_loading) {
        return;
    }
    const Font font(kLoadingFont);
    if (!font.Use()) {
        return;
    }
    const int width = TextWidth(kLoadingText);
    const int height = FontHeight();
    // A loading text that would not fit is left out rather than clipped.
    if (width > Width() || height > Height()) {
        return;
    }
    SetColor(96, 96, 128);
    DrawText((Width() - width) / 2, (Height() - height) / 2, kLoadingText);
}

void KeyList::Clear() {
    m_keys.clear();
    m_list->RemoveAll();
    m_loading = true;
    Invalidate(false);
}

void KeyList::EndLoading() {
    if (m_loading) {
        m_loading = false;
        Invalidate(false);
    }
}

void KeyList::SetLineWidth(int percentage) {
    // A level the server could not name (or any other stray value) builds
    // lines as wide as the list rather than of a negative or absurd width.
    m_lineWidth = percentage >= 0 && percentage <= kWholeWidthFollowing ? percentage : 0;
    // Only a true percentage turns on the horizontal bar; 0 and 999 build lines no wider than the
    // item width.
    const bool wide = m_lineWidth >= 1 && m_lineWidth <= 998;
    m_list->SetAutoBars(true, wide);
    m_list->ScrollVerticalTo(0);
    m_list->ScrollHorizontalTo(0);
}

int KeyList::ItemWidth() const {
    return std::max(0, Width() - kBarRoom);
}

int KeyList::LineBuildWidth() const {
    const int item = ItemWidth();
    if (m_lineWidth == 0 || m_lineWidth == kWholeWidthFollowing) {
        return item;
    }
    // Example: a list 216 pixels wide has an item width of 200; at 150 percent lines are built 300
    // wide, and the horizontal bar scrolls the extra 100.
    return item * m_lineWidth / 100;
}

int KeyList::LineCount() const {
    return m_list->RowCount();
}

TabDataLine* KeyList::LineFor(std::string_view key) const {
    const auto it = m_keys.find(key);
    return it != m_keys.end() ? it->second : nullptr;
}

bool KeyList::SetLine(std::string_view key, std::string_view styleName, Fields fields) {
    HubApplication* hub = HubApplication::Hub();
    SharedTabStyle style = hub != nullptr ? hub->FindTabStyle(styleName) : nullptr;
    if (!style) {
        Trace("KeyList %s: no line style %.*s\n", Name(), static_cast<int>(styleName.size()),
              styleName.data());
    }
    return SetLine(key, std::move(style), fields);
}

bool KeyList::SetLine(std::string_view key, SharedTabStyle style, Fields fields) {
    // Runs before the style check, so even a call with no style ends the loading text.
    EndLoading();
    if (!style) {
        return false;
    }
    const int width = LineBuildWidth();
    if (!key.empty()) {
        if (TabDataLine* line = LineFor(key)) {
            const int oldWidth = line->Width(), oldHeight = line->Height();
            line->Rebuild(std::move(style), fields, width);
            // Rows below a line that changed its size move with it.
            if (line->Width() != oldWidth || line->Height() != oldHeight) {
                m_list->ListArea()->Relayout();
                m_list->UpdateBars();
            }
            return true; // a rebuilt line that wants the keyboard takes it itself
        }
    }
    // The cap applies to new lines only; a rebuild of a keyed line has returned above.
    if (LineCount() >= kMaxLines) {
        Trace("KeyList %s: full, a line is dropped\n", Name());
        return false;
    }
    TabDataLine* line = TabDataLine::Make("member", std::move(style), fields, width);
    Gadget* before = nullptr;
    if (!key.empty()) {
        // The key has no line yet, so the first greater key is the neighbour to go in front of.
        // Example: with keys "a" and "c", a new "b" goes before the line of "c"; a new "d" has no
        // such line and is appended.
        const auto next = m_keys.upper_bound(key);
        if (m_sorted && next != m_keys.end()) {
            before = next->second;
        }
        // The map holds a plain pointer; the row itself is handed to the list box below.
        m_keys.emplace(std::string(key), line);
    } else if (m_sorted && !m_keys.empty()) {
        // A line without a key goes in front of the smallest key's line, after any keyless lines
        // already there.
        before = m_keys.begin()->second;
    }
    line->SetVisible(true);
    m_list->InsertRowBefore(line, before);
    // Only a line appended at the end pulls the view down in following mode; one inserted higher
    // up leaves the scroll position alone.
    if (before == nullptr && Follows()) {
        if (ScrollBar* bar = m_list->VBar()) {
            m_list->ScrollVerticalTo(bar->Maximum());
        }
    }
    if (line->WantsFocus()) {
        line->Focus();
    }
    return true;
}

void KeyList::RemoveLine(std::string_view key) {
    if (key.empty()) {
        return;
    }
    const auto it = m_keys.find(key);
    if (it == m_keys.end()) {
        return;
    }
    // The row's index is looked up through the map's pointer before the entry that holds it is
    // erased.
    const int index = m_list->IndexOf(it->second);
    m_keys.erase(it);
    m_list->RemoveRow(index, true);
}

} // namespace vt2
