/*
 * Parses help text into a tree of HelpTopic nodes and lays out a page's items. ParseHelpText runs
 * a line-by-line state machine over LineReader with three states: topic lists, a topic's items and
 * a text's lines. It uses AddTopic to create or extend topics under the innermost open list and
 * ParseHelpRect for rectangles, and it stops at the first line it cannot accept. PlaceHelpItems
 * turns each item's written rectangle into a frame position and leaves measuring texts and
 * pictures to the caller. ReadHelpFile loads a resource and hands its bytes to the parser.
 */
#include "hub/options/HelpText.h"

#include "framework/Resource.h"
#include "hub/options/GameConfig.h"

#include <algorithm>
#include <cstdio>

namespace vt2 {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view SkipLeadingBlanks(std::string_view line) {
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    return line;
}

// Control lines (names, TEXT, IMAGE, ".") are read without trailing blanks, so
// that an editor's stray space does not turn ". " into an unknown word.
std::string_view TrimTrailingBlanks(std::string_view line) {
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

// A "%d" of the scanner: blanks, an optional sign, at least one digit. The
// value is held to the coordinate limit instead of overflowing.
bool ScanNumber(std::string_view text, size_t& pos, int& value) {
    size_t i = pos;
    // Every whitespace character that %d would skip is skipped, so "( 5,6)" still reads 5 and 6.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return false;
    }
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping at each digit keeps magnitude bounded: "99999999999" reads as 30000 and
        // "-40000" as -30000, with no overflow.
        magnitude = std::min<long long>(magnitude * 10 + (text[i] - '0'), kHelpMaxCoordinate);
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    // pos advances only on success, so a failed scan leaves it where the number was expected.
    pos = i;
    return true;
}

// The lines of the text: each CR, LF or CR LF ends one.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool Next(std::string_view& line) {
        if (m_pos >= m_text.size()) {
            return false;
        }
        const size_t end = m_text.find_first_of("\r\n", m_pos);
        if (end == std::string_view::npos) {
            line = m_text.substr(m_pos);
            m_pos = m_text.size();
        } else {
            line = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 1;
            // A CR directly followed by LF is one line end; a lone CR or LF ends a line by itself,
            // so "a\r\rb" gives a, an empty line, then b.
            if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') {
                ++m_pos;
            }
        }
        // Counting returned lines makes m_number the 1-based number of the line just read.
        ++m_number;
        return true;
    }
    int Number() const { return m_number; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    int m_number = 0;
};

// The topic of that name in the list, added when new; null when it would be
// one too many for the list or for the file (total counts the file's topics).
HelpTopic* AddTopic(HelpTopic& list, std::string_view name, size_t& total) {
    // An existing name is returned before the limits are checked, so repeating a name extends its
    // topic even when the list or the file is full.
    const auto found = list.subTopics.find(std::string(name));
    if (found != list.subTopics.end()) {
        return &found->second;
    }
    if (list.order.size() >= kHelpMaxTopics || total >= kHelpMaxTotalTopics) {
        return nullptr;
    }
    ++total;
    // std::map nodes do not move on insertion, so the pointer kept in the parser's list stack and
    // items target stays valid as topics are added.
    HelpTopic& topic = list.subTopics[std::string(name)];
    topic.name = std::string(name);
    list.order.push_back(topic.name);
    return &topic;
}

} // namespace

const HelpTopic* HelpTopic::Find(std::string_view topicName) const {
    const auto it = subTopics.find(std::string(topicName));
    return it == subTopics.end() ? nullptr : &it->second;
}

const HelpTopic* HelpTopic::At(size_t index) const {
    // An index past the end of order gives null; otherwise the name at that place is looked up.
    return index < order.size() ? Find(order[index]) : nullptr;
}

int HelpFontForSize(std::string_view sizeWord) {
    if (sizeWord == "SMALL") {
        return kHelpFontSmall;
    }
    if (sizeWord == "BIG") {
        return kHelpFontBig;
    }
    if (sizeWord == "TABLE") {
        return kHelpFontTable;
    }
    return kHelpFontNormal;
}

Rect ParseHelpRect(std::string_view text) {
    int values[4] = {0, 0, 0, 0};
    size_t pos = 0;
    // Without a leading "(" nothing is scanned and all four values stay 0.
    if (pos < text.size() && text[pos] == '(') {
        ++pos;
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                // No blanks are skipped before a comma, so "(5 ,6)" stops after 5 and gives
                // {5,0,0,0}.
                if (pos >= text.size() || text[pos] != ',') {
                    break;
                }
                ++pos;
            }
            if (!ScanNumber(text, pos, values[i])) {
                break;
            }
        }
    }
    return Rect{values[0], values[1], values[2], values[3]};
}

