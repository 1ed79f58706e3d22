/*
 * Builds an SLB2 archive image in memory from named members: a 12-byte header with the "SLB2" tag
 * and a little-endian member count at offset 4, then one 29-byte entry per member, then the
 * NUL-terminated long names, then each member's data back to back. Make lays all of this out and
 * records where the names and the data begin. The setters overwrite single fields of an image that
 * has already been built, so a test builds first and damages afterwards.
 */
#pragma once

// Builds SLB2 archives byte by byte, so tests can damage any field.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vt2::test {

struct RawMember {
    std::string name;
    std::vector<uint8_t> data;
};

struct RawArchive {
    std::vector<uint8_t> bytes;
    size_t namesStart = 0; // offset of the names block
    size_t dataStart = 0;  // offset of the first member's data

    // Writes v little-endian at offset at and never grows the vector, so the caller must make sure
    // that at + 4 is within b.
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
    // Entries follow the 12-byte header at a 29-byte stride, so entry 2 starts at 70. Within an
    // entry the name offset is at +0, a short name at +4, the data offset at +17 and the size at
    // +21.
    size_t Entry(size_t i) const { return 12 + 29 * i; }
    void SetNameOffset(size_t i, uint32_t v) { Put32(bytes, Entry(i), v); }
    void SetDataOffset(size_t i, uint32_t v) { Put32(bytes, Entry(i) + 17, v); }
    void SetSize(size_t i, uint32_t v) { Put32(bytes, Entry(i) + 21, v); }
    void SetCount(uint32_t v) { Put32(bytes, 4, v); }

    // Members in the given order (a real writer sorts them; the reader must not care).
    static RawArchive Make(const std::vector<RawMember>& members) {
        RawArchive a;
        // The names block comes right after the entries: for two members it starts at 12 + 58 =
        // 70.
        a.namesStart = 12 + 29 * members.size();
        size_t namesLength = 0;
        for (const auto& m : members) {
            // The extra byte is the name's NUL, which stays zero from the assign below.
            namesLength += m.name.size() + 1;
        }
        a.dataStart = a.namesStart + namesLength;
        a.bytes.assign(a.dataStart, 0);
        std::memcpy(a.bytes.data(), "SLB2", 4);
        Put32(a.bytes, 4, static_cast<uint32_t>(members.size()));
        size_t nameAt = a.namesStart;
        size_t dataAt = a.dataStart;
        for (size_t i = 0; i < members.size(); ++i) {
            Put32(a.bytes, a.Entry(i), static_cast<uint32_t>(nameAt));
            // Every entry gets the same short name, so only the long name in the names block tells
            // members apart.
            std::memcpy(a.bytes.data() + a.Entry(i) + 4, "SHORT.NAM", 9);
            Put32(a.bytes, a.Entry(i) + 17, static_cast<uint32_t>(dataAt));
            Put32(a.bytes, a.Entry(i) + 21, static_cast<uint32_t>(members[i].data.size()));
            std::memcpy(a.bytes.data() + nameAt, members[i].name.data(), members[i].name.size());
            nameAt += members[i].name.size() + 1;
            dataAt += members[i].data.size();
        }
        // The data is appended in member order, which matches the offsets dataAt produced in the
        // loop above.
        for (const auto& m : members) {
            a.bytes.insert(a.bytes.end(), m.data.begin(), m.data.end());
        }
        return a;
    }
};

} // namespace vt2::test
