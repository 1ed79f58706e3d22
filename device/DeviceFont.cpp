/*
 * Reads, checks, builds and writes fonts in the .fnt layout. Load reads the whole picture of the
 * font into memory and hands it to Parse; Parse and Build both fill the metrics, one glyph record
 * per code and a single coverage block, then call Index, which maps all 256 codes to a glyph so
 * that Glyph needs no range check. Encode writes the same fields back in the order of the layout.
 */
#include "device/DeviceFont.h"

#include "device/Raster.h"

#include <cstring>
#include <new>

namespace vt2 {

namespace {

constexpr char kMagic[4] = {'V', 'F', 'N', 'T'};
constexpr int kVersion = 1;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// The 16 bits are read as two's complement, so bytes FF FF give -1.
int16_t Le16s(const uint8_t* p) {
    return static_cast<int16_t>(Le16(p));
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Only the low 16 bits of v are written, low byte first; a negative metric goes out in two's
// complement, which Le16s reads back.
void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<int>(v & 0xFFFF));
    Put16(out, static_cast<int>(v >> 16));
}

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

} // namespace

DeviceFont::~DeviceFont() {
    device::Forget(this);
}

std::unique_ptr<DeviceFont> DeviceFont::Load(std::FILE* file, uint64_t offset, uint32_t size) {
    // The size is checked before any allocation, so a size field can never ask for more than
    // kMaxFileSize bytes.
    if (file == nullptr || size < kHeaderSize || size > kMaxFileSize) {
        return nullptr;
    }
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    try {
        // A failed allocation gives null, like every other refusal here, instead of an exception.
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (std::fread(bytes.data(), 1, size, file) != size) {
        return nullptr;
    }
    return Parse(bytes);
}

std::unique_ptr<DeviceFont> DeviceFont::Parse(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || bytes.size() > kMaxFileSize ||
        std::memcmp(bytes.data(), kMagic, 4) != 0 || Le16(bytes.data() + 4) != kVersion) {
        return nullptr;
    }
    const uint8_t* h = bytes.data();
    auto font = std::make_unique<DeviceFont>(Key{});
    font->m_ascent = Le16s(h + 8);
    font->m_descent = Le16s(h + 10);
    font->m_leading = Le16s(h + 12);
    font->m_first = h[14];
    font->m_last = h[15];
    font->m_default = h[16];
    const uint32_t coverageSize = Le32(h + 20);
    // Ascent, leading 0 .. 1024 and descent -1024 .. 0; the default must lie in first .. last, and
    // whether it has a glyph of its own is left to Index.
    if (!InRange(font->m_ascent, 0, kMaxMetric) || !InRange(font->m_descent, -kMaxMetric, 0) ||
        !InRange(font->m_leading, 0, kMaxMetric) || font->m_last < font->m_first ||
        !InRange(font->m_default, font->m_first, font->m_last)) {
        return nullptr;
    }
    // With first 32 and last 126 there are 95 records, so the coverage block starts at 24 + 95 *
    // 12 = 1164.
    const size_t count = static_cast<size_t>(font->m_last - font->m_first + 1);
    const size_t coverageStart = kHeaderSize + count * kGlyphRecordSize;
    // Both sizes are bounded by kMaxFileSize, so the sum cannot overflow.
    if (coverageStart > bytes.size() || coverageSize > bytes.size() - coverageStart) {
        return nullptr;
    }
    try {
        font->m_glyphs.resize(count);
        font->m_coverage.assign(bytes.begin() + static_cast<std::ptrdiff_t>(coverageStart),
                                bytes.begin() + static_cast<std::ptrdiff_t>(coverageStart + coverageSize));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = h + kHeaderSize + i * kGlyphRecordSize;
        FontGlyph& g = font->m_glyphs[i];
        g.advance = Le16s(r);
        g.left = Le16s(r + 2);
        g.top = Le16s(r + 4);
        g.width = r[6];
        g.height = r[7];
        g.offset = Le32(r + 8);
        // At most 255 * 255, taken in 64 bits; comparing it with coverageSize - offset only after
        // offset is known to fit keeps the test free of overflow, so each glyph's rows lie wholly
        // inside the block.
        const uint64_t pixels = static_cast<uint64_t>(g.width) * g.height;
        if (!InRange(g.advance, 0, kMaxMetric) || !InRange(g.left, -kMaxMetric, kMaxMetric) ||
            !InRange(g.top, -kMaxMetric, kMaxMetric) || g.offset > coverageSize ||
            pixels > coverageSize - g.offset) {
            return nullptr;
        }
    }
    if (!font->Index()) {
        return nullptr;
    }
    return font;
}

