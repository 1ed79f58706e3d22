/*
 * Turns style descriptors into items and item codes into layout values. ParseTabDataItem walks a
 * descriptor left to right with one cursor: an optional width through ReadWidth, then letters
 * looked up by their position in the letter tables, so each letter's index becomes the stored
 * code. Parse keeps every item, even after an invalid descriptor, and the constructor sums the
 * per-kind field counts once. TabItemWidth, TabColour, TabFont, ParseTabTime and ParseTabPicture
 * share no state with parsing; ParseTabPicture uses ScanNumber and Expect, which move a shared
 * cursor only when they succeed.
 */
#include "hub/core/TabDataStyle.h"

#include "platform/Trace.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace vt2 {

namespace {

// The source name the internal error texts carry.
constexpr const char kSource[] = "TabDataStyle";

// A letter's position in each table is the code stored in the item, so this order must follow
// TabItemKind: 'N' at index 2 becomes kTabNumber.
constexpr char kKindLetters[] = "BTNtPCMIbvcE";
// Upper-case letters give codes 0..2 and lower-case 3..5.
constexpr char kAlignLetters[] = "LCRlcr";
constexpr char kColourLetters[] = "WRGBYPCwrgbypc";
// Indexed by kind; each entry must match the field count in the TabItemKind comments, e.g. kind 6
// ('M') takes 3.
constexpr int kFieldCounts[kTabItemKindCount] = {2, 1, 1, 1, 1, 1, 3, 1, 2, 3, 3, 2};

// Indexed by colour code in the same order as kColourLetters, so both tables need the same 14
// entries.
constexpr Colour kColours[] = {
    {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255},
    {127, 127, 127}, {127, 0, 0}, {0, 127, 0}, {0, 0, 127}, {127, 63, 0},  {127, 0, 127}, {0, 127, 127},
};
static_assert(std::size(kColours) == 14);

// Fonts by text size 1..6.
constexpr const char* kSizeFonts[] = {"helv11", "helv13", "helv17", "helv22", "helv29", "helv15"};

// The position of c in letters (without the terminating zero), or -1.
int IndexOf(const char* letters, char c) {
    // strchr finds the terminating zero when asked for '\0', which would return the table's length
    // as a valid index. next() yields '\0' past the end of a descriptor, so without this check a
    // missing letter would count as a match.
    if (c == '\0') {
        return -1;
    }
    const char* at = std::strchr(letters, c);
    return at != nullptr ? static_cast<int>(at - letters) : -1;
}

// The same six characters isspace accepts in the C locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // A non-digit gets 99, so any "< base" test fails for every base up to 16.
    return 99;
}

// A number as strtol reads it with base 0: white space, a sign, then "0x"
// and hexadecimal digits, "0" and octal digits, or decimal digits. Returns
// the characters read (0 when there is no number: nothing is consumed); the
// value stops at the limits of a 32-bit int.
size_t ReadWidth(std::string_view text, int32_t* value) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // "0x" counts only when a hex digit follows, so "0xT" reads just the "0" (octal) and stops at
    // 'x', as strtol does.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        DigitValue(text[i + 2]) < 16) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == '0') {
        // The leading 0 is also read as a digit, so "0" alone gives 0 with one character consumed.
        base = 8;
    }
    const size_t digitsStart = i;
    int64_t magnitude = 0;
    // Negatives may reach 2147483648 so that negating gives INT32_MIN; e.g. "99999999999" stops at
    // INT32_MAX.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    while (i < text.size() && DigitValue(text[i]) < base) {
        // Clamping at each step keeps magnitude at most 2^31, so magnitude * base stays far inside
        // int64.
        magnitude = std::min(magnitude * base + DigitValue(text[i]), limit);
        ++i;
    }
    // Spaces or a sign without digits consume nothing: for "-T" the caller then meets '-' as a
    // letter and rejects the descriptor.
    if (i == digitsStart) {
        return 0;
    }
    *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return i;
}

} // namespace

bool ParseTabDataItem(std::string_view descriptor, TabDataItem* item) {
    // Example "-2cPY2": width -2, then 'c' alignment 4, 'P' kind 4, 'Y' colour 4, '2' size 2.
    size_t at = ReadWidth(descriptor, &item->width);
    if (at == 0) {
        item->width = kRestOfLine;
    }
    auto next = [&]() { return at < descriptor.size() ? descriptor[at] : '\0'; };
    if (const int alignment = IndexOf(kAlignLetters, next()); alignment >= 0) {
        item->alignment = alignment;
        ++at;
    }
    const int kind = IndexOf(kKindLetters, next());
    if (kind < 0) {
        return false;
    }
    item->kind = kind;
    ++at;
    // Ending after the kind sets colour and size explicitly, overwriting whatever item held
    // before.
    if (at == descriptor.size()) {
        item->colour = 0;
        item->size = 3;
        return true;
    }
    const int colour = IndexOf(kColourLetters, next());
    if (colour < 0) {
        return false;
    }
    item->colour = colour;
    ++at;
    if (at == descriptor.size()) {
        item->size = 3;
        return true;
    }
    // '1'..'5' give sizes 1..5 and '@' gives 6.
    const char size = next();
    if (size >= '1' && size <= '5') {
        item->size = size - '0';
    } else if (size == '@') {
        item->size = 6;
    } else {
        return false;
    }
    ++at;
    // Anything after the size makes the descriptor invalid, although every field has already been
    // stored.
    return at == descriptor.size();
}

int TabItemFieldCount(int32_t kind) {
    return kind >= 0 && kind < kTabItemKindCount ? kFieldCounts[kind] : 0;
}

