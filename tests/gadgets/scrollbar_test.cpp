/*
 * Drives ScrollBar and ScrollBarButton with simulated pointer input and checks the bar's value,
 * where its thumb sits and what is drawn. Make puts each bar at (20, 20) inside a BarParent, which
 * notes the value at every ScrollMemo. The noted list therefore shows which inputs changed the
 * value and in what order. The expected numbers follow from a 15-pixel arrow at each end and a
 * 15-pixel thumb: a bar 120 long leaves 120 - 45 = 75 pixels of thumb travel, starting at offset
 * 15.
 */
#include "InputFixture.h"

#include "gadgets/ScrollBar.h"
#include "gadgets/ScrollBarButton.h"
#include "gadgets/Style.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using test::Shown;
using ::testing::Each;
using ::testing::ElementsAre;

// Notes the bar's value at every "ScrollMemo".
class BarParent : public test::MemoRecorder {
public:
    void OnMemo(GadgetMemo& memo) override {
        if (memo.IsA(ScrollMemo::kTypeName)) {
            // The value is read from the memo's source when the memo arrives, so each entry is the
            // value just after that change.
            values.push_back(static_cast<ScrollBar*>(memo.Source())->Value());
        }
    }
    std::vector<int> values;
};

class ScrollBarTest : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        parent = Place<BarParent>(host, 0, 0, 400, 300);
    }
    // A shown bar at (20, 20).
    ScrollBar* Make(int width, int height, int orientation) {
        // A new bar runs from 0 to 9 in steps of 1, as the first test shows when ten clicks stop
        // at 9.
        auto* bar = new ScrollBar("bar", width, height, orientation);
        bar->MoveTo(20, 20);
        bar->SetVisible(true);
        parent->AddChildBack(bar);
        Step();
        return bar;
    }

    BarParent* parent = nullptr;
};

TEST_F(ScrollBarTest, ArrowClicksStepTheValueWithinTheRangeAndHeldArrowsRepeat) {
    ScrollBar* bar = Make(15, 120, ScrollBar::kVertical);
    // The Down arrow ends the 120-pixel bar at 120 - 15 = 105, so clicks at y 130, offset 110,
    // fall on it.
    ASSERT_EQ(bar->FindGadget("Down", ScrollBarButton::kTypeName)->Y(), 105);
    for (int i = 0; i < 10; ++i) {
        Click(27, 20 + 110);
    }
    EXPECT_EQ(bar->Value(), 9);
    EXPECT_THAT(parent->values, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9)); // the last click changes nothing
    // The thumb sits at the end of its travel: 15 + 9 * (120 - 45) / 9.
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), 90);

    // Held for 500 ms: a step every 150 ms, and one more on release.
    parent->values.clear();
    // The pointer goes onto the Up arrow, offsets 0 to 15, before it is pressed there.
    Pointer(EventKind::MouseMove, 27, 25, 0);
    Pointer(EventKind::MouseDown, 27, 25, kButtonLeft);
    Step(499);
    EXPECT_THAT(parent->values, ElementsAre(8, 7, 6));
    Pointer(EventKind::MouseUp, 27, 25, kButtonLeft);
    // The thumb sits at 15 + value * 75 / 9 in integer arithmetic: for 5, 375 / 9 = 41, so 56.
    EXPECT_EQ(bar->Value(), 5);
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), 15 + 5 * 75 / 9);
}

