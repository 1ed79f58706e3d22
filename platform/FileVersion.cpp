/*
 * Finds the version note in an ELF file through a caller-supplied byte reader and bounds every
 * read by the file size. The Elf helper reads the identification bytes and header first, which
 * fixes word size, byte order and table positions. It then walks the program or section header
 * table and hands each note area to SearchNotes, which steps through the notes until one matches.
 * The public functions wrap a memory buffer or an open file descriptor as the reader.
 */
#include "platform/FileVersion.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vt2 {

namespace {

constexpr uint32_t kPtNote = 4;
constexpr uint32_t kShtNote = 7;
// Note areas are small; anything bigger than this is not what we look for.
constexpr uint64_t kMaxNoteArea = 1u << 20;
// The owner name as stored, counting its terminating zero, so a matching note has a name size of
// 4.
constexpr char kNoteName[4] = {'V', 'T', '2', '\0'};

// ReadHeader must succeed before either search, because the searches rely on the byte order, word
// size and table fields it sets.
class Elf {
public:
    Elf(const FileReader& read, uint64_t fileSize) : m_read(read), m_fileSize(fileSize) {}

    bool ReadHeader() {
        uint8_t ident[16];
        if (!ReadBytes(0, ident, sizeof ident)) {
            return false;
        }
        if (ident[0] != 0x7f || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F') {
            return false;
        }
        // Byte 4 is the ELF class (1 for 32-bit, 2 for 64-bit) and byte 5 the data encoding (1
        // little-endian, 2 big-endian). Any other value ends the search.
        if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) {
            return false;
        }
        m_is64 = ident[4] == 2;
        m_bigEndian = ident[5] == 2;
        uint8_t header[64];
        const size_t headerSize = m_is64 ? 64 : 52;
        if (!ReadBytes(0, header, headerSize)) {
            return false;
        }
        if (m_is64) {
            m_phOff = U64(header + 0x20);
            m_shOff = U64(header + 0x28);
            m_phEntSize = U16(header + 0x36);
            m_phNum = U16(header + 0x38);
            m_shEntSize = U16(header + 0x3A);
            m_shNum = U16(header + 0x3C);
        } else {
            m_phOff = U32(header + 0x1C);
            m_shOff = U32(header + 0x20);
            m_phEntSize = U16(header + 0x2A);
            m_phNum = U16(header + 0x2C);
            m_shEntSize = U16(header + 0x2E);
            m_shNum = U16(header + 0x30);
        }
        return true;
    }

    std::optional<FileVersionInfo> SearchSegments() {
        // This is the smallest program header entry that holds every field read below. A larger
        // entry size is accepted and its extra bytes are skipped.
        const size_t needed = m_is64 ? 56 : 32;
        std::vector<uint8_t> table;
        if (!ReadTable(m_phOff, m_phEntSize, m_phNum, needed, table)) {
            return std::nullopt;
        }
        for (uint32_t i = 0; i < m_phNum; ++i) {
            const uint8_t* entry = table.data() + static_cast<size_t>(i) * m_phEntSize;
            if (U32(entry) != kPtNote) {
                continue;
            }
            // The 64-bit layout stores the flags word right after the type, so offset, size and
            // alignment sit at other positions than in the 32-bit layout.
            const uint64_t offset = m_is64 ? U64(entry + 8) : U32(entry + 4);
            const uint64_t size = m_is64 ? U64(entry + 0x20) : U32(entry + 0x10);
            const uint64_t align = m_is64 ? U64(entry + 0x30) : U32(entry + 0x1C);
            if (auto found = SearchNotes(offset, size, align)) {
                return found;
            }
        }
        return std::nullopt;
    }

    std::optional<FileVersionInfo> SearchSections() {
        const size_t needed = m_is64 ? 64 : 40;
        std::vector<uint8_t> table;
        if (!ReadTable(m_shOff, m_shEntSize, m_shNum, needed, table)) {
            return std::nullopt;
        }
        for (uint32_t i = 0; i < m_shNum; ++i) {
            const uint8_t* entry = table.data() + static_cast<size_t>(i) * m_shEntSize;
            if (U32(entry + 4) != kShtNote) {
                continue;
            }
            const uint64_t offset = m_is64 ? U64(entry + 0x18) : U32(entry + 0x10);
            const uint64_t size = m_is64 ? U64(entry + 0x20) : U32(entry + 0x14);
            const uint64_t align = m_is64 ? U64(entry + 0x30) : U32(entry + 0x20);
            if (auto found = SearchNotes(offset, size, align)) {
                return found;
            }
        }
        return std::nullopt;
    }

private:
    // The test subtracts instead of adding, so a huge offset plus size cannot wrap. With a
    // 1000-byte file, offset 990 and size 20 fail because 20 > 1000 - 990.
    bool Fits(uint64_t offset, uint64_t size) const {
        return offset <= m_fileSize && size <= m_fileSize - offset;
    }

    bool ReadBytes(uint64_t offset, void* buffer, size_t size) const {
        return Fits(offset, size) && m_read(offset, buffer, size);
    }

