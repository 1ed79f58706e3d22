/*
 * Implements the hub's TAB-separated line format and the small encodings it carries: splitting and
 * joining fields, case-insensitive tag matching, lenient and strict decimal parsing, the
 * rotate-and-XOR file checksum, padded Base64, the four team colours, file-name vetting and
 * escaping for the transcript. The functions are stateless and share nothing; callers pick the
 * strict or lenient parser depending on whether the value is trusted.
 */
#include "tools/hubd/server/Wire.h"

#include "platform/Text.h"

#include <cctype>
#include <limits>

namespace vt2::hubd {

// N tabs always give N+1 fields: an empty line gives one empty field and "a\t" gives "a" and "".
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string JoinLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += '\t';
        }
        line += fields[i];
    }
    line += '\n';
    return line;
}

// Extra fields after the tag are allowed; fewer fields than words is a mismatch.
bool HasTag(const std::vector<std::string>& fields, std::initializer_list<const char*> words) {
    if (fields.size() < words.size()) {
        return false;
    }
    size_t i = 0;
    for (const char* word : words) {
        if (!EqualsNoCase(fields[i++], word)) {
            return false;
        }
    }
    return true;
}

long long ParseNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits stop being added once value reaches this limit, so value*10+9 can never overflow and
    // negating the result is always safe.
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 10;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < kLimit) {
            value = value * 10 + (text[i] - '0');
        }
        ++i;
    }
    return negative ? -value : value;
}

bool ParseUnsigned(std::string_view text, uint64_t* value) {
    // At most 19 digits: 9,999,999,999,999,999,999 is below 2^64, so the loop cannot overflow.
    if (text.empty() || text.size() > 19) {
        return false;
    }
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *value = v;
    return true;
}

// Passing a previous result as start continues the checksum over the next chunk. Example: bytes 01
// 02 from 0 give 0x01, then rotate to 0x02 and XOR 0x02, which is 0.
uint32_t FileChecksum(const uint8_t* data, size_t size, uint32_t start) {
    uint32_t value = start;
    for (size_t i = 0; i < size; ++i) {
        value = ((value << 1) | (value >> 31)) ^ data[i];
    }
    return value;
}

std::string Base64Encode(const uint8_t* data, size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    // Whole three-byte groups become four characters; the one or two leftover bytes are handled
    // after the loop.
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (size - i == 1) {
        uint32_t v = uint32_t{data[i]} << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

int TeamIndex(std::string_view colour) {
    static const char* const kNames[] = {"red", "green", "blue", "black"};
    for (int i = 0; i < 4; ++i) {
        if (EqualsNoCase(colour, kNames[i])) {
            return i;
        }
    }
    return -1;
}

const char* TeamName(int team) {
    static const char* const kNames[] = {"red", "green", "blue", "black"};
    // Out-of-range teams, including -1 from TeamIndex, print as "none".
    return team >= 0 && team < 4 ? kNames[team] : "none";
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes 33..126 exclude space and control and all non-ASCII bytes, so a name is one
        // printable token.
        if (u < 33 || u > 126 || c == '/' || c == '\\' || c == ':') {
            return false;
        }
    }
    return true;
}

std::string EscapeForLog(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (u < 32 || u > 126) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace vt2::hubd