HelpParseResult ParseHelpText(std::string_view text) {
    HelpParseResult result;
    // Marking the unnamed top as tabbed makes a HelpDisplay of it show the file's topics as a tab
    // row.
    result.top.hasTabs = true;

    enum class State { Topics, Items, Text };
    State state = State::Topics;
    // The topic lists open, outermost first; the items' topic and the text being read.
    std::vector<HelpTopic*> lists = {&result.top};
    HelpTopic* itemsOf = nullptr;
    std::string* textOf = nullptr;
    // The text has no room for its next line: the rest of its lines are skipped.
    bool textFull = false;
    size_t topics = 0;

    LineReader reader(text);
    std::string_view raw;
    // The loop ends when the top-level list's "." pops the last open list; any text after that
    // line is not read.
    while (!lists.empty()) {
        if (!reader.Next(raw)) {
            // The end of the file ends whatever was open; what it held stays.
            result.valid = false;
            result.errorLine = reader.Number() + 1;
            return result;
        }
        const std::string_view content = SkipLeadingBlanks(raw);
        if (content.empty()) {
            continue;
        }
        if (state == State::Text) {
            // Text lines keep their trailing blanks; only "." or a line starting ". " ends the
            // text, so ".x" is a text line.
            if (content == "." || content.starts_with(". ")) {
                state = State::Items;
            } else if (!textFull) {
                // Example: with 65530 of 65536 bytes held, a 10-byte line needs 11 (with its line
                // feed) against room 6. That sets textFull, and each later line of this text is
                // skipped, even a shorter one.
                const size_t room = kHelpMaxTextBytes - textOf->size();
                const size_t need = content.size() + (textOf->empty() ? 0 : 1);
                if (need > room) {
                    textFull = true;
                } else {
                    if (!textOf->empty()) {
                        textOf->push_back('\n');
                    }
                    textOf->append(content);
                }
            }
            continue;
        }

        const std::string_view line = TrimTrailingBlanks(content);
        std::string_view word, rest;
        SplitConfigLine(line, &word, &rest);
        bool known = false;
        if (state == State::Topics) {
            if (line == ".") {
                lists.pop_back();
                known = true;
            } else if (rest.empty()) {
                itemsOf = AddTopic(*lists.back(), word, topics);
                state = State::Items;
                known = itemsOf != nullptr;
            } else if (rest == "TABS" && static_cast<int>(lists.size()) <= kHelpMaxDepth) {
                if (HelpTopic* topic = AddTopic(*lists.back(), word, topics)) {
                    topic->hasTabs = true;
                    lists.push_back(topic);
                    known = true;
                }
            }
        } else if (line == ".") {
            state = State::Topics;
            itemsOf = nullptr;
            known = true;
        } else if ((word == "TEXT" || word == "IMAGE") && itemsOf->items.size() < kHelpMaxItems) {
            std::string_view first, rectText;
            SplitConfigLine(rest, &first, &rectText);
            HelpItem item;
            item.rect = ParseHelpRect(rectText);
            if (word == "TEXT") {
                item.kind = HelpItem::Kind::Text;
                item.font = HelpFontForSize(first);
                state = State::Text;
                textFull = false;
            } else {
                item.kind = HelpItem::Kind::Image;
                item.image = std::string(first);
            }
            itemsOf->items.push_back(std::move(item));
            // textOf is re-taken after each push_back because the push may move the vector's
            // elements.
            textOf = &itemsOf->items.back().text;
            known = true;
        }
        if (!known) {
            result.valid = false;
            // The error line is the current line; every topic and item read before it stays in the
            // result.
            result.errorLine = reader.Number();
            return result;
        }
    }
    return result;
}

HelpLayout PlaceHelpItems(const std::vector<HelpItem>& items, int frameWidth,
                          const HelpTextMeasure& measureText, const HelpImageMeasure& measureImage) {
    // Sums are formed in long long and clamped to +/- kHelpMaxExtent, so adding coordinates and
    // sizes cannot overflow int.
    const auto clamp = [](long long value) {
        return static_cast<int>(std::clamp<long long>(value, -kHelpMaxExtent, kHelpMaxExtent));
    };
    HelpLayout layout;
    layout.places.reserve(items.size());
    for (const HelpItem& item : items) {
        const Rect& r = item.rect;
        const int givenWidth = std::max(0, clamp(static_cast<long long>(r.right) - r.left));
        const int givenHeight = std::max(0, clamp(static_cast<long long>(r.bottom) - r.top));
        int width = givenWidth;
        int height = givenHeight;
        if (item.kind == HelpItem::Kind::Text) {
            if (width == 0) {
                // Example: frame 400 wide, left 10, right 0 gives width 390; a left at or past the
                // frame's edge still gets width 1.
                width = std::max(1, clamp(static_cast<long long>(frameWidth) - r.left));
            }
            if (height == 0) {
                height = std::clamp(measureText(item, width), 0, kHelpMaxExtent);
            }
        } else {
            int ownWidth = 0, ownHeight = 0;
            if (!measureImage(item.image, &ownWidth, &ownHeight)) {
                // An unloadable picture gets an empty rectangle and leaves lowest unchanged, so
                // later items stack as if it were absent.
                layout.places.push_back(Rect{});
                continue;
            }
            width = width != 0 ? width : std::clamp(ownWidth, 0, kHelpMaxExtent);
            height = height != 0 ? height : std::clamp(ownHeight, 0, kHelpMaxExtent);
        }
        const int left = clamp(r.left);
        // Example: a first item (10,0,0,0) measured 40 high lands at top 10, bottom 50; the next
        // such item lands at top 60.
        const int top = givenHeight == 0 && r.top == 0
                            ? clamp(static_cast<long long>(layout.lowest) + kHelpStackGap)
                            : clamp(r.top);
        const int bottom = clamp(static_cast<long long>(top) + height);
        layout.places.push_back(Rect{left, top, clamp(static_cast<long long>(left) + width), bottom});
        layout.lowest = std::max(layout.lowest, bottom);
    }
    return layout;
}

HelpParseResult ReadHelpFile(const std::string& name) {
    uint32_t size = 0;
    std::FILE* file = OpenResource(name, &size);
    if (file == nullptr) {
        HelpParseResult none;
        none.top.hasTabs = true;
        none.valid = false;
        return none;
    }
    // An archive member is read to its own end only; a loose file to its end.
    std::string text(std::min<size_t>(size, kHelpMaxFileBytes), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    CloseResource(file);
    return ParseHelpText(text);
}

} // namespace vt2
