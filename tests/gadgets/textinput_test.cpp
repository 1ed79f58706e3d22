#include "InputFixture.h"

#include "gadgets/TextInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what the fields report, with the text and the Tab flag.
class FieldParent : public test::MemoRecorder {
public:
    void OnMemo(GadgetMemo& memo) override {
        if (memo.IsA(TextChangedMemo::kTypeName)) {
            const auto& changed = static_cast<TextChangedMemo&>(memo);
            texts.push_back(changed.Text() + (changed.LeftByTab() ? " (tab)" : ""));
        } else if (memo.IsA(TextInputKeyMemo::kTypeName)) {
            keys.push_back(static_cast<TextInputKeyMemo&>(memo).Key());
        }
    }
    std::vector<std::string> texts;
    std::vector<int> keys;
};

class TextInputTest : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        parent = Place<FieldParent>(host, 0, 0, 400, 300);
        field = Place<TextInput>(parent, 10, 10, 200, 24, "field");
        ASSERT_TRUE(field->Focus());
    }
    // The caret's column on screen as the field places it.
    int CaretX(TextInput* f) const {
        const std::string shown = f->IsPassword() ? std::string(f->Text().size(), '*') : f->Text();
        return Font("helv17").TextWidth(shown.substr(f->ScrollStart(), f->Caret() - f->ScrollStart()));
    }

    FieldParent* parent = nullptr;
    TextInput* field = nullptr;
};

TEST_F(TextInputTest, TypedAndPastedCharactersObeyTheLengthAndTheAllowedSet) {
    struct Case {
        const char* what;
        int maxLength;
        const char* allowed;
        std::string typed;     // by keys
        std::string clipboard; // then pasted with Ctrl+V
        std::string expected;
    };
    const Case cases[] = {
        {"at the maximum nothing more goes in", 5, "", "abcdefg", "xy", "abcde"},
        {"paste stops at the maximum", 5, "", "abc", "defg", "abcde"},
        {"-1 has no limit", -1, "", std::string(300, 'a'), std::string(300, 'b'),
         std::string(300, 'a') + std::string(300, 'b')},
        {"digits only", 256, "0123456789", "4a2 b", "1x2\n3\t4", "421234"},
        {"control characters are not text", 256, "", "a",
         "b\r\n\x01\x7f"
         "c",
         "abc"},
        {"clipboard UTF-8 becomes Latin-1", 256, "", "", "gr\xc3\xbc\xc3\x9f \xe2\x82\xac!", "gr\xfc\xdf !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->SetText("");
        field->SetMaxLength(c.maxLength);
        field->SetAllowedChars(c.allowed);
        Type(c.typed);
        app.Display()->SetClipboardText(c.clipboard);
        Key('V', 22, kModLeftCtrl);
        EXPECT_EQ(field->Text(), c.expected);
        EXPECT_EQ(field->Caret(), static_cast<int>(c.expected.size()));
    }
}

TEST_F(TextInputTest, EditingKeysMoveTheCaretAndDeleteAndStillWorkInADigitsOnlyField) {
    field->SetAllowedChars("0123456789");
    Type("12345");
    Key(vk::kLeft);
    Key(vk::kLeft);
    Key(vk::kBack); // 12|45
    EXPECT_EQ(field->Text(), "1245");
    EXPECT_EQ(field->Caret(), 2);
    Key(vk::kDelete); // 12|5
    Key(vk::kHome);
    Key(vk::kLeft); // stays at 0
    Key(vk::kBack); // nothing before the caret
    EXPECT_EQ(field->Text(), "125");
    EXPECT_EQ(field->Caret(), 0);
    Key(vk::kEnd);
    Key(vk::kRight); // stays at the end
    Key(vk::kDelete);
    EXPECT_EQ(field->Caret(), 3);
    // A held key repeats as if pressed again.
    InputEvent repeat;
    repeat.kind = EventKind::KeyRepeat;
    repeat.virtualKey = '7';
    repeat.character = '7';
    app.Display()->PushEvent(repeat);
    app.Display()->PushEvent(repeat);
    Step();
    EXPECT_EQ(field->Text(), "12577");
    Key(vk::kReturn, 13);
    EXPECT_THAT(parent->texts, ElementsAre("12577"));
    EXPECT_EQ(field->Text(), "12577"); // the receiver clears it if it wants to
}

TEST_F(TextInputTest, CtrlArrowsMoveByWordsSeparatedBySpaces) {
    struct Case {
        const char* text;
        int caret;
        int key;
        int expected;
    };
    const Case cases[] = {
        {"alpha beta", 8, vk::kLeft, 6},   // inside the second word: to its start
        {"alpha beta", 3, vk::kLeft, 0},   // inside the first word: to 0
        {"alpha beta", 6, vk::kLeft, 0},   // at the start of a word: the previous one
        {"alpha   beta", 8, vk::kLeft, 0}, // spaces are skipped first
        {"alpha beta", 0, vk::kLeft, 0},     {"alpha beta", 2, vk::kRight, 5}, // to the next space
        {"alpha   beta", 5, vk::kRight, 12}, // over the spaces, to the end of the next word
        {"alpha beta", 7, vk::kRight, 10},   {"alpha beta", 10, vk::kRight, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.caret));
        field->SetText(c.text);
        Key(vk::kHome);
        for (int i = 0; i < c.caret; ++i) {
            Key(vk::kRight);
        }
        Key(c.key, 0, kModRightCtrl);
        EXPECT_EQ(field->Caret(), c.expected);
    }
}

