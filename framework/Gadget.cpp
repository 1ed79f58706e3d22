/*
 * Gadgets form a tree of intrusively linked siblings under each parent. Each one keeps a position
 * relative to its parent's content origin and a cached screen rectangle, which is recomputed
 * top-down whenever something moves. Destroy does not free a gadget: it repaints the gadget's
 * area, detaches it and pushes it on a process-wide dead list that DeleteDeadGadgets drains later.
 * Repaints are computed as screen regions minus the shown siblings in front, clipped by ancestors,
 * and then handed to the application. Weak references share a liveness token that the destructor
 * resets.
 */
#include "framework/Gadget.h"

#include "device/Region.h"
#include "framework/GameApplication.h"

#include <cstring>

namespace vt2 {

namespace {

// Head of the singly linked dead list, threaded through m_nextDead, newest first.
Gadget* g_deadHead = nullptr;

void RequestRelayout() {
    if (GameApplication* app = GameApplication::Instance()) {
        app->RequestRelayout();
    }
}

} // namespace

// Starting one below the current frame serial keeps the first once-per-tick Invalidate from being
// skipped as already done this frame.
Gadget::Gadget(const char* name) : m_invalidSerial(GameApplication::FrameSerial() - 1) {
    if (name != nullptr) {
        m_name = name;
        m_hasName = true;
    }
}

Gadget::~Gadget() {
    m_liveness.reset(); // references read null from here on
    // Children still attached belong to this gadget.
    while (Gadget* child = m_firstChild) {
        child->Unlink();
        delete child;
    }
    if (m_parent != nullptr) {
        Unlink();
    }
    LeaveRing();
    // A gadget deleted directly while still on the dead list must be unlinked from it, or the list
    // would keep a pointer to it.
    if (IsDead()) {
        for (Gadget** link = &g_deadHead; *link != nullptr; link = &(*link)->m_nextDead) {
            if (*link == this) {
                *link = m_nextDead;
                break;
            }
        }
    }
    if (GameApplication* app = GameApplication::Instance()) {
        app->GadgetDeleted(this);
    }
}

GadgetRef::GadgetRef(Gadget* gadget) {
    if (gadget != nullptr) {
        m_token = gadget->LivenessToken();
    }
}

// lock fails once the destructor has reset the token, so Get returns null rather than the old
// pointer.
Gadget* GadgetRef::Get() const {
    const auto token = m_token.lock();
    return token ? *token : nullptr;
}

// Made on first request only; it holds nothing but a pointer back to this gadget.
const std::shared_ptr<Gadget* const>& Gadget::LivenessToken() {
    if (!m_liveness) {
        m_liveness = std::make_shared<Gadget* const>(this);
    }
    return m_liveness;
}

void Gadget::Destroy() {
    // A second Destroy does nothing, so a gadget enters the dead list at most once.
    if (IsDead()) {
        return;
    }
    // Children are destroyed depth-first before this gadget, which is pushed last and so ends up
    // at the head of the dead list.
    for (Gadget* child = m_firstChild; child != nullptr;) {
        Gadget* next = child->m_next; // the child leaves the list as it is destroyed
        child->Invalidate(false);
        child->Destroy();
        child = next;
    }
    Invalidate(false);
    Detach();
    m_nextDead = g_deadHead;
    g_deadHead = this;
    // From here on Focus, HasFocus and key forwarding all refuse this gadget.
    m_flags |= kDead;
}

void Gadget::Detach() {
    GameApplication* app = GameApplication::Instance();
    // A parentless gadget matters only when it is the application's root, and then the application
    // is told it was removed.
    if (m_parent == nullptr) {
        if (app != nullptr && app->Root() == this) {
            app->GadgetRemoved(this);
        }
        return;
    }
    // The old area is painted away while the gadget is still linked and live, because
    // InvalidateRect ignores gadgets that are not live.
    if (IsShown()) {
        Invalidate(false);
    }
    // kLeaving is set only while ChildLost runs up through the ancestors.
    m_flags |= kLeaving;
    ReportSubtreeLost();
    m_flags &= ~kLeaving;
    Gadget* parent = m_parent;
    Unlink();
    if (parent->m_focusChild == this) {
        parent->m_focusChild = nullptr;
    }
    // The detached subtree stops being live, so its invalidations no longer reach the screen until
    // it is attached again.
    SetLiveInSubtree(false);
    // Without a parent the screen rectangle is just its own position and size; descendants are
    // then placed from it.
    m_rect = {m_x, m_y, m_x + Width(), m_y + Height()};
    RecomputeDescendants();
    RequestRelayout();
}

void Gadget::DestroyChildren() {
    for (Gadget* child = m_firstChild; child != nullptr;) {
        // Saved first because Destroy unlinks the child.
        Gadget* next = child->m_next;
        child->Destroy();
        child = next;
    }
}

bool Gadget::IsA(const char* typeName) const {
    // Pointer equality catches the case of passing kTypeName itself; strcmp catches an equal
    // string stored elsewhere.
    return typeName == kTypeName || (typeName != nullptr && std::strcmp(typeName, kTypeName) == 0);
}

void Gadget::SetPointerEnabled(bool enabled) {
    m_flags = enabled ? m_flags & ~kIgnoresPointer : m_flags | kIgnoresPointer;
}

void Gadget::SetActive(bool active) {
    m_flags = active ? m_flags & ~kInactive : m_flags | kInactive;
}

void Gadget::SetNoClip(bool noClip) {
    m_flags = noClip ? m_flags | kNoClip : m_flags & ~kNoClip;
}

void Gadget::SetCapturesPointer(bool captures) {
    m_flags = captures ? m_flags | kCapturesPointer : m_flags & ~kCapturesPointer;
}

void Gadget::SetChildrenDisjoint(bool disjoint) {
    m_flags = disjoint ? m_flags | kChildrenDisjoint : m_flags & ~kChildrenDisjoint;
}

void Gadget::SetVisible(bool visible) {
    // Showing sets the flag before invalidating and hiding invalidates before clearing it, because
    // InvalidateRect ignores a gadget that is not shown in the tree.
    if (visible) {
        if (IsDead() || IsShown()) {
            return;
        }
        m_flags |= kShown;
        Invalidate(false);
    } else {
        if (!IsShown()) {
            return;
        }
        // Hiding reports the subtree as lost, so ancestors drop focus pointers into it.
        ReportSubtreeLost();
        Invalidate(false);
        m_flags &= ~kShown;
    }
    RequestRelayout();
}

bool Gadget::Focus() {
    if (IsDead() || !IsLive()) {
        return false;
    }
    // Sets each ancestor's focus child along the path to the root, so key events passed down from
    // the root reach this gadget; focus held elsewhere is simply replaced level by level.
    for (Gadget* g = this; g->m_parent != nullptr; g = g->m_parent) {
        g->m_parent->m_focusChild = g;
    }
    return true;
}

bool Gadget::HasFocus() const {
    if (IsDead()) {
        return false;
    }
    for (const Gadget* g = this; g->m_parent != nullptr; g = g->m_parent) {
        if (g->m_parent->m_focusChild != g) {
            return false;
        }
    }
    return true;
}

bool Gadget::HandleMemo(GadgetMemo&) {
    return false;
}

void Gadget::Draw(const Rect&) {}

void Gadget::Tick(uint32_t) {}

// Key events travel down the focus chain; a gadget with no focus child drops them.
void Gadget::KeyDown(const KeyEvent& key) {
    if (!IsDead() && m_focusChild != nullptr) {
        m_focusChild->KeyDown(key);
    }
}

void Gadget::KeyRepeat(const KeyEvent& key) {
    if (!IsDead() && m_focusChild != nullptr) {
        m_focusChild->KeyRepeat(key);
    }
}

void Gadget::KeyUp(const KeyEvent& key) {
    if (!IsDead() && m_focusChild != nullptr) {
        m_focusChild->KeyUp(key);
    }
}

void Gadget::MouseDown(int, int, int) {}

void Gadget::MouseUp(int, int, int) {}

void Gadget::MouseMove(int, int) {}

void Gadget::MouseEnter() {
    m_flags |= kPointerOver;
}

void Gadget::MouseLeave() {
    m_flags &= ~kPointerOver;
}

void Gadget::OnMoved() {
    Invalidate(true);
}

// The base only clears a direct focus pointer, then passes the same gadget up so each ancestor in
// turn gets the call.
void Gadget::ChildLost(Gadget* gadget) {
    if (m_focusChild == gadget) {
        m_focusChild = nullptr;
    }
    if (m_parent != nullptr) {
        m_parent->ChildLost(gadget);
    }
}

void Gadget::AddChildFront(Gadget* child) {
    AddChild(child, true);
}

void Gadget::AddChildBack(Gadget* child) {
    AddChild(child, false);
}

void Gadget::AddChild(Gadget* child, bool front) {
    // Refuses null, itself, dead gadgets and its own ancestors, since adopting an ancestor would
    // make a cycle. A dead parent destroys the incoming child instead of adopting it.
    if (child == nullptr || child == this || child->IsDead() || IsDescendantOf(child)) {
        return;
    }
    child->Detach();
    if (IsDead()) {
        child->Destroy();
        return;
    }
    if (front) {
        LinkFront(child);
    } else {
        LinkBack(child);
    }
    TakeChild(child);
}

void Gadget::InsertBefore(Gadget* sibling) {
    if (sibling == nullptr || sibling == this || sibling->m_parent == nullptr || IsDead()) {
        return;
    }
    Gadget* parent = sibling->m_parent;
    // A parent equal to or inside this gadget would put it into its own subtree.
    if (parent == this || parent->IsDescendantOf(this)) {
        return;
    }
    Detach();
    if (parent->IsDead()) {
        Destroy();
        return;
    }
    m_parent = parent;
    m_next = sibling;
    m_prev = sibling->m_prev;
    if (m_prev != nullptr) {
        m_prev->m_next = this;
    } else {
        parent->m_firstChild = this;
    }
    sibling->m_prev = this;
    parent->TakeChild(this);
}

// A newly linked child joins this gadget's tree: live when this is (before its
// rectangle is recomputed, so that it repaints at its new place), then placed.
void Gadget::TakeChild(Gadget* child) {
    child->SetLiveInSubtree(IsLive());
    child->RecomputeRect();
    child->RecomputeDescendants();
    // A gadget drawn before (under another parent) is not painted by the
    // first-show pass again: its new place is painted here.
    if (child->IsShown()) {
        child->Invalidate(false);
    }
    RequestRelayout();
}

void Gadget::MoveTo(int x, int y) {
    // The old area is invalidated before the move and the new one after it; offsetting m_rect by
    // the change keeps its size.
    Invalidate(false);
    const int dx = x - m_x, dy = y - m_y;
    m_x = x;
    m_y = y;
    m_rect = m_rect.Offset(dx, dy);
    Invalidate(false);
    RecomputeDescendants();
    RequestRelayout();
}

void Gadget::SetSize(int width, int height) {
    // The area given up must be repainted by whatever lies beneath it.
    Invalidate(false);
    // Negative sizes clamp to zero; the top-left corner stays, and OnMoved repaints the new area.
    m_rect.right = m_rect.left + (width > 0 ? width : 0);
    m_rect.bottom = m_rect.top + (height > 0 ? height : 0);
    OnMoved();
    RequestRelayout();
}

void Gadget::SetScreenRect(const Rect& rect) {
    Invalidate(false);
    m_rect = rect;
    if (m_parent != nullptr) {
        // Converts the screen position back to a parent-relative one: a parent at screen left 100
        // with content x 20 and rect.left 130 gives m_x 50, which RecomputeRect maps back to 130.
        m_x = rect.left - (m_parent->m_rect.left - m_parent->m_contentX);
        m_y = rect.top - (m_parent->m_rect.top - m_parent->m_contentY);
    } else {
        m_x = rect.left;
        m_y = rect.top;
    }
    OnMoved();
    RecomputeDescendants();
    RequestRelayout();
}

void Gadget::SetContentOffsetY(int y) {
    m_contentY = y;
    RecomputeDescendants();
    // Scrolling moves every child, so the whole gadget is repainted.
    Invalidate(true);
    RequestRelayout();
}

bool Gadget::IsDescendantOf(const Gadget* ancestor) const {
    for (const Gadget* g = m_parent; g != nullptr; g = g->m_parent) {
        if (g == ancestor) {
            return true;
        }
    }
    return false;
}

bool Gadget::IsShownInTree() const {
    for (const Gadget* g = this; g != nullptr; g = g->m_parent) {
        if (!g->IsShown()) {
            return false;
        }
    }
    return true;
}

Gadget* Gadget::NextInOrder(const Gadget* top) const {
    if (m_firstChild != nullptr) {
        return m_firstChild;
    }
    // Preorder step: the first child, otherwise the next sibling of this gadget or of the nearest
    // ancestor below top, so the walk never leaves top's subtree.
    for (const Gadget* g = this; g != nullptr && g != top; g = g->m_parent) {
        if (g->m_next != nullptr) {
            return g->m_next;
        }
    }
    return nullptr;
}

Gadget* Gadget::NextInReverseOrder(const Gadget* top) const {
    if (m_lastChild != nullptr) {
        return m_lastChild;
    }
    // The same walk using the last child and previous siblings.
    for (const Gadget* g = this; g != nullptr && g != top; g = g->m_parent) {
        if (g->m_prev != nullptr) {
            return g->m_prev;
        }
    }
    return nullptr;
}

void Gadget::Invalidate(bool oncePerTick) {
    const uint32_t serial = GameApplication::FrameSerial();
    // Once-per-tick calls are skipped when already done for this frame serial or when not visible;
    // plain calls always go on.
    if (oncePerTick && (m_invalidSerial == serial || !IsShownInTree())) {
        return;
    }
    GameApplication* app = GameApplication::Instance();
    if (app == nullptr || !app->IsDisplayActive() || !IsLive()) {
        return; // nothing reaches the screen, so nothing to remember either
    }
    // The serial is recorded only when the invalidation can reach the screen.
    m_invalidSerial = serial;
    InvalidateRect({0, 0, Width(), Height()});
}

void Gadget::InvalidateRect(const Rect& rect) {
    GameApplication* app = GameApplication::Instance();
    if (app == nullptr || !app->IsDisplayActive() || !IsLive() || !IsShownInTree() || rect.IsEmpty()) {
        return;
    }
    // Local coordinates become screen coordinates through the cached rectangle.
    Region region(rect.Offset(m_rect.left, m_rect.top));
    for (const Gadget* g = this; g != nullptr && !region.IsEmpty(); g = g->m_parent) {
        // Siblings before this one are in front of it. Skipping them for
        // disjoint children can only repaint more, never less.
        const bool disjoint = g->m_parent != nullptr && g->m_parent->HasFlag(kChildrenDisjoint);
        // For disjoint children the loop starts at null and subtracts nothing.
        for (const Gadget* s = disjoint ? nullptr : g->m_prev; s != nullptr && !region.IsEmpty();
             s = s->m_prev) {
            if (s->IsShown()) {
                region.Subtract(s->m_rect);
            }
        }
        const Gadget* parent = g->m_parent;
        // Each ancestor clips the region to its own rectangle unless it has kNoClip or is dead;
        // the climb to the root removes front siblings at every level.
        if (parent != nullptr && !parent->HasFlag(kNoClip) && !parent->IsDead()) {
            region.Intersect(parent->m_rect);
        }
    }
    if (!region.IsEmpty()) {
        app->Invalidate(region);
    }
}

Gadget* Gadget::FindGadget(const char* path, const char* typeName) {
    return FindFrom(this, path != nullptr ? path : "", typeName);
}

// Leading dots are skipped and each '^' moves up one parent, staying put at the root. Each segment
// up to the next '.' or '^' must equal a child's name exactly. Duplicate names are tried in list
// order until one completes the path: "^.panel.ok" goes to the parent, then its child "panel",
// then that one's child "ok".
Gadget* Gadget::FindFrom(Gadget* gadget, const char* path, const char* typeName) {
    while (*path == '.') {
        ++path;
    }
    while (*path == '^') {
        if (gadget->m_parent != nullptr) {
            gadget = gadget->m_parent;
        }
        ++path;
        while (*path == '.') {
            ++path;
        }
    }
    if (*path == '\0') {
        // The type filter applies only to the gadget the path ends on.
        return typeName == nullptr || gadget->IsA(typeName) ? gadget : nullptr;
    }
    const size_t length = std::strcspn(path, ".^");
    for (Gadget* child = gadget->m_firstChild; child != nullptr; child = child->m_next) {
        // Segments are never empty, so unnamed children never match.
        if (child->m_name.size() == length && std::memcmp(child->m_name.data(), path, length) == 0) {
            if (Gadget* found = FindFrom(child, path + length, typeName)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Takes screen coordinates. The first shown child in list order whose rectangle holds the point
// wins, because earlier siblings lie in front; a child that ignores the pointer yields this gadget
// rather than being searched.
Gadget* Gadget::HitTest(int x, int y) {
    for (Gadget* child = m_firstChild; child != nullptr; child = child->m_next) {
        if (child->IsShownInTree() && !child->IsDead() && child->m_rect.Contains(x, y)) {
            return child->HasFlag(kIgnoresPointer) ? this : child->HitTest(x, y);
        }
    }
    return this;
}

// Rings are circular doubly linked lists in which a lone gadget points to itself, as LeaveRing
// restores; this gadget is inserted right after other.
void Gadget::JoinRing(Gadget* other) {
    if (other == nullptr || other == this) {
        return;
    }
    LeaveRing();
    m_ringPrev = other;
    m_ringNext = other->m_ringNext;
    other->m_ringNext->m_ringPrev = this;
    other->m_ringNext = this;
}

void Gadget::LeaveRing() {
    m_ringPrev->m_ringNext = m_ringNext;
    m_ringNext->m_ringPrev = m_ringPrev;
    m_ringNext = this;
    m_ringPrev = this;
}

void Gadget::DeleteDeadGadgets() {
    while (Gadget* g = g_deadHead) {
        g_deadHead = g->m_nextDead;
        g->m_nextDead = nullptr;
        g->m_flags &= ~kDead; // off the list now; the destructor need not look for it
        g->Detach();
        g->LeaveRing();
        // Children that arrived after it was destroyed go the same way.
        while (Gadget* child = g->m_firstChild) {
            // A dead child is only detached and stays on the list for a later pass of this loop; a
            // live one is destroyed, which pushes it onto the list, so the outer while frees it as
            // well.
            if (child->IsDead()) {
                child->Detach();
            } else {
                child->Destroy();
            }
        }
        delete g;
    }
}

bool Gadget::DeadListEmpty() {
    return g_deadHead == nullptr;
}

void Gadget::MakeRoot(const Rect& rect) {
    // A root has no parent, so its screen rectangle is its position.
    m_flags |= kLive | kShown;
    m_rect = rect;
    m_x = rect.left;
    m_y = rect.top;
}

bool Gadget::ReportToParent(GadgetMemo& memo) {
    // Only the direct parent sees the memo; false when there is no parent or it does not handle
    // the memo.
    return m_parent != nullptr && m_parent->HandleMemo(memo);
}

void Gadget::LinkFront(Gadget* child) {
    child->m_parent = this;
    child->m_prev = nullptr;
    child->m_next = m_firstChild;
    if (m_firstChild != nullptr) {
        m_firstChild->m_prev = child;
    } else {
        m_lastChild = child;
    }
    m_firstChild = child;
}

void Gadget::LinkBack(Gadget* child) {
    child->m_parent = this;
    child->m_next = nullptr;
    child->m_prev = m_lastChild;
    if (m_lastChild != nullptr) {
        m_lastChild->m_next = child;
    } else {
        m_firstChild = child;
    }
    m_lastChild = child;
}

// Relinks the siblings and clears the parent's focus pointer; flags, rectangle and liveness are
// left for callers to redo.
void Gadget::Unlink() {
    if (m_parent == nullptr) {
        return;
    }
    if (m_prev != nullptr) {
        m_prev->m_next = m_next;
    } else {
        m_parent->m_firstChild = m_next;
    }
    if (m_next != nullptr) {
        m_next->m_prev = m_prev;
    } else {
        m_parent->m_lastChild = m_prev;
    }
    if (m_parent->m_focusChild == this) {
        m_parent->m_focusChild = nullptr;
    }
    m_parent = nullptr;
    m_next = nullptr;
    m_prev = nullptr;
}

void Gadget::RecomputeRect() {
    const int width = Width(), height = Height();
    // Screen corner = parent's screen corner minus the parent's content offset plus this gadget's
    // position.
    const int left = m_parent != nullptr ? m_parent->m_rect.left - m_parent->m_contentX + m_x : m_x;
    const int top = m_parent != nullptr ? m_parent->m_rect.top - m_parent->m_contentY + m_y : m_y;
    m_rect = {left, top, left + width, top + height};
    // The base OnMoved repaints the new place once per tick.
    OnMoved();
}

void Gadget::RecomputeDescendants() {
    for (Gadget* child = m_firstChild; child != nullptr; child = child->m_next) {
        child->RecomputeRect();
        child->RecomputeDescendants();
    }
}

void Gadget::SetLiveInSubtree(bool live) {
    // NextInOrder(this) keeps the walk inside this subtree.
    for (Gadget* g = this; g != nullptr; g = g->NextInOrder(this)) {
        g->m_flags = live ? g->m_flags | kLive : g->m_flags & ~kLive;
    }
}

void Gadget::ReportSubtreeLost() {
    if (m_parent == nullptr) {
        return;
    }
    // Descendants are reported in preorder, then the gadget itself, each to the parent.
    for (Gadget* g = m_firstChild; g != nullptr; g = g->NextInOrder(this)) {
        m_parent->ChildLost(g);
    }
    m_parent->ChildLost(this);
}

} // namespace vt2
