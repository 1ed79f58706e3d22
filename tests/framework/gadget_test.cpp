/*
 * Exercises the gadget tree through a test application: painting and invalidation, hit testing,
 * focus, capture and hover, detaching, deferred destruction, path lookup and type checks. Probes
 * write the events they receive into a shared log and record the clip of each draw, so tests
 * assert on log lines, draw clips and the pixel count each frame presents. A frame is one
 * app.Pass; destroyed gadgets stay in the tree, dead, until a pass that follows a clock advance,
 * which Tick supplies.
 */
#include "AppFixture.h"

#include "framework/Memo.h"
#include "framework/RootGadget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using test::Probe;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class Special : public Probe {
public:
    static constexpr const char kTypeName[] = "Special";
    using Probe::Probe;
    // Compares pointers, not text, so only the kTypeName array itself matches here; any other name
    // goes on to Probe's check.
    bool IsA(const char* typeName) const override { return typeName == kTypeName || Probe::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
};

class GadgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Initialise();
        root = app.Root();
        // The first pass paints the fresh root, and clearing the log afterwards leaves each test
        // only the entries it causes.
        app.Pass();
        log.clear();
    }
    // Runs a frame and returns the pixels it presented.
    uint64_t Frame() {
        // PresentedPixels is a running total, so its difference across one pass is what that frame
        // presented.
        const uint64_t before = app.PresentedPixels();
        app.Pass();
        return app.PresentedPixels() - before;
    }
    void Tick() {
        // Advancing the clock first makes the pass a tick, the point at which dead gadgets are
        // deleted.
        clock.Advance(1);
        app.Pass();
    }
    // Counts log lines equal to the whole string, not lines that merely contain it.
    size_t Count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }

    test::ManualClock clock;
    std::vector<std::string> log;
    // Declared after clock and log, so it is destroyed before them and probes going away with it
    // can still write to the log.
    test::TestApp app;
    Gadget* root = nullptr;
};

