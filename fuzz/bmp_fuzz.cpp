// Decodes arbitrary bytes as a BMP the way pictures are loaded: from an open
// archive file at an offset, into a display surface of the size the header
// gives (keeping a palette), with two different neighbouring members that
// must not show; then into a small surface at an offset, in both pixel
// formats. Reading from memory must agree with reading from the file.

#include "device/Codec.h"
#include "device/Surface.h"
#include "fuzz/picture_member.h"

#include <cstdint>
#include <span>

using vt2::fuzz::kMemberOffset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    vt2::fuzz::MemberFile first(vt2::fuzz::OpenMember(data, size, 0x00));
    vt2::fuzz::MemberFile second(vt2::fuzz::OpenMember(data, size, 0xFF));
    if (!first || !second) {
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(size);
    vt2::ImageInfo info, inMemory;
    const bool known = vt2::ReadBmpInfo(first.get(), kMemberOffset, length, &info);
    if (known != vt2::ReadBmpInfo(bytes, &inMemory) ||
        (known && (info.width != inMemory.width || info.height != inMemory.height))) {
        __builtin_trap();
    }
    if (!known) {
        // Whatever the header check refuses, decoding must refuse too.
        auto s = vt2::Surface::Create(4, 4, vt2::PixelFormat::Rgb565);
        if (vt2::DecodeBmp(first.get(), kMemberOffset, length, *s, 0, 0, true) ||
            vt2::DecodeBmp(bytes, *s, 0, 0, false)) {
            __builtin_trap();
        }
        return 0;
    }
    for (auto format : {vt2::PixelFormat::Rgb565, vt2::PixelFormat::Indexed8}) {
        auto a = vt2::Surface::Create(info.width, info.height, format);
        auto b = vt2::Surface::Create(info.width, info.height, format);
        auto m = vt2::Surface::Create(info.width, info.height, format);
        if (a && b && m) {
            const bool okA = vt2::DecodeBmp(first.get(), kMemberOffset, length, *a, 0, 0, true);
            const bool okB = vt2::DecodeBmp(second.get(), kMemberOffset, length, *b, 0, 0, true);
            const bool okM = vt2::DecodeBmp(bytes, *m, 0, 0, true);
            if (okA != okB || okA != okM ||
                (okA && (!vt2::fuzz::SamePixels(*a, *b) || !vt2::fuzz::SamePixels(*a, *m)))) {
                __builtin_trap(); // the neighbours showed, or memory and file disagree
            }
        }
        auto small = vt2::Surface::Create(7, 5, format);
        vt2::DecodeBmp(first.get(), kMemberOffset, length, *small, -3, 2, false);
    }
    return 0;
}
