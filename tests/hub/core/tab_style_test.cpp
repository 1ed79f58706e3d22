// Line styles as the server writes them: item descriptors, the width
// rule, colour and size codes, time fields and picture fields.

#include "hub/core/TabDataStyle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using ::testing::MatchesRegex;

// Each case gives a descriptor, whether it parses, and the item it leaves. The width is read as a
// C integer: a leading space and sign are taken, "0x" or "0X" means hexadecimal, a leading 0
// octal, and values past the int range stop at INT_MAX or INT_MIN. An optional alignment letter
// follows, then the kind, then an optional colour letter and size. A letter that can be an
// alignment is read as one first, which is why "C" alone has no kind.
TEST(TabStyleTest, ItemDescriptors) {
    struct Case {
        const char* descriptor;
        bool valid;
        TabDataItem item; // kind, alignment, width, colour, size
    };
    // The item a bare "T" gives: alignment 0, the rest of the line, colour 0 and size 3. Any field
    // the parse never reaches keeps these values.
    const TabDataItem rest{kTabText, 0, kRestOfLine, 0, 3};
    for (const Case& c : std::vector<Case>{
             {"-2cPY2", true, {kTabPlayer, 4, -2, 4, 2}},
             {"lTW2", true, {kTabText, 3, kRestOfLine, 0, 2}},
             {"T", true, rest},
             {"1cTY2", true, {kTabText, 4, 1, 4, 2}},
             {"35lCC2", true, {kTabClan, 3, 35, 6, 2}},
             {"1000lvW2", true, {kTabCombo, 3, 1000, 0, 2}},
             {" +12RB", true, {kTabButton, 2, 12, 0, 3}},
             {"010T", true, {kTabText, 0, 8, 0, 3}},    // octal
             {"0x1fT", true, {kTabText, 0, 31, 0, 3}},  // hexadecimal
             {"0X10Lt", true, {kTabTime, 0, 16, 0, 3}}, // hexadecimal, upper-case X
             {"-0x10lE", true, {kTabTextInput, 3, -16, 0, 3}},
             {"0x10B", false, {kTabText, 0, 0x10B, 0, 3}}, // hexadecimal digits take B, C and E
             {"0TW", true, {kTabText, 0, 0, 0, 3}},
             {"TW@", true, {kTabText, 0, kRestOfLine, 0, 6}},
             {"RMc5", true, {kTabHelpPicture, 2, kRestOfLine, 13, 5}},
             {"bp1", true, {kTabPictureButton, 0, kRestOfLine, 12, 1}},
             {"Iy4", true, {kTabPicture, 0, kRestOfLine, 11, 4}},
             {"cN", true, {kTabNumber, 4, kRestOfLine, 0, 3}},
             {"Cc", true, {kTabChoice, 1, kRestOfLine, 0, 3}}, // an alignment comes first when it can
             {"CCc", true, {kTabClan, 1, kRestOfLine, 13, 3}},
             {"C", false, {kTabText, 1, kRestOfLine, 0, 3}}, // an alignment, and no kind after it
             {"c", false, {kTabText, 4, kRestOfLine, 0, 3}},
             {"LC", true, {kTabClan, 0, kRestOfLine, 0, 3}},
             {"0x7fffffffT", true, {kTabText, 0, INT_MAX, 0, 3}},
             {"-2147483648T", true, {kTabText, 0, INT_MIN, 0, 3}},
             {"99999999999T", true, {kTabText, 0, INT_MAX, 0, 3}}, // stops at the limit
             {"-99999999999T", true, {kTabText, 0, INT_MIN, 0, 3}},
             // Invalid: kept as far as they parsed, the rest at the defaults.
             {"", false, rest},
             {"12", false, {kTabText, 0, 12, 0, 3}},
             {"5X", false, {kTabText, 0, 5, 0, 3}},
             {"-T", false, rest},                    // a sign without digits is no number
             {"0xT", false, {kTabText, 0, 0, 0, 3}}, // "0", then 'x' is no kind
             {"09T", false, {kTabText, 0, 0, 0, 3}}, // octal stops at 9
             {"lZ", false, {kTabText, 3, kRestOfLine, 0, 3}},
             {"PQ", false, {kTabPlayer, 0, kRestOfLine, 0, 3}},
             {"PY7", false, {kTabPlayer, 0, kRestOfLine, 4, 3}},
             {"PY2x", false, {kTabPlayer, 0, kRestOfLine, 4, 2}},
             {"T @", false, rest},
             {"B\n", false, {kTabButton, 0, kRestOfLine, 0, 3}},
         }) {
        // A fresh item for each case, so for an invalid descriptor the expected item also shows
        // which fields were set before parsing stopped: "PY2x" keeps its colour and size although
        // the trailing "x" fails it.
        TabDataItem item;
        EXPECT_EQ(ParseTabDataItem(c.descriptor, &item), c.valid) << '"' << c.descriptor << '"';
        EXPECT_EQ(item, c.item) << '"' << c.descriptor << '"';
    }
}

