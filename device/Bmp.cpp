// Our own BMP decoder. The headers are read first and every size, offset and
// count in them is checked against the picture's bytes before any pixel is
// read; rows are then read one at a time, so memory use never depends on what
// the header claims beyond one row.

#include "device/ByteSource.h"
#include "device/Codec.h"
#include "device/Surface.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

namespace vt2 {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// One colour channel of a 16- or 32-bit pixel, described by its mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0; // mask >> shift

    bool Set(uint32_t m) {
        mask = m;
        if (m == 0) {
            return true; // the channel is always 0
        }
        shift = std::countr_zero(m);
        max = m >> shift;
        return (max & (max + 1)) == 0; // the bits must be contiguous
    }
    uint8_t Extract(uint32_t pixel) const {
        if (max == 0) {
            return 0;
        }
        const uint64_t v = (pixel & mask) >> shift;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

struct Header {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    uint64_t pixelOffset = 0;
    uint64_t stride = 0;
    Channel red, green, blue;
    int paletteCount = 0;
    Colour palette[256] = {};
};

bool ParseHeader(ByteSource& src, Header& h) {
    uint8_t fileHeader[kFileHeaderSize];
    uint8_t info[124] = {};
    if (!src.ReadAt(0, fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M' ||
        !src.ReadAt(kFileHeaderSize, info, 4)) {
        return false;
    }
    h.pixelOffset = Le32(fileHeader + 10);
    const uint32_t infoSize = Le32(info);
    const bool core = infoSize == 12;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
    if (core) {
        if (!src.ReadAt(kFileHeaderSize, info, 12) || Le16(info + 8) != 1) {
            return false;
        }
        h.width = Le16(info + 4);
        h.height = Le16(info + 6);
        h.bitsPerPixel = Le16(info + 10);
    } else {
        if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
            return false;
        }
        if (!src.ReadAt(kFileHeaderSize, info, infoSize) || Le16(info + 12) != 1) {
            return false;
        }
        const auto width = static_cast<int32_t>(Le32(info + 4));
        const auto height = static_cast<int32_t>(Le32(info + 8));
        if (width < 1 || height == 0 || height < -Surface::kMaxDimension) {
            return false;
        }
        h.width = width;
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.bitsPerPixel = Le16(info + 14);
        compression = Le32(info + 16);
        colorsUsed = Le32(info + 32);
    }
    if (h.width < 1 || h.height < 1 || h.width > Surface::kMaxDimension ||
        h.height > Surface::kMaxDimension) {
        return false;
    }
    const int bpp = h.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return false;
    }
    uint64_t tablesStart = kFileHeaderSize + infoSize;
    const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if (compression != kBiRgb && !(bitfields && (bpp == 16 || bpp == 32))) {
        return false; // run-length and embedded JPEG/PNG pictures are not taken
    }
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (bitfields) {
        if (infoSize >= 52) {
            masks[0] = Le32(info + 40);
            masks[1] = Le32(info + 44);
            masks[2] = Le32(info + 48);
        } else {
            // After a plain 40-byte header the masks follow it.
            uint8_t extra[12];
            if (!src.ReadAt(tablesStart, extra, sizeof extra)) {
                return false;
            }
            masks[0] = Le32(extra);
            masks[1] = Le32(extra + 4);
            masks[2] = Le32(extra + 8);
            tablesStart += compression == kBiAlphaBitfields ? 16 : 12;
        }
    }
    if (!h.red.Set(masks[0]) || !h.green.Set(masks[1]) || !h.blue.Set(masks[2])) {
        return false;
    }
    if (bpp <= 8) {
        const uint32_t limit = 1u << bpp;
        const uint32_t count = colorsUsed == 0 ? limit : colorsUsed;
        if (count > limit) {
            return false;
        }
        const uint32_t entrySize = core ? 3 : 4;
        const uint64_t tableEnd = tablesStart + static_cast<uint64_t>(count) * entrySize;
        if (tableEnd > h.pixelOffset) {
            return false;
        }
        uint8_t table[256 * 4];
        if (!src.ReadAt(tablesStart, table, static_cast<size_t>(count) * entrySize)) {
            return false;
        }
        h.paletteCount = static_cast<int>(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = table + i * entrySize;
            h.palette[i] = {e[2], e[1], e[0]};
        }
    }
    h.stride = (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(bpp) + 31) / 32 * 4;
    if (h.pixelOffset < tablesStart || h.pixelOffset > src.Size() ||
        h.stride * static_cast<uint64_t>(h.height) > src.Size() - h.pixelOffset) {
        return false;
    }
    return true;
}

bool Info(ByteSource& src, ImageInfo* info) {
    Header h;
    if (!ParseHeader(src, h)) {
        return false;
    }
    if (info != nullptr) {
        info->width = h.width;
        info->height = h.height;
        info->bitsPerPixel = h.bitsPerPixel;
        info->indexed = h.bitsPerPixel <= 8;
    }
    return true;
}

bool Decode(ByteSource& src, Surface& dst, int x, int y, bool keepPalette) {
    Header h;
    if (!ParseHeader(src, h)) {
        return false;
    }
    const int bpp = h.bitsPerPixel;
    const bool rawIndices = bpp <= 8 && keepPalette && dst.Format() == PixelFormat::Indexed8;
    uint32_t lookup[256] = {};
    if (rawIndices) {
        auto palette = std::make_shared<Palette>();
        palette->SetEntries(0, std::span<const Colour>(h.palette, static_cast<size_t>(h.paletteCount)));
        dst.SetPalette(std::move(palette));
        for (uint32_t i = 0; i < 256; ++i) {
            lookup[i] = i;
        }
    } else if (bpp <= 8) {
        // Indices past the palette show black.
        for (int i = 0; i < 256; ++i) {
            lookup[i] = dst.PixelValueFast(i < h.paletteCount ? h.palette[i] : Colour{});
        }
    }
    const bool raw565 = bpp == 16 && dst.Format() == PixelFormat::Rgb565 && h.red.mask == 0xF800 &&
                        h.green.mask == 0x07E0 && h.blue.mask == 0x001F;
    std::vector<uint8_t> row;
    try {
        row.resize(static_cast<size_t>(h.stride));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Columns of the picture that land on the surface.
    const int first = std::max(0, -x);
    const int last = std::min(h.width, dst.Width() - x);
    for (int fileRow = 0; fileRow < h.height; ++fileRow) {
        if (!src.ReadAt(h.pixelOffset + static_cast<uint64_t>(fileRow) * h.stride, row.data(), row.size())) {
            return false;
        }
        const int ty = y + (h.topDown ? fileRow : h.height - 1 - fileRow);
        if (ty < 0 || ty >= dst.Height()) {
            continue;
        }
        const uint8_t* in = row.data();
        for (int i = first; i < last; ++i) {
            uint32_t pixel = 0;
            switch (bpp) {
            case 1:
                pixel = lookup[(in[i >> 3] >> (7 - (i & 7))) & 1];
                break;
            case 4:
                pixel = lookup[(in[i >> 1] >> ((i & 1) != 0 ? 0 : 4)) & 15];
                break;
            case 8:
                pixel = lookup[in[i]];
                break;
            case 16: {
                const uint32_t v = Le16(in + 2 * i);
                pixel = raw565
                            ? v
                            : dst.PixelValueFast({h.red.Extract(v), h.green.Extract(v), h.blue.Extract(v)});
                break;
            }
            case 24:
                pixel = dst.PixelValueFast({in[3 * i + 2], in[3 * i + 1], in[3 * i]});
                break;
            default: {
                const uint32_t v = Le32(in + 4 * i);
                pixel = dst.PixelValueFast({h.red.Extract(v), h.green.Extract(v), h.blue.Extract(v)});
                break;
            }
            }
            dst.SetPixel(x + i, ty, pixel);
        }
    }
    return true;
}

} // namespace

bool ReadBmpInfo(std::FILE* file, uint64_t offset, uint32_t size, ImageInfo* info) {
    FileByteSource src(file, offset, size);
    return Info(src, info);
}

bool ReadBmpInfo(std::span<const uint8_t> bytes, ImageInfo* info) {
    MemoryByteSource src(bytes);
    return Info(src, info);
}

bool DecodeBmp(std::FILE* file, uint64_t offset, uint32_t size, Surface& dst, int x, int y,
               bool keepPalette) {
    FileByteSource src(file, offset, size);
    return Decode(src, dst, x, y, keepPalette);
}

bool DecodeBmp(std::span<const uint8_t> bytes, Surface& dst, int x, int y, bool keepPalette) {
    MemoryByteSource src(bytes);
    return Decode(src, dst, x, y, keepPalette);
}

} // namespace vt2