TEST_F(GadgetTest, InvalidationBehindAFrontSiblingRepaintsOnlyWhatShows) {
    struct Case {
        const char* what;
        Rect front; // x, y, width, height of the front sibling
        bool frontShown;
        // Clips of back's draws in its own coordinates; empty means back was not drawn at all.
        std::vector<Rect> backClips;
        uint64_t presented;
    };
    // Back covers screen columns 10–109; a front at 60 with width 50 hides columns 60–109 and
    // leaves a 50 by 50 strip, 2500 pixels, while a hidden front leaves all 100 by 50, 5000
    // pixels.
    const Case cases[] = {
        {"covered whole", {10, 10, 100, 50}, true, {}, 0},
        {"covered on the right", {60, 10, 50, 50}, true, {{0, 0, 50, 50}}, 50 * 50},
        {"front hidden", {10, 10, 100, 50}, false, {{0, 0, 100, 50}}, 100 * 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* back = Place(root, 10, 10, 100, 50, "back", &log);
        auto* front = new Probe("front", &log);
        front->MoveTo(c.front.left, c.front.top);
        front->SetSize(c.front.right, c.front.bottom);
        front->SetVisible(c.frontShown);
        root->AddChildFront(front);
        // Paints the new pair, then drops their clips so only the repaint caused by the
        // invalidation below is recorded.
        Frame();
        back->m_drawClips.clear();

        back->Invalidate(false);
        EXPECT_EQ(Frame(), c.presented);
        EXPECT_EQ(back->m_drawClips, c.backClips);

        back->Destroy();
        front->Destroy();
        // The tick deletes both, so the next case starts with the root alone.
        Tick();
    }
}

TEST_F(GadgetTest, DisjointChildrenAreNotTrimmedBySiblings) {
    // Rows of a list never overlap: a change in one reaches the screen without
    // a walk over the rows in front of it. Were the promise broken, more would
    // be repainted, never less.
    auto* list = Place(root, 0, 0, 200, 100, "list", &log);
    list->SetChildrenDisjoint(true);
    auto* back = Place(list, 0, 0, 100, 50, "back", &log);
    auto* beside = Place(list, 100, 0, 100, 50, "beside", &log);
    Frame();
    beside->Invalidate(false);
    // beside overlaps nothing, so all 100 by 50 of it is presented.
    EXPECT_EQ(Frame(), 100u * 50u);
    // Placed behind "back", exactly under it.
    auto* under = Place(list, 0, 0, 100, 50, "under", &log);
    Frame();
    under->Invalidate(false);
    EXPECT_EQ(Frame(), 100u * 50u) << "not trimmed by the gadget in front";
    // Without the promise, back, which covers under exactly, trims the same invalidation away and
    // nothing reaches the screen.
    list->SetChildrenDisjoint(false);
    under->Invalidate(false);
    EXPECT_EQ(Frame(), 0u) << "trimmed again without the promise";
    (void)back;
}

TEST_F(GadgetTest, WholeGadgetInvalidationHappensOncePerFrameAndNeverSwallowsTheNext) {
    auto* g = Place(root, 0, 0, 20, 20, "g", &log);
    Frame();
    log.clear();
    // Two whole-gadget invalidations before one frame give a single draw.
    g->Invalidate(true);
    g->Invalidate(true);
    Frame();
    EXPECT_EQ(Count("g draw"), 1u);
    // No tick in between: the next frame must still paint a new change.
    g->Invalidate(true);
    EXPECT_EQ(Frame(), 20u * 20u);
    EXPECT_EQ(Count("g draw"), 2u);
}

TEST_F(GadgetTest, AGadgetMovedUnderAnotherParentIsPaintedAtItsNewPlace) {
    // A name moving from one column of a dialog to another, say.
    auto* from = Place(root, 0, 0, 100, 50, "from", &log);
    auto* to = Place(root, 100, 0, 100, 50, "to", &log);
    auto* g = Place(from, 10, 10, 20, 20, "g", &log);
    Frame();
    log.clear();
    g->m_drawClips.clear();
    // Detaching and re-adding within one frame must still repaint at the new place.
    g->Detach();
    to->AddChildBack(g);
    Frame();
    // ScreenRect is left, top, right, bottom: the new parent's x of 100 plus the local offset 10
    // gives 110, and 20 wide ends at 130.
    EXPECT_EQ(g->ScreenRect(), (Rect{110, 10, 130, 30}));
    EXPECT_EQ(Count("to draw"), 1u) << "its new parent beneath it too";
    // Exactly one draw, covering the whole 20 by 20 gadget in its own coordinates.
    EXPECT_THAT(g->m_drawClips, ElementsAre(Rect{0, 0, 20, 20}));
}

TEST_F(GadgetTest, DestroyingFromAHandlerKeepsBothObjectsUntilTheTick) {
    // A child that destroys its own parent when released.
    class Closer : public Probe {
    public:
        using Probe::Probe;
        void MouseUp(int x, int y, int buttons) override {
            Probe::MouseUp(x, y, buttons);
            Parent()->Destroy();
            // The parent's destruction marks this child dead at once, while the handler it runs in
            // carries on.
            Note(IsDead() ? "dead" : "alive");
        }
    };
    auto* dialog = Place(root, 0, 0, 80, 80, "dialog", &log);
    Place<Closer>(dialog, 10, 10, 20, 20, "closer", &log);
    app.Push(EventKind::MouseMove, 15, 15);
    app.Push(EventKind::MouseDown, 15, 15, kButtonLeft);
    app.Push(EventKind::MouseUp, 15, 15, kButtonLeft);
    app.Pass(); // the clock stands still: no tick yet

    // Coordinates reach the handler relative to the gadget: 15,15 less closer's screen origin
    // 10,10 gives 5,5.
    EXPECT_THAT(log, Contains("closer up 5,5 1"));
    EXPECT_THAT(log, Contains("closer dead"));
    EXPECT_THAT(log, Not(Contains("closer deleted")));
    EXPECT_TRUE(dialog->IsDead());
    EXPECT_EQ(app.FindGadgetAt(15, 15), root); // dead gadgets are never hit

    Tick();
    EXPECT_THAT(log, Contains("closer deleted"));
    EXPECT_THAT(log, Contains("dialog deleted"));
    EXPECT_TRUE(Gadget::DeadListEmpty());
    // With both gone, hover falls back to root, which lies under the last pointer position.
    EXPECT_EQ(app.HoverGadget(), root);
}

TEST_F(GadgetTest, HidingClearsFocusCaptureAndHoverInTheSubtree) {
    auto* panel = Place(root, 0, 0, 100, 100, "panel", &log);
    auto* child = Place(panel, 10, 10, 30, 30, "child", &log);
    ASSERT_TRUE(child->Focus());
    app.Push(EventKind::MouseMove, 15, 15);
    app.Push(EventKind::MouseDown, 15, 15, kButtonLeft);
    app.Pass();
    ASSERT_EQ(app.CaptureGadget(), child);
    ASSERT_EQ(app.HoverGadget(), child);
    log.clear();

    // Hiding the parent clears state held anywhere beneath it, and the hovered child receives a
    // leave event.
    panel->SetVisible(false);
    EXPECT_FALSE(child->HasFocus());
    EXPECT_EQ(root->FocusChild(), nullptr);
    EXPECT_EQ(app.CaptureGadget(), nullptr);
    EXPECT_EQ(app.HoverGadget(), nullptr);
    EXPECT_THAT(log, Contains("child leave"));
    EXPECT_EQ(app.FindGadgetAt(15, 15), root);
    // Hidden gadgets take no focus path into the key chain either.
    app.PushKey('A', 'a');
    app.Pass();
    EXPECT_THAT(log, Not(Contains("child key 65")));
}

TEST_F(GadgetTest, DetachReportsTheSubtreeThenTheGadgetAndLeavesItRelative) {
    auto* panel = Place(root, 50, 40, 100, 100, "panel", &log);
    auto* child = Place(panel, 10, 10, 60, 60, "child", &log);
    auto* grandchild = Place(child, 5, 5, 10, 10, "grandchild", &log);
    log.clear();
    child->Detach();
    // The lost reports run deepest first, the grandchild before the child itself.
    EXPECT_THAT(log, ElementsAre("panel lost grandchild", "panel lost child"));
    EXPECT_FALSE(child->IsLive());
    EXPECT_FALSE(grandchild->IsLive());
    // With no parent the rectangles stay in old local terms: the child at 10,10 with size 60 gives
    // 10..70, and the grandchild adds its own 5,5 to reach 15..25.
    EXPECT_EQ(child->ScreenRect(), (Rect{10, 10, 70, 70}));
    EXPECT_EQ(grandchild->ScreenRect(), (Rect{15, 15, 25, 25}));
    delete child; // detached gadgets belong to whoever holds them
}

TEST_F(GadgetTest, FindGadgetFollowsPathsChecksClassesAndBacktracks) {
    auto* plainList = Place(root, 0, 0, 10, 10, "list", &log);
    auto* plainItem = Place(plainList, 0, 0, 5, 5, "item", &log);
    auto* specialList = Place<Special>(root, 0, 0, 10, 10, "list", &log);
    auto* specialItem = Place(specialList, 0, 0, 5, 5, "item", &log);
    auto* other = Place(specialList, 0, 0, 5, 5, "other", &log);
    const std::string specialCopy = "Special", gadgetCopy = "Gadget";
    struct Case {
        Gadget* from;
        const char* path;
        const char* type;
        Gadget* expected;
    };
    // The type check applies to the gadget a path ends on; when it fails, or a later step finds
    // nothing, the search backs up and tries the next child of the same name.
    const Case cases[] = {
        {root, "list", nullptr, plainList},
        {root, "list", Special::kTypeName, specialList}, // the first "list" is of another class
        {root, "list", specialCopy.c_str(), nullptr},    // class names compare by identity
        {root, "list", gadgetCopy.c_str(), plainList},   // except the root class's own
        {root, "list.item", nullptr, plainItem},
        {root, "list.other", nullptr, other},      // not under the first "list"
        {root, "list.item^other", nullptr, other}, // back up, then along the siblings
        {root, "..list.item", Special::kTypeName, nullptr},
        {root, "^^.^list", nullptr, plainList}, // "^" at the root stays there
        {specialItem, "^", Special::kTypeName, specialList},
        {specialItem, "", nullptr, specialItem},
        {root, "missing", nullptr, nullptr},
        {root, "", RootGadget::kTypeName, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from->Name()) + " '" + c.path + "'");
        EXPECT_EQ(c.from->FindGadget(c.path, c.type), c.expected);
    }
}