// FieldCount adds up the fields taken by every item's kind, invalid items included, so "7?" still
// counts as a text of one field.
TEST(TabStyleTest, AStyleKeepsEveryItemAndCountsTheFieldsTheyTake) {
    const TabDataStyle chat = TabDataStyle::Parse({"-2cPY2", "lTW2"});
    EXPECT_EQ(chat.Items().size(), 2u);
    EXPECT_EQ(chat.FieldCount(), 2);
    // One item of every kind, then an invalid one (a text of width 7): 2 + 1 +
    // 1 + 1 + 1 + 1 + 3 + 1 + 2 + 3 + 3 + 2 + 1 fields.
    const TabDataStyle all =
        TabDataStyle::Parse({"B", "T", "N", "t", "P", "LC", "M", "I", "b", "v", "Lc", "E", "7?"});
    ASSERT_EQ(all.Items().size(), 13u);
    EXPECT_EQ(all.FieldCount(), 22);
    EXPECT_EQ(all.Items().back(), (TabDataItem{kTabText, 0, 7, 0, 3}));
    // Thirty-one text-input items of 2 fields each give 62. The views point into descriptors,
    // which stays alive through the Parse call.
    std::vector<std::string> descriptors(31, "1000lEW2");
    std::vector<std::string_view> views(descriptors.begin(), descriptors.end());
    EXPECT_EQ(TabDataStyle::Parse(views).FieldCount(), 62);
    EXPECT_EQ(TabItemFieldCount(12), 0);
    EXPECT_EQ(TabItemFieldCount(-1), 0);
}

TEST(TabStyleTest, WidthRule) {
    struct Case {
        int32_t width;
        int total, used;
        int pixels;
    };
    // Positive widths below 1000 are percentages of total - 1, truncated toward zero, and used
    // plays no part: 50 of 505 is 504 * 50 / 100 = 252. Widths from 1000 up are pixels over 1000,
    // so 1250 gives 250. The rest of the line is total - used while that is at least 16, otherwise
    // (total - 1) / 100, so 490 used gives 5. Results are clamped to plus or minus
    // kMaxTabItemWidth, even where total - used falls outside the int range.
    for (const Case& c : std::vector<Case>{
             {1000, 505, 0, 0}, // a zero-pixel rule
             {1250, 505, 40, 250},
             {kRestOfLine, 505, 0, 505},
             {kRestOfLine, 505, 489, 16}, // the last 16 pixels still count as room
             {kRestOfLine, 505, 490, 5},  // no room: (505 - 1) / 100
             {kRestOfLine, 505, 900, 5},
             {kRestOfLine, 0, 0, 0}, // (0 - 1) / 100 truncates to 0
             {kRestOfLine, -300, 0, -3},
             {50, 505, 0, 252},
             {35, 439, 100, 153},
             {1, 505, 0, 5},
             {0, 505, 0, 0},
             {-2, 505, 0, -10}, // the content and 2 % of the line
             {-101, 505, 0, -509},
             {999, 505, 0, 5034},
             {INT_MAX, 505, 0, kMaxTabItemWidth},
             {INT_MIN, 505, 0, -kMaxTabItemWidth},
             {INT_MAX / 2, INT_MAX, 0, kMaxTabItemWidth},
             {kRestOfLine, INT_MAX, INT_MIN, kMaxTabItemWidth},
         }) {
        EXPECT_EQ(TabItemWidth(c.width, c.total, c.used), c.pixels)
            << c.width << " of " << c.total << ", " << c.used;
    }
}

// Colour codes 0 to 13 and sizes 1 to 6 are the accepted ranges. Code 0's white and size 3's
// helv17 are also what a bad code falls back to.
TEST(TabStyleTest, ColourAndSizeCodes) {
    const Colour colours[] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},     {0, 0, 255},  {255, 255, 0},
                              {255, 0, 255},   {0, 255, 255}, {127, 127, 127}, {127, 0, 0},  {0, 127, 0},
                              {0, 0, 127},     {127, 63, 0},  {127, 0, 127},   {0, 127, 127}};
    for (int code = 0; code < 14; ++code) {
        Colour colour;
        std::string error;
        EXPECT_TRUE(TabColour(code, &colour, &error));
        EXPECT_EQ(colour, colours[code]) << code;
    }
    const char* fonts[] = {"helv11", "helv13", "helv17", "helv22", "helv29", "helv15"};
    for (int size = 1; size <= 6; ++size) {
        std::string font, error;
        EXPECT_TRUE(TabFont(size, &font, &error));
        EXPECT_EQ(font, fonts[size - 1]) << size;
    }
    // Codes outside the tables are internal errors; the item still shows.
    for (int code : {14, -1, INT_MIN}) {
        // Preset to a colour outside the table, so the test shows that a failed lookup overwrites
        // it with white.
        Colour colour{1, 2, 3};
        std::string error;
        EXPECT_FALSE(TabColour(code, &colour, &error));
        EXPECT_THAT(error, MatchesRegex("TabDataStyle,[0-9]+: Invalid Color Code " + std::to_string(code)));
        EXPECT_EQ(colour, (Colour{255, 255, 255}));
    }
    for (int size : {0, 7, INT_MAX}) {
        std::string font, error;
        EXPECT_FALSE(TabFont(size, &font, &error));
        // MatchesRegex must match the whole text, so the font message is expected to end in a line
        // feed and the colour message is not.
        EXPECT_THAT(error,
                    MatchesRegex("TabDataStyle,[0-9]+: Invalid FontSize " + std::to_string(size) + "\n"));
        EXPECT_EQ(font, "helv17");
    }
}

