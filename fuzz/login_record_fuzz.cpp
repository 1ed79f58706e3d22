// Reads arbitrary bytes as the stored sign-in, with a machine key and
// without one. Whatever reads must be texts without line feeds, and must
// write and read back to the same texts.

#include "hub/core/LoginRecord.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

constexpr std::string_view kKey = "3f9c1a7e52d84b06a1e7c3925b0d6f48";

void Check(std::span<const uint8_t> value, std::string_view key) {
    const vt2::SignInTexts texts = vt2::LoginRecord::Decode(value, key);
    if (texts.account.find_first_of(std::string_view("\n\0", 2)) != std::string::npos ||
        texts.password.find_first_of(std::string_view("\n\0", 2)) != std::string::npos) {
        std::abort();
    }
    const uint8_t mask = value.empty() ? 0 : value[0];
    const auto again = vt2::LoginRecord::Encode(texts.account, texts.password, mask, key);
    if (again && vt2::LoginRecord::Decode(*again, key) != texts) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> value(data, size);
    Check(value, kKey);
    Check(value, {});
    return 0;
}