TEST_F(GadgetTest, AChildAddedToADeadParentIsDestroyedAtOnce) {
    auto* parent = Place(root, 0, 0, 10, 10, "parent", &log);
    parent->SetVisible(false);
    parent->Destroy();
    auto* child = new Probe("child", &log);
    // Adding to a dead parent destroys the child instead of attaching it; a dead gadget also
    // refuses focus and stays unshown when made visible.
    parent->AddChildFront(child);
    EXPECT_TRUE(child->IsDead());
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(parent->FirstChild(), nullptr);
    EXPECT_FALSE(parent->Focus());
    parent->SetVisible(true);
    EXPECT_FALSE(parent->IsShown());
    // Both still wait for the tick to be deleted, as any destroyed gadget does.
    Tick();
    EXPECT_THAT(log, Contains("child deleted"));
    EXPECT_THAT(log, Contains("parent deleted"));
}

TEST_F(GadgetTest, HitTestingExcludesRightAndBottomEdgesAndPassesThroughIgnoringChildren) {
    auto* g = Place(root, 10, 20, 30, 40, "g", &log); // screen 10..39 x 20..59
    auto* passive = Place(g, 0, 0, 10, 10, "passive", &log);
    passive->SetPointerEnabled(false);
    auto* active = Place(g, 20, 30, 10, 10, "active", &log);
    struct Case {
        int x, y;
        Gadget* expected;
    };
    // active spans screen 30–39 by 50–59, so (30,50) and (39,59) hit it, (29,49) falls just
    // outside into g, and (40,30) and (20,60) lie past g's right and bottom edges.
    const Case cases[] = {
        {10, 20, g}, // on the passive child: its parent is the target
        {15, 25, g},   {39, 59, active}, {40, 30, root}, {20, 60, root},
        {9, 30, root}, {30, 50, active}, {29, 49, g},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(app.FindGadgetAt(c.x, c.y), c.expected);
    }
}

