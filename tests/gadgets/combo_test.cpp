#include "InputFixture.h"

#include "gadgets/ComboBox.h"
#include "gadgets/ListBox.h"
#include "gadgets/PopUp.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/Style.h"
#include "gadgets/TextInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(NaturalKeyOrderTest, ComparesNumbersByValueAndTheRestByCharacter) {
    struct Case {
        const char* a;
        const char* b;
        int expected; // the sign of CompareItemKeys(a, b)
    };
    const Case cases[] = {
        {"640x480", "1024x768", -1}, // numbers by value, not by their first digit
        {"x2", "x10", -1},           // a key ending in 2 before the same key ending in 10
        {"-5", "3", -1},             // negative before positive
        {"-10", "-2", -1},           // the larger magnitude first among negatives
        {"-007", "-7", 1},           // leading zeros count after the value
        {"7", "007", -1},            // leading zeros come later
        {"007", "8", -1},            // ...but only between equal values
        {"0", "00", -1},
        {"12", "123", -1},
        {"129", "1234", -1},       // the longer run is larger even when a digit is higher
        {"9a", "a", -1},           // a number before any other character
        {"a-5", "a5", -1},         // a minus followed by a digit makes a number negative
        {"x", "x-", -1},           // a lone minus is a character; a key that ends comes first
        {"a-b", "a-1", 1},         // a lone minus against a number: the number first
        {"size\t10", "size 9", 1}, // differing blanks are skipped when numbers follow
        {"size\tb", "size a", -1}, // ...otherwise the characters decide ('\t' before ' ')
        {"B", "a", -1},            // by character code, case-sensitive
        {"abc", "abd", -1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"", "a", -1},
        {"x\t1", "x 1", -1}, // alike in the natural order, told apart by bytes
        {"a\xe9", "az", 1},  // bytes above 127 after ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(Sign(CompareItemKeys(c.a, c.b)), c.expected);
        EXPECT_EQ(Sign(CompareItemKeys(c.b, c.a)), -c.expected);
    }
}

TEST(NaturalKeyOrderTest, ComboItemsFollowTheOrderWhateverTheyCameIn) {
    const std::vector<std::string> sorted = {"-20",       "-3",  "-0", "0",       "00",      "1",
                                             "2",         "007", "10", "640x480", "800x600", "1024x768",
                                             "1280x1024", "a",   "a2", "a10",     "b"};
    std::vector<std::string> shuffled = sorted;
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        ComboBox combo("combo");
        for (const std::string& key : shuffled) {
            combo.AddItem(key, "text " + key);
        }
        std::vector<std::string> keys;
        for (const auto& item : combo.Items()) {
            keys.push_back(item.first);
        }
        EXPECT_THAT(keys, ElementsAreArray(sorted));
    }
}

// Writes down every memo as "<type> <source>" with the key or buttons it carries.
class Parent : public Gadget {
public:
    Parent() : Gadget("parent") {}
    bool HandleMemo(GadgetMemo& memo) override {
        std::string line = std::string(memo.TypeName()) + " " + memo.Source()->Name();
        if (auto* select = dynamic_cast<ComboSelectMemo*>(&memo)) {
            line += " " + select->Key();
        } else if (auto* click = dynamic_cast<ClickMemo*>(&memo)) {
            line += " " + std::to_string(click->Buttons());
        }
        if (line.rfind("Mouse", 0) != 0) { // the combo's own press and release are not what we look at
            memos.push_back(line);
        }
        return true;
    }
    void MouseDown(int, int, int) override { memos.push_back("pressed parent"); }
    std::vector<std::string> memos;
};

// A combo that shows its items in capitals.
class ShoutingCombo : public ComboBox {
public:
    using ComboBox::ComboBox;
    std::string ItemText(const std::string& key) const override {
        std::string text = ComboBox::ItemText(key);
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return std::toupper(c); });
        return text;
    }
};

class ComboTest : public test::InputFixture {
protected:
    static constexpr Colour kFace{40, 60, 100};
    static constexpr Colour kLabel{250, 220, 120};

