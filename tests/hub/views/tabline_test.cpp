// Tab data lines built from styles and fields on the test display (no hub:
// nothing is sent), and the chat output pane: layout, count-downs, focus,
// rebuilding in place, text export, the history limit and the capture.

#include "gadgets/StaticText.h"
#include "gadgets/Style.h"
#include "hub/views/ChatLine.h"
#include "hub/views/ChatOut.h"
#include "hub/views/CountDown.h"
#include "hub/views/TabDataLine.h"
#include "hub/views/TabLineItems.h"
#include "tests/gadgets/GadgetFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using Texts = std::vector<std::string>;

// Each test gets a 640 x 400 test display with no hub, so nothing is sent anywhere.
class TabLineTest : public test::GadgetFixture {
protected:
    TabLineTest() : GadgetFixture(640, 400) {}

    void SetUp() override {
        GadgetFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // helv13 to helv29 are the fonts the items' size codes select; the tests measure texts
        // with them (helv17 for plain text, helv29 for the tallest).
        MountWith({{"helv13.fnt", test::BuiltFont("helv13")},
                   {"helv15.fnt", test::BuiltFont("helv15")},
                   {"helv17.fnt", test::BuiltFont("helv17")},
                   {"helv22.fnt", test::BuiltFont("helv22")},
                   {"helv29.fnt", test::BuiltFont("helv29")}});
    }

