/*
 * Builds list boxes of recording rows and checks how SimpleList and ListBox lay rows out in a
 * column or in flowing columns. It also covers when scroll bars appear, what range they get, how
 * selection follows clicks, SelectRow, removals and self-destroying rows, and that hidden rows
 * still tick. Each box sits at (10, 10) inside a MemoRecorder that records every memo reaching it,
 * so a click at 10 + n hits point n of the box. Row notes what the list tells it directly, while
 * the recorder holds what the box passes on. Step runs the fixture between changes, which is when
 * destroyed rows are deleted.
 */
#include "InputFixture.h"

#include "gadgets/Button.h"
#include "gadgets/ListBox.h"
#include "gadgets/ScrollBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A row that clicks like a button, passes on what the gadgets inside it
// report, and notes its selection, its ticks and how often it was moved.
class Row : public Button {
public:
    // A Button with no label, given its size and shown at once, so it can be added straight to a
    // list.
    Row(const char* name, int width, int height) : Button(name, nullptr) {
        SetSize(width, height);
        SetVisible(true);
    }
    // Select and unselect memos are consumed here and written to notes as "select x,y" and
    // "unselect". Any other memo goes on to the parent unchanged.
    bool HandleMemo(GadgetMemo& memo) override {
        if (memo.IsA(ListItemSelectMemo::kTypeName)) {
            const auto& select = static_cast<ListItemSelectMemo&>(memo);
            notes.push_back("select " + std::to_string(select.X()) + "," + std::to_string(select.Y()));
            return true;
        }
        if (memo.IsA(ListItemUnSelectMemo::kTypeName)) {
            notes.push_back("unselect");
            return true;
        }
        return ReportToParent(memo);
    }
    // Adds up the elapsed time, so a test can show that rows scrolled out of view still receive
    // ticks.
    void Tick(uint32_t elapsedMs) override {
        Button::Tick(elapsedMs);
        ticked += elapsedMs;
    }
    // Counts every move, so a test can show that appending a row leaves the rows already in the
    // list where they are.
    void OnMoved() override {
        Button::OnMoved();
        ++moves;
    }
    std::vector<std::string> notes;
    uint32_t ticked = 0;
    int moves = 0;
};

class ListTest : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        parent = Place<test::MemoRecorder>(host, 0, 0, 400, 300);
    }
    // A shown list box at (10, 10).
    ListBox* MakeBox(int width, int height) {
        auto* box = new ListBox("box", width, height);
        box->MoveTo(10, 10);
        box->SetVisible(true);
        parent->AddChildBack(box);
        return box;
    }
    std::vector<Row*> AddRows(ListBox* box, int count, int width, int height) {
        std::vector<Row*> rows;
        for (int i = 0; i < count; ++i) {
            // Names continue from the current row count, so a second AddRows call on the same box
            // goes on from row2 rather than starting again at row0.
            rows.push_back(new Row(("row" + std::to_string(box->RowCount())).c_str(), width, height));
            box->AddRow(rows.back());
        }
        Step();
        return rows;
    }
    // Y is relative to the list area, and it includes any scroll offset.
    static std::vector<int> Ys(SimpleList* list) {
        std::vector<int> ys;
        for (int i = 0; i < list->RowCount(); ++i) {
            ys.push_back(list->RowAt(i)->Y());
        }
        return ys;
    }
    static std::vector<bool> ShownRows(SimpleList* list) {
        std::vector<bool> shown;
        for (int i = 0; i < list->RowCount(); ++i) {
            shown.push_back(list->RowAt(i)->IsShown());
        }
        return shown;
    }

    test::MemoRecorder* parent = nullptr;
};

