#pragma once

// The sign-in the hub remembers on this machine: the last account and
// password, kept in the hub's registry value "Login" so the sign-in dialog
// can fill its fields.
//
// The value, built from the record "account\npassword\n" of L bytes:
//   1. the record compressed with zlib's one-call compression at the default
//      level (into a buffer of L + 512 bytes);
//   2. a mask byte M (the low 8 bits of the time in seconds), then L in groups
//      of 7 bits, least significant first, the last group with bit 7 set, each
//      group byte XOR M, then every compressed byte XOR M;
//   3. the whole of that XOR the machine key (platform/MachineKey.h) repeated
//      from its first byte; without a machine key this step is left out.
// So a value copied from another machine, or written before the machine had
// a key, reads as nothing.
//
// Reading never trusts the value: it is refused whole when it is empty, ends
// inside the length, claims more than kMaxLength bytes, does not decompress
// into L + 256 bytes, or holds no line feed. The buffer is only made once the
// length has passed the check, so no value can make the reader allocate more
// than kMaxLength + 256 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

struct SignInTexts {
    std::string account;
    std::string password;
    friend bool operator==(const SignInTexts&, const SignInTexts&) = default;
};

class LoginRecord {
public:
    static constexpr const char kValueName[] = "Login";
    // The longest record a value may claim.
    static constexpr size_t kMaxLength = 1024;
    // Room beyond L for compressing and for decompressing.
    static constexpr size_t kCompressRoom = 512;
    static constexpr size_t kDecompressRoom = 256;

    // The value for the texts, masked with mask and scrambled with key (""
    // for none). Nothing when the record would be longer than kMaxLength (it
    // could never be read back) or does not compress.
    static std::optional<std::vector<uint8_t>> Encode(std::string_view account, std::string_view password,
                                                      uint8_t mask, std::string_view key);
    // The texts in a value scrambled with key. Both are empty when the value
    // cannot be read; the password is empty when the record has no second
    // line feed. The record's text ends at its first zero byte, if any.
    static SignInTexts Decode(std::span<const uint8_t> value, std::string_view key);

    // Reads "Login" with this machine's key; whatever goes wrong leaves both
    // texts empty.
    void Load();
    // Writes the texts as "Login" unless they equal what was loaded or last
    // written. True when a value was written; a failed write is not
    // remembered, so the next sign-in tries again.
    bool Save(std::string_view account, std::string_view password);

    const std::string& Account() const { return m_remembered.account; }
    const std::string& Password() const { return m_remembered.password; }

private:
    SignInTexts m_remembered;
};

} // namespace vt2