    // The views point into descriptors, a by-value parameter that lives until Parse has returned.
    static SharedTabStyle Style(std::vector<std::string> descriptors) {
        const std::vector<std::string_view> views(descriptors.begin(), descriptors.end());
        return std::make_shared<const TabDataStyle>(TabDataStyle::Parse(views));
    }
    // Builds a style from raw items, without parsing, so items can carry codes that the tables do
    // not list.
    static SharedTabStyle Items(std::vector<TabDataItem> items) {
        return std::make_shared<const TabDataStyle>(TabDataStyle(std::move(items)));
    }
    // A line built into width pixels and put on the screen at (0, y).
    TabDataLine* Line(const SharedTabStyle& style, const Texts& fields, int width = 505,
                      bool* exact = nullptr, int y = 0) {
        // The views point into fields, which the caller keeps alive across Make.
        const std::vector<std::string_view> views(fields.begin(), fields.end());
        TabDataLine* line = TabDataLine::Make("member", style, views, width, exact);
        line->MoveTo(0, y);
        line->SetVisible(true);
        host->AddChildBack(line);
        // One pass lets the new line settle on the screen before the test reads its sizes.
        app.Pass();
        return line;
    }
    // Lists only the direct children, which are the line's items.
    static std::vector<Gadget*> Children(const Gadget* line) {
        std::vector<Gadget*> children;
        for (Gadget* c = line->FirstChild(); c != nullptr; c = c->NextSibling()) {
            children.push_back(c);
        }
        return children;
    }
    static std::string Export(const TabDataLine* line) {
        std::string text;
        line->ExportText(&text);
        return text;
    }
    static int Text(const char* font, const char* text) { return TextWidthIn(font, text); }
    static std::string Contents(const std::string& path) {
        const std::vector<uint8_t> bytes = test::ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(TabLineTest, FieldsThatRunOutEndTheLineAndTheBuildSaysSo) {
    // Button (2 fields), text, text: 4 fields.
    const SharedTabStyle style = Style({"B", "T", "T"});
    struct Case {
        Texts fields;
        size_t children;
        bool exact;
    };
    for (const Case& c : std::vector<Case>{{{"Go", "go", "one"}, 2, false},
                                           {{"Go", "go", "one", "two"}, 3, true},
                                           {{"Go", "go", "one", "two", "three"}, 3, false},
                                           {{"Go"}, 0, false},
                                           {{}, 0, false}}) {
        // Starts as the opposite of the expected value, so the check proves that Make wrote it.
        bool exact = !c.exact;
        // A button takes two fields, so three texts build only the button and one text, and a
        // single field builds nothing; a fifth field is left unused, and the build then reports it
        // as not exact.
        TabDataLine* line = Line(style, c.fields, 505, &exact);
        EXPECT_EQ(Children(line).size(), c.children) << c.fields.size() << " fields";
        EXPECT_EQ(exact, c.exact) << c.fields.size() << " fields";
        line->Destroy();
    }
}

// Items start at x = 1, so percentages are taken of 504 pixels: -2 adds 2 % of 504, 10.08 rounded
// down to 10; 50 gives 252; 1000 + n gives n pixels, where n = 0 means the text plus one pixel.
TEST_F(TabLineTest, ItemsTakeTheWidthTheRuleGivesThem) {
    const int name = Text("helv13", "Ann");
    const int hi = Text("helv17", "hi");
    struct Case {
        const char* descriptor;
        Texts fields;
        int width;
    };
    for (const Case& c : std::vector<Case>{
             {"1000T", {"hi"}, hi + 1}, // a zero rule: the text and a pixel
             {"0T", {"hi"}, hi + 1},
             {"1040T", {"hi"}, 40},
             {"-2T", {"hi"}, hi + 1 + 10}, // the text and 2 % of 504 pixels
             {"50T", {"hi"}, 252},
             {"T", {"hi"}, 505},             // the rest of the line
             {"1000PW2", {"Ann"}, name + 1}, // a name button: its label, no bevel
             {"-2PW2", {"Ann"}, name + 1 + 10},
             {"50PW2", {"Ann"}, 252},
             {"1000BW2", {"Ann", "x"}, name + 1 + 4}, // a framed button
             {"1000E", {"in", ""}, Text("helv17", "WWWWWWWW") + 2},
             {"-1E", {"in", ""}, Text("helv17", "WWWWWWWW") + 2 + 5},
             {"1000vW2",
              {"box", "none", "Ann"},
              name + 1 + 2 * ComboBox::kTextInset + FontHeightIn("helv13") + 5},
             {"1000LcW2", {"box", "none", "Ann"}, name + 1 + 4},
             {"0x7fffffffT", {"hi"}, kMaxTabItemWidth},
             {"-2147483648T", {"hi"}, hi + 1 + kMaxTabItemWidth},
         }) {
        TabDataLine* line = Line(Style({c.descriptor}), c.fields);
        const std::vector<Gadget*> children = Children(line);
        ASSERT_EQ(children.size(), 1u) << c.descriptor;
        // The two extreme rules are clamped: 0x7fffffff gives kMaxTabItemWidth, and INT_MIN gives
        // the text plus one pixel plus kMaxTabItemWidth.
        EXPECT_EQ(children[0]->Width(), c.width) << c.descriptor;
        EXPECT_EQ(children[0]->X(), 1) << c.descriptor;
        // The line is never wider than the 505 pixels it was built into, even when an item is.
        EXPECT_EQ(line->Width(), std::min(c.width, 505)) << c.descriptor;
        line->Destroy();
    }
}

// 1489 asks for 489 pixels, leaving 505 - 489 = 16, which the rest-of-line item takes; 490 leaves
// 15, and the item falls back to 1 % of 504, which is 5.
TEST_F(TabLineTest, RestOfLineFallsBackToAHundredthWhenTheLineIsUsedUp) {
    // 489 pixels used leaves 16: still the rest; 490 leaves too little.
    for (const auto& [first, rest] :
         std::vector<std::pair<const char*, int>>{{"1489T", 16}, {"1490T", 5}, {"1600T", 5}}) {
        TabDataLine* line = Line(Style({first, "T"}), {"a", "b"});
        const std::vector<Gadget*> children = Children(line);
        ASSERT_EQ(children.size(), 2u);
        // Items sit side by side: the second begins right after the first, which begins at x = 1.
        EXPECT_EQ(children[1]->X(), children[0]->Width() + 1) << first;
        EXPECT_EQ(children[1]->Width(), rest) << first;
        EXPECT_EQ(line->Width(), std::min(children[0]->Width() + rest, 505))
            << first << ": never wider than the line";
        line->Destroy();
    }
}

TEST_F(TabLineTest, TheLineIsAsTallAsItsTallestItemAndSoIsEveryItem) {
    TabDataLine* line = Line(Style({"-2cPY1", "30TW5", "E2"}), {"Ann", "big", "in", "x"});
    // helv29 is the largest font mounted, so it sets the line's height.
    const int tallest = FontHeightIn("helv29");
    EXPECT_EQ(line->Height(), tallest);
    for (const Gadget* child : Children(line)) {
        EXPECT_EQ(child->Height(), tallest) << child->TypeName();
    }
    // A text wraps at its width, and the line grows to show every line of it.
    TabDataLine* wrapped = Line(Style({"1060T"}), {"one two three four five six"}, 505, nullptr, 100);
    auto* text = static_cast<StaticText*>(wrapped->FirstChild());
    EXPECT_GT(text->LineCount(), 1);
    EXPECT_EQ(wrapped->Height(), text->LineCount() * FontHeightIn("helv17"));
}

// Only "minutes:two digits" becomes a CountDown named "timer"; "12:5", "12:345" and "soon" stay
// texts named "text".
TEST_F(TabLineTest, OnlyAMinutesAndTwoDigitsTimeCountsDown) {
    TabDataLine* line = Line(Style({"20t", "20t", "20t", "20t"}), {"12:5", "12:345", "0:59", "soon"});
    const std::vector<Gadget*> children = Children(line);
    ASSERT_EQ(children.size(), 4u);
    for (size_t i : {0u, 1u, 3u}) {
        EXPECT_FALSE(children[i]->IsA(CountDown::kTypeName)) << i;
        EXPECT_TRUE(children[i]->IsA(StaticText::kTypeName)) << i;
        EXPECT_STREQ(children[i]->Name(), "text");
    }
    EXPECT_EQ(static_cast<StaticText*>(children[0])->Text(), "12:5");
    EXPECT_EQ(static_cast<StaticText*>(children[1])->Text(), "12:345");
    ASSERT_TRUE(children[2]->IsA(CountDown::kTypeName));
    auto* timer = static_cast<CountDown*>(children[2]);
    EXPECT_STREQ(timer->Name(), "timer");
    EXPECT_EQ(timer->Seconds(), 59);
    EXPECT_EQ(timer->Text(), "0:59");
    // Just over one second moves 0:59 to 0:58.
    Advance(1001);
    EXPECT_EQ(timer->Text(), "0:58");
    // Export reads the count-down's current text, not its field, and ends each item with a space
    // and the line with a newline.
    EXPECT_EQ(Export(line), "12:5 12:345 0:58 soon \n");
}

TEST_F(TabLineTest, AnInputWhoseNameEndsInItsFirstPlusTakesTheFocus) {
    // An input takes two fields, a name and a text; "b+" is the first name ending in its first
    // plus, so the second input asks for the focus.
    TabDataLine* line = Line(Style({"E", "E", "E"}), {"a", "1", "b+", "2", "c+", "3"});
    const std::vector<Gadget*> inputs = Children(line);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_TRUE(line->WantsFocus());
    EXPECT_FALSE(inputs[1]->HasFocus()) << "a new line is not on screen yet";
    line->Focus();
    EXPECT_TRUE(inputs[1]->HasFocus()) << "the first input that asked";
    // Tab walks the line's inputs in order.
    EXPECT_EQ(inputs[0]->RingNext(), inputs[1]);
    EXPECT_EQ(inputs[1]->RingNext(), inputs[2]);
    EXPECT_EQ(inputs[2]->RingNext(), inputs[0]);
    // A line rebuilt in place is on screen: its input takes the focus at once.
    host->Focus();
    const std::vector<std::string_view> fields = {"d+", "4"};
    // Rebuilding a line already on the screen gives the focus at once, without a call to Focus.
    line->Rebuild(Style({"E"}), fields, 505);
    EXPECT_TRUE(line->FirstChild()->HasFocus());

    // "a++" fails because its first plus is not its last character; "+" alone passes.
    for (const char* name : {"a+b", "a++", "", "plain"}) {
        TabDataLine* other = Line(Style({"E"}), {name, "x"});
        EXPECT_FALSE(other->WantsFocus()) << name;
        other->Destroy();
    }
    EXPECT_TRUE(Line(Style({"E"}), {"+", "x"})->WantsFocus());
}

TEST_F(TabLineTest, RebuildingKeepsTheGadgetAndReplacesItsItems) {
    TabDataLine* line = Line(Style({"P", "T"}), {"Ann", "hi"});
    const std::vector<std::string_view> fields = {"0:30", "Bob", "go", "later"};
    // Rebuild keeps the same gadget and returns true when given a style; the old items are
    // replaced by a count-down, a button and a text.
    EXPECT_TRUE(line->Rebuild(Style({"t", "B", "T"}), fields, 300));
    app.Pass();
    EXPECT_TRUE(line->FirstChild()->IsA(CountDown::kTypeName));
    EXPECT_EQ(Children(line).size(), 3u);
    EXPECT_EQ(line->FieldTexts(), (Texts{"0:30", "Bob", "go", "later"}));
    // The button shows its first field, "Bob", in brackets; its second field, "go", is not
    // exported.
    EXPECT_EQ(Export(line), "0:30 [Bob] later \n");
    EXPECT_LE(line->Width(), 300);
    // Without a style only the items go.
    EXPECT_FALSE(line->Rebuild(nullptr, {}, 300));
    EXPECT_EQ(line->FirstChild(), nullptr);
    EXPECT_EQ(line->FieldTexts().size(), 4u);
}

TEST_F(TabLineTest, TextExport) {
    struct Case {
        std::vector<std::string> descriptors;
        Texts fields;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {{"-2cPY2", "lTW2"}, {"Ann", "hi"}, "[Ann] hi \n"},
             {{"1cTY2", "lTR2"}, {"", "Server notice"}, " Server notice \n"},
             {{"B", "T"}, {"", "go", "x"}, "[BUTTON] x \n"},
             {{"LC", "N"}, {"Red Lancers", "12"}, "[Red Lancers] 12 \n"},
             {{"b", "M"}, {"a.bmp", "go", "b.bmp", "help", "Help!"}, "[BUTTON] [BUTTON] \n"},
             {{"v", "Lc"}, {"box", "none", "Blue", "box2", "none", ""}, "[Blue] [BUTTON] \n"},
             {{"I", "E"}, {"a.bmp", "in", "typed"}, ""},
             {{"T"}, {"a\tb"}, "a\tb \n"},
         }) {
        TabDataLine* line = Line(Style(c.descriptors), c.fields);
        // Export appends to the text it is given, and returns true only when it added something.
        std::string text = "before ";
        // Images and inputs export nothing; a button with no label exports "[BUTTON]", and a tab
        // inside a field is kept as it is.
        EXPECT_EQ(line->ExportText(&text), *c.text != '\0') << c.text;
        EXPECT_EQ(text, std::string("before ") + c.text);
        line->Destroy();
    }
}

TEST_F(TabLineTest, ItemsOutsideTheTablesStillBuildWhatTheyCan) {
    // An unknown kind ends the line; unknown colour and size codes show white in size 3.
    TabDataLine* line =
        Line(Items({{kTabText, 0, 1050, 99, 0}, {99, 0, 1050, 0, 3}, {kTabText, 0, 1050, 0, 3}}), {"a", "b"});
    const std::vector<Gadget*> children = Children(line);
    // The second item's unknown kind stops the build, so the third is never built and only one
    // child remains.
    ASSERT_EQ(children.size(), 1u);
    auto* text = static_cast<StaticText*>(children[0]);
    EXPECT_EQ(text->TextColor(), (Colour{255, 255, 255}));
    EXPECT_EQ(text->FontName(), "helv17");
    // A field of 8 KB: the text wraps, but the line stays a few lines tall.
    TabDataLine* big = Line(Style({"T"}), {std::string(8192, 'W')}, 505, nullptr, 50);
    // The height is capped at kMaxTextLines lines of helv17, however many lines the text wraps
    // into.
    EXPECT_EQ(big->Height(), TabDataLine::kMaxTextLines * FontHeightIn("helv17"));
    std::string exported;
    big->ExportText(&exported);
    // The export keeps the whole field: 8192 characters plus the space and the newline, 8194
    // bytes.
    EXPECT_EQ(exported.size(), 8192u + 2);
    // 31 items of 2 fields each.
    TabDataLine* many =
        Line(Style(std::vector<std::string>(31, "1000lEW2")), Texts(62, "x"), 505, nullptr, 100);
    EXPECT_EQ(Children(many).size(), 31u);
    EXPECT_LE(many->Width(), 505);
}

// ---------------------------------------------------------------------------
// The chat output pane

class ChatOutTest : public TabLineTest {
protected:
    void SetUp() override {
        TabLineTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        chat = new ChatOut();
        chat->MoveTo(10, 10);
        // 521 pixels wide, so each chat line gets 521 - 16 = 505 pixels.
        chat->SetSize(521, 290);
        chat->SetVisible(true);
        host->AddChildBack(chat);
        app.Pass();
    }
    // Rows are the children of the list area, read back through their export, so a notice row
    // shows as a leading space and its text.
    Texts Rows() const {
        Texts rows;
        for (const Gadget* row = chat->ListArea()->FirstChild(); row != nullptr; row = row->NextSibling()) {
            std::string text;
            static_cast<const TabDataLine*>(row)->ExportText(&text);
            rows.push_back(text);
        }
        return rows;
    }