    bool ReadTable(uint64_t offset, uint32_t entrySize, uint32_t count, size_t needed,
                   std::vector<uint8_t>& table) const {
        // A zero count, or an entry too short for the fields read, refuses the table. This keeps
        // every later entry read inside the buffer.
        if (count == 0 || entrySize < needed) {
            return false;
        }
        const uint64_t size = static_cast<uint64_t>(entrySize) * count; // both 16-bit: no overflow
        if (!Fits(offset, size)) {
            return false;
        }
        table.resize(static_cast<size_t>(size));
        return m_read(offset, table.data(), table.size());
    }

    std::optional<FileVersionInfo> SearchNotes(uint64_t offset, uint64_t size, uint64_t align) const {
        // Fewer than 12 bytes cannot hold even one note header (name size, description size,
        // type). Areas over kMaxNoteArea are not read at all.
        if (size < 12 || size > kMaxNoteArea || !Fits(offset, size)) {
            return std::nullopt;
        }
        std::vector<uint8_t> area(static_cast<size_t>(size));
        if (!m_read(offset, area.data(), area.size())) {
            return std::nullopt;
        }
        // Name and description are each padded to the step: 8 when the area's alignment is 8,
        // otherwise 4. With step 4, a note at pos 0 with a 4-byte name has its description at 16,
        // and an 8-byte description puts the next note at 24.
        const uint64_t step = align == 8 ? 8 : 4;
        auto pad = [step](uint64_t n) { return (n + step - 1) / step * step; };
        uint64_t pos = 0;
        // pos is tested against the size first, because a padded step can overshoot the end and
        // the subtraction would then wrap.
        while (pos <= area.size() && area.size() - pos >= 12) {
            const uint8_t* note = area.data() + pos;
            const uint64_t nameSize = U32(note);
            const uint64_t descSize = U32(note + 4);
            const uint32_t type = U32(note + 8);
            const uint64_t nameStart = pos + 12;
            const uint64_t descStart = nameStart + pad(nameSize);
            // Both checks subtract from the area size, so a name or description size near 2^32
            // cannot wrap past the end.
            if (descStart > area.size() || descSize > area.size() - descStart) {
                return std::nullopt; // runs past its area
            }
            // Four compared bytes cover 'V', 'T', '2' and the zero. The description needs at least
            // 8 bytes for the four 16-bit parts, and any bytes beyond those are ignored.
            if (nameSize == sizeof kNoteName && std::memcmp(area.data() + nameStart, kNoteName, 4) == 0 &&
                type == kFileVersionNoteType && descSize >= 8) {
                FileVersionInfo info;
                for (size_t i = 0; i < 4; ++i) {
                    info.parts[i] = U16(area.data() + descStart + 2 * i);
                }
                return info;
            }
            pos = descStart + pad(descSize);
        }
        return std::nullopt;
    }

    uint16_t U16(const uint8_t* p) const {
        return m_bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                           : static_cast<uint16_t>(p[1] << 8 | p[0]);
    }
    uint32_t U32(const uint8_t* p) const {
        return m_bigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                           : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    }
    uint64_t U64(const uint8_t* p) const {
        const uint64_t first = U32(p);
        const uint64_t second = U32(p + 4);
        return m_bigEndian ? (first << 32 | second) : (second << 32 | first);
    }

    const FileReader& m_read;
    uint64_t m_fileSize;
    bool m_is64 = false;
    bool m_bigEndian = false;
    uint64_t m_phOff = 0;
    uint64_t m_shOff = 0;
    uint32_t m_phEntSize = 0;
    uint32_t m_phNum = 0;
    uint32_t m_shEntSize = 0;
    uint32_t m_shNum = 0;
};

} // namespace

std::optional<FileVersionInfo> FindFileVersion(const FileReader& read, uint64_t fileSize) {
    Elf elf(read, fileSize);
    if (!elf.ReadHeader()) {
        return std::nullopt;
    }
    if (auto found = elf.SearchSegments()) {
        return found;
    }
    // Objects without segments, or a linker that kept the note out of them.
    return elf.SearchSections();
}

std::optional<FileVersionInfo> FindFileVersion(const uint8_t* data, size_t size) {
    const FileReader read = [data, size](uint64_t offset, void* buffer, size_t count) {
        if (offset > size || count > size - offset) {
            return false;
        }
        std::memcpy(buffer, data + offset, count);
        return true;
    };
    return FindFileVersion(read, size);
}

std::optional<FileVersionInfo> ReadFileVersion(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::optional<FileVersionInfo> result;
    // Only regular files are searched, since only for them does st_size give the length that
    // bounds every read.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const FileReader read = [fd](uint64_t offset, void* buffer, size_t count) {
            auto* out = static_cast<uint8_t*>(buffer);
            while (count > 0) {
                // pread may return fewer bytes than asked, so the loop continues from where it
                // stopped. EINTR repeats the same read, and end of file (0) or an error fails the
                // whole read.
                const ssize_t n = pread(fd, out, count, static_cast<off_t>(offset));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    return false;
                }
                out += n;
                offset += static_cast<uint64_t>(n);
                count -= static_cast<size_t>(n);
            }
            return true;
        };
        result = FindFileVersion(read, static_cast<uint64_t>(info.st_size));
    }
    close(fd);
    return result;
}

} // namespace vt2
