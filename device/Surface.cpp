/*
 * Implements pixel surfaces stored as one vector of 16-bit units with an even row pitch, so RGB565
 * rows are read as uint16_t and indexed rows as bytes over the same block. Create checks the size
 * and allocates, and turns allocation failure into null; it gives every indexed surface a palette,
 * which GetColour, PixelValue and the copy routines then use without a null check. CopyRect clips
 * through ClipCopy, then either moves raw rows when SamePixelMeaning holds or converts through a
 * lookup table or per-pixel colour matching. StretchCopy samples the nearest source pixel for each
 * destination pixel. A file-wide display format decides the format and palette of surfaces made by
 * CreateDisplaySurface.
 */
#include "device/Surface.h"

#include "device/Raster.h"

#include <cstring>
#include <new>

namespace vt2 {

namespace {

// Read by DisplayFormat and CreateDisplaySurface; changing it affects only surfaces created
// afterwards.
PixelFormat g_displayFormat = PixelFormat::Rgb565;

// Source and destination rectangles of a copy after clipping both to their
// surfaces; false when nothing is left.
bool ClipCopy(const Surface& src, Rect& srcArea, const Surface& dst, int& x, int& y) {
    Rect s = srcArea.Intersect(src.Bounds());
    if (s.IsEmpty()) {
        return false;
    }
    // Shifts the destination by however much the source lost on its left and top. For a 100x100
    // source, srcArea {-10,0,20,10} and x=5, y=5, s becomes {0,0,20,10} and x becomes 15.
    x += s.left - srcArea.left;
    y += s.top - srcArea.top;
    const Rect d = Rect{x, y, x + s.Width(), y + s.Height()}.Intersect(dst.Bounds());
    if (d.IsEmpty()) {
        return false;
    }
    // Trims the source by what the destination lost. Continuing the example with a 20x20
    // destination, d is {15,5,20,15}, so s ends as {0,0,5,10} and (x, y) as (15, 5).
    s = Rect{s.left + (d.left - x), s.top + (d.top - y), 0, 0};
    s.right = s.left + d.Width();
    s.bottom = s.top + d.Height();
    srcArea = s;
    x = d.left;
    y = d.top;
    return true;
}

} // namespace

bool SamePixelMeaning(const Surface& a, const Surface& b) {
    if (a.Format() != b.Format()) {
        return false;
    }
    // Comparing the shared pointers first avoids comparing every entry when both surfaces use one
    // palette object. RGB565 surfaces have no palette, so they match on format alone.
    return a.Format() == PixelFormat::Rgb565 || a.GetPalette() == b.GetPalette() ||
           *a.GetPalette() == *b.GetPalette();
}

Surface::Surface(Key, int width, int height, PixelFormat format)
    : m_width(width), m_height(height), m_format(format),
      m_pitch(static_cast<size_t>(width) * static_cast<size_t>(BytesPerPixel(format))) {
    // Indexed rows of odd width are padded to a whole 16-bit unit.
    m_pitch = (m_pitch + 1) & ~static_cast<size_t>(1);
}

Surface::~Surface() {
    // Uses the same device call that Adopt makes on the surface it takes over.
    device::Forget(this);
}

std::unique_ptr<Surface> Surface::Create(int width, int height, PixelFormat format,
                                         std::shared_ptr<Palette> palette) {
    // Limiting both sides to kMaxDimension keeps the pitch times height product small before
    // anything is allocated.
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
        return nullptr;
    }
    try {
        auto surface = std::make_unique<Surface>(Key{}, width, height, format);
        // Sizes the block in 16-bit units. An indexed 5x3 surface gets 6/2*3 = 9 units (18 bytes),
        // all zero.
        surface->m_pixels.assign(surface->m_pitch / 2 * static_cast<size_t>(height), 0);
        if (format == PixelFormat::Indexed8) {
            // A palette passed for an RGB565 surface is dropped, which keeps GetPalette null for
            // that format.
            surface->m_palette = palette ? std::move(palette) : std::make_shared<Palette>();
        }
        return surface;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

uint32_t Surface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    // Indexed surfaces read a single byte, so values are 0 to 255; RGB565 surfaces read a whole
    // 16-bit unit.
    return m_format == PixelFormat::Rgb565 ? Row16(y)[x] : Row(y)[x];
}

void Surface::SetPixel(int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    if (m_format == PixelFormat::Rgb565) {
        // Only the low 16 bits (RGB565) or the low 8 bits (indexed) of the value are kept.
        Row16(y)[x] = static_cast<uint16_t>(value);
    } else {
        Row(y)[x] = static_cast<uint8_t>(value);
    }
}

Colour Surface::GetColour(int x, int y) const {
    const uint32_t p = GetPixel(x, y);
    // Outside the surface GetPixel gives 0, so this returns the colour of value 0 rather than
    // failing.
    return m_format == PixelFormat::Rgb565 ? FromRgb565(static_cast<uint16_t>(p))
                                           : m_palette->Entry(static_cast<int>(p));
}

void Surface::Clear(uint32_t value) {
    if (m_format == PixelFormat::Rgb565) {
        std::fill(m_pixels.begin(), m_pixels.end(), static_cast<uint16_t>(value));
    } else {
        // Fills every byte of the block, row padding included, with the low 8 bits of the value.
        std::memset(m_pixels.data(), static_cast<uint8_t>(value), m_pixels.size() * 2);
    }
}

uint32_t Surface::PixelValue(Colour c) const {
    // Uses the palette's Nearest, where PixelValueFast uses NearestFast.
    return m_format == PixelFormat::Rgb565 ? ToRgb565(c) : m_palette->Nearest(c);
}

void Surface::SetPalette(std::shared_ptr<Palette> palette) {
    // Ignoring null and RGB565 keeps the rule that every indexed surface, and only those, holds a
    // palette.
    if (m_format == PixelFormat::Indexed8 && palette) {
        m_palette = std::move(palette);
    }
}

std::unique_ptr<Bitmap> Bitmap::FromSurface(const Surface& source, const Rect& area) {
    const Rect clipped = area.Intersect(source.Bounds());
    if (clipped.IsEmpty()) {
        return nullptr;
    }
    // The copy shares the source's palette object, so the CopyRect below takes the raw row-copy
    // path.
    auto pixels = Surface::Create(clipped.Width(), clipped.Height(), source.Format(), source.GetPalette());
    if (!pixels) {
        return nullptr;
    }
    CopyRect(source, clipped, *pixels, 0, 0);
    return std::make_unique<Bitmap>(Key{}, std::move(pixels));
}

std::unique_ptr<Bitmap> Bitmap::Adopt(std::unique_ptr<Surface> source) {
    if (!source) {
        return nullptr;
    }
    // The bitmap must not stay the drawing target in its surface's name.
    device::Forget(source.get());
    return std::make_unique<Bitmap>(Key{}, std::move(source));
}

void CopyRect(const Surface& src, const Rect& srcArea, Surface& dst, int x, int y) {
    Rect s = srcArea;
    if (!ClipCopy(src, s, dst, x, y)) {
        return;
    }
    const int width = s.Width();
    const int rows = s.Height();
    const PixelFormat sf = src.Format();
    const PixelFormat df = dst.Format();
    // Raw rows are moved only when values mean the same colour on both sides; memmove also handles
    // overlap within a row.
    if (sf == df && SamePixelMeaning(src, dst)) {
        const size_t bpp = static_cast<size_t>(BytesPerPixel(sf));
        const size_t bytes = static_cast<size_t>(width) * bpp;
        // Copying within one surface may overlap: go bottom-up when moving down.
        const bool backwards = &src == &dst && y > s.top;
        for (int i = 0; i < rows; ++i) {
            const int row = backwards ? rows - 1 - i : i;
            std::memmove(dst.Row(y + row) + static_cast<size_t>(x) * bpp,
                         src.Row(s.top + row) + static_cast<size_t>(s.left) * bpp, bytes);
        }
        return;
    }
    if (sf == PixelFormat::Indexed8 && df == PixelFormat::Indexed8) {
        // The lookup has one entry per source index, so the slower colour search runs
        // Palette::kSize times instead of once per pixel.
        uint8_t lookup[Palette::kSize];
        for (int i = 0; i < Palette::kSize; ++i) {
            lookup[i] = dst.GetPalette()->NearestFast(src.GetPalette()->Entry(i));
        }
        for (int row = 0; row < rows; ++row) {
            const uint8_t* in = src.Row(s.top + row) + s.left;
            uint8_t* out = dst.Row(y + row) + x;
            for (int i = 0; i < width; ++i) {
                out[i] = lookup[in[i]];
            }
        }
        return;
    }
    if (sf == PixelFormat::Indexed8) {
        // Each source index gets its RGB565 value once; every pixel is then a table lookup.
        uint16_t lookup[Palette::kSize];
        for (int i = 0; i < Palette::kSize; ++i) {
            lookup[i] = ToRgb565(src.GetPalette()->Entry(i));
        }
        for (int row = 0; row < rows; ++row) {
            const uint8_t* in = src.Row(s.top + row) + s.left;
            uint16_t* out = dst.Row16(y + row) + x;
            for (int i = 0; i < width; ++i) {
                out[i] = lookup[in[i]];
            }
        }
        return;
    }
    // Only RGB565-to-indexed is left here, matched per pixel against the destination palette.
    const Palette& palette = *dst.GetPalette();
    for (int row = 0; row < rows; ++row) {
        const uint16_t* in = src.Row16(s.top + row) + s.left;
        uint8_t* out = dst.Row(y + row) + x;
        for (int i = 0; i < width; ++i) {
            out[i] = palette.NearestFast(FromRgb565(in[i]));
        }
    }
}

void StretchCopy(const Surface& src, const Rect& srcArea, Surface& dst, const Rect& dstArea) {
    // Destination pixels whose source falls outside the source surface are left alone.
    const Rect s = srcArea.Intersect(src.Bounds());
    if (s.IsEmpty() || dstArea.IsEmpty()) {
        return;
    }
    const Rect d = dstArea.Intersect(dst.Bounds());
    if (d.IsEmpty()) {
        return;
    }
    // The unclipped area sizes are used so that clipping does not change the scale. 64-bit values
    // keep the products below from overflowing.
    const int64_t dw = dstArea.Width(), dh = dstArea.Height();
    const int64_t sw = srcArea.Width(), sh = srcArea.Height();
    for (int y = d.top; y < d.bottom; ++y) {
        // The centre of the destination pixel, mapped back into the source area.
        const int64_t sy = srcArea.top + ((2 * (y - dstArea.top) + 1) * sh) / (2 * dh);
        for (int x = d.left; x < d.right; ++x) {
            const int64_t sx = srcArea.left + ((2 * (x - dstArea.left) + 1) * sw) / (2 * dw);
            if (!s.Contains(static_cast<int>(sx), static_cast<int>(sy))) {
                continue;
            }
            // Same-format pixels are copied as raw values. Otherwise the pixel goes through its
            // colour and the destination's fast match.
            if (src.Format() == dst.Format()) {
                dst.SetPixel(x, y, src.GetPixel(static_cast<int>(sx), static_cast<int>(sy)));
            } else {
                dst.SetPixel(x, y,
                             dst.PixelValueFast(src.GetColour(static_cast<int>(sx), static_cast<int>(sy))));
            }
        }
    }
}

PixelFormat DisplayFormat() {
    return g_displayFormat;
}

void SetDisplayFormat(PixelFormat format) {
    g_displayFormat = format;
}

const std::shared_ptr<Palette>& DisplayPalette() {
    // Created once on first call; every indexed display surface shares this one object.
    static const std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    return palette;
}

std::unique_ptr<Surface> CreateDisplaySurface(int width, int height) {
    // RGB565 display surfaces get no palette.
    return Surface::Create(width, height, g_displayFormat,
                           g_displayFormat == PixelFormat::Indexed8 ? DisplayPalette() : nullptr);
}

} // namespace vt2