TEST_F(ListTest, RowsStackInOneColumnAndAppendingMovesNoOtherRow) {
    ListBox* box = MakeBox(100, 50);
    // Bars are turned off, so the list keeps the box's full 100x50 and rows past the bottom are
    // simply hidden.
    box->SetAutoBars(false, false);
    SimpleList* list = box->ListArea();
    std::vector<Row*> rows = AddRows(box, 3, 80, 20);
    EXPECT_THAT(Ys(list), ElementsAre(0, 20, 40));
    EXPECT_THAT(ShownRows(list), ElementsAre(true, true, true));
    for (Row* r : rows) {
        r->moves = 0;
    }
    rows.push_back(new Row("row3", 120, 20));
    box->AddRow(rows.back());
    EXPECT_THAT(Ys(list), ElementsAre(0, 20, 40, 60));
    // The new row starts at 60, which is not above the list's height of 50, so it is hidden.
    EXPECT_THAT(ShownRows(list), ElementsAre(true, true, true, false)); // below the list
    EXPECT_EQ(rows[0]->moves + rows[1]->moves + rows[2]->moves, 0);
    EXPECT_EQ(list->ContentHeight(), 80);
    EXPECT_EQ(list->ContentWidth(), 120);

    // Other insertions lay out every row again.
    box->InsertRowBefore(new Row("first", 50, 10), rows[0]);
    // Inserting a 10-high row at the front pushes every row down by 10. Rows at 50 and 70 now lie
    // below the 50-pixel view.
    EXPECT_THAT(Ys(list), ElementsAre(0, 10, 30, 50, 70));
    EXPECT_THAT(ShownRows(list), ElementsAre(true, true, true, false, false));
    EXPECT_EQ(list->IndexOf(rows[0]), 1);
    EXPECT_EQ(list->RowAt(5), nullptr);
    EXPECT_EQ(list->RowAt(-1), nullptr);
}

TEST_F(ListTest, AComparatorPutsARowInFrontOfTheFirstRowItSortsBefore) {
    ListBox* box = MakeBox(100, 200);
    // A negative result means the new row sorts before an existing one. The row goes in front of
    // the first such row, or at the end if there is none.
    auto byName = [](const Gadget* row, const Gadget* existing) {
        return std::string(row->Name()).compare(existing->Name());
    };
    // Trace: m; c goes before m; x goes to the end; the second c compares 0 with the first c, so
    // it passes it and lands before m; a goes to the front.
    for (const char* name : {"m", "c", "x", "c", "a"}) {
        box->AddRow(new Row(name, 50, 10), byName);
    }
    std::vector<std::string> names;
    for (int i = 0; i < box->RowCount(); ++i) {
        names.push_back(box->RowAt(i)->Name());
    }
    EXPECT_THAT(names, ElementsAre("a", "c", "c", "m", "x"));
    EXPECT_THAT(Ys(box->ListArea()), ElementsAre(0, 10, 20, 30, 40));
}

TEST_F(ListTest, FlowModeFillsColumnsAndScrollsThemSideways) {
    ListBox* box = MakeBox(100, 70);
    box->SetAutoBars(false, false);
    box->SetFlow(true);
    SimpleList* list = box->ListArea();
    const int widths[] = {30, 40, 20, 50, 30, 10, 25};
    for (int i = 0; i < 7; ++i) {
        box->AddRow(new Row(("r" + std::to_string(i)).c_str(), widths[i], 20));
    }
    // Three rows of 20 to a column 70 high; each column as wide as its widest row.
    std::vector<Point> at;
    for (int i = 0; i < 7; ++i) {
        at.push_back({list->RowAt(i)->X(), list->RowAt(i)->Y()});
    }
    // Column widths are the widest of their rows: 40 for widths 30, 40, 20 and 50 for 50, 30, 10.
    // The columns therefore start at x 0, 40 and 90, and ContentWidth is 40 + 50 + 25 = 115.
    EXPECT_THAT(at, ElementsAre(Point{0, 0}, Point{0, 20}, Point{0, 40}, Point{40, 0}, Point{40, 20},
                                Point{40, 40}, Point{90, 0}));
    EXPECT_EQ(list->ContentWidth(), 115);
    EXPECT_EQ(list->ContentHeight(), 69);
    EXPECT_FALSE(list->NeedsVerticalScrolling());
    EXPECT_TRUE(list->NeedsHorizontalScrolling());
    EXPECT_THAT(ShownRows(list), ElementsAre(true, true, true, true, true, true, true));

    // The first column spans 0 to 40, so it moves to -45 to -5 and leaves the view completely. The
    // second column, now at -5, is partly in view and stays shown.
    list->ScrollHorizontal(45); // the first column leaves on the left
    EXPECT_EQ(list->RowAt(3)->X(), -5);
    EXPECT_THAT(ShownRows(list), ElementsAre(false, false, false, true, true, true, true));
}