// The field count is summed once here, so FieldCount is constant time; the items cannot change
// afterwards.
TabDataStyle::TabDataStyle(std::vector<TabDataItem> items) : m_items(std::move(items)) {
    for (const TabDataItem& item : m_items) {
        m_fieldCount += TabItemFieldCount(item.kind);
    }
}

TabDataStyle TabDataStyle::Parse(std::span<const std::string_view> descriptors) {
    std::vector<TabDataItem> items;
    items.reserve(descriptors.size());
    for (std::string_view descriptor : descriptors) {
        TabDataItem item;
        // The partly read item is still pushed, so the item count always equals the descriptor
        // count.
        if (!ParseTabDataItem(descriptor, &item)) {
            Trace("Error in format string\n");
        }
        items.push_back(item);
    }
    return TabDataStyle(std::move(items));
}

// Examples with total 801: width 1050 gives 50; width 50 gives 400. With total 800 and
// kRestOfLine: used 700 gives 100, but used 790 (less than 16 left) gives 799 / 100 = 7. The int64
// arithmetic keeps (total - 1) * width from overflowing before the clamp.
int TabItemWidth(int32_t width, int total, int used) {
    int64_t w;
    if (width >= 1000) {
        w = static_cast<int64_t>(width) - 1000;
    } else if (width == kRestOfLine) {
        w = used <= static_cast<int64_t>(total) - 16 ? static_cast<int64_t>(total) - used
                                                     : (static_cast<int64_t>(total) - 1) / 100;
    } else {
        w = (static_cast<int64_t>(total) - 1) * width / 100;
    }
    return static_cast<int>(std::clamp<int64_t>(w, -kMaxTabItemWidth, kMaxTabItemWidth));
}

bool TabColour(int32_t code, Colour* colour, std::string* error) {
    if (code >= 0 && code < static_cast<int32_t>(std::size(kColours))) {
        *colour = kColours[code];
        return true;
    }
    char text[80];
    // __LINE__ puts this line's position into the text, so moving the code changes the error text.
    std::snprintf(text, sizeof text, "%s,%d: Invalid Color Code %d", kSource, __LINE__, code);
    *error = text;
    *colour = kColours[0];
    return false;
}

bool TabFont(int32_t size, std::string* font, std::string* error) {
    if (size >= 1 && size <= static_cast<int32_t>(std::size(kSizeFonts))) {
        *font = kSizeFonts[size - 1];
        return true;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%s,%d: Invalid FontSize %d\n", kSource, __LINE__, size);
    *error = text;
    *font = kSizeFonts[2];
    return false;
}

bool ParseTabTime(std::string_view field, int* seconds) {
    const size_t colon = field.find(':');
    // find takes the first colon, and exactly two characters must follow it: "12:05" passes, while
    // "5:7" and "1:2:3" fail.
    if (colon == 0 || colon == std::string_view::npos || field.size() != colon + 3) {
        return false;
    }
    int64_t minutes = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (field[i] < '0' || field[i] > '9') {
            return false;
        }
        minutes = minutes * 10 + (field[i] - '0');
        // The limit keeps minutes * 60 + 59 within int: at most 35791393 minutes, i.e. 2147483639
        // seconds.
        if (minutes > INT_MAX / 60 - 1) {
            return false; // no count-down lasts that long; show the text
        }
    }
    const char tens = field[colon + 1];
    const char ones = field[colon + 2];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') {
        return false;
    }
    *seconds = static_cast<int>(minutes * 60 + (tens - '0') * 10 + (ones - '0'));
    return true;
}

namespace {

// A number as scanf's %d / %ld / %lu take it: white space, a sign, decimal
// digits. False without digits or beyond [low, high].
bool ScanNumber(std::string_view text, size_t* at, int64_t low, int64_t high, int64_t* value) {
    // *at is written back only on success, so a failed scan leaves the cursor where it was.
    size_t i = *at;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    int64_t magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Clamping at INT64_MAX / 16 keeps the multiply by 10 from overflowing, and a clamped
        // value still lies above every high bound used here.
        magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - '0'), INT64_MAX / 16);
        ++i;
    }
    if (i == start) {
        return false;
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < low || v > high) {
        return false;
    }
    *value = v;
    *at = i;
    return true;
}

bool Expect(std::string_view text, size_t* at, char c) {
    if (*at < text.size() && text[*at] == c) {
        ++*at;
        return true;
    }
    return false;
}

} // namespace

TabPicture ParseTabPicture(std::string_view field) {
    TabPicture picture;
    const size_t star = field.find('*');
    // substr with npos takes the whole field when there is no '*'.
    picture.file = std::string(field.substr(0, star));
    if (star == std::string_view::npos) {
        return picture;
    }
    // Each part is tried only if the one before it succeeded. "map*64x32,1024,99" sets sized and
    // checked; "map*64x32" sets only sized; "map*64x5000" sets neither and keeps just the file
    // name.
    const std::string_view rest = field.substr(star + 1);
    size_t at = 0;
    // int64 holds every value up to UINT32_MAX, so the range checks can happen before narrowing.
    int64_t width = 0, height = 0, size = 0, checksum = 0;
    if (!ScanNumber(rest, &at, 0, kMaxTabPictureSide, &width) || !Expect(rest, &at, 'x') ||
        !ScanNumber(rest, &at, 0, kMaxTabPictureSide, &height)) {
        return picture;
    }
    // sized stays set even when the size and checksum part that follows fails to parse.
    picture.sized = true;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    if (Expect(rest, &at, ',') && ScanNumber(rest, &at, 0, UINT32_MAX, &size) && Expect(rest, &at, ',') &&
        ScanNumber(rest, &at, 0, UINT32_MAX, &checksum)) {
        picture.checked = true;
        picture.size = static_cast<uint32_t>(size);
        picture.checksum = static_cast<uint32_t>(checksum);
    }
    return picture;
}

} // namespace vt2
