#pragma once

// The gadget tree: rectangular objects that draw themselves, take pointer and
// keyboard input, tick with time and report to their parent with memos.
//
// Children are kept front to back: the first child is the frontmost (hit
// first, drawn last). A gadget's position is relative to its parent's content
// origin (the parent's top-left corner minus its content offset); the screen
// rectangle is derived from it and kept up to date for the whole subtree.
//
// Gadgets are created with new and owned by the parent they are attached to.
// They are never deleted directly while the program runs: Destroy marks one
// dead, takes it out of the tree and puts it on the dead list, which the
// application empties once per tick. So an event handler may destroy its own
// gadget, or its parent, and the object stays valid until the handler returns.
//
// Each gadget class has a type-name constant (kTypeName) and overrides IsA and
// TypeName. IsA compares the constants by address: callers pass the class's
// constant (Button::kTypeName), never a copy of the text. Only "Gadget" is
// also accepted as any string equal to it.

#include "device/Geometry.h"
#include "framework/KeyEvent.h"
#include "framework/Memo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vt2 {

class Gadget;

// A gadget held without owning it, by something that may outlive it (a help
// tag and the gadget it describes, say): Get() gives the gadget while it
// exists and null from the moment its deletion begins. Destroyed gadgets
// still exist until the dead list is emptied.
class GadgetRef {
public:
    GadgetRef() = default;
    explicit GadgetRef(Gadget* gadget);
    Gadget* Get() const;
    void Reset() { m_token.reset(); }

private:
    std::weak_ptr<Gadget* const> m_token;
};

class Gadget {
public:
    static constexpr const char kTypeName[] = "Gadget";

    enum Flag : uint32_t {
        kShown = 1u << 0,
        kInactive = 1u << 1,         // receives no Tick
        kDead = 1u << 2,             // destroyed, waiting for deletion
        kDrawn = 1u << 3,            // the first-show invalidation was done (never cleared)
        kLive = 1u << 4,             // connected to the application's root
        kNoClip = 1u << 5,           // children's invalidations are not clipped to this gadget
        kCapturesPointer = 1u << 6,  // a press makes it the capture gadget
        kPointerOver = 1u << 7,      // between MouseEnter and MouseLeave
        kIgnoresPointer = 1u << 8,   // hit testing stops at its parent
        kChildrenDisjoint = 1u << 9, // no two children overlap (the rows of a list)
        kLeaving = 1u << 10,         // being detached: ChildLost calls about it mean it goes for good
    };

    // Detached and hidden; the name is copied (null: no name).
    explicit Gadget(const char* name = nullptr);

