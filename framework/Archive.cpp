/*
 * Reads and writes a packed archive made of a magic-and-count header, fixed-size directory
 * entries, a block of NUL-terminated long names, and then the member data. Each directory entry
 * holds little-endian 32-bit fields: name offset at byte 0, data offset at 17 and size at 21, with
 * an 8.3 short name at byte 4. ReadArchiveDirectory expects the names block right after the
 * directory, bounded by the first entry's name and data offsets. WriteArchive sorts and checks the
 * members, derives short names with MakeShortNames, lays out every offset in memory, then streams
 * the data to a temporary file that is renamed over the target.
 */
#include "framework/Archive.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vt2 {

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// A zero size succeeds without reading, which lets an empty names block through.
bool ReadExact(std::FILE* file, void* buffer, size_t size) {
    return size == 0 || std::fread(buffer, 1, size, file) == size;
}

bool IsShortNameChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Upper-cases and drops or replaces what an 8.3 name cannot hold.
std::string CleanShortPart(std::string_view part) {
    std::string out;
    // Spaces and dots are dropped and any other character outside the allowed set becomes '_'; for
    // example "my file" becomes "MYFILE".
    for (char ch : ToUpperAscii(part)) {
        auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '.') {
            continue;
        }
        out.push_back(IsShortNameChar(c) ? ch : '_');
    }
    return out;
}

} // namespace

int ReadArchiveDirectory(std::FILE* file, uint64_t fileSize, std::vector<ArchiveMember>& members) {
    members.clear();
    uint8_t header[kArchiveHeaderSize];
    // Returns -2 when the file ends too early, -11 when the format is wrong and -12 when memory
    // runs out.
    if (!ReadExact(file, header, 4)) {
        return -2;
    }
    if (std::memcmp(header, kArchiveMagic, 4) != 0) {
        return -11;
    }
    if (!ReadExact(file, header + 4, 8)) {
        return -2;
    }
    const uint32_t count = Le32(header + 4);
    const uint64_t directoryBytes = static_cast<uint64_t>(count) * kArchiveEntrySize;
    // A directory larger than the file cannot be read whole; refuse before allocating.
    if (kArchiveHeaderSize + directoryBytes > fileSize) {
        return -2;
    }
    try {
        std::vector<uint8_t> directory(directoryBytes);
        if (!ReadExact(file, directory.data(), directory.size())) {
            return -2;
        }
        if (count == 0) {
            return 0;
        }
        const uint32_t firstNameOffset = Le32(directory.data());
        // Names are taken to run from the first entry's name offset up to its data offset, and are
        // read from the current position, just after the directory.
        const uint32_t firstDataOffset = Le32(directory.data() + 17);
        if (firstDataOffset < firstNameOffset) {
            return -11;
        }
        const uint64_t namesLength = firstDataOffset - firstNameOffset;
        if (kArchiveHeaderSize + directoryBytes + namesLength > fileSize) {
            return -2;
        }
        std::vector<char> names(namesLength);
        if (!ReadExact(file, names.data(), names.size())) {
            return -2;
        }
        members.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* entry = directory.data() + static_cast<size_t>(i) * kArchiveEntrySize;
            const uint32_t nameOffset = Le32(entry);
            // Each name must start inside the names block and end with a NUL inside it (checked
            // next). On failure the list is emptied, so callers never see a partial directory.
            if (nameOffset < firstNameOffset || nameOffset - firstNameOffset >= namesLength) {
                members.clear();
                return -11;
            }
            const char* name = names.data() + (nameOffset - firstNameOffset);
            const size_t room = namesLength - (nameOffset - firstNameOffset);
            const void* end = std::memchr(name, 0, room);
            if (end == nullptr) {
                members.clear();
                return -11;
            }
            ArchiveMember member;
            member.longName.assign(name, static_cast<const char*>(end));
            const char* shortName = reinterpret_cast<const char*>(entry + 4);
            // Reads at most kArchiveShortNameSize - 1 bytes and stops earlier at a NUL.
            member.shortName.assign(shortName, strnlen(shortName, kArchiveShortNameSize - 1));
            // Data offsets and sizes are taken as stored, without checking them against the file
            // size.
            member.offset = Le32(entry + 17);
            member.size = Le32(entry + 21);
            members.push_back(std::move(member));
        }
    } catch (const std::bad_alloc&) {
        members.clear();
        return -12;
    }
    return 0;
}

std::vector<std::string> MakeShortNames(const std::vector<std::string>& longNames) {
    std::vector<std::string> result;
    result.reserve(longNames.size());
    std::set<std::string> used;
    for (const auto& longName : longNames) {
        // Splits at the last dot; a name without one has no extension, and ".cfg" has an empty
        // base that becomes "_".
        const size_t dot = longName.rfind('.');
        const std::string_view base = std::string_view(longName).substr(0, dot);
        const std::string_view ext =
            dot == std::string::npos ? std::string_view() : std::string_view(longName).substr(dot + 1);
        std::string cleanBase = CleanShortPart(base);
        std::string cleanExt = CleanShortPart(ext).substr(0, 3);
        if (cleanBase.empty()) {
            cleanBase = "_";
        }
        const std::string suffix = cleanExt.empty() ? std::string() : "." + cleanExt;
        // Exact only when cleaning changed nothing but letter case, the base fits in 8 characters
        // and the extension fits in 3.
        const bool exact =
            cleanBase.size() <= 8 && cleanBase == ToUpperAscii(base) && cleanExt == ToUpperAscii(ext);
        std::string chosen;
        if (exact && !used.contains(cleanBase + suffix)) {
            chosen = cleanBase + suffix;
        } else {
            // For example, "Long File Name.text" gives "LONGFI~1.TEX", and a second such name
            // gives "~2". From ~10 on, the base shrinks to 5 characters so the name stays at 8.
            for (unsigned k = 1;; ++k) {
                const std::string tail = "~" + std::to_string(k);
                const std::string candidate = cleanBase.substr(0, 8 - tail.size()) + tail + suffix;
                if (!used.contains(candidate)) {
                    chosen = candidate;
                    break;
                }
            }
        }
        used.insert(chosen);
        result.push_back(chosen);
    }
    return result;
}