TEST_F(ScrollBarTest, PressingTheTrackMovesAPageInWholeStepsAndLightsThatPart) {
    ScrollBar* bar = Make(15, 120, ScrollBar::kVertical);
    bar->SetRange(0, 20);
    bar->SetPage(3);
    bar->SetStep(2);
    bar->SetValue(10);
    bar->SetFaceColor({100, 100, 100});
    Step();
    const int thumb = bar->FindGadget("Thumb")->Y();
    // With range 0..20: 15 + 750 / 20 = 15 + 37 = 52, so the thumb spans 52 to 67 and offset 100
    // lies below it.
    ASSERT_EQ(thumb, 15 + 10 * 75 / 20);

    Pointer(EventKind::MouseMove, 27, 20 + 100, 0);
    Pointer(EventKind::MouseDown, 27, 20 + 100, kButtonLeft); // below the thumb
    // A page of 3 with a step of 2 moves the value by 2, from 10 to 12.
    EXPECT_EQ(bar->Value(), 12);
    // PressedPart stays 1 while the track after the thumb is held and goes back to 0 on release,
    // which also drops the lit colour.
    EXPECT_EQ(bar->PressedPart(), 1);
    const int moved = bar->FindGadget("Thumb")->Y();
    EXPECT_EQ(Pixel(20 + 7, 20 + moved + 15 + 1), Shown({120, 120, 120})); // after the thumb: lit
    EXPECT_EQ(Pixel(20 + 7, 20 + moved - 1), Shown({60, 60, 60}));         // before it: the plain track
    Pointer(EventKind::MouseUp, 27, 20 + 100, kButtonLeft);
    EXPECT_EQ(bar->PressedPart(), 0);
    EXPECT_EQ(Pixel(20 + 7, 20 + moved + 15 + 1), Shown({60, 60, 60}));

    Click(27, 20 + 16); // above the thumb
    Click(27, 20 + 16);
    EXPECT_EQ(bar->Value(), 8);
    // The press at offset 100 noted 12; each click above the thumb then took 2 off.
    EXPECT_THAT(parent->values, ElementsAre(12, 10, 8));
}

TEST_F(ScrollBarTest, DraggingTheThumbFollowsThePointerUntilItStraysFarSideways) {
    ScrollBar* bar = Make(15, 120, ScrollBar::kVertical); // range 0..9, travel 75
    bar->SetValue(3);
    const int start = bar->FindGadget("Thumb")->Y(); // 15 + 3 * 75 / 9 = 40
    ASSERT_EQ(start, 40);
    Pointer(EventKind::MouseMove, 27, 20 + start + 7, 0);
    Pointer(EventKind::MouseDown, 27, 20 + start + 7, kButtonLeft);
    Drag(27, 20 + start + 7 + 25); // the thumb's middle follows the pointer
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), start + 25);
    EXPECT_EQ(bar->Value(), 6);         // trunc((65 - 15) / (75 / 9))
    Drag(27 + 60, 20 + start + 7 + 25); // 60 pixels off to the side
    // Straying that far puts back the value and thumb position the drag started from.
    EXPECT_EQ(bar->Value(), 3);
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), start);
    Drag(27 + 40, 20 + start + 7 + 200); // back near the bar, far below its end: nothing moves
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), start);
    EXPECT_EQ(bar->Value(), 3);
    Drag(27 + 40, 20 + start + 7 + 50); // to the very end of the travel: it follows
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), 90);
    EXPECT_EQ(bar->Value(), 9);
    Drag(27, 20 + 90 + 7 + 1); // one pixel further: it stays
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), 90);
    Drag(27, 20 + 7 - 200); // far above the start: it stays too
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), 90);
    EXPECT_EQ(bar->Value(), 9);
    Pointer(EventKind::MouseUp, 27 + 40, 20 + 300, kButtonLeft);
    // One memo per change: 6, the return to 3, then 9; moves that left the value alone sent none.
    EXPECT_THAT(parent->values, ElementsAre(6, 3, 9));
    EXPECT_EQ(bar->FindGadget("Thumb")->Y(), bar->ThumbOffsetFor(9));
}