TEST_F(ListTest, TheVerticalBarComesWhenRowsOverflowAndGoesWhenTheyFitAgain) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep bars" : "drop bars");
        ListBox* box = MakeBox(100, 60);
        // With keep set, a bar that is no longer needed stays in place, disabled. Without it, the
        // bar is removed and the list gets its width back.
        box->SetKeepBars(keep);
        AddRows(box, 2, 80, 20);
        EXPECT_EQ(box->FindGadget("VBar"), nullptr);
        EXPECT_EQ(box->ListArea()->Width(), 100);

        AddRows(box, 2, 80, 20);
        auto* bar = static_cast<ScrollBar*>(box->FindGadget("VBar", ScrollBar::kTypeName));
        ASSERT_NE(bar, nullptr);
        // The bar takes 15 pixels from the list's right side and runs the full 60 high, because
        // rows 80 wide need no horizontal bar.
        EXPECT_EQ(box->ListArea()->Width(), 85);
        EXPECT_EQ(bar->X(), 85);
        EXPECT_EQ(bar->Height(), 60);
        EXPECT_TRUE(bar->IsEnabled());
        box->ScrollVerticalTo(15);
        EXPECT_EQ(box->ListArea()->VerticalOffset(), 15);

        // The higher index is removed first, so index 2 still names the same row afterwards.
        box->RemoveRow(3, true);
        box->RemoveRow(2, true);
        Step();
        if (keep) {
            EXPECT_EQ(box->FindGadget("VBar"), bar);
            EXPECT_FALSE(bar->IsEnabled());
            EXPECT_EQ(bar->Value(), 0);
            EXPECT_EQ(box->ListArea()->Width(), 85);
        } else {
            EXPECT_EQ(box->FindGadget("VBar"), nullptr);
            EXPECT_EQ(box->ListArea()->Width(), 100);
        }
        // Either way, the scroll offset goes back to 0 once the rows fit again.
        EXPECT_EQ(box->ListArea()->VerticalOffset(), 0);
        box->Destroy();
        Step();
    }
}

TEST_F(ListTest, BarRangesCountWholeStepsOfTheOverflowPlusOne) {
    struct Case {
        int step;
        int overflow; // content height beyond the visible height
        int maximum;
    };
    // Maximum = (overflow / step + 1) * step, with integer division. For example, 95 / 10 = 9, and
    // 9 + 1 = 10 steps, giving 100. An overflow of 0 still gets a bar, with one step of 7.
    const Case cases[] = {{10, 95, 100}, {10, 100, 110}, {1, 95, 96}, {7, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.overflow));
        ListBox* box = MakeBox(100, 60);
        box->SetScrollSteps(c.step, 1);
        box->AddRow(new Row("tall", 50, 60 + c.overflow));
        auto* bar = static_cast<ScrollBar*>(box->FindGadget("VBar"));
        ASSERT_NE(bar, nullptr);
        // The extra step is what leaves the spare pixel under the last row in the chat test.
        EXPECT_EQ(bar->Maximum(), c.maximum);
        EXPECT_EQ(bar->Step(), c.step);
        EXPECT_EQ(bar->Page(), 60);
        box->Destroy();
        Step();
    }
}

TEST_F(ListTest, BothBarsLeaveRoomForEachOther) {
    ListBox* box = MakeBox(100, 60);
    // The vertical bar is 12 wide and the horizontal one 10 high, as the widths and heights
    // checked below show (100 - 12 = 88, 60 - 10 = 50).
    box->SetBarSizes(12, 10);
    box->AddRow(new Row("wide", 150, 20));
    ASSERT_NE(box->HBar(), nullptr);
    EXPECT_EQ(box->VBar(), nullptr);
    EXPECT_EQ(box->HBar()->Width(), 100);
    box->AddRow(new Row("tall", 50, 45)); // fits 60, but not the 50 the bar leaves
    ASSERT_NE(box->VBar(), nullptr);
    EXPECT_EQ(box->VBar()->Height(), 50);
    EXPECT_EQ(box->HBar()->Width(), 88);
    EXPECT_EQ(box->ListArea()->Width(), 88);
    EXPECT_EQ(box->ListArea()->Height(), 50);
    // There are 150 - 88 = 62 pixels of overflow at step 1, so (62 + 1) * 1 = 63.
    EXPECT_EQ(box->HBar()->Maximum(), 150 - 88 + 1);
}