bool WriteArchive(const std::string& path, std::vector<ArchiveInput> members, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error != nullptr) {
            *error = message;
        }
        return false;
    };

    for (const auto& m : members) {
        // The three-character string is built with an explicit length so that the NUL is among the
        // rejected characters.
        if (m.longName.empty() || m.longName.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
            return fail("invalid member name '" + m.longName + "'");
        }
    }
    // After a case-insensitive sort, names differing only in case sit next to each other, so one
    // pass finds duplicates; the directory is also written in this order.
    std::sort(members.begin(), members.end(), [](const ArchiveInput& a, const ArchiveInput& b) {
        return CompareNoCase(a.longName, b.longName) < 0;
    });
    for (size_t i = 1; i < members.size(); ++i) {
        if (CompareNoCase(members[i - 1].longName, members[i].longName) == 0) {
            return fail("duplicate member name '" + members[i].longName + "'");
        }
    }

    // Sizes are gathered up front so that every offset can be laid out before any data is written;
    // anything other than a regular file is refused.
    std::vector<uint64_t> sizes;
    for (const auto& m : members) {
        if (m.sourcePath.empty()) {
            sizes.push_back(m.bytes.size());
            continue;
        }
        struct stat st {};
        if (stat(m.sourcePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return fail("cannot read '" + m.sourcePath + "'");
        }
        sizes.push_back(static_cast<uint64_t>(st.st_size));
    }

    std::vector<std::string> longNames;
    for (const auto& m : members) {
        longNames.push_back(m.longName);
    }
    const std::vector<std::string> shortNames = MakeShortNames(longNames);

    const uint64_t count = members.size();
    const uint64_t namesStart = kArchiveHeaderSize + count * kArchiveEntrySize;
    uint64_t namesLength = 0;
    for (const auto& m : members) {
        namesLength += m.longName.size() + 1;
    }
    uint64_t total = namesStart + namesLength;
    for (uint64_t s : sizes) {
        total += s;
    }
    // Every offset and size field is 32 bits, so the whole archive must fit below 4 GiB.
    if (total > UINT32_MAX) {
        return fail("archive would exceed 4 GiB");
    }

    // Zero-filling supplies each long name's terminating NUL and the padding after short names.
    std::vector<uint8_t> head(namesStart + namesLength, 0);
    std::memcpy(head.data(), kArchiveMagic, 4);
    PutLe32(head.data() + 4, static_cast<uint32_t>(count));
    uint64_t nameOffset = namesStart;
    uint64_t dataOffset = namesStart + namesLength;
    for (size_t i = 0; i < members.size(); ++i) {
        uint8_t* entry = head.data() + kArchiveHeaderSize + i * kArchiveEntrySize;
        PutLe32(entry, static_cast<uint32_t>(nameOffset));
        // Copies at most 12 bytes, the length of an 8.3 name with its dot.
        std::memcpy(entry + 4, shortNames[i].data(), std::min<size_t>(shortNames[i].size(), 12));
        PutLe32(entry + 17, static_cast<uint32_t>(dataOffset));
        PutLe32(entry + 21, static_cast<uint32_t>(sizes[i]));
        std::memcpy(head.data() + nameOffset, members[i].longName.data(), members[i].longName.size());
        nameOffset += members[i].longName.size() + 1;
        dataOffset += sizes[i];
    }

    // Writing to a per-process temporary name and renaming at the end leaves any existing archive
    // untouched if writing fails.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        return fail("cannot create '" + path + "'");
    }
    bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    std::vector<char> buffer(1 << 16);
    for (size_t i = 0; ok && i < members.size(); ++i) {
        const auto& m = members[i];
        if (m.sourcePath.empty()) {
            ok = m.bytes.empty() || std::fwrite(m.bytes.data(), 1, m.bytes.size(), out) == m.bytes.size();
            continue;
        }
        std::FILE* in = std::fopen(m.sourcePath.c_str(), "rb");
        if (in == nullptr) {
            ok = false;
            break;
        }
        uint64_t copied = 0;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
            ok = ok && std::fwrite(buffer.data(), 1, n, out) == n;
            copied += n;
        }
        // The directory already records sizes[i], so a source that grew or shrank during the copy
        // fails the write.
        ok = ok && !std::ferror(in) && copied == sizes[i]; // the file must not change while it is copied
        std::fclose(in);
        if (!ok) {
            std::fclose(out);
            std::remove(temporary.c_str());
            return fail("cannot read '" + m.sourcePath + "' whole");
        }
    }
    // Flush and close are checked too, because buffered write errors may appear only at that
    // point.
    ok = (std::fflush(out) == 0) && ok;
    ok = (std::fclose(out) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail("cannot write '" + path + "'");
    }
    return true;
}

} // namespace vt2