    void SetUp() override {
        InputFixture::SetUp();
        parent = Place<Parent>(host, 0, 0, 400, 300);
        rowHeight = FontHeightIn("helv11.fnt") + 1;
        ASSERT_GT(rowHeight, 1);
    }

    template <typename T = ComboBox>
    T* MakeCombo(int items, int x = 20, int y = 20, int width = 120) {
        auto* combo = Place<T>(parent, x, y, width, 20, "combo");
        combo->SetFaceColor(kFace);
        combo->SetLabelColor(kLabel);
        for (int i = 0; i < items; ++i) {
            combo->AddItem("k" + std::to_string(i), "item " + std::to_string(i));
        }
        Step();
        return combo;
    }
    void Open(ComboBox* combo) {
        const Rect& r = combo->ScreenRect();
        Click(r.left + 10, r.top + 10);
        ASSERT_NE(combo->OpenPopUp(), nullptr);
    }
    Gadget* Row(ComboBox* combo, int index) { return combo->OpenList()->RowAt(index); }
    void ClickRow(ComboBox* combo, int index) {
        const Rect r = Row(combo, index)->ScreenRect();
        Click(r.left + 5, r.top + r.Height() / 2);
    }
    int WidestRow(ComboBox* combo) {
        int widest = 0;
        for (const auto& item : combo->Items()) {
            widest = std::max(widest, TextWidthIn("helv11.fnt", combo->ItemText(item.first)) + 1);
        }
        return widest;
    }

    Parent* parent = nullptr;
    int rowHeight = 0;
};

TEST_F(ComboTest, TheListOfAFewItemsFitsThemAllWithoutABar) {
    ComboBox* combo = MakeCombo(3);
    combo->SetItemEnabled("k1", false);
    Open(combo);
    PopUp* popUp = combo->OpenPopUp();
    ListBox* list = combo->OpenList();
    const int width = WidestRow(combo) + 2 + 21;
    EXPECT_EQ(popUp->ScreenRect(), (Rect{20, 40, 20 + width, 40 + 3 * rowHeight + 2}));
    EXPECT_EQ(popUp->Parent(), root);
    EXPECT_EQ(root->FirstChild(), popUp);
    EXPECT_THAT(app.ModalStack(), ElementsAre(popUp));
    EXPECT_STREQ(popUp->Name(), "combo");
    EXPECT_STREQ(list->Name(), "combo");
    EXPECT_EQ(popUp->FillColor(), kFace);
    EXPECT_EQ(popUp->BorderColor(), kLabel);
    EXPECT_EQ(list->VBar(), nullptr);
    EXPECT_EQ(list->HBar(), nullptr);
    ASSERT_EQ(list->RowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* row = static_cast<Button*>(Row(combo, i));
        SCOPED_TRACE(i);
        EXPECT_EQ(row->Name(), "k" + std::to_string(i));
        EXPECT_EQ(row->Label(), "item " + std::to_string(i));
        EXPECT_EQ(row->Width(), width - 6);
        EXPECT_EQ(row->Height(), rowHeight);
        EXPECT_EQ(row->Bevel(), 0);
        EXPECT_TRUE(row->IsShownInTree());
        EXPECT_EQ(row->IsEnabled(), i != 1);
    }
}

TEST_F(ComboTest, TwentyFiveItemsShowTenRowsAndABar) {
    ComboBox* combo = MakeCombo(25);
    Open(combo);
    ListBox* list = combo->OpenList();
    const int width = WidestRow(combo) + 2 + 21;
    EXPECT_EQ(combo->OpenPopUp()->Height(), 10 * rowHeight + 2);
    ASSERT_NE(list->VBar(), nullptr);
    EXPECT_EQ(list->HBar(), nullptr);
    EXPECT_EQ(list->VBar()->Width(), 15);
    EXPECT_EQ(list->VBar()->Step(), 10);
    int shown = 0;
    for (int i = 0; i < 25; ++i) {
        shown += Row(combo, i)->IsShown() ? 1 : 0;
        EXPECT_EQ(Row(combo, i)->Width(), width - 17);
    }
    EXPECT_EQ(shown, 10);

    // Scrolled to the end, the last row is in view.
    list->ScrollVerticalTo(list->VBar()->Maximum());
    Step();
    EXPECT_TRUE(Row(combo, 24)->IsShown());
    EXPECT_FALSE(Row(combo, 0)->IsShown());
}