TEST_F(GadgetTest, WalksTheTreeInForwardAndReversePreOrder) {
    auto* a = Place(root, 0, 0, 10, 10, "a", &log);
    Place(a, 0, 0, 5, 5, "b", &log);
    Place(a, 0, 0, 5, 5, "c", &log);
    Place(root, 0, 0, 10, 10, "d", &log);
    std::string forward, reverse;
    for (Gadget* g = root; g != nullptr; g = g->NextInOrder()) {
        forward += g->Name() + std::string(" ");
    }
    for (Gadget* g = root; g != nullptr; g = g->NextInReverseOrder()) {
        reverse += g->Name() + std::string(" ");
    }
    // Pre-order visits a parent before its children; the reverse walk also takes the parent first
    // but its children last to first.
    EXPECT_EQ(forward, "root a b c d ");
    EXPECT_EQ(reverse, "root d a c b ");
    std::string sub;
    // Passing a as the bound ends the walk with a's subtree, so d is never reached.
    for (Gadget* g = a; g != nullptr; g = g->NextInOrder(a)) {
        sub += g->Name() + std::string(" ");
    }
    EXPECT_EQ(sub, "a b c ");
}

TEST_F(GadgetTest, PaintsParentsFirstAndBackBeforeFrontClippedToAncestors) {
    auto* parent = Place(root, 10, 10, 50, 50, "parent", &log, Colour{0, 0, 255});
    auto* front = new Probe("front", &log, Colour{0, 255, 0});
    front->MoveTo(0, 0);
    front->SetSize(20, 20);
    front->SetVisible(true);
    parent->AddChildFront(front);
    // Though placed after front, it paints behind it, as the log order and the colour at 15,15
    // show.
    auto* back = Place(parent, 10, 10, 60, 60, "back", &log, Colour{255, 0, 0}); // sticks out of its parent
    log.clear();
    Frame();
    EXPECT_THAT(log, ElementsAre("parent draw", "back draw", "front draw"));
    // The parent is 50 wide and back starts 10 in, so back's draw is clipped to 40 by 40 in its
    // own coordinates.
    EXPECT_EQ(back->m_drawClips.back(), (Rect{0, 0, 40, 40}));
    const Surface& frame = *app.Display()->Front();
    EXPECT_EQ(frame.GetColour(15, 15), (Colour{0, 255, 0})); // front over back
    EXPECT_EQ(frame.GetColour(40, 40), (Colour{255, 0, 0})); // back over parent
    EXPECT_EQ(frame.GetColour(65, 65), (Colour{0, 0, 0}));   // outside the parent: not painted
}