// A time is minutes, a colon and exactly two digits of seconds, which may exceed 59: "1:75" is 60
// + 75 = 135. Minutes may have leading zeros but no sign or space. 35791393:59 is 2147483639, just
// under INT_MAX, while 99999999999 minutes is refused.
TEST(TabStyleTest, TimeFields) {
    struct Case {
        const char* field;
        int seconds; // -1: no time
    };
    for (const Case& c : std::vector<Case>{{"0:59", 59},
                                           {"12:34", 754},
                                           {"5:00", 300},
                                           {"0:00", 0},
                                           {"1:75", 135},
                                           {"007:01", 421},
                                           {"35791393:59", 35791393 * 60 + 59},
                                           {"12:5", -1},
                                           {"12:345", -1},
                                           {":30", -1},
                                           {"1:3x", -1},
                                           {"-1:30", -1},
                                           {" 1:30", -1},
                                           {"1:30 ", -1},
                                           {"1::30", -1},
                                           {"a:30", -1},
                                           {"99999999999:00", -1},
                                           {"", -1}}) {
        // Preset to -1; the value is compared only when the parse reports a time.
        int seconds = -1;
        const bool time = ParseTabTime(c.field, &seconds);
        EXPECT_EQ(time, c.seconds >= 0) << c.field;
        if (time) {
            EXPECT_EQ(seconds, c.seconds) << c.field;
        }
    }
}

// A picture field is a file name, optionally followed by "*WxH" and then ",size,checksum". The
// name ends at the first '*', so "a*b*16x8" keeps "a" and its size part fails. Spaces may come
// before each number, and text after the checksum is ignored. The checksum spans the whole
// uint32_t range, and 4294967296 drops the check but keeps the size. A failed size part drops the
// check too.
TEST(TabStyleTest, PictureFields) {
    struct Case {
        const char* field;
        const char* file;
        bool sized;
        int width, height;
        bool checked;
        uint32_t size, checksum;
    };
    for (const Case& c : std::vector<Case>{
             {"flag.bmp", "flag.bmp", false, 0, 0, false, 0, 0},
             {"flag.bmp*16x8,300,1234", "flag.bmp", true, 16, 8, true, 300, 1234},
             {"flag.bmp* 16x 8, 300,4294967295", "flag.bmp", true, 16, 8, true, 300, 4294967295u},
             {"flag.bmp*16x8,300,1234 and more", "flag.bmp", true, 16, 8, true, 300, 1234},
             {"flag.bmp*16x8", "flag.bmp", true, 16, 8, false, 0, 0},
             {"flag.bmp*16x8,-1,5", "flag.bmp", true, 16, 8, false, 0, 0},
             {"flag.bmp*16x8,1,4294967296", "flag.bmp", true, 16, 8, false, 0, 0},
             {"flag.bmp*16x8,1,-1", "flag.bmp", true, 16, 8, false, 0, 0},
             {"flag.bmp*-1x5,1,1", "flag.bmp", false, 0, 0, false, 0, 0},
             {"flag.bmp*5000x5,1,1", "flag.bmp", false, 0, 0, false, 0, 0},
             {"flag.bmp*16,8", "flag.bmp", false, 0, 0, false, 0, 0},
             {"*16x8,1,1", "", true, 16, 8, true, 1, 1},
             {"a*b*16x8", "a", false, 0, 0, false, 0, 0},
             {"../up.bmp*1x1,1,1", "../up.bmp", true, 1, 1, true, 1, 1},
         }) {
        const TabPicture p = ParseTabPicture(c.field);
        EXPECT_EQ(p.file, c.file) << c.field;
        EXPECT_EQ(p.sized, c.sized) << c.field;
        EXPECT_EQ(p.checked, c.checked) << c.field;
        // Width and height are compared only when sized is expected, and size and checksum only
        // when checked is.
        if (c.sized) {
            EXPECT_EQ(p.width, c.width) << c.field;
            EXPECT_EQ(p.height, c.height) << c.field;
        }
        if (c.checked) {
            EXPECT_EQ(p.size, c.size) << c.field;
            EXPECT_EQ(p.checksum, c.checksum) << c.field;
        }
    }
}

} // namespace
} // namespace vt2
