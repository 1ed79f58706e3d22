/*
 * Checks reading a program's version from an ELF note named "VT2" of type 1, whose 8-byte
 * description holds four 16-bit parts. ReadFileVersion reads a file, and FindFileVersion searches
 * bytes already in memory. The tests read the built probe and the ticket library, reject files
 * without the note, damage fields of a 64-bit little-endian header in a copy of the probe, cut the
 * copy short, and build a 32-bit big-endian file by hand. FindNote locates the note in the probe's
 * bytes, and Put16, Put32 and Put64 write little-endian values into a copy.
 */
#include "platform/FileVersion.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace vt2 {
namespace {

using Parts = std::array<uint16_t, 4>;

// Offset of the version note's header (name size 4, description size 8, type 1, "VT2").
size_t FindNote(const std::vector<uint8_t>& bytes) {
    // The little-endian note header: name size, description size and type, followed by the
    // zero-terminated name.
    const uint8_t pattern[] = {4, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 'V', 'T', '2', 0};
    for (size_t i = 0; i + sizeof pattern <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, pattern, sizeof pattern) == 0) {
            return i;
        }
    }
    // Zero also means "not found", which cannot be confused with a real match because the file
    // opens with its ELF header.
    return 0;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    // Low byte first: 0x1234 at offset n writes 0x34 at n and 0x12 at n + 1.
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
void Put64(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
    Put32(bytes, at, static_cast<uint32_t>(value));
    Put32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}

TEST(FileVersionTest, BuiltProgramsAndLibrariesCarryTheirVersion) {
    const auto probe = ReadFileVersion(VT2_PROBE);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->parts, (Parts{3, 1, 4, 15}));

    const auto library = ReadFileVersion(std::string(VT2_LIBRARY_DIR) + "/libzticketc.so");
    ASSERT_TRUE(library);
    // A library gets the project's major and minor version, with 0 for the last two parts.
    EXPECT_EQ(library->parts, (Parts{VT2_PROJECT_VERSION_MAJOR, VT2_PROJECT_VERSION_MINOR, 0, 0}));
}

TEST(FileVersionTest, FilesWithoutARecordHaveNoVersion) {
    test::TempDir dir;
    test::WriteFile(dir / "text.txt", "\x7f"
                                      "ELF but not really");
    test::WriteFile(dir / "empty", std::string());
    char self[4096] = {};
    // readlink does not add a terminating zero, so the zeroed buffer and the size minus one keep
    // the path terminated. The test program itself carries no record.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    for (const std::string& path :
         {std::string(self), dir / "text.txt", dir / "empty", dir / "missing", dir.Path().string()}) {
        EXPECT_FALSE(ReadFileVersion(path)) << path;
    }
}

