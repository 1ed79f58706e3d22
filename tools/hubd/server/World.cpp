/*
 * Parses the world text that scripts the server's replies into named sections of message and
 * directive lines, plus a checked list of arenas, and expands $variables in fields. World::Parse
 * reads line by line: a [kind] or [kind name] header opens a section, lines under [arenas] become
 * Arena records, '@' lines become directives and other lines become messages split at '|'. The
 * result replaces the stored world only when every line parses, so a failed parse keeps the
 * previous world. Find then looks up a section by kind and name with fallbacks, and Substitute
 * fills in values at send time.
 */
#include "tools/hubd/server/World.h"

#include "platform/Text.h"
#include "tools/hubd/server/Wire.h"

#include <cctype>
#include <set>

namespace vt2::hubd {

namespace {

const std::set<std::string, std::less<>> kKinds = {"lobby",  "welcome", "button", "tab", "player",
                                                   "clan",   "city",    "signup", "ob",  "edit",
                                                   "sector", "combo",   "arenas"};
const std::set<std::string, std::less<>> kDirectives = {"arenas", "probe", "files", "train", "pilots"};

// Blank means space or TAB only; an all-blank input gives an empty view.
std::string_view Trim(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end + 1 - start);
}

// Fields separated by '|', blanks around each trimmed; "\|" is a bar and
// "\\" a backslash inside a field.
std::vector<std::string> SplitBars(std::string_view line) {
    std::vector<std::string> fields;
    std::string raw;
    std::vector<bool> escaped; // keeps escaped blanks from being trimmed
    auto finish = [&]() {
        size_t start = 0;
        while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t') && !escaped[start]) {
            ++start;
        }
        size_t end = raw.size();
        while (end > start && (raw[end - 1] == ' ' || raw[end - 1] == '\t') && !escaped[end - 1]) {
            --end;
        }
        fields.push_back(raw.substr(start, end - start));
        raw.clear();
        escaped.clear();
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '|' || line[i + 1] == '\\')) {
            raw += line[++i];
            escaped.push_back(true);
        } else if (c == '|') {
            finish();
        } else {
            raw += c;
            escaped.push_back(false);
        }
    }
    finish();
    return fields;
}

// Digits only after an optional minus; then the length cap of 10 characters keeps the value well
// inside long long before the range check.
bool ParseInt(std::string_view text, long long low, long long high, int* value) {
    text = Trim(text);
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') {
            return false;
        }
    }
    if (text.size() > 10) {
        return false;
    }
    const long long v = ParseNumber(text);
    if (v < low || v > high) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

bool ParseSlots(std::string_view text, TeamSlots* slots) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    return ParseInt(text.substr(0, slash), 0, 99, &slots->players) &&
           ParseInt(text.substr(slash + 1), 0, 99, &slots->open);
}

bool ParseArena(const std::vector<std::string>& f, Arena* arena, std::string* why) {
    if (f.size() != 13) {
        *why = "an arena has 13 fields: number | type | name | red | green | blue | black | state | "
               "type text | countdown | city | rules | level";
        return false;
    }
    if (!ParseInt(f[0], 0, 999999, &arena->number)) {
        *why = "arena number must be 0..999999";
        return false;
    }
    // The type is a single letter: n, t or m.
    if (f[1].size() != 1 || std::string_view("ntm").find(f[1][0]) == std::string_view::npos) {
        *why = "arena type must be n (four teams), t (two teams) or m (campaign)";
        return false;
    }
    arena->type = f[1][0];
    arena->name = f[2];
    for (int t = 0; t < 4; ++t) {
        if (!ParseSlots(f[3 + t], &arena->teams[t])) {
            *why = "team slots are written players/open, each 0..99";
            return false;
        }
    }
    if (arena->type == 't' &&
        (arena->teams[2].players + arena->teams[2].open + arena->teams[3].players + arena->teams[3].open !=
         0)) {
        *why = "a two-team arena has only red and green; write 0/0 for blue and black";
        return false;
    }
    arena->state = f[7];
    arena->typeText = f[8];
    // Zero is rejected separately because the range -1..86400 would otherwise accept it.
    if (!ParseInt(f[9], -1, 86400, &arena->countdown) || arena->countdown == 0) {
        *why = "countdown is seconds 1..86400, or -1 for none";
        return false;
    }
    if (!ParseInt(f[10], -1, 999999, &arena->city)) {
        *why = "city must be a number";
        return false;
    }
    arena->rules = f[11];
    arena->level = f[12];
    return true;
}

} // namespace

