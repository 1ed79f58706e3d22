#pragma once

// The "SLB2" resource archive: an uncompressed container with a directory.
//
//   offset      size     field
//   0           4        magic "SLB2"
//   4           4        member count N (u32, little-endian like every integer here)
//   8           4        reserved, written as 0 and ignored
//   12          29 * N   directory entries
//   12 + 29N    ...      names block: the long names, each ended by a zero byte
//   ...         ...      member data, stored whole
//
// Directory entry (29 bytes): name offset (u32, absolute, inside the names
// block), short 8.3 name (13 bytes, zero-padded), data offset (u32, absolute),
// data size (u32), two u16 fields that readers skip (written as 0).
//
// Readers take the names block to start right after the directory and to end
// where the first entry's data starts.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vt2 {

inline constexpr char kArchiveMagic[4] = {'S', 'L', 'B', '2'};
inline constexpr uint32_t kArchiveHeaderSize = 12;
inline constexpr uint32_t kArchiveEntrySize = 29;
inline constexpr uint32_t kArchiveShortNameSize = 13;

struct ArchiveMember {
    std::string longName;
    std::string shortName;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Reads the header, directory and names of an archive from the start of an
// open file whose total length is fileSize. Returns 0, or a negative resource
// error code: -2 (short read, or sizes that cannot fit in the file), -11 (not an
// SLB2 archive, or a directory that contradicts itself), -12 (out of memory).
// Never allocates more than the file could hold. Members come back in file order.
int ReadArchiveDirectory(std::FILE* file, uint64_t fileSize, std::vector<ArchiveMember>& members);

// One member to write: its long name and either bytes in memory or a file to copy.
struct ArchiveInput {
    std::string longName;
    std::string sourcePath;     // used when not empty
    std::vector<uint8_t> bytes; // used when sourcePath is empty
};

// Makes unique upper-case 8.3 short names for the given long names (same order).
std::vector<std::string> MakeShortNames(const std::vector<std::string>& longNames);

// Writes an archive with the members sorted by long name (case-insensitively).
// Long names must be unique without regard to case and free of path separators.
// The file is written to a temporary name and renamed into place, so a failed
// write never leaves a half archive under the real name.
bool WriteArchive(const std::string& path, std::vector<ArchiveInput> members, std::string* error);

} // namespace vt2