TEST_F(ComboTest, TheListIsShortenedAtTheScreenBottomOrOpensAboveWhenNoRowFitsBelow) {
    // 200 + 20 + 10 rows would pass the bottom (300): what is left below is used.
    ComboBox* low = MakeCombo(12, 20, 200);
    Open(low);
    EXPECT_EQ(low->OpenPopUp()->ScreenRect().top, 220);
    EXPECT_EQ(low->OpenPopUp()->Height(), 80);
    EXPECT_NE(low->OpenList()->VBar(), nullptr);
    low->ClosePopUp();
    Step();

    // Not even one row fits below: the list opens above.
    ComboBox* lower = MakeCombo(5, 200, 270);
    Open(lower);
    const int listHeight = std::min(5 * rowHeight + 2, 270);
    EXPECT_EQ(lower->OpenPopUp()->ScreenRect(),
              (Rect{200, 270 - listHeight, 200 + WidestRow(lower) + 23, 270}));
    lower->ClosePopUp();
    Step();

    // One row fits below: a shortened list whose rows leave room for the bar,
    // moved left to stay on the screen.
    ComboBox* tight = MakeCombo(5, 370, 276 - rowHeight, 25);
    Open(tight);
    const Rect r = tight->OpenPopUp()->ScreenRect();
    EXPECT_EQ(r.top, 296 - rowHeight);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(r.right, 400);
    EXPECT_NE(tight->OpenList()->VBar(), nullptr);
    EXPECT_EQ(Row(tight, 0)->Width(), r.Width() - 17);
}

TEST_F(ComboTest, ChoosingAnotherItemSelectsItTellsTheParentAndClosesTheList) {
    ComboBox* combo = MakeCombo(4);
    Open(combo);
    ClickRow(combo, 2);
    EXPECT_THAT(parent->memos, ElementsAre("ComboSelectMemo combo k2", "ClickMemo combo 1"));
    EXPECT_EQ(combo->SelectedKey(), "k2");
    EXPECT_EQ(combo->Label(), "item 2");
    EXPECT_EQ(combo->OpenPopUp(), nullptr);
    EXPECT_THAT(app.ModalStack(), IsEmpty());

    // The selected item again: nothing is sent and the list stays open.
    parent->memos.clear();
    Open(combo);
    PopUp* popUp = combo->OpenPopUp();
    ClickRow(combo, 2);
    EXPECT_THAT(parent->memos, IsEmpty());
    EXPECT_EQ(combo->OpenPopUp(), popUp);
    EXPECT_TRUE(popUp->IsShownInTree());
    EXPECT_THAT(app.ModalStack(), ElementsAre(popUp));
}

TEST_F(ComboTest, ADisabledRowIgnoresClicksAndTheKeyboardSkipsIt) {
    ComboBox* combo = MakeCombo(4);
    combo->SetItemEnabled("k1", false);
    Open(combo);
    ClickRow(combo, 1);
    EXPECT_THAT(parent->memos, IsEmpty());
    EXPECT_NE(combo->OpenPopUp(), nullptr);
    EXPECT_TRUE(combo->SelectedKey().empty());

    Key(vk::kDown);
    EXPECT_EQ(combo->LitRow(), 0);
    Key(vk::kDown);
    EXPECT_EQ(combo->LitRow(), 2);
    Key(vk::kUp);
    EXPECT_EQ(combo->LitRow(), 0);

    // Enabled again while the list is open, it can be chosen at once.
    combo->SetItemEnabled("k1", true);
    ClickRow(combo, 1);
    EXPECT_THAT(parent->memos, ElementsAre("ComboSelectMemo combo k1", "ClickMemo combo 1"));
}

TEST_F(ComboTest, ClickingOutsideTheListClosesItWithoutAChoiceAndReachesNothingBelow) {
    ComboBox* combo = MakeCombo(4);
    Open(combo);
    Click(300, 250); // on the parent, outside the list
    EXPECT_EQ(combo->OpenPopUp(), nullptr);
    EXPECT_THAT(app.ModalStack(), IsEmpty());
    EXPECT_THAT(parent->memos, IsEmpty()); // no press reached the parent, no memo came

    Click(300, 250);
    EXPECT_THAT(parent->memos, ElementsAre("pressed parent"));
}

