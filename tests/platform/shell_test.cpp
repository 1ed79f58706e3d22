/*
 * Lists addresses with whether IsOpenableWebAddress accepts them. Only http or https, in any
 * letter case, with a non-empty host after "//" pass, and a space in the path is allowed. Other
 * schemes, a leading space or dash, newline or DEL characters, an empty string and addresses with
 * no scheme are refused.
 */
#include "platform/Shell.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

TEST(ShellTest, OnlyHttpAndHttpsAddressesAreOpenable) {
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/a/b?c=d#e", true},
        {"HTTPS://Example.COM", true},
        {"http://example.com/with space", true},
        {"http://", false},
        {"https:///path", false},
        {"http:/example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"httpx://example.com", false},
        {" http://example.com", false},
        {"-http://example.com", false},
        {"http://example.com/\nsecond", false},
        {"http://exa\x7fmple.com", false},
        {"", false},
        {"example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOpenableWebAddress(c.url), c.openable) << c.url;
    }
}

} // namespace
} // namespace vt2