bool DeviceFont::Index() {
    // Both callers have checked m_default against first .. last, so this index is inside m_glyphs.
    const FontGlyph& fallback = m_glyphs[static_cast<size_t>(m_default - m_first)];
    if (fallback.IsAbsent()) {
        return false;
    }
    for (int c = 0; c < 256; ++c) {
        int index = m_default - m_first;
        // Codes outside first .. last, or whose record is absent, take the default's glyph: with
        // first 32, code 10 maps to index m_default - 32.
        if (c >= m_first && c <= m_last && !m_glyphs[static_cast<size_t>(c - m_first)].IsAbsent()) {
            index = c - m_first;
        }
        m_map[c] = static_cast<uint16_t>(index);
    }
    return true;
}

bool DeviceFont::HasGlyph(unsigned char c) const {
    // Unlike Glyph, this tells a glyph of the code's own from the default standing in for it.
    return c >= m_first && c <= m_last && !m_glyphs[static_cast<size_t>(c - m_first)].IsAbsent();
}

int DeviceFont::StringWidth(std::string_view text) const {
    int width = 0;
    for (char c : text) {
        // A code without a glyph counts at the default character's advance, as it is drawn.
        width += CharWidth(static_cast<unsigned char>(c));
    }
    return width;
}

std::unique_ptr<DeviceFont> DeviceFont::Build(int ascent, int descent, int leading, int first,
                                              std::span<const FontGlyphImage> glyphs, int defaultChar) {
    // The glyphs must fit in the codes left after first: first 250 allows at most 6 of them.
    if (glyphs.empty() || !InRange(first, 0, 255) || first + static_cast<int>(glyphs.size()) - 1 > 255 ||
        !InRange(ascent, 0, kMaxMetric) || !InRange(descent, -kMaxMetric, 0) ||
        !InRange(leading, 0, kMaxMetric)) {
        return nullptr;
    }
    auto font = std::make_unique<DeviceFont>(Key{});
    font->m_ascent = ascent;
    font->m_descent = descent;
    font->m_leading = leading;
    font->m_first = first;
    font->m_last = first + static_cast<int>(glyphs.size()) - 1;
    font->m_default = defaultChar;
    // Checked only here, once m_last is known from the glyph count.
    if (!InRange(defaultChar, font->m_first, font->m_last)) {
        return nullptr;
    }
    for (const FontGlyphImage& image : glyphs) {
        if (!InRange(image.advance, 0, kMaxMetric) || !InRange(image.left, -kMaxMetric, kMaxMetric) ||
            !InRange(image.top, -kMaxMetric, kMaxMetric) || !InRange(image.width, 0, 255) ||
            !InRange(image.height, 0, 255) ||
            image.coverage.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
            return nullptr;
        }
        FontGlyph g;
        g.advance = static_cast<int16_t>(image.advance);
        g.left = static_cast<int16_t>(image.left);
        g.top = static_cast<int16_t>(image.top);
        g.width = static_cast<uint8_t>(image.width);
        g.height = static_cast<uint8_t>(image.height);
        // Glyphs are packed in code order; each offset is the block's size before its pixels are
        // appended.
        g.offset = static_cast<uint32_t>(font->m_coverage.size());
        font->m_coverage.insert(font->m_coverage.end(), image.coverage.begin(), image.coverage.end());
        font->m_glyphs.push_back(g);
    }
    // The total is the size Encode would write, kept within the limit Parse enforces; Index then
    // refuses a default without a glyph.
    if (kHeaderSize + font->m_glyphs.size() * kGlyphRecordSize + font->m_coverage.size() > kMaxFileSize ||
        !font->Index()) {
        return nullptr;
    }
    return font;
}

std::vector<uint8_t> DeviceFont::Encode() const {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put16(out, kVersion);
    Put16(out, 0);
    Put16(out, m_ascent);
    Put16(out, m_descent);
    Put16(out, m_leading);
    out.push_back(static_cast<uint8_t>(m_first));
    out.push_back(static_cast<uint8_t>(m_last));
    out.push_back(static_cast<uint8_t>(m_default));
    // Three reserved zero bytes, after the three one-byte codes, bring the coverage size to offset
    // 20 and the records to 24.
    out.insert(out.end(), 3, 0);
    Put32(out, static_cast<uint32_t>(m_coverage.size()));
    for (const FontGlyph& g : m_glyphs) {
        // The int16 fields widen to int and go out as their low 16 bits.
        Put16(out, g.advance);
        Put16(out, g.left);
        Put16(out, g.top);
        out.push_back(g.width);
        out.push_back(g.height);
        Put32(out, g.offset);
    }
    out.insert(out.end(), m_coverage.begin(), m_coverage.end());
    return out;
}

} // namespace vt2
