// The help file's reader (topics, sub-topic lists, texts with their size
// words and rectangles, pictures, line ends and blanks, and where reading
// stops on bad input, keeping what it read) and the placing of a page's items
// (stacking, widths, given sizes, pictures that are missing, extreme numbers).

#include "hub/options/HelpText.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Topic names of a list, with sub-lists in brackets: "A B[C D]".
std::string Outline(const HelpTopic& list) {
    // Walks a list in file order and finds each topic by name. A TABS topic adds its own sub-list
    // in brackets, so one with no sub-topics shows as "Name[]".
    std::string out;
    for (const std::string& name : list.order) {
        const HelpTopic* topic = list.Find(name);
        out += (out.empty() ? "" : " ") + name;
        if (topic->hasTabs) {
            out += "[" + Outline(*topic) + "]";
        }
    }
    return out;
}

TEST(HelpText, ReadsTopicsTextsAndPicturesWithTheirFontsAndRectangles) {
    // Mixes CRLF, a lone CR, leading spaces and a tab before keywords. A line starting with "."
    // that has words after the dot still ends a text. The final "." ends the top-level list, so
    // the last line is never read.
    const HelpParseResult help = ParseHelpText("Welcome\r\n"
                                               "  TEXT BIG (10,20,300,40)\r\n"
                                               "Hello\r"
                                               "\r"
                                               "   pilots  \n"
                                               ". the text ends here\n"
                                               "\tIMAGE playup.jpg (5,-6)\n"
                                               "TEXT TABLE (0,0,0,0)\n"
                                               "a   b\n"
                                               ".\n"
                                               "TEXT\n"
                                               "plain\n"
                                               ".\n"
                                               ".\n"
                                               "Lobby TABS\n"
                                               "Chat\n"
                                               "TEXT SMALL\n"
                                               "talk\n"
                                               ".\n"
                                               ".\n"
                                               "Arenas\n"
                                               ".\n"
                                               ".\n"
                                               ".\n"
                                               "anything after the end is not read\n");
    EXPECT_TRUE(help.valid);
    EXPECT_EQ(help.errorLine, 0);
    EXPECT_EQ(Outline(help.top), "Welcome Lobby[Chat Arenas]");

    const HelpTopic* welcome = help.top.Find("Welcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_FALSE(welcome->hasTabs);
    ASSERT_EQ(welcome->items.size(), 4u);
    const HelpItem& big = welcome->items[0];
    EXPECT_EQ(big.kind, HelpItem::Kind::Text);
    // BIG reads as font 8. TABLE gives 1, a bare TEXT gives the NORMAL font 7, and SMALL gives 5.
    EXPECT_EQ(big.font, 8);
    EXPECT_EQ(big.rect, (Rect{10, 20, 300, 40}));
    EXPECT_EQ(big.text, "Hello\npilots  ") << "leading blanks and blank lines go, the rest stays";
    const HelpItem& picture = welcome->items[1];
    EXPECT_EQ(picture.kind, HelpItem::Kind::Image);
    EXPECT_EQ(picture.image, "playup.jpg");
    // Numbers left out of a rectangle count as 0.
    EXPECT_EQ(picture.rect, (Rect{5, -6, 0, 0}));
    EXPECT_EQ(welcome->items[2].font, 1);
    EXPECT_EQ(welcome->items[2].text, "a   b");
    EXPECT_EQ(welcome->items[3].font, 7);
    EXPECT_EQ(welcome->items[3].rect, (Rect{}));

    const HelpTopic* lobby = help.top.Find("Lobby");
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->hasTabs);
    EXPECT_THAT(lobby->items, IsEmpty());
    ASSERT_NE(lobby->At(0), nullptr);
    EXPECT_EQ(lobby->At(0)->items.at(0).font, 5);
    EXPECT_EQ(lobby->At(0)->items.at(0).text, "talk");
    // Lobby has two sub-topics, so place 2 is past the end and gives null.
    EXPECT_EQ(lobby->At(2), nullptr);
}

TEST(HelpText, ATabsTopicWithTwoEmptySubTopicsHasTwoSubTopicsInFileOrder) {
    const HelpParseResult help = ParseHelpText("Screens TABS\nZulu\n.\nAlpha\n.\n.\n.\n");
    EXPECT_TRUE(help.valid);
    EXPECT_EQ(Outline(help.top), "Screens[Zulu Alpha]");
    const HelpTopic* screens = help.top.At(0);
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->name, "Screens");
    EXPECT_EQ(screens->At(0)->name, "Zulu") << "file order, not the map's";
    EXPECT_THAT(screens->At(0)->items, IsEmpty());
    EXPECT_THAT(screens->At(1)->items, IsEmpty());
}

