// Decodes arbitrary bytes as a BMP into a surface of its size and into a small
// surface at an offset, in both pixel formats.

#include "device/Codec.h"
#include "device/Surface.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    vt2::ImageInfo info;
    if (!vt2::ReadBmpInfo(bytes, &info)) {
        // Whatever the header check refuses, decoding must refuse too.
        auto s = vt2::Surface::Create(4, 4, vt2::PixelFormat::Rgb565);
        if (vt2::DecodeBmp(bytes, *s, 0, 0, false)) {
            __builtin_trap();
        }
        return 0;
    }
    for (auto format : {vt2::PixelFormat::Rgb565, vt2::PixelFormat::Indexed8}) {
        if (auto whole = vt2::Surface::Create(info.width, info.height, format)) {
            vt2::DecodeBmp(bytes, *whole, 0, 0, true);
        }
        auto small = vt2::Surface::Create(7, 5, format);
        vt2::DecodeBmp(bytes, *small, -3, 2, false);
    }
    return 0;
}