TEST(FileVersionTest, DamagedHeadersNeverReadOutsideTheFile) {
    const std::vector<uint8_t> good = test::ReadFile(VT2_PROBE);
    const size_t note = FindNote(good);
    ASSERT_GT(note, 0u);
    // Byte 4 is the ELF class, and 2 means 64-bit, so the damage offsets below are those of the
    // 64-bit header.
    ASSERT_EQ(good[4], 2) << "the tree builds 64-bit programs";

    struct Damage {
        const char* what;
        void (*apply)(std::vector<uint8_t>&, size_t note);
        bool stillFound;
    };
    // 0x20 is the program header offset, 0x36 and 0x38 are the program entry size and count, and
    // 0x3A and 0x3C are the section entry size and count. The note stays reachable only while one
    // of the two tables is intact.
    const Damage damages[] = {
        {"no program headers: found through the sections",
         [](std::vector<uint8_t>& b, size_t) { Put16(b, 0x38, 0); }, true},
        {"no program or section headers",
         [](std::vector<uint8_t>& b, size_t) {
             Put16(b, 0x38, 0);
             Put16(b, 0x3C, 0);
         },
         false},
        {"program header table far outside",
         [](std::vector<uint8_t>& b, size_t) {
             // An offset near 2^64 makes offset plus table size wrap, and with the section count
             // at 0 there is nothing to fall back on.
             Put64(b, 0x20, ~0ull - 8);
             Put16(b, 0x3C, 0);
         },
         false},
        {"entry size too small",
         [](std::vector<uint8_t>& b, size_t) {
             // Entry sizes of 1 are smaller than any header entry, so neither table can be read.
             Put16(b, 0x36, 1);
             Put16(b, 0x3A, 1);
         },
         false},
        {"huge entry count",
         [](std::vector<uint8_t>& b, size_t) {
             // 65535 entries in each table reach far past the end of the file.
             Put16(b, 0x38, 0xFFFF);
             Put16(b, 0x3C, 0xFFFF);
         },
         false},
        {"note name size overflowing", [](std::vector<uint8_t>& b, size_t n) { Put32(b, n, 0xFFFFFFFFu); },
         false},
        {"note description size overflowing",
         [](std::vector<uint8_t>& b, size_t n) { Put32(b, n + 4, 0xFFFFFFF0u); }, false},
        {"wrong note type", [](std::vector<uint8_t>& b, size_t n) { Put32(b, n + 8, 2); }, false},
        {"unknown class", [](std::vector<uint8_t>& b, size_t) { b[4] = 3; }, false},
    };
    // Each damage is applied to a fresh copy, so the damages never add up.
    for (const auto& damage : damages) {
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes, note);
        const auto found = FindFileVersion(bytes.data(), bytes.size());
        EXPECT_EQ(found.has_value(), damage.stillFound) << damage.what;
        if (found) {
            EXPECT_EQ(found->parts, (Parts{3, 1, 4, 15})) << damage.what;
        }
    }
    // Cut anywhere: found only once the whole note and its header tables are in.
    for (size_t size = 0; size < good.size(); size += 97) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        const auto found = FindFileVersion(cut.data(), cut.size());
        if (found) {
            // A prefix that still yields the version must reach at least 20 bytes past the note's
            // header.
            EXPECT_GE(size, note + 20);
            EXPECT_EQ(found->parts, (Parts{3, 1, 4, 15}));
        }
    }
}

TEST(FileVersionTest, ReadsBigEndianThirtyTwoBitFiles) {
    // A minimal 32-bit big-endian file: header, one note segment, the note.
    std::vector<uint8_t> b(52 + 32 + 24, 0);
    // Magic, then class 1 (32-bit), data 2 (big-endian) and version 1.
    const uint8_t ident[] = {0x7f, 'E', 'L', 'F', 1, 2, 1};
    std::memcpy(b.data(), ident, sizeof ident);
    auto be16 = [&b](size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v >> 8);
        b[at + 1] = static_cast<uint8_t>(v);
    };
    auto be32 = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
        }
    };
    // In a 32-bit header, 0x1C is the program header offset, 0x2A the entry size and 0x2C the
    // entry count.
    be32(0x1C, 52); // program headers
    be16(0x2A, 32);
    be16(0x2C, 1);
    be32(52, 4);       // PT_NOTE
    be32(52 + 4, 84);  // offset
    be32(52 + 16, 24); // size
    be32(52 + 28, 4);  // alignment
    // The note header at offset 84: name size 4, description size 8, then the type at 92 and the
    // name at 96.
    be32(84, 4);
    be32(88, 8);
    be32(92, kFileVersionNoteType);
    std::memcpy(b.data() + 96, "VT2", 4);
    be16(100, 1);
    be16(102, 2);
    // 300 spans two bytes and 65535 is the largest part, so byte order and the full range are both
    // checked.
    be16(104, 300);
    be16(106, 65535);
    const auto found = FindFileVersion(b.data(), b.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->parts, (Parts{1, 2, 300, 65535}));
}

} // namespace
} // namespace vt2