    // The virtual operations, in their fixed order; subclasses add theirs after.
    virtual ~Gadget();
    virtual void Destroy();
    virtual void Detach();
    virtual void DestroyChildren();
    virtual bool IsA(const char* typeName) const;
    virtual const char* TypeName() const { return kTypeName; }
    virtual void SetPointerEnabled(bool enabled);
    virtual void SetActive(bool active);
    virtual void SetNoClip(bool noClip);
    virtual void SetVisible(bool visible);
    virtual bool Focus();
    virtual bool HasFocus() const;
    // True when the memo was consumed. The base consumes nothing.
    virtual bool HandleMemo(GadgetMemo& memo);
    // clip: the area to draw, in this gadget's coordinates. The device viewport
    // is this gadget's screen rectangle while it runs.
    virtual void Draw(const Rect& clip);
    virtual void Tick(uint32_t elapsedMs);
    // The base passes keys on to the focus child.
    virtual void KeyDown(const KeyEvent& key);
    virtual void KeyRepeat(const KeyEvent& key);
    virtual void KeyUp(const KeyEvent& key);
    // Pointer positions are in this gadget's coordinates; buttons 1 left, 2 right, 3 both.
    virtual void MouseDown(int x, int y, int buttons);
    virtual void MouseUp(int x, int y, int buttons);
    virtual void MouseMove(int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    // After the screen rectangle changed; the base invalidates the gadget (once per tick).
    virtual void OnMoved();
    // A descendant left the visible tree (detached or hidden).
    virtual void ChildLost(Gadget* gadget);

    Gadget(const Gadget&) = delete;
    Gadget& operator=(const Gadget&) = delete;

    // Tree building. Each takes the child from wherever it was; a child given
    // to a dead gadget is destroyed instead.
    void AddChildFront(Gadget* child);
    void AddChildBack(Gadget* child);
    // Moves this gadget directly in front of sibling, under sibling's parent.
    void InsertBefore(Gadget* sibling);

    // Placement.
    void MoveTo(int x, int y);
    void SetSize(int width, int height);
    void SetScreenRect(const Rect& rect);
    void SetContentOffsetY(int y);

    int X() const { return m_x; }
    int Y() const { return m_y; }
    int ContentOffsetX() const { return m_contentX; }
    int ContentOffsetY() const { return m_contentY; }
    int Width() const { return m_rect.Width(); }
    int Height() const { return m_rect.Height(); }
    const Rect& ScreenRect() const { return m_rect; }
    // The name, or "" for a gadget without one.
    const char* Name() const { return m_name.c_str(); }
    bool HasName() const { return m_hasName; }

    Gadget* Parent() const { return m_parent; }
    Gadget* FirstChild() const { return m_firstChild; }
    Gadget* LastChild() const { return m_lastChild; }
    Gadget* NextSibling() const { return m_next; }
    Gadget* PrevSibling() const { return m_prev; }
    Gadget* FocusChild() const { return m_focusChild; }
    bool IsDescendantOf(const Gadget* ancestor) const;
    // Shown, and every ancestor shown too.
    bool IsShownInTree() const;

    uint32_t Flags() const { return m_flags; }
    bool HasFlag(Flag flag) const { return (m_flags & flag) != 0; }
    bool IsShown() const { return HasFlag(kShown); }
    bool IsDead() const { return HasFlag(kDead); }
    bool IsLive() const { return HasFlag(kLive); }
    bool IsActive() const { return !HasFlag(kInactive); }
    bool CapturesPointer() const { return HasFlag(kCapturesPointer); }
    void SetCapturesPointer(bool captures);
    // Promises that no two children overlap, so an invalidation inside one of
    // them need not be trimmed by the siblings in front of it (a long list
    // would otherwise walk all its rows for every row that changes).
    void SetChildrenDisjoint(bool disjoint);
    // Marks the first-show invalidation as done (the frame step does this).
    void MarkDrawn() { m_flags |= kDrawn; }

    // Pre-order walks within the subtree of top (the whole tree when null):
    // forward (children front to back) and reverse (parents before children,
    // back children before front ones; the painting order). Null at the end.
    Gadget* NextInOrder(const Gadget* top = nullptr) const;
    Gadget* NextInReverseOrder(const Gadget* top = nullptr) const;

    // Invalidates the whole gadget; with oncePerTick, at most once per frame
    // serial and only while it is shown in the tree.
    void Invalidate(bool oncePerTick = true);
    // Invalidates a rectangle in this gadget's coordinates, less whatever front
    // siblings (of it and of its ancestors) cover and whatever lies outside its
    // ancestors. Only live gadgets shown in the tree of an active display do so.
    void InvalidateRect(const Rect& rect);

    // Finds a gadget by path from here: names joined by ".", "^" for the
    // parent; with typeName (a class constant) the gadget must also be of that
    // class. Null when there is none.
    Gadget* FindGadget(const char* path, const char* typeName = nullptr);
    // The deepest gadget under a screen point, this one when no child is hit.
    Gadget* HitTest(int x, int y);

    // The ring of gadgets that Tab moves through: this gadget joins the ring of
    // other, after it. A gadget starts in a ring of its own.
    void JoinRing(Gadget* other);
    void LeaveRing();
    Gadget* RingNext() const { return m_ringNext; }
    Gadget* RingPrev() const { return m_ringPrev; }

    // Deletes every gadget on the dead list (the application does this once per tick).
    static void DeleteDeadGadgets();

    // What GadgetRef watches; made on first use.
    const std::shared_ptr<Gadget* const>& LivenessToken();
    static bool DeadListEmpty();

protected:
    // Sends a memo to the parent; false when there is no parent or it did not consume it.
    bool ReportToParent(GadgetMemo& memo);
    // For the root of a tree: live and shown at once, covering rect.
    void MakeRoot(const Rect& rect);

private:
    void AddChild(Gadget* child, bool front);
    void LinkFront(Gadget* child);
    void LinkBack(Gadget* child);
    void Unlink();
    void TakeChild(Gadget* child);
    void RecomputeRect();
    void RecomputeDescendants();
    void SetLiveInSubtree(bool live);
    void ReportSubtreeLost();
    static Gadget* FindFrom(Gadget* gadget, const char* path, const char* typeName);

    Gadget* m_parent = nullptr;
    Gadget* m_next = nullptr;
    Gadget* m_prev = nullptr;
    Gadget* m_firstChild = nullptr;
    Gadget* m_lastChild = nullptr;
    Gadget* m_ringNext = this;
    Gadget* m_ringPrev = this;
    Gadget* m_focusChild = nullptr;
    Gadget* m_nextDead = nullptr;
    uint32_t m_flags = kCapturesPointer;
    std::string m_name;
    bool m_hasName = false;
    int m_x = 0;
    int m_y = 0;
    int m_contentX = 0;
    int m_contentY = 0;
    Rect m_rect{0, 0, 1, 1};
    uint32_t m_invalidSerial = 0;
    std::shared_ptr<Gadget* const> m_liveness;
};

} // namespace vt2
