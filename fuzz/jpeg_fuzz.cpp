// Decodes arbitrary bytes as a JPEG the way pictures are loaded: from an open
// archive file at an offset, into a surface of the size the header gives,
// with two different neighbouring members that must not show; then into a
// small surface at an offset.

#include "device/Codec.h"
#include "device/Surface.h"
#include "fuzz/picture_member.h"

#include <cstdint>

using vt2::fuzz::kMemberOffset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vt2::fuzz::MemberFile first(vt2::fuzz::OpenMember(data, size, 0x00));
    vt2::fuzz::MemberFile second(vt2::fuzz::OpenMember(data, size, 0xFF));
    if (!first || !second) {
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(size);
    vt2::ImageInfo info;
    if (!vt2::ReadJpegInfo(first.get(), kMemberOffset, length, &info)) {
        return 0;
    }
    if (info.width < 1 || info.height < 1 || info.width > vt2::Surface::kMaxDimension ||
        info.height > vt2::Surface::kMaxDimension) {
        __builtin_trap();
    }
    const auto format = size % 2 == 0 ? vt2::PixelFormat::Rgb565 : vt2::PixelFormat::Indexed8;
    auto a = vt2::Surface::Create(info.width, info.height, format);
    auto b = vt2::Surface::Create(info.width, info.height, format);
    if (a && b) {
        const bool okA = vt2::DecodeJpeg(first.get(), kMemberOffset, length, *a, 0, 0);
        const bool okB = vt2::DecodeJpeg(second.get(), kMemberOffset, length, *b, 0, 0);
        if (okA != okB || (okA && !vt2::fuzz::SamePixels(*a, *b))) {
            __builtin_trap(); // the decoder read a neighbouring member
        }
    }
    auto small = vt2::Surface::Create(9, 6, format);
    vt2::DecodeJpeg(first.get(), kMemberOffset, length, *small, -4, 3);
    return 0;
}