TEST_F(ListTest, AClickInsideARowSelectsTheRowAndTheListBoxReportsIt) {
    ListBox* box = MakeBox(100, 60);
    std::vector<Row*> rows = AddRows(box, 2, 80, 20);
    auto* text = Place<Button>(rows[1], 30, 4, 20, 10, "text", nullptr);
    Step();

    // This point is (35, 6) inside row 1, which falls within the text button at (30, 4), 20x10.
    // The click lands on the text, yet the row is selected.
    Click(10 + 35, 10 + 20 + 6); // on the text in row 1
    EXPECT_EQ(box->SelectedIndex(), 1);
    // The select note carries the clicked gadget's position in its own parent: the text at (30, 4)
    // in its row here, and row 0 at (0, 0) in the list below.
    EXPECT_THAT(rows[1]->notes, ElementsAre("select 30,4"));
    EXPECT_EQ(text->Parent(), rows[1]);

    Click(10 + 5, 10 + 5); // row 0 itself
    EXPECT_EQ(box->SelectedIndex(), 0);
    EXPECT_THAT(rows[1]->notes, ElementsAre("select 30,4", "unselect"));
    EXPECT_THAT(rows[0]->notes, ElementsAre("select 0,0"));
    Click(10 + 5, 10 + 5); // soon after: a double click
    std::vector<std::string> clicks;
    std::copy_if(parent->memos.begin(), parent->memos.end(), std::back_inserter(clicks),
                 [](const std::string& m) { return m.find("Click") != std::string::npos; });
    // The box reports clicks under its own name, and the double click comes on top of a third
    // ClickMemo rather than in place of it.
    EXPECT_THAT(clicks, ElementsAre("ClickMemo box", "ClickMemo box", "ClickMemo box", "DblClickMemo box"));

    // Other memos from inside the rows go on to the parent unchanged.
    EXPECT_THAT(parent->memos, Contains("MouseDownMemo text"));
    EXPECT_THAT(parent->memos, Contains("MouseUpMemo row0"));
}

TEST_F(ListTest, RemovingRowsKeepsTheSelectionOnItsRow) {
    ListBox* box = MakeBox(100, 200);
    std::vector<Row*> rows = AddRows(box, 4, 80, 20);
    // Box-local y 45 falls in row 2, which spans 40 to 60.
    Click(10 + 5, 10 + 45); // row 2
    ASSERT_EQ(box->SelectedIndex(), 2);
    box->RemoveRow(0, true); // a row before it: the selection moves up with its row
    EXPECT_EQ(box->SelectedIndex(), 1);
    EXPECT_EQ(box->RowAt(1), rows[2]);
    box->RemoveRow(2, true); // a row after it
    EXPECT_EQ(box->SelectedIndex(), 1);
    // The second argument decides whether the removed row is destroyed. False only detaches it, so
    // it is unselected, has no parent and is not dead.
    box->RemoveRow(1, false); // the selected row itself, kept
    EXPECT_EQ(box->SelectedIndex(), -1);
    EXPECT_THAT(rows[2]->notes, ElementsAre("select 0,40", "unselect")); // where it was clicked
    EXPECT_EQ(rows[2]->Parent(), nullptr);
    EXPECT_FALSE(rows[2]->IsDead());
    EXPECT_THAT(Ys(box->ListArea()), ElementsAre(0));
    rows[2]->Destroy(); // detached, not destroyed: it is the test's to dispose of
}

TEST_F(ListTest, SelectingARowWithoutAClickTellsTheRowsButNotTheParent) {
    ListBox* box = MakeBox(100, 200);
    std::vector<Row*> rows = AddRows(box, 3, 80, 20);
    box->SelectRow(2);
    EXPECT_EQ(box->SelectedIndex(), 2);
    // Selecting the row that is already selected sends no memo to any row.
    box->SelectRow(2); // already the selection: nothing to tell
    box->SelectRow(0);
    EXPECT_EQ(box->SelectedIndex(), 0);
    EXPECT_THAT(rows[2]->notes, ElementsAre("select 0,40", "unselect"));
    EXPECT_THAT(rows[0]->notes, ElementsAre("select 0,0"));
    // An index of -1, or an index past the last row, clears the selection and unselects the old
    // row.
    box->SelectRow(-1);
    box->SelectRow(7); // no such row: no selection either
    EXPECT_EQ(box->SelectedIndex(), -1);
    EXPECT_THAT(rows[0]->notes, ElementsAre("select 0,0", "unselect"));
    EXPECT_THAT(rows[1]->notes, IsEmpty());
    EXPECT_THAT(parent->memos, IsEmpty());
}

