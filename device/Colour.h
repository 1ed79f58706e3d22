#pragma once

// Colours, pixel formats and palettes.
//
// Pixels are raw values in the format of the surface that holds them: 16-bit
// RGB565 (the hub's normal depth) or 8-bit indices into a 256-entry palette.
// A colour becomes a pixel value by shifting its channels into RGB565, or on an
// indexed surface through the palette's nearest-colour lookup.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vt2 {

struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

enum class PixelFormat : uint8_t { Rgb565, Indexed8 };

inline int BytesPerPixel(PixelFormat format) {
    return format == PixelFormat::Rgb565 ? 2 : 1;
}

inline uint16_t ToRgb565(Colour c) {
    return static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

// Expands by repeating the top bits, so white stays white and black stays black.
inline Colour FromRgb565(uint16_t p) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(b << 3 | b >> 2)};
}

class Palette {
public:
    static constexpr int kSize = 256;

    Palette(); // every entry black

    // Sets entries first .. first + colours.size() - 1; entries past 255 are ignored.
    void SetEntries(int first, std::span<const Colour> colours);
    Colour Entry(int index) const { return m_entries[static_cast<uint8_t>(index)]; }
    const std::array<Colour, kSize>& Entries() const { return m_entries; }

    // The index of the entry closest to c (squared distance; the lowest index wins a tie).
    uint8_t Nearest(Colour c) const;
    // The same through a table of 32768 entries, one per RGB555 cell, filled on
    // demand: for converting whole pictures, where the last bit of each channel
    // does not matter and 256 comparisons per pixel would.
    uint8_t NearestFast(Colour c) const;

    // Changes every time an entry is set; caches of converted colours compare it.
    uint32_t Version() const { return m_version; }

    friend bool operator==(const Palette& a, const Palette& b) { return a.m_entries == b.m_entries; }

private:
    std::array<Colour, kSize> m_entries{};
    uint32_t m_version = 0;
    mutable std::vector<uint16_t> m_fast; // 0 = not computed, else index + 1
};

} // namespace vt2
