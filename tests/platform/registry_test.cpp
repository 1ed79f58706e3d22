/*
 * Checks the text form of registry documents: FormatRegistryText and ParseRegistryText must carry
 * every byte of names and values through 7-bit text and back. The parser must skip damaged lines,
 * count them and still load the rest. Input past kMaxRegistryFileSize must not be read, and
 * IsValidRegistryKeyPath must keep its path rules. Values are built with two small helpers, and
 * parsed documents are compared with the originals key by key and value by value, in order.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

// Raw bytes become a Binary value, which the formatter writes as hex; the one byte '1' of
// WindowHub comes out as hex:31.
RegistryValue Binary(std::vector<uint8_t> bytes) {
    return {RegistryType::Binary, std::move(bytes)};
}
// A String value holds the text's bytes with no terminator, so String("") has empty data.
RegistryValue String(const std::string& text) {
    return {RegistryType::String, std::vector<uint8_t>(text.begin(), text.end())};
}

// The comparison goes by position, so a parser that reordered keys or values fails even when the
// content matches; ASSERT on each count stops the loops before they index past the shorter list.
void ExpectSameDocument(const RegistryDocument& a, const RegistryDocument& b) {
    ASSERT_EQ(a.keys.size(), b.keys.size());
    for (size_t k = 0; k < a.keys.size(); ++k) {
        EXPECT_EQ(a.keys[k].path, b.keys[k].path);
        ASSERT_EQ(a.keys[k].values.size(), b.keys[k].values.size()) << a.keys[k].path;
        for (size_t v = 0; v < a.keys[k].values.size(); ++v) {
            EXPECT_EQ(a.keys[k].values[v].first, b.keys[k].values[v].first);
            EXPECT_EQ(a.keys[k].values[v].second.type, b.keys[k].values[v].second.type);
            EXPECT_EQ(a.keys[k].values[v].second.data, b.keys[k].values[v].second.data);
        }
    }
}

TEST(RegistryTextTest, EveryByteOfNamesAndValuesSurvivesFormatAndParse) {
    // Each byte value 0..255 appears once, so control characters, quotes, backslashes and bytes
    // above 127 all have to be escaped by the formatter.
    std::vector<uint8_t> allBytes(256);
    std::string allChars(256, '\0');
    for (int i = 0; i < 256; ++i) {
        allBytes[i] = static_cast<uint8_t>(i);
        allChars[i] = static_cast<char>(i);
    }
    RegistryDocument document;
    // The values cover an empty binary value, an empty name with empty string data, and a name
    // holding quotes, '=', a backslash sequence and a newline, none of which may be read back as
    // syntax.
    document.keys.push_back({"SOFTWARE\\Corvane\\VTII32",
                             {{"WindowHub", Binary({'1'})},
                              {"Brand", String("acme \"best\" \\ brand")},
                              {"Login", Binary(allBytes)},
                              {"Empty", Binary({})},
                              {"", String("")},
                              {"odd \"name\" = \\x41\n", String(allChars)}}});
    // This key path contains a space and brackets inside its section header.
    document.keys.push_back({"SOFTWARE\\Corvane\\Other [x]", {{"Directory", String("/opt/vt2")}}});

    const std::string text = FormatRegistryText(document);
    // Only newline and printable ASCII 32..126 may appear, so a tab or a CR in the output also
    // fails.
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(c == '\n' || (byte >= 32 && byte < 127)) << "not 7-bit text: " << int(byte);
    }
    // Pins the exact layout: the path in brackets, one quoted name per line, binary as lowercase
    // hex, and string data with quotes and backslashes escaped.
    EXPECT_NE(text.find("[SOFTWARE\\Corvane\\VTII32]\n\"WindowHub\"=hex:31\n\"Brand\"=\"acme \\\"best\\\" "
                        "\\\\ brand\"\n"),
              std::string::npos)
        << text;
    // Starting at -1 shows that the parser really writes the count instead of leaving it as it
    // was.
    int skipped = -1;
    ExpectSameDocument(ParseRegistryText(text, &skipped), document);
    EXPECT_EQ(skipped, 0);
}

TEST(RegistryTextTest, DamagedLinesAreSkippedAndTheRestLoads) {
    // The 14 skipped lines are Orphan, BadHex, OddHex, Trailing, Unclosed, BadEscape, Junk after,
    // NoType, Bare, the bad path, the value under it, Short, the unclosed header and the value
    // after it; comment lines are not counted.
    const std::string text = "\"Orphan\"=hex:01\n" // a value before any key
                             "[SOFTWARE\\A]\n"
                             "  \"Good\" = hex:0a,0B,ff  \r\n" // blanks and CR are tolerated
                             "\"BadHex\"=hex:0g\n"
                             "\"OddHex\"=hex:123\n"
                             "\"Trailing\"=hex:01,\n"
                             "\"Unclosed=\"x\n"
                             "\"BadEscape\"=\"a\\qb\"\n"
                             "\"Junk after\"=\"x\" y\n"
                             "\"NoType\"=dword:00000001\n"
                             "Bare=1\n"
                             "; a comment\n"
                             "# another\n"
                             "[\\Bad\\Path]\n"
                             "\"LostUnderBadKey\"=hex:01\n"
                             "[software\\a]\n"         // same key, other case: merges
                             "\"good\"=\"replaced\"\n" // same value, other case: later wins
                             "\"Short\"=\"\\x4\"\n"
                             "[Unclosed\n"
                             "\"AfterUnclosedKey\"=hex:02\n";
    int skipped = 0;
    const RegistryDocument document = ParseRegistryText(text, &skipped);
    // Only one key is left: the lower-case header merges into SOFTWARE\A, and the invalid and
    // unclosed headers add nothing.
    ASSERT_EQ(document.keys.size(), 1u);
    const auto& key = document.keys[0];
    EXPECT_EQ(key.path, "SOFTWARE\\A");
    ASSERT_EQ(key.values.size(), 1u);
    // The name keeps its first spelling, while the type and data come from the later "good" line.
    EXPECT_EQ(key.values[0].first, "Good");
    EXPECT_EQ(key.values[0].second.type, RegistryType::String);
    EXPECT_EQ(key.values[0].second.data, std::vector<uint8_t>({'r', 'e', 'p', 'l', 'a', 'c', 'e', 'd'}));
    EXPECT_EQ(skipped, 14);
}

TEST(RegistryTextTest, OnlyTheFirstFourMebibytesAreRead) {
    std::string text = "[K]\n\"Kept\"=hex:01\n";
    // The Big line alone is longer than kMaxRegistryFileSize, so the limit falls inside it;
    // neither it nor Beyond, which lies wholly past the limit, is loaded.
    text += "\"Big\"=hex:" + std::string(kMaxRegistryFileSize, '0') + "\n\"Beyond\"=hex:02\n";
    // Called without the skipped-count pointer, which is therefore optional.
    const RegistryDocument document = ParseRegistryText(text);
    ASSERT_EQ(document.keys.size(), 1u);
    ASSERT_EQ(document.keys[0].values.size(), 1u);
    EXPECT_EQ(document.keys[0].values[0].first, "Kept");
}

TEST(RegistryTextTest, KeyPathRules) {
    // A path must be non-empty, must not start or end with a backslash, and must not contain a
    // newline or NUL; spaces and ']' are allowed.
    EXPECT_TRUE(IsValidRegistryKeyPath("SOFTWARE\\Corvane\\VTII32"));
    EXPECT_TRUE(IsValidRegistryKeyPath("a b]c"));
    EXPECT_FALSE(IsValidRegistryKeyPath(""));
    EXPECT_FALSE(IsValidRegistryKeyPath("\\SOFTWARE"));
    EXPECT_FALSE(IsValidRegistryKeyPath("SOFTWARE\\"));
    EXPECT_FALSE(IsValidRegistryKeyPath("a\nb"));
    // The explicit length 3 keeps the NUL inside the string instead of ending it there.
    EXPECT_FALSE(IsValidRegistryKeyPath(std::string("a\0b", 3)));
}

} // namespace
} // namespace vt2