TEST_F(ListTest, RowsScrolledOutOfViewAreHiddenTakeNoClicksAndStillTick) {
    ListBox* box = MakeBox(100, 60);
    box->SetScrollSteps(20, 1);
    std::vector<Row*> rows = AddRows(box, 6, 80, 20);
    auto* bar = box->VBar();
    ASSERT_NE(bar, nullptr);
    // Six rows of 20 overflow the 60-pixel view by 60; with step 20 that gives (60 / 20 + 1) * 20
    // = 80.
    EXPECT_EQ(bar->Maximum(), 80);
    // Box-local (92, 52) lies in the 15-pixel bar at x 85, near its bottom, where the Down arrow
    // is.
    Click(10 + 92, 10 + 52); // "Down": one step of 20
    EXPECT_EQ(bar->Value(), 20);
    EXPECT_EQ(box->ListArea()->VerticalOffset(), 20);
    EXPECT_THAT(parent->memos, ElementsAre("ScrollMemo box"));
    // With offset 20, the rows sit at -20, 0, 20, 40, 60, 80. Row 0 ends at 0, and row 4 starts at
    // the view's bottom of 60, so neither is shown.
    EXPECT_THAT(ShownRows(box->ListArea()), ElementsAre(false, true, true, true, false, false));
    EXPECT_EQ(rows[1]->Y(), 0);
    EXPECT_EQ(rows[3]->Y(), 40);
    // RowTop gives a row's position in the content, unaffected by scrolling.
    EXPECT_EQ(box->ListArea()->RowTop(5), 100);

    for (Row* r : rows) {
        r->ticked = 0;
    }
    Step(30);
    for (Row* r : rows) {
        EXPECT_EQ(r->ticked, 30u) << r->Name();
    }
    // Box-local y 2 now lands on row 1, which was scrolled up to y 0. Hidden row 0 takes no part
    // in the hit.
    Click(10 + 5, 10 + 2); // where row 0 was: row 1 is there now
    EXPECT_EQ(box->SelectedIndex(), 1);
    EXPECT_THAT(rows[0]->notes, IsEmpty());
}

// After any mix of appends, removals anywhere and scrolls, exactly the rows
// that reach into the view are shown, each where the heights above it put it.
TEST_F(ListTest, ShownRowsAlwaysMatchTheViewWhateverTheOrderOfChanges) {
    // The list sits at (20, 20), 120x100 in size, directly under the recorder and with no ListBox
    // or bars.
    SimpleList* list = Place<SimpleList>(parent, 20, 20, 120, 100, "list");
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run makes the same 600 changes.
    // Unsigned overflow wraps, and the top bits are used for the result.
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(bound));
    };
    int made = 0;
    for (int step = 0; step < 600; ++step) {
        const int what = next(10);
        // Thirty percent of steps append (and every step does while the list is empty), 20 percent
        // insert before a random row, 30 percent remove and destroy one, and 20 percent scroll.
        if (what < 3 || list->RowCount() == 0) {
            list->AddRow(new Row(("r" + std::to_string(made++)).c_str(), 20 + next(80), 5 + next(30)));
        } else if (what < 5) {
            Gadget* before = list->RowAt(next(list->RowCount()));
            list->InsertRowBefore(
                new Row(("r" + std::to_string(made++)).c_str(), 20 + next(80), 5 + next(30)), before);
        } else if (what < 8) {
            list->RemoveRow(next(list->RowCount()), true);
        } else {
            // The offset is drawn from -20 up to 21 below the content height, so scrolls above the
            // top and near the end are tested as well.
            list->ScrollVertical(next(std::max(1, list->ContentHeight())) - 20);
        }
        int top = 0, widest = 0;
        for (int i = 0; i < list->RowCount(); ++i) {
            const Gadget* row = list->RowAt(i);
            const int y = top - list->VerticalOffset();
            // A row is in view when any part of it falls within 0 to the list's height, as the
            // list is scrolled.
            const bool inView = y + row->Height() > 0 && y < list->Height();
            ASSERT_EQ(row->IsShown(), inView) << "step " << step << " row " << i;
            if (inView) {
                ASSERT_EQ(row->Y(), y) << "step " << step << " row " << i;
                ASSERT_EQ(row->X(), 0);
            }
            ASSERT_EQ(list->RowTop(i), top);
            top += row->Height();
            widest = std::max(widest, row->Width());
        }
        ASSERT_EQ(list->ContentHeight(), top) << "step " << step;
        ASSERT_EQ(list->ContentWidth(), widest) << "step " << step;
        if (step % 50 == 0) {
            // RemoveRow with true destroys rows; stepping now and then lets the dead ones be
            // deleted.
            Step(); // let the dead rows go
        }
    }
}