TEST(HelpText, ANameThatComesAgainExtendsItsTopicInItsFirstPlace) {
    // The second "One" adds its text to the first topic. The list stays "One Two", with no third
    // entry.
    const HelpParseResult help = ParseHelpText("One\nTEXT\na\n.\n.\nTwo\n.\nOne\nTEXT\nb\n.\n.\n.\n");
    EXPECT_TRUE(help.valid);
    EXPECT_EQ(Outline(help.top), "One Two");
    ASSERT_EQ(help.top.Find("One")->items.size(), 2u);
    EXPECT_EQ(help.top.Find("One")->items[1].text, "b");
}

TEST(HelpText, BadInputStopsTheReadingAndKeepsWhatWasReadBefore) {
    const std::string longLine(8192, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::string outline;
        int errorLine;      // 0: read whole
        size_t itemsOfLast; // items of the last top-level topic
    };
    const Case cases[] = {
        {"an unknown word among the items",
         "A\n.\nB\nTEXT\nb\n.\nPICTURE x.jpg\nTEXT\nnot read\n.\n.\nC\n.\n.\n", "A B", 7, 1},
        {"a topic line with a second word", "A\n.\nB C\n.\n.\n", "A", 3, 0},
        {"TABS in lower case", "A\n.\nB tabs\n.\n.\n", "A", 3, 0},
        {"a long line where a name should be", "A\n.\n" + longLine + " " + longLine + "\n.\n", "A", 3, 0},
        {"a long text line is text", "A\nTEXT\n" + longLine + "\n.\n.\n.\n", "A", 0, 1},
        {"no final dot", "A\n.\nB\nTEXT\nhalf a text", "A B", 6, 1},
        {"no dot after the sub-topics", "A TABS\nB\n.\n", "A[B]", 4, 0},
        {"an empty file", "", "", 1, 0},
        {"a zero byte in a name line", std::string("A\n.\nB") + '\0' + "C D\n.\n.\n", "A", 3, 0},
        {"sub-topics nested too deep",
         [] {
             std::string deep;
             for (int i = 0; i <= kHelpMaxDepth; ++i) {
                 deep += "T" + std::to_string(i) + " TABS\n";
             }
             return deep;
         }(),
         "T0[T1[T2[T3[T4[T5[T6[T7[]]]]]]]]", kHelpMaxDepth + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HelpParseResult help = ParseHelpText(c.text);
        EXPECT_EQ(help.valid, c.errorLine == 0);
        EXPECT_EQ(help.errorLine, c.errorLine);
        EXPECT_EQ(Outline(help.top), c.outline);
        // An empty outline has no last topic to check.
        if (!help.top.order.empty()) {
            EXPECT_EQ(help.top.At(help.top.order.size() - 1)->items.size(), c.itemsOfLast);
        }
    }
    // The text in progress stays whole up to where the file ended.
    EXPECT_EQ(ParseHelpText("A\nTEXT\nhalf\na text").top.Find("A")->items.at(0).text, "half\na text");
    EXPECT_EQ(ParseHelpText("A\nTEXT\n" + longLine + "\n.\n.\n.\n").top.Find("A")->items.at(0).text,
              longLine);
}

TEST(HelpText, WhatAFileCanMakeTheHubBuildIsBounded) {
    // Topics in one list: the one too many stops the reading.
    std::string topics;
    for (size_t i = 0; i <= kHelpMaxTopics; ++i) {
        topics += "T" + std::to_string(i) + "\n.\n";
    }
    HelpParseResult help = ParseHelpText(topics + ".\n");
    EXPECT_EQ(help.top.order.size(), kHelpMaxTopics);
    EXPECT_EQ(help.errorLine, static_cast<int>(2 * kHelpMaxTopics + 1));
    help = ParseHelpText("Tabs TABS\n" + topics + ".\n.\n");
    EXPECT_EQ(help.top.Find("Tabs")->order.size(), kHelpMaxTopics) << "sub-topics too";
    // A name already read still extends its topic.
    help = ParseHelpText(topics.substr(0, topics.rfind("T")) + "T0\nTEXT\nmore\n.\n.\n.\n");
    EXPECT_TRUE(help.valid);
    EXPECT_EQ(help.top.Find("T0")->items.size(), 1u);

    // Topics in the whole file, in lists of sub-topics.
    std::string many;
    // Each list counts as kHelpMaxTopics topics: itself plus one fewer sub-topics. The loop writes
    // enough lists to pass kHelpMaxTotalTopics, and the count kept is then exactly that limit.
    for (size_t list = 0; list * kHelpMaxTopics <= kHelpMaxTotalTopics; ++list) {
        many += "L" + std::to_string(list) + " TABS\n";
        for (size_t i = 0; i + 1 < kHelpMaxTopics; ++i) {
            many += "S" + std::to_string(i) + "\n.\n";
        }
        many += ".\n";
    }
    help = ParseHelpText(many + ".\n");
    EXPECT_FALSE(help.valid);
    size_t total = 0;
    for (size_t i = 0; i < help.top.order.size(); ++i) {
        total += 1 + help.top.At(i)->order.size();
    }
    EXPECT_EQ(total, kHelpMaxTotalTopics);

    // Items in one topic.
    std::string items = "Page\n";
    for (size_t i = 0; i <= kHelpMaxItems; ++i) {
        items += "IMAGE playup.jpg\n";
    }
    help = ParseHelpText(items + ".\n.\n");
    EXPECT_EQ(help.top.Find("Page")->items.size(), kHelpMaxItems);
    EXPECT_EQ(help.errorLine, static_cast<int>(kHelpMaxItems + 2));

    // A text keeps the lines that fit, and what follows it is read.
    const std::string line(10240, 'x');
    std::string text = "Page\nTEXT\n";
    for (int i = 0; i < 10; ++i) {
        text += line + "\n";
    }
    text += "short\n.\nTEXT\nnext\n.\n.\n.\n";
    help = ParseHelpText(text);
    EXPECT_TRUE(help.valid);
    const HelpTopic* page = help.top.Find("Page");
    ASSERT_EQ(page->items.size(), 2u);
    EXPECT_LE(page->items[0].text.size(), kHelpMaxTextBytes);
    EXPECT_EQ(page->items[0].text.size(), 6 * line.size() + 5) << "whole lines only";
    EXPECT_EQ(page->items[1].text, "next");
}

TEST(HelpText, SizeWordsAndRectanglesReadAsTheyAreWritten) {
    // Only the exact upper-case words choose a font; anything else, including an empty word or a
    // rectangle, gives 7.
    const std::pair<const char*, int> sizes[] = {{"SMALL", 5}, {"NORMAL", 7}, {"BIG", 8}, {"TABLE", 1},
                                                 {"small", 7}, {"HUGE", 7},   {"", 7},    {"(1,2,3,4)", 7}};
    for (const auto& [word, font] : sizes) {
        EXPECT_EQ(HelpFontForSize(word), font) << word;
    }
    // A rectangle must begin with "(" at its first character. Reading stops at the first field
    // that does not parse and keeps the numbers before it. Blanks and a sign before a number are
    // allowed, and fields past the fourth are ignored. Numbers too large are held at plus or minus
    // kHelpMaxCoordinate.
    const std::pair<const char*, Rect> rects[] = {
        {"(1,2,3,4)", {1, 2, 3, 4}},
        {"( -5, +6,7,8)", {-5, 6, 7, 8}},
        {"(1,2)", {1, 2, 0, 0}},
        {"(1 ,2,3,4)", {1, 0, 0, 0}},
        {"(1,x,3,4)", {1, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {" (1,2,3,4)", {0, 0, 0, 0}},
        {"(1,2,3,4,5)", {1, 2, 3, 4}},
        {"(99999999999999999999999,-99999999999999999999,0,0)",
         {kHelpMaxCoordinate, -kHelpMaxCoordinate, 0, 0}},
    };
    for (const auto& [text, rect] : rects) {
        EXPECT_EQ(ParseHelpRect(text), rect) << text;
    }
}

TEST(HelpText, AFileIsReadWholeUpToItsLimitAndAMissingOneGivesNoTopics) {
    test::TempDir dir;
    // A missing file and a directory both read as no topics.
    EXPECT_THAT(ReadHelpFile(dir / "missing.txt").top.order, IsEmpty());
    EXPECT_THAT(ReadHelpFile(dir.Path().string()).top.order, IsEmpty()) << "a directory";
    // Longer than one read of the reader.
    std::string text = "A\nTEXT\n";
    for (int i = 0; i < 5000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    text += ".\n.\nB\n.\n.\n";
    test::WriteFile(dir / "help.txt", text);
    const HelpParseResult help = ReadHelpFile(dir / "help.txt");
    EXPECT_TRUE(help.valid);
    EXPECT_EQ(Outline(help.top), "A B");
    EXPECT_TRUE(help.top.Find("A")->items.at(0).text.ends_with("line 4999"));

    // Only the first kHelpMaxFileBytes are read: what follows them is not there.
    test::WriteFile(dir / "big.txt", "A\n.\n" + std::string(kHelpMaxFileBytes, '\n') + "B\n.\n.\n");
    const HelpParseResult big = ReadHelpFile(dir / "big.txt");
    EXPECT_FALSE(big.valid);
    EXPECT_EQ(Outline(big.top), "A");
}

// Placing.

HelpItem Text(Rect rect = {}) {
    // A text item with a rectangle that is all zeros unless one is given.
    HelpItem item;
    item.rect = rect;
    item.text = "words";
    return item;
}
HelpItem Picture(const char* file, Rect rect = {}) {
    HelpItem item;
    item.kind = HelpItem::Kind::Image;
    item.image = file;
    item.rect = rect;
    return item;
}

// Texts need 30 pixels at any width; "pic.jpg" is 40 x 25, nothing else loads.
HelpLayout Place(const std::vector<HelpItem>& items, int frameWidth = 500) {
    // Every text measures 30 pixels high at any width. Only "pic.jpg" loads, as 40 x 25; other
    // names report that they failed to load.
    return PlaceHelpItems(
        items, frameWidth, [](const HelpItem&, int) { return 30; },
        [](const std::string& file, int* width, int* height) {
            if (file != "pic.jpg") {
                return false;
            }
            *width = 40;
            *height = 25;
            return true;
        });
}

TEST(HelpText, TextsWithoutRectanglesStackTenPixelsApartAtTheFullWidth) {
    const HelpLayout layout = Place({Text(), Text()});
    // The first text spans 10 to 40. The next starts 10 below that, at 50, and ends at 80, which
    // is the lowest.
    EXPECT_THAT(layout.places, ElementsAre(Rect{0, 10, 500, 40}, Rect{0, 50, 500, 80}));
    EXPECT_EQ(layout.lowest, 80);
}

TEST(HelpText, ItemsArePlacedByTheirRectanglesOrStackedWhereTheyGiveNoHeightOrTop) {
    struct Case {
        const char* what;
        std::vector<HelpItem> items;
        std::vector<Rect> places;
        int lowest;
    };
    const Case cases[] = {
        {"a left edge keeps the width to the frame's right", {Text({20, 0, 0, 0})}, {{20, 10, 500, 40}}, 40},
        {"a given width", {Text({20, 0, 120, 0})}, {{20, 10, 120, 40}}, 40},
        {"a given top places, without stacking",
         {Text(), Text({0, 100, 0, 0})},
         {{0, 10, 500, 40}, {0, 100, 500, 130}},
         130},
        {"a given height with top 0 stays at the top",
         {Text(), Text({0, 0, 0, 15})},
         {{0, 10, 500, 40}, {0, 0, 500, 15}},
         40},
        {"a negative width or height counts as none", {Text({50, 0, 10, -20})}, {{50, 10, 500, 40}}, 40},
        {"a text starting beyond the frame keeps a width", {Text({600, 0, 0, 0})}, {{600, 10, 601, 40}}, 40},
        {"pictures stack at their own size",
         {Text(), Picture("pic.jpg")},
         {{0, 10, 500, 40}, {0, 50, 40, 75}},
         75},
        {"a picture's given width and height",
         {Picture("pic.jpg", {5, 0, 105, 0}), Picture("pic.jpg", {0, 200, 0, 260})},
         {{5, 10, 105, 35}, {0, 200, 40, 260}},
         260},
        {"a picture that cannot be loaded takes no place",
         {Text(), Picture("gone.jpg"), Text()},
         {{0, 10, 500, 40}, {}, {0, 50, 500, 80}},
         80},
        {"rectangles outside the screen",
         {Text({-5000, -5000, -4000, -4990}), Text()},
         {{-5000, -5000, -4000, -4990}, {0, 10, 500, 40}},
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HelpLayout layout = Place(c.items);
        EXPECT_EQ(layout.places, c.places);
        EXPECT_EQ(layout.lowest, c.lowest);
    }
}

TEST(HelpText, ExtremeNumbersAreHeldInsteadOfOverflowing) {
    // Every corner is at the int32 extremes, and fifty stacked texts each measure INT32_MAX high.
    // Sizes, bottoms and lowest must all stay within kHelpMaxExtent.
    HelpItem far = Text({INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN});
    std::vector<HelpItem> items(50, Text({0, 0, 0, 0}));
    items.push_back(far);
    const HelpLayout layout = PlaceHelpItems(
        items, 500, [](const HelpItem&, int) { return INT32_MAX; },
        [](const std::string&, int*, int*) { return false; });
    for (const Rect& place : layout.places) {
        EXPECT_GE(place.Width(), 0);
        EXPECT_GE(place.Height(), 0);
        EXPECT_LE(place.bottom, kHelpMaxExtent);
    }
    // The stacking reaches the cap, so lowest equals kHelpMaxExtent exactly.
    EXPECT_EQ(layout.lowest, kHelpMaxExtent);
}

} // namespace
} // namespace vt2
