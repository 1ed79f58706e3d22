#pragma once

// Line styles the server defines ("FS") and lays its lines out with: a style
// is a list of items, each written as a short descriptor such as "-2cPY2"
//
//   [width] [alignment] kind [colour [size]]
//
//   width      a signed number, decimal, octal (leading 0) or hexadecimal
//              (leading 0x); none means the rest of the line (kRestOfLine)
//   alignment  L C R l c r  (codes 0..5; none: 0)
//   kind       B T N t P C M I b v c E  (see TabItemKind)
//   colour     W R G B Y P C w r g b y p c  (codes 0..13; none: white)
//   size       1 2 3 4 5 @  (sizes 1..6; none: 3)
//
// A descriptor that does not parse keeps what was read up to the fault
// (the rest stays at the defaults); the style takes the item all the same.
//
// Also here: how wide an item is on a line, the colours and fonts the codes
// stand for, and the picture fields of picture items.

#include "device/Colour.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

// Item kinds, by their number; the letter and the fields each consumes are in
// the comments.
enum TabItemKind : int32_t {
    kTabButton = 0,        // B  2: label, button name
    kTabText = 1,          // T  1
    kTabNumber = 2,        // N  1
    kTabTime = 3,          // t  1: "m:ss" counts down, anything else is text
    kTabPlayer = 4,        // P  1: a player's name ("player" button)
    kTabClan = 5,          // C  1: a clan's name ("clan" button)
    kTabHelpPicture = 6,   // M  3: picture, button name, help text
    kTabPicture = 7,       // I  1: picture
    kTabPictureButton = 8, // b  2: picture, button name
    kTabCombo = 9,         // v  3: combo name, list name, shown text
    kTabChoice = 10,       // c  3: as v, with the mode flag set
    kTabTextInput = 11,    // E  2: input name, initial text
};
inline constexpr int kTabItemKindCount = 12;

// The width that means "the rest of the line".
inline constexpr int32_t kRestOfLine = -999;

struct TabDataItem {
    int32_t kind = kTabText;
    int32_t alignment = 0;
    int32_t width = 100;
    int32_t colour = 0;
    int32_t size = 3;
    friend bool operator==(const TabDataItem&, const TabDataItem&) = default;
};

// Parses one descriptor into item (whose fields start at the defaults
// above). False when it is invalid; item then holds what was read before the
// fault.
bool ParseTabDataItem(std::string_view descriptor, TabDataItem* item);

// Fields an item of this kind takes (0 for a kind outside the table).
int TabItemFieldCount(int32_t kind);

class TabDataStyle {
public:
    TabDataStyle() = default;
    explicit TabDataStyle(std::vector<TabDataItem> items);

    // Every descriptor becomes an item, also after an invalid one (which
    // is kept as far as it parsed, with a diagnostic trace and nothing more).
    static TabDataStyle Parse(std::span<const std::string_view> descriptors);
    static TabDataStyle Parse(std::initializer_list<std::string_view> descriptors) {
        return Parse(std::span<const std::string_view>(descriptors.begin(), descriptors.size()));
    }

    const std::vector<TabDataItem>& Items() const { return m_items; }
    // The fields a line of this style takes: the sum over its items.
    int FieldCount() const { return m_fieldCount; }

    friend bool operator==(const TabDataStyle&, const TabDataStyle&) = default;

private:
    std::vector<TabDataItem> m_items;
    int m_fieldCount = 0;
};

// Styles are shared: the hub's table and every line built from a style hold
// the same unchanging object, and a new definition of the name makes a new one.
using SharedTabStyle = std::shared_ptr<const TabDataStyle>;

// The width in pixels the width rule gives an item, on a line of total
// pixels of which earlier items used `used`:
//   width >= 1000   width - 1000 pixels
//   kRestOfLine     total - used while at least 16 pixels are left, else
//                   (total - 1) / 100
//   otherwise       (total - 1) * width / 100: a percentage of the line;
//                   negative ones mean "the content and that much more"
// The result is kept within +-kMaxTabItemWidth, so that no item, however
// wide the server asks for it, takes the line's geometry past what an int holds.
inline constexpr int kMaxTabItemWidth = 1 << 16;
int TabItemWidth(int32_t width, int total, int used);

// The colour of a colour code. False, with the internal error text in
// *error and white in *colour, for a code outside 0..13.
bool TabColour(int32_t code, Colour* colour, std::string* error);
// The font of a text size: 1 "helv11", 2 "helv13", 3 "helv17", 4 "helv22",
// 5 "helv29", 6 "helv15". False, with the internal error text in *error
// and the font of size 3 in *font, for any other size.
bool TabFont(int32_t size, std::string* font, std::string* error);

// The time a field of kind t shows: minutes, ':' and two digits, nothing
// else; false for anything that is no such time (it shows as text).
bool ParseTabTime(std::string_view field, int* seconds);

// A picture field: a file name, or a file name, '*' and the picture's
// width, height, byte size and checksum ("%dx%d,%ld,%lu"), so that the hub
// can tell whether its copy is the right one before it shows it.
struct TabPicture {
    std::string file;
    // Set by the '*' form (sizes outside 0..kMaxTabPictureSide are unknown).
    bool sized = false;
    int width = 0;
    int height = 0;
    // Set by the '*' form when size and checksum could be read.
    bool checked = false;
    uint32_t size = 0;
    uint32_t checksum = 0;
};
inline constexpr int kMaxTabPictureSide = 4096;
TabPicture ParseTabPicture(std::string_view field);

} // namespace vt2
