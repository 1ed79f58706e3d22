#pragma once

// Bitmap fonts in our ".fnt" format: anti-aliased glyphs stored as 8-bit
// coverage, made by the mkfont tool and drawn by DrawString (Raster.h).
//
// File layout, every integer little-endian:
//
//   offset  size  field
//   0       4     magic "VFNT"
//   4       2     format version, 1
//   6       2     reserved, 0
//   8       2     ascent (int16, >= 0): rows above the baseline row; the baseline
//                 row is this many rows below the top of the character cell
//   10      2     descent (int16, <= 0): minus the rows below the baseline row
//   12      2     leading (int16, >= 0): extra rows between lines
//   14      1     first character code
//   15      1     last character code (>= first)
//   16      1     default character: drawn for codes without a glyph; must be
//                 in first .. last and have a glyph
//   17      3     reserved, 0
//   20      4     coverage block size in bytes (uint32)
//   24      12*N  glyph records, N = last - first + 1, in character order
//   24+12N  ...   coverage block: each glyph's pixels, row by row, one byte each
//                 (0 transparent .. 255 opaque)
//
// Glyph record (12 bytes):
//   0  2  advance (int16, 0 .. 1024): pen movement after the character
//   2  2  left (int16): x of the glyph box relative to the pen
//   4  2  top (int16): y of the glyph box relative to the top of the cell
//   6  1  width, 7  1  height of the glyph box (0 for blanks)
//   8  4  offset of the glyph's pixels in the coverage block (uint32)
//
// A record with advance 0 and an empty box means "no glyph": the default
// character stands in for it. The character cell is ascent - descent + 1 rows
// high; a line of text takes that plus the leading.
//
// Fonts may come from a server, so the loader checks every field and every
// glyph's pixel range against the file and refuses what does not fit.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vt2 {

struct FontGlyph {
    int16_t advance = 0;
    int16_t left = 0;
    int16_t top = 0;
    uint8_t width = 0;
    uint8_t height = 0;
    uint32_t offset = 0; // into the coverage block

    bool IsAbsent() const { return advance == 0 && (width == 0 || height == 0); }
};

// What mkfont collects for each character before writing a font.
struct FontGlyphImage {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage; // width * height bytes
};

class DeviceFont {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kGlyphRecordSize = 12;
    // Nothing a sane font needs comes near these.
    static constexpr uint32_t kMaxFileSize = 32u << 20;
    static constexpr int kMaxMetric = 1024;

    // Reads a font of `size` bytes at `offset` of an open file (an archive
    // member or a loose file). Null when it cannot be read or is malformed.
    ~DeviceFont();
    DeviceFont(const DeviceFont&) = delete;
    DeviceFont& operator=(const DeviceFont&) = delete;

    static std::unique_ptr<DeviceFont> Load(std::FILE* file, uint64_t offset, uint32_t size);
    // The same from bytes in memory.
    static std::unique_ptr<DeviceFont> Parse(std::span<const uint8_t> bytes);

    // Builds a font from glyph images for codes first .. first + glyphs.size() - 1.
    // Null when the description breaks a rule of the format.
    static std::unique_ptr<DeviceFont> Build(int ascent, int descent, int leading, int first,
                                             std::span<const FontGlyphImage> glyphs, int defaultChar);
    // The file bytes of this font.
    std::vector<uint8_t> Encode() const;

    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    int Leading() const { return m_leading; }
    // Rows of the character cell: ascent - descent + 1.
    int CellHeight() const { return m_ascent - m_descent + 1; }

    // The glyph drawn for a character (the default character's when it has none).
    const FontGlyph& Glyph(unsigned char c) const { return m_glyphs[m_map[c]]; }
    const uint8_t* Coverage(const FontGlyph& glyph) const { return m_coverage.data() + glyph.offset; }
    int CharWidth(unsigned char c) const { return Glyph(c).advance; }
    int StringWidth(std::string_view text) const;

    int FirstChar() const { return m_first; }
    int LastChar() const { return m_last; }
    int DefaultChar() const { return m_default; }
    // True when the font has a glyph of its own for c.
    bool HasGlyph(unsigned char c) const;

    // Only the loaders make fonts; the key keeps the constructor theirs.
    class Key {
        friend class DeviceFont;
        Key() = default;
    };
    explicit DeviceFont(Key) {}

private:
    // Fills m_map; false when the default character has no glyph.
    bool Index();

    int m_ascent = 0;
    int m_descent = 0;
    int m_leading = 0;
    int m_first = 0;
    int m_last = 0;
    int m_default = 0;
    std::vector<FontGlyph> m_glyphs;
    std::vector<uint8_t> m_coverage;
    uint16_t m_map[256] = {}; // character -> index into m_glyphs
};

} // namespace vt2