TEST_F(ScrollBarTest, ThumbArithmeticCopesWithEveryRange) {
    struct Case {
        const char* what;
        int minimum, maximum, step;
        int value;      // placed
        int offset;     // thumb offset for the value
        int valueAgain; // value at that offset
    };
    // A horizontal bar 15 high and 165 long: travel 120.
    const Case cases[] = {
        {"plain", 0, 12, 1, 6, 15 + 60, 6},
        {"steps of 4 round down", 0, 12, 4, 7, 15 + 70, 4},
        {"more values than pixels", 0, 1200, 1, 601, 15 + 60, 600},
        {"negative minimum", -10, 10, 1, 0, 15 + 60, 0},
        {"empty range", 5, 5, 1, 9, 15, 5},
        {"maximum below minimum", 5, 2, 1, 3, 15, 5},
    };
    ScrollBar* bar = Make(165, 15, ScrollBar::kHorizontal);
    // One bar serves every case, so each sets range, step and value anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->SetRange(c.minimum, c.maximum);
        bar->SetStep(c.step);
        bar->SetValue(c.value);
        // The thumb sits at 15 + (value - minimum) * 120 / (maximum - minimum) for the placed
        // value: 7 of 0..12 gives 15 + 70 even with steps of 4, 0 of -10..10 gives 15 + 60, and an
        // empty or reversed range leaves it at 15.
        EXPECT_EQ(bar->FindGadget("Thumb")->X(), c.offset);
        // Reading back gives a whole step inside the range: offset 85 gives 4 with steps of 4,
        // offset 75 gives 600 of 0..1200, and both degenerate ranges give 5, their minimum.
        EXPECT_EQ(bar->ValueAtOffset(c.offset), c.valueAgain);
    }
    EXPECT_EQ(bar->FindGadget("Up")->X(), 0);
    // The arrows take the two ends: 165 - 15 = 150.
    EXPECT_EQ(bar->FindGadget("Down")->X(), 150);
}

TEST_F(ScrollBarTest, ArrowsPointTheirWayAndADisabledBarTakesNoInput) {
    struct Case {
        int direction;
        std::vector<Point> lit;  // pixels of the arrow, in a 15 x 15 button
        std::vector<Point> dark; // pixels next to it
    };
    const Case cases[] = {
        {ScrollBarButton::kUp, {{7, 5}, {3, 9}, {11, 9}}, {{6, 5}, {2, 9}, {7, 4}}},
        {ScrollBarButton::kDown, {{7, 10}, {3, 6}, {11, 6}}, {{6, 10}, {7, 11}}},
        {ScrollBarButton::kLeft, {{5, 7}, {9, 3}, {9, 11}}, {{5, 6}, {4, 7}}},
        {ScrollBarButton::kRight, {{10, 7}, {6, 3}, {6, 11}}, {{10, 6}, {11, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Each arrow is drawn alone at (100, 100), so the case points are offsets inside its 15 x
        // 15 area.
        auto* button = Place<ScrollBarButton>(parent, 100, 100, 15, 15, "arrow", c.direction);
        button->SetBevel(1);
        button->SetFaceColor({128, 128, 128});
        button->SetArrowColor({255, 255, 0});
        Step();
        for (Point p : c.lit) {
            EXPECT_EQ(Pixel(100 + p.x, 100 + p.y), Shown({255, 255, 0})) << p.x << "," << p.y;
        }
        for (Point p : c.dark) {
            EXPECT_EQ(Pixel(100 + p.x, 100 + p.y), Shown({128, 128, 128})) << p.x << "," << p.y;
        }
        // Removed and stepped before the next case draws at the same place.
        button->Destroy();
        Step();
    }

    ScrollBar* bar = Make(15, 120, ScrollBar::kVertical);
    // With pointer input off, neither the arrow click nor the track click changes the value or
    // sends a memo, and the Down arrow reports itself disabled.
    bar->SetPointerEnabled(false);
    Click(27, 20 + 110);
    Click(27, 20 + 100);
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_TRUE(parent->values.empty());
    EXPECT_FALSE(static_cast<Button*>(bar->FindGadget("Down"))->IsEnabled());
}

} // namespace
} // namespace vt2
