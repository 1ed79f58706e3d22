/*
 * Each palette takes a fresh number from one shared counter when made and again on every
 * SetEntries, which also empties the fast table, so caches that compare Version and the RGB555
 * table both start over after any change.
 */
#include "device/Colour.h"

namespace vt2 {

namespace {

uint32_t g_nextPaletteVersion = 1;

} // namespace

Palette::Palette() : m_version(g_nextPaletteVersion++) {}

void Palette::SetEntries(int first, std::span<const Colour> colours) {
    for (size_t i = 0; i < colours.size(); ++i) {
        const size_t index = static_cast<size_t>(first) + i;
        // A negative first stops the loop before any entry is set, yet the version still changes
        // below.
        if (first < 0 || index >= kSize) {
            break;
        }
        m_entries[index] = colours[i];
    }
    m_version = g_nextPaletteVersion++;
    m_fast.clear();
}

uint8_t Palette::Nearest(Colour c) const {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < kSize; ++i) {
        const Colour e = m_entries[static_cast<size_t>(i)];
        const int dr = e.r - c.r, dg = e.g - c.g, db = e.b - c.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) {
                break;
            }
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t Palette::NearestFast(Colour c) const {
    if (m_fast.empty()) {
        m_fast.assign(1 << 15, 0);
    }
    // The key is the colour's RGB555 cell, the top five bits of each channel: (255, 0, 8) gives 31
    // << 10 | 0 << 5 | 1 = 31745.
    const size_t key = static_cast<size_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    uint16_t& slot = m_fast[key];
    if (slot == 0) {
        const auto expand = [](int v) { return static_cast<uint8_t>(v << 3 | v >> 2); };
        // The cell's five-bit values are widened as FromRgb565 widens them, so every colour in one
        // cell gets the same stored answer.
        const Colour centre{expand(c.r >> 3), expand(c.g >> 3), expand(c.b >> 3)};
        slot = static_cast<uint16_t>(Nearest(centre) + 1);
    }
    return static_cast<uint8_t>(slot - 1);
}

} // namespace vt2
