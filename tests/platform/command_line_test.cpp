#include "platform/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

TEST(CommandLineTest, SplitsLikeTheClassicRules) {
    const SplitCase cases[] = {
        // The two lines the hub starts the game client with (note the trailing blank).
        {"\"/opt/vt 2/vt2mp\" host h port 21130 city 3 key k ",
         {"/opt/vt 2/vt2mp", "host", "h", "port", "21130", "city", "3", "key", "k"}},
        {"\"/g/vt2mp\" script terall22.vtx ", {"/g/vt2mp", "script", "terall22.vtx"}},
        // The launcher's form: no quotes, '=' inside words.
        {"/inst/vt2h /H=1.2.3.4/P=21130/K=abc", {"/inst/vt2h", "/H=1.2.3.4/P=21130/K=abc"}},
        {"", {}},
        {" \t ", {}},
        {"  prog\ta  \t b", {"prog", "a", "b"}},
        // The program word: quotes group, backslashes are plain, even before a quote.
        {"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}},
        {"pro\"g ram\"x y", {"prog ramx", "y"}},
        // Later words: backslash and quote rules.
        {"p a\\\\b", {"p", "a\\\\b"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p \\\"a", {"p", "\"a"}},
        {"p \\\\\"a b\"", {"p", "\\a b"}},
        {"p \\\\\\\"a", {"p", "\\\"a"}},
        {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},
        {"p \"\" x", {"p", "", "x"}},
        {"p \"unterminated blank", {"p", "unterminated blank"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << "line: [" << c.line << "]";
    }
}

TEST(CommandLineTest, QuotedArgumentsSplitBackToThemselves) {
    // Every string over an alphabet of the characters that matter, up to length 5.
    const char alphabet[] = {'a', ' ', '\t', '"', '\\'};
    std::vector<std::string> samples = {""};
    for (size_t start = 0; start < samples.size() && samples.size() < 4000; ++start) {
        if (samples[start].size() == 5) {
            continue;
        }
        for (char c : alphabet) {
            samples.push_back(samples[start] + c);
        }
    }
    ASSERT_GT(samples.size(), 3000u);
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const std::string line =
            "prog " + QuoteCommandLineArgument(samples[i]) + " " + QuoteCommandLineArgument(samples[i + 1]);
        const std::vector<std::string> expected = {"prog", samples[i], samples[i + 1]};
        ASSERT_EQ(SplitCommandLine(line), expected) << "line: [" << line << "]";
    }
}

} // namespace
} // namespace vt2
