// The size texts of the download pop-up, around each of their steps.

#include "hub/views/DownloadPopup.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

TEST(FormatSizeTest, BytesKilobytesAndMegabytesWithTheStepAt1024000) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    for (const Case& c : {
             Case{0, "0 bytes"},
             Case{1023, "1023 bytes"},
             Case{1024, "1.0K bytes"},
             Case{10240, "10.0K bytes"},
             Case{1023999, "1000.0K bytes"},
             Case{1024000, "0.98 Meg"},
             Case{1040000, "0.99 Meg"},
             Case{1048576, "1.00 Meg"},
             Case{uint64_t{1} << 40, "1048576.00 Meg"},
         }) {
        EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
    }
}

} // namespace
} // namespace vt2