TEST_F(ComboTest, SelectSendsItsMemoOnlyWhenAskedAndOnlyOnAChange) {
    ComboBox* combo = MakeCombo(3);
    combo->Select("k1", false);
    EXPECT_EQ(combo->SelectedKey(), "k1");
    EXPECT_EQ(combo->Label(), "item 1");
    combo->Select("k1", true);    // already selected
    combo->Select("nokey", true); // no such item
    EXPECT_THAT(parent->memos, IsEmpty());
    EXPECT_EQ(combo->SelectedKey(), "k1");
    combo->Select("k2", true);
    EXPECT_THAT(parent->memos, ElementsAre("ComboSelectMemo combo k2"));

    combo->AddItem("k2", "renamed");
    EXPECT_EQ(combo->Label(), "renamed");
    combo->RemoveItem("k2");
    EXPECT_FALSE(combo->HasSelection());
    EXPECT_FALSE(combo->HasLabel());
}

TEST_F(ComboTest, ItemTextDecidesWhatTheFaceAndTheRowsShow) {
    auto* combo = MakeCombo<ShoutingCombo>(3);
    combo->Select("k1", false);
    EXPECT_EQ(combo->Label(), "ITEM 1");
    Open(combo);
    EXPECT_EQ(static_cast<Button*>(Row(combo, 2))->Label(), "ITEM 2");
}

TEST_F(ComboTest, ALabelTooWideForTheFaceIsCutWithThreeDots) {
    ComboBox* combo = MakeCombo(0, 20, 20, 80);
    combo->AddItem("long", "WidescreenModeWithAVeryHighRefreshRate"); // no gaps to hide in
    combo->AddItem("short", "Low");
    combo->Select("long", false);
    const int area = 80 - 20 - 2 * ComboBox::kTextInset; // less the arrow box and the inset
    const std::string cut = combo->FittedLabel(area);
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    const std::string prefix = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(prefix, combo->Label().substr(0, prefix.size()));
    EXPECT_LE(TextWidthIn("helv11.fnt", cut), area);
    EXPECT_GT(TextWidthIn("helv11.fnt", combo->Label().substr(0, prefix.size() + 1) + "..."), area);
    EXPECT_EQ(combo->FittedLabel(area + 1000), combo->Label());

    // On screen the cut text stays inside its area: nothing but the face
    // between the area's right edge and the text area's bevel.
    Step();
    int marks = 0;
    for (int x = 20 + 80 - 20 - ComboBox::kTextInset; x < 20 + 80 - 20 - 1; ++x) {
        for (int y = 22; y < 38; ++y) {
            marks += Pixel(x, y) != test::Shown(kFace) ? 1 : 0;
        }
    }
    EXPECT_EQ(marks, 0);
}