TEST_F(GadgetTest, AModalGadgetTakesAllPointerInputAndLeavesTheStackWhenDeleted) {
    auto* beneath = Place(root, 0, 0, 50, 50, "beneath", &log);
    auto* dialog = Place(root, 100, 50, 50, 50, "dialog", &log);
    auto* button = Place(dialog, 10, 10, 20, 20, "button", &log);
    // While dialog is on the modal stack, hit testing starts from it: points outside it resolve to
    // the dialog and points inside find its children.
    app.PushModal(dialog);
    EXPECT_EQ(app.FindGadgetAt(10, 10), dialog); // beneath cannot be reached
    EXPECT_EQ(app.FindGadgetAt(115, 65), button);
    EXPECT_NE(app.FindGadgetAt(10, 10), beneath);
    dialog->Destroy();
    // The tick that deletes the dialog also takes it off the modal stack.
    Tick();
    EXPECT_TRUE(app.ModalStack().empty());
    EXPECT_EQ(app.FindGadgetAt(10, 10), beneath);
}

// Memo types match their own name by text, so a copied string answers too, and a memo answers to
// no other memo type; gadgets match by pointer, except the base Gadget name, which a copy also
// matches.
TEST(MemoTest, TypesAnswerOnlyToTheirOwnNameAndGadgetsToTheirClasses) {
    ClickMemo click(nullptr, 1);
    const std::string clickCopy = "ClickMemo";
    EXPECT_TRUE(click.IsA(ClickMemo::kTypeName));
    EXPECT_TRUE(click.IsA(clickCopy.c_str()));
    EXPECT_FALSE(click.IsA(DblClickMemo::kTypeName));
    EXPECT_FALSE(click.IsA(GadgetMemo::kTypeName));
    DblClickMemo dbl(nullptr, 1);
    EXPECT_FALSE(dbl.IsA(ClickMemo::kTypeName));

    RootGadget root(10, 10);
    const std::string rootCopy = "RootGadget", gadgetCopy = "Gadget";
    EXPECT_TRUE(root.IsA(RootGadget::kTypeName));
    EXPECT_TRUE(root.IsA(Gadget::kTypeName));
    EXPECT_TRUE(root.IsA(gadgetCopy.c_str()));
    EXPECT_FALSE(root.IsA(rootCopy.c_str()));
    EXPECT_STREQ(root.TypeName(), "RootGadget");
}

} // namespace
} // namespace vt2
