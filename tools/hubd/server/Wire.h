#pragma once

// The hub's line format as the server sees it: TAB-separated fields ended by a
// line feed, plus the small encodings the messages use. Kept apart from the
// hub's own protocol code on purpose: the server is a second, independent
// reading of the same contract.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vt2::hubd {

// The client cuts lines at 8191 bytes; nothing longer ever leaves a sound peer.
constexpr size_t kMaxLine = 8192;
// Longest field list a client reads; the server never sends more.
constexpr size_t kMaxFields = 32;

// Splits at every TAB. No limit: the caller decides what a sane count is.
std::vector<std::string> SplitFields(std::string_view line);
// Joins with TABs and appends the line feed.
std::string JoinLine(const std::vector<std::string>& fields);

// True when the leading fields are these words, ignoring case (a tag of
// several words is several fields on the wire).
bool HasTag(const std::vector<std::string>& fields, std::initializer_list<const char*> words);

// Decimal like the client reads numbers: optional blanks and sign, then the
// leading digits; no digits read as 0. Saturates instead of overflowing.
long long ParseNumber(std::string_view text);
// Strict decimal for values the server must trust (sizes, offsets): digits
// only, no sign, fits in 64 bits.
bool ParseUnsigned(std::string_view text, uint64_t* value);

// The 32-bit checksum both sides compare files by: start at 0, for every byte
// rotate left by one and XOR the byte in.
uint32_t FileChecksum(const uint8_t* data, size_t size, uint32_t start = 0);

// RFC 4648 with padding.
std::string Base64Encode(const uint8_t* data, size_t size);

// "red", "green", "blue", "black" -> 0..3 (any case), anything else -1.
int TeamIndex(std::string_view colour);
const char* TeamName(int team);

// A file name received from a peer or found on disk that may be served:
// one path component, printable, no leading dot, no separators.
bool IsSafeFileName(std::string_view name);

// A line made printable for the transcript: TAB as \t, backslash doubled,
// other bytes outside printable ASCII as \xNN.
std::string EscapeForLog(std::string_view text);

} // namespace vt2::hubd
