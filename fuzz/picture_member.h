#pragma once

// A picture as the hub reads it: one member of an open archive file, between
// the bytes of other members, given by its offset and size. The same bytes
// sit in two such files with different neighbours, so a decoder that reads
// past its member gives two different pictures and is caught.

#include "device/Surface.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace vt2::fuzz {

inline constexpr uint64_t kMemberOffset = 7;

// An archive-like file: kMemberOffset bytes of another member, the picture,
// then 256 bytes of the next member, all of them `neighbour`.
inline std::FILE* OpenMember(const uint8_t* data, size_t size, uint8_t neighbour) {
    const int fd = memfd_create("member", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    uint8_t around[256];
    std::memset(around, neighbour, sizeof around);
    if (write(fd, around, kMemberOffset) != static_cast<ssize_t>(kMemberOffset) ||
        (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) ||
        write(fd, around, sizeof around) != static_cast<ssize_t>(sizeof around)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using MemberFile = std::unique_ptr<std::FILE, FileCloser>;

inline bool SamePixels(const Surface& a, const Surface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(a.Width()) * (a.Format() == PixelFormat::Rgb565 ? 2 : 1);
    for (int y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.Row(y), b.Row(y), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace vt2::fuzz
