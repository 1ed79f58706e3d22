// Gadgets that need time to pass ask the loop for it - a focused field for
// each blink of its caret, a held button for its next repeat - and stop
// asking when they no longer need it, so that an idle screen lets the loop
// sleep.

#include "InputFixture.h"

#include "gadgets/Button.h"
#include "gadgets/TextInput.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

using test::Place;

class DeadlineTest : public test::InputFixture {
protected:
    // Milliseconds until the deadline the loop holds; -1 for none.
    long Due() const {
        uint32_t due = 0;
        return app.NextDeadline(&due) ? static_cast<long>(static_cast<int32_t>(due - clock.Now())) : -1;
    }
};

TEST_F(DeadlineTest, AFocusedFieldAsksForEachBlinkOfItsCaret) {
    auto* field = Place<TextInput>(host, 10, 10, 200, 24, "field");
    auto* other = Place<TextInput>(host, 10, 50, 200, 24, "other");
    Step();
    EXPECT_EQ(Due(), -1) << "a field without focus needs no time";

    ASSERT_TRUE(field->Focus());
    Step(); // its first tick with the focus: 499 ms of the blink left
    EXPECT_EQ(Due(), TextInput::kBlinkMs);
    const bool caret = field->CaretVisible();
    Step(TextInput::kBlinkMs - 1);
    EXPECT_EQ(field->CaretVisible(), caret);
    EXPECT_EQ(Due(), 1);
    Step(1); // the deadline: the caret turns, and the next blink is asked for
    EXPECT_NE(field->CaretVisible(), caret);
    EXPECT_EQ(Due(), TextInput::kBlinkMs + 1);

    ASSERT_TRUE(other->Focus());
    Step(TextInput::kBlinkMs + 1); // the last deadline passes; the new focus asks for its own
    EXPECT_FALSE(field->CaretVisible());
    EXPECT_EQ(Due(), TextInput::kBlinkMs + 1);
    other->Destroy();
    Step(TextInput::kBlinkMs + 1);
    EXPECT_EQ(Due(), -1) << "no focus, no blink";
}

TEST_F(DeadlineTest, AHeldButtonAsksForItsNextRepeatUntilReleased) {
    auto* parent = Place<test::MemoRecorder>(host, 0, 0, 400, 300);
    auto* button = Place<Button>(parent, 20, 20, 40, 20, "repeat", nullptr);
    button->SetAutoRepeat(100);
    Pointer(EventKind::MouseMove, 30, 30, 0);
    Pointer(EventKind::MouseDown, 30, 30, kButtonLeft);
    EXPECT_EQ(Due(), 99); // pressed a millisecond ago
    parent->memos.clear();
    Step(99);
    EXPECT_EQ(parent->memos, (std::vector<std::string>{"ClickMemo repeat"}));
    EXPECT_EQ(Due(), 100);

    Pointer(EventKind::MouseMove, 200, 200, kButtonLeft); // held, but off the button: no repeats
    Step(100);
    EXPECT_EQ(Due(), -1);
    Pointer(EventKind::MouseMove, 30, 30, kButtonLeft);
    EXPECT_GT(Due(), 0);
    Pointer(EventKind::MouseUp, 30, 30, kButtonLeft);
    Step(100);
    EXPECT_EQ(Due(), -1);
}

} // namespace
} // namespace vt2