TEST_F(ListTest, AChatKeepsItsCostPerLineWhateverTheNumberOfLinesItHolds) {
    std::vector<double> placedPerLine;
    for (int cap : {20, 200}) {
        ListBox* box = MakeBox(200, 100);
        // Each line is added, the oldest is dropped once the count is above cap, and the box
        // scrolls to the bottom, the way a chat log behaves.
        for (int i = 0; i < cap + 50; ++i) {
            box->AddRow(new Row("line", 180, 10));
            if (box->RowCount() > cap) {
                box->RemoveRow(0, true);
            }
            box->ScrollVerticalTo(box->VBar() != nullptr ? box->VBar()->Maximum() : 0);
            if (i == cap) {
                // RowsPlaced is a running count. Its value after line cap is stored negated, so
                // adding the final count gives the placements made by the last 49 lines.
                placedPerLine.push_back(-static_cast<double>(box->ListArea()->RowsPlaced()));
            }
        }
        placedPerLine.back() = (placedPerLine.back() + box->ListArea()->RowsPlaced()) / 49.0;
        // The newest line is in view at the bottom.
        Gadget* last = box->RowAt(box->RowCount() - 1);
        EXPECT_TRUE(last->IsShown());
        // The range's one extra step leaves a pixel below it.
        EXPECT_EQ(last->ScreenRect().bottom, box->ListArea()->ScreenRect().bottom - 1);
        box->Destroy();
        Step();
    }
    // Every line moves the ten lines in view; the rows out of view stay put.
    EXPECT_EQ(placedPerLine[0], placedPerLine[1]);
    EXPECT_LE(placedPerLine[1], 13.0);
}

TEST_F(ListTest, ARowLeavingOnItsOwnNeverPassesTheSelectionToANeighbour) {
    ListBox* box = MakeBox(100, 200);
    std::vector<Row*> rows = AddRows(box, 6, 80, 20);
    // Box-local y 65 falls in row 3, which spans 60 to 80.
    Click(10 + 5, 10 + 65); // row 3
    ASSERT_EQ(box->SelectedIndex(), 3);

    // The selected index drops at once, before the next Step deletes row 0.
    rows[0]->Destroy(); // a row before it: the selection moves up with its own row
    EXPECT_EQ(box->SelectedIndex(), 2);
    Step();
    EXPECT_EQ(box->RowAt(box->SelectedIndex()), rows[3]);
    rows[5]->Destroy(); // a row after it
    Step();
    EXPECT_EQ(box->RowAt(box->SelectedIndex()), rows[3]);

    // Rows are not taken out of the list by hiding.
    rows[1]->SetVisible(false); // only hidden: still a row, nothing moves
    EXPECT_EQ(box->RowAt(box->SelectedIndex()), rows[3]);
    Step();
    EXPECT_EQ(box->RowAt(box->SelectedIndex()), rows[3]);

    // Detaching the selected row clears the selection at once. RowCount then counts the three rows
    // left: rows[1], rows[2] and rows[4].
    rows[3]->Detach(); // the selected row itself leaves: no row is selected
    EXPECT_EQ(box->SelectedIndex(), -1);
    Step();
    EXPECT_EQ(box->SelectedIndex(), -1);
    EXPECT_EQ(box->RowCount(), 3);
    rows[3]->Destroy();

    // Hidden rows[1] still holds the first 20 pixels, so box-local y 25 lands on index 1, which is
    // rows[2].
    Click(10 + 5, 10 + 25); // row 1 now: rows[2]
    ASSERT_EQ(box->RowAt(box->SelectedIndex()), rows[2]);
    rows[2]->Destroy();
    EXPECT_EQ(box->SelectedIndex(), -1);
    Step();
    EXPECT_EQ(box->SelectedIndex(), -1);
}

TEST_F(ListTest, ARowThatDestroysItselfIsForgottenAtTheNextTick) {
    ListBox* box = MakeBox(100, 60);
    std::vector<Row*> rows = AddRows(box, 5, 80, 20);
    // Destroying a row of its own accord leaves the list to notice it; after one Step the rows
    // below move up and the content shrinks to 4 * 20.
    rows[0]->Destroy();
    Step();
    EXPECT_EQ(box->RowCount(), 4);
    EXPECT_EQ(box->RowAt(0), rows[1]);
    EXPECT_EQ(rows[1]->Y(), 0);
    EXPECT_TRUE(rows[3]->IsShown());
    EXPECT_EQ(box->ListArea()->ContentHeight(), 80);
}

} // namespace
} // namespace vt2