TEST_F(TextInputTest, HistoryKeepsTheNewestLinesAndUpAndDownWalkThem) {
    field->SetHistoryLimit(3);
    Key(vk::kReturn, 13); // an empty line is reported but not kept
    EXPECT_THAT(parent->texts, ElementsAre(""));
    EXPECT_THAT(field->History(), IsEmpty());
    for (const char* line : {"one", "two", "three", "four"}) {
        field->Clear();
        Type(line);
        Key(vk::kReturn, 13);
    }
    EXPECT_THAT(field->History(), ElementsAre("four", "three", "two"));
    field->Clear();
    std::vector<std::string> seen;
    for (int key : {vk::kUp, vk::kUp, vk::kUp, vk::kUp, vk::kDown, vk::kDown, vk::kDown, vk::kDown}) {
        Key(key);
        seen.push_back(field->Text());
    }
    EXPECT_THAT(seen, ElementsAre("four", "three", "two", "two", "three", "four", "", ""));
    EXPECT_EQ(field->HistoryIndex(), -1);

    // A lower limit drops the oldest lines at once and keeps the index in range.
    Key(vk::kUp);
    Key(vk::kUp);
    Key(vk::kUp); // "two", index 2
    field->SetHistoryLimit(1);
    EXPECT_THAT(field->History(), ElementsAre("four"));
    EXPECT_EQ(field->HistoryIndex(), 0);
    Key(vk::kDown);
    EXPECT_EQ(field->Text(), "");
}

TEST_F(TextInputTest, PasswordFieldShowsStarsReportsTheTextAndCopiesNothing) {
    auto* stars = Place<TextInput>(parent, 10, 50, 200, 24, "stars");
    stars->SetText("*****");
    field->SetPassword(true);
    Type("s3cr!");
    Key(vk::kReturn, 13);
    EXPECT_THAT(parent->texts, ElementsAre("s3cr!"));

    // Both fields show the same picture (the caret hidden while unfocused).
    Place(parent, 0, 0, 1, 1, "sink", nullptr)->Focus();
    Step();
    ASSERT_FALSE(field->CaretVisible());
    ASSERT_FALSE(stars->CaretVisible());
    int lit = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(Pixel(10 + x, 10 + y), Pixel(10 + x, 50 + y)) << x << "," << y;
            lit += Pixel(10 + x, 10 + y) != Colour{};
        }
    }
    EXPECT_GT(lit, 20);

    app.Display()->SetClipboardText("before");
    field->Focus();
    Key('C', 3, kModLeftCtrl);
    EXPECT_EQ(app.Display()->ClipboardText(), "before");
    stars->Focus();
    stars->SetText("caf\xe9");
    Key('C', 3, kModLeftCtrl);
    EXPECT_EQ(app.Display()->ClipboardText(), "caf\xc3\xa9");
}

