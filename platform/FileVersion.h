#pragma once

// Version records of our own programs and libraries.
//
// A program built with vt2_file_version() in CMake carries an ELF note: owner
// "VT2", type kFileVersionNoteType, and as description four 16-bit numbers in
// the file's byte order, most significant part first (2.0.5.17 is 2, 0, 5, 17).
// ReadFileVersion finds it again in a file on disk by walking the file's note
// segments, or its note sections when it has no segments.
//
// The file is untrusted: every offset and size is checked against the file's
// length before it is used, no table or note area larger than needed is read,
// and anything that does not fit ends the search with "no version".

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vt2 {

inline constexpr uint32_t kFileVersionNoteType = 1;

struct FileVersionInfo {
    std::array<uint16_t, 4> parts{}; // most significant first
};

// The version record of the file at path, or nothing (no such file, not ELF,
// no record, or a damaged file).
std::optional<FileVersionInfo> ReadFileVersion(const std::string& path);

// The same search over any byte source: read(offset, buffer, count) fills the
// buffer completely or returns false. fileSize bounds every offset.
using FileReader = std::function<bool(uint64_t offset, void* buffer, size_t count)>;
std::optional<FileVersionInfo> FindFileVersion(const FileReader& read, uint64_t fileSize);

// The same search over bytes in memory.
std::optional<FileVersionInfo> FindFileVersion(const uint8_t* data, size_t size);

} // namespace vt2