    // Capture files go here; the directory is per test.
    test::TempDir dir;
    ChatOut* chat = nullptr;
};

TEST_F(ChatOutTest, ChatLinesShowANameButtonOrANotice) {
    chat->AddChatText("Ann", "hello there");
    chat->AddChatText({}, "Server restarts soon");
    app.Pass();
    ASSERT_EQ(chat->RowCount(), 2);
    auto* named = static_cast<ChatLine*>(chat->RowAt(0));
    auto* notice = static_cast<ChatLine*>(chat->RowAt(1));
    ASSERT_TRUE(named->IsA(ChatLine::kTypeName));
    EXPECT_STREQ(named->Name(), "chat");
    // Every named line shares the same style object, compared here by pointer.
    EXPECT_EQ(named->Style(), ChatLine::NamedStyle()) << "one style shared by every line";
    EXPECT_EQ(notice->Style(), ChatLine::NoticeStyle());
    EXPECT_EQ(Rows(), (Texts{"[Ann] hello there \n", " Server restarts soon \n"}));
    EXPECT_EQ(named->Width(), 521 - 16);

    auto* name = static_cast<TabLineButton*>(named->FirstChild());
    ASSERT_TRUE(name->IsA(TabLineButton::kTypeName));
    EXPECT_EQ(name->ButtonName(), "player");
    EXPECT_EQ(name->LabelColor(), (Colour{255, 255, 0}));
    EXPECT_EQ(name->FaceColor(), (Colour{0, 0, 0}));
    EXPECT_EQ(name->FontName(), "helv13");
    auto* text = static_cast<StaticText*>(notice->FirstChild()->NextSibling());
    EXPECT_EQ(text->TextColor(), (Colour{255, 0, 0}));
    // The notice's leading item is 1 % of 504 pixels: 5.04, rounded down to 5.
    EXPECT_EQ(notice->FirstChild()->Width(), 5) << "1 % of 504 pixels";
}

TEST_F(ChatOutTest, KeepsTheNewest500LinesAndShowsTheLast) {
    for (int i = 0; i < 501; ++i) {
        chat->AddChatText("Ann", "line " + std::to_string(i));
    }
    app.Pass();
    ASSERT_EQ(chat->RowCount(), 500);
    EXPECT_EQ(Rows().front(), "[Ann] line 1 \n");
    EXPECT_EQ(Rows().back(), "[Ann] line 500 \n");
    // The newest line is in view at the bottom of the pane.
    const Rect last = chat->RowAt(499)->ScreenRect();
    EXPECT_TRUE(chat->RowAt(499)->IsShown());
    EXPECT_LE(last.bottom, chat->ScreenRect().bottom);
    // The last row ends within 20 pixels of the pane's bottom, so the pane has scrolled to the
    // newest line.
    EXPECT_GT(last.bottom, chat->ScreenRect().bottom - 20);
    chat->ClearChat();
    EXPECT_EQ(chat->RowCount(), 0);
}

TEST_F(ChatOutTest, CaptureWritesEveryLineAndReportsTheCount) {
    const std::string empty = dir / "empty.txt";
    test::WriteFile(empty, std::string("old contents"));
    // Capturing an empty pane still succeeds, empties a file that held text, and adds no report
    // row.
    EXPECT_TRUE(chat->CaptureChat(empty));
    EXPECT_EQ(Contents(empty), "");
    EXPECT_EQ(chat->RowCount(), 0) << "an empty pane reports nothing";

    chat->AddChatText("Ann", "one");
    chat->AddChatText("Bob", "two");
    chat->AddChatText({}, "three");
    const std::string file = dir / "chat.txt";
    EXPECT_TRUE(chat->CaptureChat(file));
    EXPECT_EQ(Contents(file), "[Ann] one \n[Bob] two \n three \n");
    // The report is added as a notice row, so it is counted by the next capture.
    EXPECT_EQ(Rows().back(), " 3 lines captured. \n");

    // A line that writes nothing is not counted.
    const std::vector<std::string_view> fields = {"in", "typed"};
    // Rows are now 3 chat lines, the report and an input line that exports nothing, so the next
    // count is 5 - 1 = 4.
    chat->AddRow(TabDataLine::Make("member", Style({"E"}), fields, chat->ItemWidth()));
    EXPECT_TRUE(chat->CaptureChat(file));
    EXPECT_EQ(Rows().back(), " 4 lines captured. \n");

    // The file the player names, wherever it is; one that cannot be written is reported.
    std::filesystem::create_directory(dir / "logs");
    EXPECT_TRUE(chat->CaptureChat(dir / "logs/chat.txt"));
    EXPECT_EQ(Contents(dir / "logs/chat.txt").substr(0, 10), "[Ann] one ");
    // A path in a missing folder cannot be opened; the capture fails and a notice reports it.
    EXPECT_FALSE(chat->CaptureChat(dir / "no such folder/chat.txt"));
    EXPECT_EQ(Rows().back(), " Failed to write file \n");
    // /dev/full opens but fails on write, so the failure is caught when the data does not reach
    // the disk, not only when the open fails.
    EXPECT_FALSE(chat->CaptureChat("/dev/full"));
    EXPECT_EQ(Rows().back(), " Failed to write file \n") << "a capture that did not reach the disk";
}

} // namespace
} // namespace vt2