TEST_F(TextInputTest, TheCaretStaysInsideANarrowFieldAndHomeScrollsBack) {
    field->SetSize(60, 24);
    field->SetMargin(2);
    const int limit = 60 - 2 - 2 - 1; // the last column inside the frame, from the text origin
    const std::string text = "the quick brown fox jumps over the lazy dog";
    int previousStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        Type(text.substr(i, 1));
        const int start = field->ScrollStart();
        EXPECT_LE(CaretX(field), limit) << i;
        EXPECT_GE(start, previousStart);
        // Not scrolled further than needed: one character less would not fit.
        if (start > 0) {
            EXPECT_GT(Font("helv17").TextWidth(text.substr(start - 1, field->Caret() - start + 1)), limit)
                << i;
        }
        previousStart = start;
    }
    EXPECT_GT(field->ScrollStart(), 30);

    // The caret is drawn, in its colour, where it stands.
    field->SetCaretColor({255, 0, 0});
    while (!field->CaretVisible()) {
        Step(100);
    }
    Step();
    const int column = 10 + 2 + CaretX(field);
    EXPECT_EQ(Pixel(column, 10 + 2 + 5), test::Shown({255, 0, 0}));

    Key(vk::kHome);
    EXPECT_EQ(field->ScrollStart(), 0);
    Key(vk::kRight);
    EXPECT_EQ(field->ScrollStart(), 0);
    Key(vk::kEnd);
    EXPECT_EQ(field->ScrollStart(), previousStart);
}

TEST_F(TextInputTest, TabMovesThroughTheRingAndPageKeysAreReported) {
    auto* second = Place<TextInput>(parent, 10, 50, 200, 24, "second");
    auto* hidden = Place<TextInput>(parent, 10, 90, 200, 24, "hidden");
    second->JoinRing(field);
    hidden->JoinRing(second);
    hidden->SetVisible(false);
    Type("abc");
    Key(vk::kTab, 9);
    EXPECT_TRUE(second->HasFocus());
    Key(vk::kTab, 9); // past the hidden field, back to the first
    EXPECT_TRUE(field->HasFocus());
    EXPECT_THAT(parent->texts, ElementsAre("abc (tab)", " (tab)"));

    field->LeaveRing();
    Key(vk::kTab, 9);
    EXPECT_TRUE(field->HasFocus());
    EXPECT_EQ(parent->texts.back(), "abc (tab)");

    Key(vk::kPrior);
    Key(vk::kNext);
    EXPECT_THAT(parent->keys, ElementsAre(0, 1));
    EXPECT_EQ(parent->memos.back(), "TextInputKeyMemo field");
}

TEST_F(TextInputTest, AClickFocusesWithoutMovingTheCaretWhichBlinksOnlyWithFocus) {
    auto* other = Place<TextInput>(parent, 10, 50, 200, 24, "other");
    field->SetText("hello");
    Key(vk::kHome);
    Key(vk::kRight);
    Click(15, 60);
    EXPECT_TRUE(other->HasFocus());
    Click(150, 20);
    EXPECT_TRUE(field->HasFocus());
    EXPECT_EQ(field->Caret(), 1);

    // Without focus the caret is hidden at the next tick and stays so.
    EXPECT_FALSE(other->CaretVisible());
    std::vector<bool> blink;
    for (int i = 0; i < 6; ++i) {
        Step(200);
        blink.push_back(field->CaretVisible());
        EXPECT_FALSE(other->CaretVisible());
    }
    // The caret was hidden while the field had no focus; with it the caret
    // turns on once the blink counter (a few ms short of 500 now) runs out,
    // and off when it ran out again.
    EXPECT_THAT(blink, ElementsAre(false, false, true, true, true, false));
}

TEST_F(TextInputTest, TheMarginFramesTheFieldWithASunkenBevel) {
    field->SetTextColor({200, 100, 0});
    field->SetBackground(0, 100, 40);
    field->SetMargin(2);
    Step();
    // Base colour: the mean of text and background, (100, 100, 20).
    EXPECT_EQ(Pixel(10, 10), test::Shown({75, 75, 15}));
    EXPECT_EQ(Pixel(11, 11), test::Shown({75, 75, 15}));
    EXPECT_EQ(Pixel(10 + 199, 10 + 23), test::Shown({125, 125, 25}));
    EXPECT_EQ(Pixel(10 + 198, 10 + 22), test::Shown({125, 125, 25}));
    EXPECT_EQ(Pixel(10 + 150, 10 + 12), test::Shown({0, 100, 40}));

    // A field set not to clip draws no background: what lies beneath shows.
    field->SetNoClip(true);
    field->SetMargin(0);
    Step();
    EXPECT_EQ(Pixel(10 + 150, 10 + 12), test::Shown(test::MemoRecorder::kFill));
}

} // namespace
} // namespace vt2
