/*
 * Converts the remembered account and password to the registry value "Login" and back. Encode
 * compresses the two-line record, writes a mask byte and the masked length, masks the compressed
 * bytes, then XORs everything with the machine key. Decode undoes those steps in reverse order and
 * returns empty texts for any value that does not fit. Load and Save keep the last record read or
 * written, so Save writes only when the texts change.
 */
#include "hub/core/LoginRecord.h"

#include "hub/core/HubApplication.h"
#include "platform/MachineKey.h"

#include <zlib.h>

#include <ctime>

namespace vt2 {

namespace {

// XOR with the key repeated from its first byte, so a second call with the same key restores the
// bytes. For example, with key "ab" the bytes 0 to 2 use 'a', 'b', 'a'.
void Scramble(std::vector<uint8_t>& bytes, std::string_view key) {
    // With no key the bytes stay exactly as they are.
    if (key.empty()) {
        return;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] ^= static_cast<uint8_t>(key[i % key.size()]);
    }
}

} // namespace

std::optional<std::vector<uint8_t>> LoginRecord::Encode(std::string_view account, std::string_view password,
                                                        uint8_t mask, std::string_view key) {
    std::string record;
    record.reserve(account.size() + password.size() + 2);
    record.append(account).append(1, '\n').append(password).append(1, '\n');
    const size_t length = record.size();
    // A longer record could be written, but Decode would refuse its length, so it is not written
    // at all.
    if (length > kMaxLength) {
        return std::nullopt;
    }
    // compressedSize starts as the buffer's size and compress2 replaces it with the bytes it
    // produced.
    std::vector<uint8_t> compressed(length + kCompressRoom);
    uLongf compressedSize = static_cast<uLongf>(compressed.size());
    if (compress2(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(record.data()),
                  static_cast<uLong>(length), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }

    std::vector<uint8_t> value;
    // The extra 3 bytes are the mask and at most two length bytes, since kMaxLength needs no more
    // than 14 bits.
    value.reserve(compressedSize + 3);
    value.push_back(mask);
    size_t rest = length;
    // Worked example: with length 200, the first group is 200 & 0x7F = 72 and 1 remains, so 72^M
    // is pushed. The next group is 1 and nothing remains, so (1|0x80)^M ends the length.
    for (;;) {
        const auto group = static_cast<uint8_t>(rest & 0x7F);
        rest >>= 7;
        if (rest == 0) {
            value.push_back(static_cast<uint8_t>((group | 0x80) ^ mask));
            break;
        }
        value.push_back(static_cast<uint8_t>(group ^ mask));
    }
    for (uLongf i = 0; i < compressedSize; ++i) {
        value.push_back(static_cast<uint8_t>(compressed[i] ^ mask));
    }
    // The key goes over the mask byte too, so without the right key even the mask reads wrong.
    Scramble(value, key);
    return value;
}

SignInTexts LoginRecord::Decode(std::span<const uint8_t> stored, std::string_view key) {
    std::vector<uint8_t> value(stored.begin(), stored.end());
    // Undoing the key comes first, because Encode applied it last over every byte.
    Scramble(value, key);
    if (value.empty()) {
        return {};
    }
    const uint8_t mask = value[0];
    size_t at = 1;
    size_t length = 0;
    // For the bytes 72 and 0x81 after unmasking, group 0 adds 72 and group 1 adds 1<<7 = 128,
    // giving 200. The high bit of 0x81 then stops the loop.
    for (int group = 0;; ++group) {
        if (at >= value.size()) {
            return {}; // the value ends inside the length
        }
        const uint8_t byte = value[at++] ^ mask;
        const size_t bits = byte & 0x7F;
        // Groups of zero add nothing and may come at any position, so only non-zero bits are
        // checked against the limit.
        if (bits != 0) {
            // Any bits from the third group on are worth 16384 or more.
            if (group >= 2) {
                return {};
            }
            length += bits << (7 * group);
            if (length > kMaxLength) {
                return {};
            }
        }
        if ((byte & 0x80) != 0) {
            break;
        }
    }

    // Everything after the final length byte is compressed data, still masked.
    std::vector<uint8_t> compressed(value.begin() + static_cast<std::ptrdiff_t>(at), value.end());
    for (uint8_t& b : compressed) {
        b ^= mask;
    }
    // The buffer is sized from the checked length, never from the data's own claims. uncompress
    // fails if the output does not fit.
    std::vector<uint8_t> plain(length + kDecompressRoom);
    uLongf plainSize = static_cast<uLongf>(plain.size());
    if (uncompress(plain.data(), &plainSize, compressed.data(), static_cast<uLong>(compressed.size())) !=
        Z_OK) {
        return {};
    }

    std::string_view text(reinterpret_cast<const char*>(plain.data()), plainSize);
    // find returns npos when there is no zero byte, and substr then keeps the whole text.
    text = text.substr(0, text.find('\0'));
    const size_t first = text.find('\n');
    if (first == std::string_view::npos) {
        return {};
    }
    SignInTexts texts;
    texts.account = std::string(text.substr(0, first));
    // A record with a single line feed yields the account and an empty password.
    const size_t second = text.find('\n', first + 1);
    if (second != std::string_view::npos) {
        texts.password = std::string(text.substr(first + 1, second - first - 1));
    }
    return texts;
}

void LoginRecord::Load() {
    // Cleared first, so a missing or unreadable value leaves both texts empty.
    m_remembered = {};
    const std::optional<std::vector<uint8_t>> value = HubApplication::ReadHubValue(kValueName);
    if (value) {
        m_remembered = Decode(*value, ReadMachineKey());
    }
}

bool LoginRecord::Save(std::string_view account, std::string_view password) {
    // Unchanged texts are not written again; a first save of two empty texts is also skipped,
    // since they match the cleared record.
    if (account == m_remembered.account && password == m_remembered.password) {
        return false;
    }
    // The mask changes with the time, so saving the same texts at different seconds can give
    // different bytes.
    const auto mask = static_cast<uint8_t>(std::time(nullptr) & 0xFF);
    const std::optional<std::vector<uint8_t>> value = Encode(account, password, mask, ReadMachineKey());
    // m_remembered is updated only after a successful write, so a failed write is tried again on
    // the next Save.
    if (!value || !HubApplication::WriteHubValue(kValueName, *value)) {
        return false;
    }
    m_remembered = SignInTexts{std::string(account), std::string(password)};
    return true;
}

} // namespace vt2
