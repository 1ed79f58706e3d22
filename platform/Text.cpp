/*
 * ASCII-only case folding and case-insensitive comparison. FoldLower and FoldUpper change only the
 * letters A to Z and a to z, so bytes 128 and above, including every byte of a multi-byte UTF-8
 * letter, compare and convert unchanged.
 */
#include "platform/Text.h"

namespace vt2 {

namespace {
unsigned char FoldLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
unsigned char FoldUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
} // namespace

// Compares the common prefix by the difference of folded bytes. When one string is a prefix of the
// other, the shorter sorts first: "abc" against "ABCd" gives -1.
int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int ca = FoldLower(static_cast<unsigned char>(a[i]));
        int cb = FoldLower(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca - cb;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The size test comes first, so strings of different lengths skip the byte loop.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        c = static_cast<char>(FoldUpper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        c = static_cast<char>(FoldLower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace vt2
