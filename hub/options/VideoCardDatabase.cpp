/*
 * Reads a list of video card records from a string, a file or a resource; each record opens with
 * NEW_CARD and closes with END_CARD. All three sources feed lines to one Reader, which fills an
 * open VideoCard and appends it to the database only at END_CARD. Feature keywords set booleans
 * through the member pointers in kFeatures.
 */
#include "hub/options/VideoCardDatabase.h"

#include "framework/Resource.h"
#include "hub/options/GameConfig.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace vt2 {

namespace {

// A feature's keyword with the two fields it sets: the value's truth goes to
// the first, its opposite to the second (a plain feature has no second).
struct Feature {
    const char* keyword;
    bool VideoCard::*field;
    bool VideoCard::*opposite;
};

// Example: DEFAULT_8BITTEXTURES with value 0 sets default8Bit false and default16Bit true, while
// DEFAULT_FOG sets only defaultFog.
constexpr Feature kFeatures[] = {
    {"DEFAULT_HIRESTEXTURES", &VideoCard::defaultHires, &VideoCard::defaultLores},
    {"DISABLE_HIRESTEXTURES", &VideoCard::hiresDisabled, &VideoCard::loresDisabled},
    {"DEFAULT_8BITTEXTURES", &VideoCard::default8Bit, &VideoCard::default16Bit},
    {"DISABLE_8BITTEXTURES", &VideoCard::eightBitDisabled, &VideoCard::sixteenBitDisabled},
    {"DEFAULT_FOG", &VideoCard::defaultFog, nullptr},
    {"DISABLE_FOG", &VideoCard::fogDisabled, nullptr},
    {"DEFAULT_DYNAMICLIGHTING", &VideoCard::defaultDynamicLighting, nullptr},
    {"DISABLE_DYNAMICLIGHTING", &VideoCard::dynamicLightingDisabled, nullptr},
    {"DEFAULT_SKYDOME", &VideoCard::defaultSkyDome, nullptr},
    {"DISABLE_SKYDOME", &VideoCard::skyDomeDisabled, nullptr},
    {"DEFAULT_FILTER", &VideoCard::defaultFilter, nullptr},
    {"DISABLE_FILTER", &VideoCard::filterDisabled, nullptr},
};

} // namespace

// Only "TRUE" in any case, or exactly "1", counts as true; "yes" or "2" gives false.
bool VideoCardTruth(std::string_view value) {
    return EqualsNoCase(value, "TRUE") || value == "1";
}

// Takes the file one line at a time, keeping the record that is open.
class VideoCardDatabase::Reader {
public:
    explicit Reader(std::vector<VideoCard>& cards) : m_cards(cards) {}

    void Line(std::string_view line) {
        line = line.substr(0, kGameConfigLineMax);
        // The three-character view includes the NUL, so a line stops at CR, LF or an embedded NUL.
        line = line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3)));
        if (line.empty()) {
            return;
        }
        std::string_view keyword, value;
        SplitConfigLine(line, &keyword, &value);
        if (keyword == "NEW_CARD") {
            // A record left open before is dropped with its lines.
            m_open.emplace();
            return;
        }
        // Lines outside a record, whether before the first NEW_CARD or after an END_CARD, are
        // ignored; a record that is never closed is never added.
        if (!m_open) {
            return;
        }
        if (keyword == "END_CARD") {
            m_cards.push_back(std::move(*m_open));
            m_open.reset();
        } else if (keyword == "NAME") {
            m_open->name = std::string(value);
        } else if (keyword == "ENUM") {
            m_open->number = ConfigNumber(value);
        } else {
            for (const Feature& feature : kFeatures) {
                // A keyword that matches no entry changes nothing.
                if (keyword == feature.keyword) {
                    const bool truth = VideoCardTruth(value);
                    m_open.value().*feature.field = truth;
                    if (feature.opposite != nullptr) {
                        m_open.value().*feature.opposite = !truth;
                    }
                    break;
                }
            }
        }
    }

private:
    std::vector<VideoCard>& m_cards;
    std::optional<VideoCard> m_open;
};

void VideoCardDatabase::Parse(std::string_view text) {
    m_cards.clear();
    Reader reader(m_cards);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        reader.Line(text.substr(0, end));
        // A last line without a newline is still read; cards from an earlier load were cleared
        // first.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

// Appends to m_cards without clearing it; Load and LoadResource clear it beforehand. limit caps
// the number of bytes taken from the file.
bool VideoCardDatabase::Read(std::FILE* file, uint64_t limit) {
    // One line of memory at a time, whatever the file's size.
    Reader reader(m_cards);
    std::string line;
    bool more = true;
    while (more) {
        line.clear();
        int c = EOF;
        while (limit > 0 && (c = std::getc(file)) != EOF) {
            --limit;
            if (c == '\n') {
                break;
            }
            // A line longer than kGameConfigLineMax is cut, but the rest of it is still read and
            // dropped up to the newline.
            if (line.size() < kGameConfigLineMax) {
                line.push_back(static_cast<char>(c));
            }
        }
        // Reading stops once the limit is used up or getc hits end of file or an error; the last
        // line, possibly empty, is still passed on.
        more = limit > 0 && c != EOF;
        reader.Line(line);
    }
    // A read error drops every card, including those read before it.
    if (std::ferror(file) != 0) {
        m_cards.clear();
        return false;
    }
    return true;
}

bool VideoCardDatabase::Load(const std::string& path) {
    m_cards.clear();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    const bool read = Read(file, UINT64_MAX);
    std::fclose(file);
    return read;
}

bool VideoCardDatabase::LoadResource(std::string_view name) {
    m_cards.clear();
    uint32_t size = 0;
    std::FILE* file = OpenResource(name, &size);
    if (file == nullptr) {
        return false;
    }
    // size caps the read at the resource's own bytes.
    const bool read = Read(file, size);
    CloseResource(file);
    return read;
}

const VideoCard* VideoCardDatabase::Find(std::string_view name) const {
    for (const VideoCard& card : m_cards) {
        // Returns the first exact, case-sensitive match; the pointer lasts until the next load
        // clears m_cards.
        if (card.name == name) {
            return &card;
        }
    }
    return nullptr;
}

} // namespace vt2