TEST_F(ComboTest, TheFaceHasASunkenTextAreaAndAnArrowBoxThatGivesWayWhenPressed) {
    ComboBox* combo = MakeCombo(2, 20, 20, 120);
    const Rect r = combo->ScreenRect();
    const int h = 20, box = r.right - h;
    const Colour base{(kFace.r + kLabel.r) / 2, (kFace.g + kLabel.g) / 2, (kFace.b + kLabel.b) / 2};
    EXPECT_EQ(Pixel(r.left + 40, r.top), test::Shown(ScaleColour(base, 0.75)));  // sunken: dark above
    EXPECT_EQ(Pixel(box - 1, r.top + 10), test::Shown(ScaleColour(base, 1.25))); // light at the right
    EXPECT_EQ(Pixel(box, r.top + 10), test::Shown(ScaleColour(kFace, 1.25)));    // raised box
    EXPECT_EQ(Pixel(r.right - 1, r.top + 10), test::Shown(ScaleColour(kFace, 0.75)));
    // A downward triangle of h / 3 lines: the tip at two thirds of the height.
    const int middle = box + h / 2, tip = r.top + 2 * h / 3, wide = tip - (h / 3 - 1);
    EXPECT_EQ(Pixel(middle, tip), test::Shown(kLabel));
    EXPECT_EQ(Pixel(middle, tip + 1), test::Shown(kFace));
    EXPECT_EQ(Pixel(middle + h / 3 - 1, wide), test::Shown(kLabel));
    EXPECT_EQ(Pixel(middle + h / 3, wide), test::Shown(kFace));
    EXPECT_EQ(Pixel(middle, wide - 1), test::Shown(kFace));

    // Pressed with the pointer on it, the triangle moves a pixel down and right.
    Pointer(EventKind::MouseMove, box + 5, r.top + 5, 0);
    Pointer(EventKind::MouseDown, box + 5, r.top + 5, kButtonLeft);
    EXPECT_EQ(Pixel(middle + 1, tip + 1), test::Shown(kLabel));
    EXPECT_EQ(Pixel(middle + 1, tip + 2), test::Shown(kFace));
    EXPECT_EQ(Pixel(middle, wide), test::Shown(kFace));
    Pointer(EventKind::MouseUp, box + 5, r.top + 5, kButtonLeft);
    combo->ClosePopUp();

    combo->SetPointerEnabled(false);
    Step();
    EXPECT_EQ(Pixel(r.left + 40, r.top + 10), test::Shown(ScaleColour(kFace, 0.75)));
}

TEST_F(ComboTest, TheKeyboardMovesChoosesAndClosesAndTheFieldGetsItBack) {
    auto* field = Place<TextInput>(host, 200, 20, 150, 20, "field");
    field->Focus();
    ComboBox* combo = MakeCombo(25);
    combo->Select("k3", false);
    Open(combo);
    EXPECT_EQ(combo->LitRow(), 3); // the current item is lit
    EXPECT_FALSE(field->HasFocus());
    for (int i = 0; i < 12; ++i) {
        Key(vk::kDown);
    }
    EXPECT_EQ(combo->LitRow(), 15);
    EXPECT_TRUE(Row(combo, 15)->IsShown()); // scrolled into view
    Key('x', 'x');                          // keys do not reach the screen beneath
    EXPECT_EQ(field->Text(), "");
    Key(vk::kReturn);
    EXPECT_THAT(parent->memos, ElementsAre("ComboSelectMemo combo k15", "ClickMemo combo 1"));
    EXPECT_EQ(combo->OpenPopUp(), nullptr);
    EXPECT_TRUE(field->HasFocus());

    // Escape closes without a choice; Enter on the current item just closes.
    parent->memos.clear();
    Open(combo);
    Key(vk::kUp);
    Key(vk::kEscape);
    EXPECT_EQ(combo->OpenPopUp(), nullptr);
    Open(combo);
    Key(vk::kReturn);
    EXPECT_EQ(combo->OpenPopUp(), nullptr);
    EXPECT_THAT(parent->memos, IsEmpty());
    EXPECT_EQ(combo->SelectedKey(), "k15");
    Type("ok");
    EXPECT_EQ(field->Text(), "ok");
}

TEST_F(ComboTest, TheListGoesWithItsComboAndTheComboLetsGoOfAListOthersDestroy) {
    ComboBox* combo = MakeCombo(3);
    Open(combo);
    PopUp* popUp = combo->OpenPopUp();
    combo->Destroy();
    EXPECT_TRUE(popUp->IsDead());
    EXPECT_THAT(app.ModalStack(), IsEmpty());
    Step();

    // Something else clears the list away (a new screen clearing the root).
    ComboBox* other = MakeCombo(3);
    Open(other);
    ASSERT_EQ(root->FirstChild(), other->OpenPopUp());
    root->FirstChild()->Destroy();
    EXPECT_EQ(other->OpenPopUp(), nullptr);
    Step(); // deleted now

    // The screen around the combo is hidden: the list goes at the next tick.
    Open(other);
    parent->SetVisible(false);
    Step();
    EXPECT_EQ(other->OpenPopUp(), nullptr);
    EXPECT_THAT(app.ModalStack(), IsEmpty());
}

} // namespace
} // namespace vt2
