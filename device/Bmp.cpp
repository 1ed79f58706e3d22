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

// The fixed file header: the 'BM' signature, with the offset of the pixel data in bytes 10 to 13;
// the info header starts right after it.
constexpr uint32_t kFileHeaderSize = 14;
// Values of the info header's compression field; anything outside these is refused by ParseHeader.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
// Run-length pictures claiming more pixels per byte of data than this are
// refused (a maximal run gives 127.5 pixels a byte at 8 bits, 255 at 4).
constexpr uint64_t kMaxRlePixelsPerByte = 256;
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

    // Takes a mask and derives shift and max; for example, 0x03E0 gives shift 5 and max 31, and 31
    // & 32 is 0, so it is accepted, while 0x05 gives max 5, and 5 & 6 is 4, so it is refused.
    bool Set(uint32_t m) {
        mask = m;
        if (m == 0) {
            return true; // the channel is always 0
        }
        shift = std::countr_zero(m);
        max = m >> shift;
        return (max & (max + 1)) == 0; // the bits must be contiguous
    }
    // Scales the field to 0..255 with rounding; for a 5-bit field, 16 gives (16 × 255 + 15) / 31 =
    // 132, and an 8-bit field comes out unchanged; 64-bit arithmetic keeps v × 255 from
    // overflowing when the mask is 32 bits wide.
    uint8_t Extract(uint32_t pixel) const {
        if (max == 0) {
            return 0;
        }
        const uint64_t v = (pixel & mask) >> shift;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// Filled by ParseHeader; stride is the padded byte length of one uncompressed row, and palette
// holds paletteCount entries only for depths of 8 bits or less.
struct Header {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    bool runLength = false;
    uint64_t pixelOffset = 0;
    uint64_t stride = 0;
    Channel red, green, blue;
    int paletteCount = 0;
    Colour palette[256] = {};
};

bool ParseHeader(ByteSource& src, Header& h) {
    uint8_t fileHeader[kFileHeaderSize];
    // Zeroed and sized for the largest info header taken; only its first 4 bytes are read at
    // first, to learn which header it is.
    uint8_t info[124] = {};
    if (!src.ReadAt(0, fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M' ||
        !src.ReadAt(kFileHeaderSize, info, 4)) {
        return false;
    }
    h.pixelOffset = Le32(fileHeader + 10);
    const uint32_t infoSize = Le32(info);
    // A 12-byte header is the old core layout, with 16-bit width and height and 3-byte palette
    // entries.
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
        // Refusing heights below -kMaxDimension here, before negating, also keeps -height from
        // overflowing for INT32_MIN.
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
    // Also catches zero or oversized dimensions from a core header, which were not checked above.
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
    h.runLength = (compression == kBiRle8 && bpp == 8) || (compression == kBiRle4 && bpp == 4);
    if (compression != kBiRgb && !h.runLength && !(bitfields && (bpp == 16 || bpp == 32))) {
        return false; // embedded JPEG/PNG pictures and unknown codings are not taken
    }
    if (h.runLength && h.topDown) {
        return false; // run-length pictures are always stored bottom-up
    }
    // Default masks when the header gives none: 5-5-5 for 16 bits, 8-8-8 for 32.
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
            // The alpha variant has a fourth mask, so the palette or pixels start 16 bytes later,
            // not 12.
            tablesStart += compression == kBiAlphaBitfields ? 16 : 12;
        }
    }
    if (!h.red.Set(masks[0]) || !h.green.Set(masks[1]) || !h.blue.Set(masks[2])) {
        return false;
    }
    // A colorsUsed of 0 means the full 2^bpp entries; for example, a 4-bit picture allows up to
    // 16, and the table must end at or before the pixel data.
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
    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12 bytes.
    h.stride = (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(bpp) + 31) / 32 * 4;
    if (h.pixelOffset < tablesStart || h.pixelOffset > src.Size()) {
        return false;
    }
    const uint64_t pixelBytes = src.Size() - h.pixelOffset;
    if (h.runLength) {
        // The decoded size of run-length data cannot be known in advance, so only the pixel count
        // per byte is bounded: 2 bytes of data allow at most 512 pixels.
        return pixelBytes >= 2 && static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) <=
                                      pixelBytes * kMaxRlePixelsPerByte;
    }
    // Uncompressed pictures must hold every row in full, so the row loop in Decode never reads
    // past the data.
    return h.stride * static_cast<uint64_t>(h.height) <= pixelBytes;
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
        // Depths of 8 bits or less are palette-based, including run-length ones.
        info->indexed = h.bitsPerPixel <= 8;
    }
    return true;
}

// Reads a byte stream from one position on, a block at a time.
class StreamReader {
public:
    // m_pos is the next unread offset in the source, m_have the valid bytes in the buffer and m_at
    // the next one to hand out.
    StreamReader(ByteSource& src, uint64_t pos) : m_src(src), m_pos(pos) {}
    // Refills the buffer only once it is used up; returns false when the source has no bytes left
    // or a read fails.
    bool Next(uint8_t& byte) {
        if (m_at == m_have) {
            const uint64_t left = m_src.Size() - m_pos;
            m_have = static_cast<size_t>(std::min<uint64_t>(left, sizeof m_buffer));
            m_at = 0;
            if (m_have == 0 || !m_src.ReadAt(m_pos, m_buffer, m_have)) {
                m_have = 0;
                return false;
            }
            m_pos += m_have;
        }
        byte = m_buffer[m_at++];
        return true;
    }

private:
    ByteSource& m_src;
    uint64_t m_pos;
    uint8_t m_buffer[4096];
    size_t m_have = 0;
    size_t m_at = 0;
};

