/*
 * Checks that FatalError formats its arguments printf-style, shows the text captioned as an error
 * and ends the process with kFatalExitCode, and that an installed handler receives the formatted
 * text instead.
 */
#include "framework/Fatal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vt2 {
namespace {

TEST(FatalTest, ShowsTheTextCaptionedErrorAndExitsWithThree) {
    // Without a display the message box is written to standard error.
    EXPECT_EXIT(FatalError("Failed to create %s %d", "root gadget", 7),
                ::testing::ExitedWithCode(kFatalExitCode), "Error.*\n?.*Failed to create root gadget 7");
}

TEST(FatalTest, AHandlerSeesTheFormattedTextCutToTheBuffer) {
    std::string seen;
    auto previous = SetFatalErrorHandler([&](const std::string& text) {
        seen = text;
        throw std::runtime_error("left");
    });
    // The 5000-character argument reaches the handler cut to 1023 characters, and the handler's
    // throw brings control back to the test.
    EXPECT_THROW(FatalError("%s", std::string(5000, 'x').c_str()), std::runtime_error);
    EXPECT_EQ(seen, std::string(1023, 'x'));
    // Puts back the handler SetFatalErrorHandler returned, so later tests see the earlier
    // behaviour.
    SetFatalErrorHandler(std::move(previous));
}

} // namespace
} // namespace vt2
