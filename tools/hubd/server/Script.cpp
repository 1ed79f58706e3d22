/*
 * Turns scenario script text into ScriptStep records and decides whether a client line's fields
 * match an expect pattern. ParseScript walks the text line by line and skips blank lines and lines
 * starting with '#'. It splits the command from the rest at the first blank or TAB, and fills in
 * fields or a millisecond value according to the command. It assigns *steps only after every line
 * parsed, so on an error the caller's vector is left untouched. The scenario runner calls
 * MatchesPattern for each line the client sends.
 */
#include "tools/hubd/server/Script.h"

#include "tools/hubd/server/Wire.h"

namespace vt2::hubd {

namespace {

// The longest wait a script may ask for; longer values are typing errors.
constexpr uint64_t kMaxScriptMs = 600000;

} // namespace

bool ParseScript(std::string_view text, std::vector<ScriptStep>* steps, std::string* error) {
    std::vector<ScriptStep> parsed;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        // The number counts every physical line, comments and blanks included, so error messages
        // point at the right line of the file.
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const size_t first = line.find_first_not_of(" \t");
        // A line is a comment only when '#' is its first non-blank character.
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        line.remove_prefix(first);
        // The length limit applies after the leading blanks are removed.
        if (line.size() > kMaxLine) {
            *error = "line " + std::to_string(number) + ": too long";
            return false;
        }
        const size_t gap = line.find_first_of(" \t");
        const std::string_view command = line.substr(0, gap);
        const std::string_view rest =
            gap == std::string_view::npos ? std::string_view() : line.substr(gap + 1);
        ScriptStep step;
        step.line = number;
        auto bad = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (command == "expect" || command == "send") {
            step.kind = command == "expect" ? ScriptStep::Kind::Expect : ScriptStep::Kind::Send;
            // A bare "expect" or "send" with no separator is rejected, but "send " with an empty
            // rest passes and gives the fields SplitFields makes of nothing.
            if (gap == std::string_view::npos) {
                return bad(std::string(command) + " needs at least one field");
            }
            step.fields = SplitFields(rest);
        } else if (command == "sleep" || command == "timeout") {
            step.kind = command == "sleep" ? ScriptStep::Kind::Sleep : ScriptStep::Kind::Timeout;
            uint64_t ms = 0;
            std::string_view value = rest;
            // Trailing blanks are trimmed so that "sleep 200 " still parses.
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.remove_suffix(1);
            }
            // For example, "sleep 700000" is rejected because it is above 600000, and "sleep" with
            // no value fails because the value is empty.
            if (!ParseUnsigned(value, &ms) || ms > kMaxScriptMs) {
                return bad(std::string(command) + " needs milliseconds (0.." + std::to_string(kMaxScriptMs) +
                           ")");
            }
            step.ms = static_cast<uint32_t>(ms);
        } else if (command == "close") {
            step.kind = ScriptStep::Kind::Close;
        } else {
            return bad("unknown command '" + std::string(command) + "'");
        }
        parsed.push_back(std::move(step));
    }
    *steps = std::move(parsed);
    return true;
}

// "*" matches any single field, and a final "**" allows any number of extra fields, including
// none. The pattern {V,*,**} matches {V,47} and {V,47,x}, but not {V}, because 1 field is fewer
// than the 2 required. A lone {**} matches every line.
bool MatchesPattern(const std::vector<std::string>& pattern, const std::vector<std::string>& fields) {
    size_t count = pattern.size();
    const bool rest = count > 0 && pattern.back() == "**";
    if (rest) {
        --count;
        if (fields.size() < count) {
            return false;
        }
    } else if (fields.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (pattern[i] != "*" && pattern[i] != fields[i]) {
            return false;
        }
    }
    return true;
}

} // namespace vt2::hubd