bool World::Parse(std::string_view text, std::string* error) {
    std::map<std::string, std::vector<WorldItem>> sections;
    std::vector<Arena> arenas;
    std::string current;
    bool inSection = false;
    int lineNumber = 0;
    // Every error names the 1-based line it stopped on, counting blank and comment lines.
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };

    size_t pos = 0;
    // The <= lets a final line without a line feed be read; the breaks on end == text.size() end
    // the loop after it.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Accepts CRLF files by dropping the carriage return before trimming.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') {
            if (end == text.size()) {
                break;
            }
            continue;
        }
        if (trimmed.size() > kMaxLine) {
            return fail("line too long");
        }
        if (trimmed[0] == '[') {
            if (trimmed.back() != ']') {
                return fail("a section header is [kind] or [kind name]");
            }
            const std::string_view inner = Trim(trimmed.substr(1, trimmed.size() - 2));
            const size_t blank = inner.find_first_of(" \t");
            // Kinds and names are lower-cased, so [City Paris] and [city paris] are the same
            // section and count as a duplicate.
            const std::string kind = ToLowerAscii(inner.substr(0, blank));
            if (kKinds.count(kind) == 0) {
                return fail("unknown section kind '" + kind + "'");
            }
            current = kind;
            if (blank != std::string_view::npos) {
                current += ' ';
                current += ToLowerAscii(Trim(inner.substr(blank)));
            }
            if (sections.count(current) != 0) {
                return fail("section [" + std::string(inner) + "] appears twice");
            }
            // Creating the entry now makes an empty section exist and be found, and lets a
            // repeated header be caught.
            sections[current];
            inSection = true;
        } else if (!inSection) {
            return fail("text before the first section");
        } else if (current == "arenas") {
            Arena arena;
            std::string why;
            if (!ParseArena(SplitBars(trimmed), &arena, &why)) {
                return fail(why);
            }
            // Duplicate arena numbers are checked by a linear scan over the arenas already read.
            for (const Arena& other : arenas) {
                if (other.number == arena.number) {
                    return fail("arena " + std::to_string(arena.number) + " appears twice");
                }
            }
            arenas.push_back(std::move(arena));
        } else if (trimmed[0] == '@') {
            WorldItem item;
            item.directive = true;
            item.line = lineNumber;
            const size_t blank = trimmed.find_first_of(" \t");
            // Example: "@files a | b" gives the name "files" and the fields "a" and "b"; with no
            // blank the whole rest is the name.
            item.name = ToLowerAscii(trimmed.substr(1, blank == std::string_view::npos ? blank : blank - 1));
            if (kDirectives.count(item.name) == 0) {
                return fail("unknown directive @" + item.name);
            }
            if (blank != std::string_view::npos) {
                item.fields = SplitBars(Trim(trimmed.substr(blank)));
            }
            if (item.name == "pilots" && (item.fields.empty() || item.fields[0].empty())) {
                return fail("@pilots needs the message to send for each pilot");
            }
            sections[current].push_back(std::move(item));
        } else {
            WorldItem item;
            item.line = lineNumber;
            item.fields = SplitBars(trimmed);
            // SplitBars always returns at least one field, so fields[0] exists; it is empty when
            // the line starts with '|'.
            if (item.fields[0].empty()) {
                return fail("a message starts with its tag");
            }
            if (item.fields.size() > kMaxFields) {
                return fail("more than 32 fields");
            }
            sections[current].push_back(std::move(item));
        }
        if (end == text.size()) {
            break;
        }
    }
    // Stored only after the whole text parsed; any earlier return leaves the previous sections and
    // arenas untouched.
    m_sections = std::move(sections);
    m_arenas = std::move(arenas);
    return true;
}

// Lookup order for kind "city" and name "Paris": [city paris], then [city *], then plain [city];
// null when none exists. An empty name goes straight to the plain section.
const std::vector<WorldItem>* World::Find(std::string_view kind, std::string_view name) const {
    std::string key(kind);
    if (!name.empty()) {
        auto it = m_sections.find(key + " " + ToLowerAscii(name));
        if (it != m_sections.end()) {
            return &it->second;
        }
        it = m_sections.find(key + " *");
        if (it != m_sections.end()) {
            return &it->second;
        }
    }
    auto it = m_sections.find(key);
    return it != m_sections.end() ? &it->second : nullptr;
}

std::string Substitute(std::string_view field, const WorldVars& vars) {
    std::string out;
    size_t i = 0;
    while (i < field.size()) {
        const char c = field[i];
        if (c != '$') {
            out += c;
            ++i;
            continue;
        }
        // "$$" writes one dollar sign, so a literal "$name" can be written as "$$name".
        if (i + 1 < field.size() && field[i + 1] == '$') {
            out += '$';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < field.size() && (std::isalnum(static_cast<unsigned char>(field[j])) != 0)) {
            ++j;
        }
        auto it = vars.find(field.substr(i + 1, j - i - 1));
        // An unknown name or a '$' followed by no letters or digits is copied through unchanged.
        // With name set to Ann, "$name!" gives "Ann!" and "$nobody" stays "$nobody".
        if (j > i + 1 && it != vars.end()) {
            out += it->second;
        } else {
            out.append(field.substr(i, j - i));
        }
        // A bare '$' advances one character so the next character is read normally.
        i = j == i + 1 ? i + 1 : j;
    }
    return out;
}

} // namespace vt2::hubd
