#pragma once

// The help pages' text file ("help.txt"): topics, each either a page of items
// (texts and pictures) or a list of sub-topics shown as a row of tabs.
//
//   Welcome                      a topic: its items follow, up to "."
//   TEXT BIG (10,10,0,0)         a text: size word, rectangle, then its lines
//   Welcome to the hub           (joined with line feeds) up to a line that
//   .                            is "." or begins with ". "
//   IMAGE playup.jpg (10,0,0,0)  a picture: file name, rectangle
//   .                            the end of the topic's items
//   Lobby TABS                   a topic of sub-topics: a topic list of its
//   Chat                         own, up to "."
//   ...
//   .
//   .                            the end of the top-level list
//
// Lines end with CR, LF or CR LF; leading blanks are skipped and blank lines
// too (a text's lines included). A line splits like a "game.cfg" line into a
// first word and the rest, so topic names are single words. A name that comes
// again extends the topic of that name. Size words: "SMALL", "NORMAL", "BIG",
// "TABLE" (fonts 5, 7, 8 and 1 of the standard table), anything else is
// "NORMAL". A rectangle is "(left,top,right,bottom)"; missing numbers are 0.
//
// A line that is none of what its place allows makes the file invalid: the
// reading stops there and keeps everything read before it (the topic being
// read included). The end of the file ends whatever was open.
//
// The file may come from anywhere (a server can send files to the game
// directory), so what it can make the hub build is bounded: reading also
// stops, keeping what it has, at a nesting of sub-topics deeper than
// kHelpMaxDepth, at a list's topic beyond kHelpMaxTopics (kHelpMaxTotalTopics
// in the whole file) or a topic's item beyond kHelpMaxItems, and after
// kHelpMaxFileBytes; a text keeps the lines
// that fit in kHelpMaxTextBytes; numbers are held to +/- kHelpMaxCoordinate so
// that no size computed from them can overflow.

#include "device/Geometry.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

inline constexpr int kHelpMaxDepth = 8;
inline constexpr size_t kHelpMaxTopics = 100;
inline constexpr size_t kHelpMaxTotalTopics = 2000;
inline constexpr size_t kHelpMaxItems = 1000;
inline constexpr size_t kHelpMaxTextBytes = 64u << 10;
inline constexpr size_t kHelpMaxFileBytes = 1u << 20;
inline constexpr int kHelpMaxCoordinate = 30000;

// Fonts of the standard table for the size words.
inline constexpr int kHelpFontSmall = 5;
inline constexpr int kHelpFontNormal = 7;
inline constexpr int kHelpFontBig = 8;
inline constexpr int kHelpFontTable = 1;

struct HelpItem {
    enum class Kind { Text, Image };
    Kind kind = Kind::Text;
    // As written: left, top, right, bottom; 0 where not given.
    Rect rect{0, 0, 0, 0};
    // Text: the text and its font number; Image: the picture's file name.
    std::string text;
    int font = kHelpFontNormal;
    std::string image;
};

struct HelpTopic {
    std::string name;
    // Declared with "TABS": shown as a row of sub-topic tabs.
    bool hasTabs = false;
    std::vector<HelpItem> items;
    // Sub-topics by name (byte-wise order) and the order in which their names first came.
    std::map<std::string, HelpTopic> subTopics;
    std::vector<std::string> order;

    // The sub-topic of that name, or null.
    const HelpTopic* Find(std::string_view topicName) const;
    // The sub-topic at a place of the order, or null.
    const HelpTopic* At(size_t index) const;
};

struct HelpParseResult {
    // The file's topics as sub-topics of an unnamed top.
    HelpTopic top;
    // The whole text was read (false: reading stopped early, see errorLine).
    bool valid = true;
    // The 1-based line where reading stopped; 0 when it did not stop.
    int errorLine = 0;
};

// Font number of a size word.
int HelpFontForSize(std::string_view sizeWord);
// "(%d,%d,%d,%d)" as a scanner reads it: numbers after the first that are
// missing (or not numbers) stay 0; held to +/- kHelpMaxCoordinate.
Rect ParseHelpRect(std::string_view text);

HelpParseResult ParseHelpText(std::string_view text);
// Reads and parses a help file, found like every data file of the hub: a
// bare name in the game directory, then the shipped data, then the archives
// (framework/Resource.h); a name with a separator is a path. A file that
// cannot be read gives no topics (and is not valid); only its first
// kHelpMaxFileBytes are read.
HelpParseResult ReadHelpFile(const std::string& name);

// Placing a page's items, in file order, in a frame of a width:
//  - a text is r - l wide, or from l to the frame's right edge when that is
//    not positive; r - l or b - t below 0 count as 0;
//  - a picture is its own size, unless r - l or b - t is positive (then that
//    width or height);
//  - an item's height is b - t, or, when that is 0, the text's needed height
//    (the picture's own). In that case a top of 0 stacks the item
//    kHelpStackGap pixels below the lowest item placed so far (the first
//    below the frame's top edge).
// Positions are held to kHelpMaxExtent. A picture that cannot be loaded takes
// no place (its rectangle is empty and it moves nothing).
inline constexpr int kHelpStackGap = 10;
inline constexpr int kHelpMaxExtent = 1 << 20;

struct HelpLayout {
    // One rectangle per item, in the frame's coordinates.
    std::vector<Rect> places;
    // The bottom of the lowest item (0 for none).
    int lowest = 0;
};

// The height a text needs at a width in its font.
using HelpTextMeasure = std::function<int(const HelpItem& text, int width)>;
// A picture's own size; false when it cannot be loaded.
using HelpImageMeasure = std::function<bool(const std::string& file, int* width, int* height)>;

HelpLayout PlaceHelpItems(const std::vector<HelpItem>& items, int frameWidth,
                          const HelpTextMeasure& measureText, const HelpImageMeasure& measureImage);

} // namespace vt2
