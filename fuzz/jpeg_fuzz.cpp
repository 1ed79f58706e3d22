// Decodes arbitrary bytes as a JPEG the way pictures are loaded: from an open
// file at an offset, into a surface of the size the header gives.

#include "device/Codec.h"
#include "device/Surface.h"

#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = memfd_create("jpeg", 0);
    if (fd < 0) {
        return 0;
    }
    // Seven bytes of another archive member in front, as in an archive.
    const uint8_t before[7] = {'S', 'L', 'B', '2', 0, 0, 0};
    if (write(fd, before, sizeof before) != sizeof before ||
        (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))) {
        close(fd);
        return 0;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return 0;
    }
    vt2::ImageInfo info;
    if (vt2::ReadJpegInfo(file, sizeof before, static_cast<uint32_t>(size), &info)) {
        if (info.width < 1 || info.height < 1 || info.width > vt2::Surface::kMaxDimension ||
            info.height > vt2::Surface::kMaxDimension) {
            __builtin_trap();
        }
        auto surface = vt2::Surface::Create(
            info.width, info.height, size % 2 == 0 ? vt2::PixelFormat::Rgb565 : vt2::PixelFormat::Indexed8);
        if (surface) {
            vt2::DecodeJpeg(file, sizeof before, static_cast<uint32_t>(size), *surface, 0, 0);
        }
    }
    std::fclose(file);
    return 0;
}
