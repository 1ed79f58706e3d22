#pragma once

// Off-screen pixel surfaces and the display-format pictures ("bitmaps") made
// from them.
//
// A Surface is a block of pixels in system memory, RGB565 or 8-bit indexed;
// an indexed surface carries the palette its indices refer to. Pixels are
// public (Row, Pixel16, Pixel8) so tools that write picture files can read
// them directly.
//
// A Bitmap is a picture converted once to the display's format and kept for
// drawing with PutBitmap* (see Raster.h); a Surface is something one can draw
// into as well. Both hold the same kind of pixel block.

#include "device/Colour.h"
#include "device/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vt2 {

class Surface {
public:
    // Pictures and surfaces larger than this in either direction are refused.
    static constexpr int kMaxDimension = 8192;

    // A surface cleared to pixel value 0. Null when a side is below 1 or above
    // kMaxDimension, or memory runs out. An indexed surface without a palette
    // gets a black one of its own.
    static std::unique_ptr<Surface> Create(int width, int height, PixelFormat format,
                                           std::shared_ptr<Palette> palette = nullptr);

    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rect Bounds() const { return {0, 0, m_width, m_height}; }
    PixelFormat Format() const { return m_format; }
    // Bytes from one row to the next.
    size_t Pitch() const { return m_pitch; }

    uint8_t* Row(int y) {
        return reinterpret_cast<uint8_t*>(m_pixels.data()) + static_cast<size_t>(y) * m_pitch;
    }
    const uint8_t* Row(int y) const {
        return reinterpret_cast<const uint8_t*>(m_pixels.data()) + static_cast<size_t>(y) * m_pitch;
    }
    // Row start for RGB565 surfaces.
    uint16_t* Row16(int y) { return m_pixels.data() + static_cast<size_t>(y) * (m_pitch / 2); }
    const uint16_t* Row16(int y) const { return m_pixels.data() + static_cast<size_t>(y) * (m_pitch / 2); }

    // The raw pixel value; 0 outside the surface.
    uint32_t GetPixel(int x, int y) const;
    // Writes a raw pixel value; ignored outside the surface.
    void SetPixel(int x, int y, uint32_t value);
    // The colour a pixel shows (through the palette on indexed surfaces).
    Colour GetColour(int x, int y) const;
    // Fills the whole surface with a raw pixel value.
    void Clear(uint32_t value);

    // The pixel value closest to a colour on this surface.
    uint32_t PixelValue(Colour c) const;
    // The same for converting pictures: exact on RGB565, approximate (RGB555
    // cells) on indexed surfaces.
    uint32_t PixelValueFast(Colour c) const {
        return m_format == PixelFormat::Rgb565 ? ToRgb565(c) : m_palette->NearestFast(c);
    }

    // Null for RGB565 surfaces.
    const std::shared_ptr<Palette>& GetPalette() const { return m_palette; }
    // Replaces the palette of an indexed surface (the indices stay as they are).
    void SetPalette(std::shared_ptr<Palette> palette);

    // Surfaces are made by Create; the key keeps the constructor its own.
    class Key {
        friend class Surface;
        Key() = default;
    };
    Surface(Key, int width, int height, PixelFormat format);

private:
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::Rgb565;
    size_t m_pitch = 0;
    // Stored as 16-bit units so RGB565 rows can be addressed without casts that
    // break aliasing rules; indexed surfaces view the same block as bytes.
    std::vector<uint16_t> m_pixels;
    std::shared_ptr<Palette> m_palette;
};

class Bitmap {
public:
    // A copy of a region of a surface (clipped to it), in the surface's format
    // and with its palette. Null when the region is empty or memory runs out.
    static std::unique_ptr<Bitmap> FromSurface(const Surface& source, const Rect& area);
    // A bitmap made of a whole surface without copying it; null for a null surface.
    static std::unique_ptr<Bitmap> Adopt(std::unique_ptr<Surface> source);

    int Width() const { return m_pixels->Width(); }
    int Height() const { return m_pixels->Height(); }
    PixelFormat Format() const { return m_pixels->Format(); }
    const Surface& Pixels() const { return *m_pixels; }

    class Key {
        friend class Bitmap;
        Key() = default;
    };
    Bitmap(Key, std::unique_ptr<Surface> pixels) : m_pixels(std::move(pixels)) {}

private:
    std::unique_ptr<Surface> m_pixels;
};

// True when a raw pixel value means the same colour on both surfaces (same
// format, and for indexed ones the same palette entries).
bool SamePixelMeaning(const Surface& a, const Surface& b);

// Copies srcArea of src to (x, y) of dst, clipped to both surfaces. Pixels are
// converted when they mean different colours (different formats, or indexed
// surfaces with different palettes).
void CopyRect(const Surface& src, const Rect& srcArea, Surface& dst, int x, int y);

// Scales srcArea of src onto dstArea of dst (nearest pixel), clipped to dst.
void StretchCopy(const Surface& src, const Rect& srcArea, Surface& dst, const Rect& dstArea);

// The format new display-format surfaces and pictures are made in: RGB565
// unless the display says otherwise. On an indexed display they share the
// display palette.
PixelFormat DisplayFormat();
void SetDisplayFormat(PixelFormat format);
const std::shared_ptr<Palette>& DisplayPalette();
// A surface of the display's format (sharing the display palette when indexed).
std::unique_ptr<Surface> CreateDisplaySurface(int width, int height);

} // namespace vt2