// Run-length coded 8- or 4-bit pictures (bottom-up). Pixels the coding skips
// show palette entry 0. False when the data ends before the picture does.
bool DecodeRunLength(ByteSource& src, const Header& h, const uint32_t* lookup, Surface& dst, int x, int y) {
    const bool four = h.bitsPerPixel == 4;
    // Filled with entry 0 first, because deltas, early ends of line and an early end of picture
    // skip pixels without writing them.
    for (int row = 0; row < h.height; ++row) {
        for (int col = 0; col < h.width; ++col) {
            dst.SetPixel(x + col, y + row, lookup[0]);
        }
    }
    StreamReader in(src, h.pixelOffset);
    int col = 0;
    int line = 0; // counted from the bottom
    // Pixels beyond the width or the top are dropped, but the column still advances, so later
    // codes stay in step.
    auto put = [&](uint8_t index) {
        if (col < h.width && line < h.height) {
            dst.SetPixel(x + col, y + h.height - 1 - line, lookup[index]);
        }
        ++col;
    };
    uint8_t count = 0, value = 0;
    while (line < h.height) {
        if (!in.Next(count) || !in.Next(value)) {
            return false;
        }
        if (count > 0) {
            // An encoded pair repeats value count times; at 4 bits it alternates the high and low
            // nibbles, so count 5 with 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count && col < h.width; ++i) {
                put(four ? ((i & 1) == 0 ? value >> 4 : value & 15) : value);
            }
            continue;
        }
        if (value == 0) { // end of line
            col = 0;
            ++line;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // move right and up
            uint8_t dx = 0, dy = 0;
            if (!in.Next(dx) || !in.Next(dy)) {
                return false;
            }
            // Lines are counted from the bottom, so adding dy moves up the picture.
            col += dx;
            line += dy;
        } else { // `value` literal pixels, padded to a 16-bit boundary
            // Values 3 and up give literal pixels; at 4 bits, 5 pixels take 3 bytes, and the check
            // below drops the unused low nibble of the last byte.
            const int bytes = four ? (value + 1) / 2 : value;
            uint8_t b = 0;
            for (int i = 0; i < bytes; ++i) {
                if (!in.Next(b)) {
                    return false;
                }
                if (four) {
                    put(b >> 4);
                    if (2 * i + 1 < value) {
                        put(b & 15);
                    }
                } else {
                    put(b);
                }
            }
            // An odd byte count is followed by one pad byte, which is skipped.
            if ((bytes & 1) != 0 && !in.Next(b)) {
                return false;
            }
        }
    }
    // Filling every line without an end-of-picture code still counts as a complete picture.
    return true;
}

bool Decode(ByteSource& src, Surface& dst, int x, int y, bool keepPalette) {
    Header h;
    if (!ParseHeader(src, h)) {
        return false;
    }
    const int bpp = h.bitsPerPixel;
    // With raw indices, the file's palette becomes the surface's, and each index is stored as is
    // through an identity lookup.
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
    if (h.runLength) {
        return DecodeRunLength(src, h, lookup, dst, x, y);
    }
    // A 16-bit picture with 5-6-5 masks on an Rgb565 surface is copied value for value, without
    // converting each pixel.
    const bool raw565 = bpp == 16 && dst.Format() == PixelFormat::Rgb565 && h.red.mask == 0xF800 &&
                        h.green.mask == 0x07E0 && h.blue.mask == 0x001F;
    std::vector<uint8_t> row;
    // Only one row is held at a time, so its size is bounded by width × 4 bytes; an allocation
    // failure is reported as a failed decode.
    try {
        row.resize(static_cast<size_t>(h.stride));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Columns of the picture that land on the surface.
    const int first = std::max(0, -x);
    const int last = std::min(h.width, dst.Width() - x);
    for (int fileRow = 0; fileRow < h.height; ++fileRow) {
        // Each row is read before its target row is checked, so a read failure fails the decode
        // even for rows that would fall off the surface.
        if (!src.ReadAt(h.pixelOffset + static_cast<uint64_t>(fileRow) * h.stride, row.data(), row.size())) {
            return false;
        }
        // Bottom-up pictures store their last row first: file row 0 goes to y + height - 1.
        const int ty = y + (h.topDown ? fileRow : h.height - 1 - fileRow);
        if (ty < 0 || ty >= dst.Height()) {
            continue;
        }
        const uint8_t* in = row.data();
        for (int i = first; i < last; ++i) {
            uint32_t pixel = 0;
            switch (bpp) {
            case 1:
                // The most significant bit is the leftmost pixel: pixel 10 is bit 5 of byte 1.
                pixel = lookup[(in[i >> 3] >> (7 - (i & 7))) & 1];
                break;
            case 4:
                // The high nibble holds the even-numbered pixel.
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
                // 24-bit pixels are stored blue, green, red.
                pixel = dst.PixelValueFast({in[3 * i + 2], in[3 * i + 1], in[3 * i]});
                break;
            // Only 32 bits reaches here, since ParseHeader accepts no other depth.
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

// Each overload wraps its input in a ByteSource and shares Info or Decode, so pictures from files
// and from memory pass the same checks.
bool ReadBmpInfo(std::FILE* file, uint64_t offset, uint32_t size, ImageInfo* info) {
    FileByteSource src(file, offset, size);
    return Info(src, info);
}

bool ReadBmpInfo(std::span<const uint8_t> bytes, ImageInfo* info) {
    MemoryByteSource src(bytes);
    return Info(src, info);
}

// Draws the picture with its top-left corner at x, y on dst; keepPalette only has an effect for
// palette pictures drawn on an Indexed8 surface.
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
