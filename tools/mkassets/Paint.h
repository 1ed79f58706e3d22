#pragma once

// Painting helpers for the generated art, on top of the device layer.
//
// Pictures are painted straight into RGB565 surfaces, the format the hub shows
// them in, so what the contact sheet shows is what the hub will show. Flat
// shapes, lines and text go through the device raster; the few things it does
// not offer (anti-aliased round shapes, blending, texture noise) are done here
// per pixel.

#include "device/Colour.h"
#include "device/DeviceFont.h"
#include "device/Geometry.h"
#include "device/Surface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vt2::assets {

// The palette of the whole set: a dark steel-blue console, amber and gold
// accents, cool cyan highlights.
namespace ink {
inline constexpr Colour kSpace{4, 6, 12};
inline constexpr Colour kDeep{10, 15, 28};
inline constexpr Colour kBase{18, 27, 46};
inline constexpr Colour kSteelDark{24, 34, 58};
inline constexpr Colour kSteel{36, 50, 82};
inline constexpr Colour kSteelLight{62, 82, 122};
inline constexpr Colour kSteelEdge{104, 128, 170};
inline constexpr Colour kWell{5, 8, 17};
inline constexpr Colour kShadow{2, 3, 8};
inline constexpr Colour kAmber{255, 200, 64};
inline constexpr Colour kAmberDim{176, 124, 34};
inline constexpr Colour kGold{238, 176, 52};
inline constexpr Colour kCyan{90, 220, 255};
inline constexpr Colour kCyanDim{36, 116, 156};
inline constexpr Colour kText{214, 226, 242};
} // namespace ink

Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float factor);

// The hub's fonts, read from the directory mkfont wrote them to.
class FontSet {
public:
    // False when a font is missing or unreadable (error tells which).
    bool Load(const std::string& dir, std::string* error);
    const DeviceFont& Get(const std::string& name) const;
    // Every font by name, with its file bytes.
    const std::map<std::string, std::vector<uint8_t>>& Files() const { return m_files; }

private:
    std::map<std::string, std::unique_ptr<DeviceFont>> m_fonts;
    std::map<std::string, std::vector<uint8_t>> m_files;
};

// A signed distance: negative inside a shape, positive outside, in pixels.
using Distance = std::function<float(float x, float y)>;

Distance RoundBox(float left, float top, float right, float bottom, float radius);
Distance Circle(float cx, float cy, float radius);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return m_surface->Width(); }
    int Height() const { return m_surface->Height(); }
    Rect Bounds() const { return m_surface->Bounds(); }
    Surface& Pixels() { return *m_surface; }
    const Surface& Pixels() const { return *m_surface; }

    Colour At(int x, int y) const { return m_surface->GetColour(x, y); }
    void Set(int x, int y, Colour c);
    void Blend(int x, int y, Colour c, float alpha);

    void Fill(const Rect& r, Colour c);
    // Row by row from top to bottom colour (the 16-bit target turns it into bands).
    void VGradient(const Rect& r, Colour top, Colour bottom);
    void HLine(int x0, int x1, int y, Colour c, float alpha = 1);
    void VLine(int x, int y0, int y1, Colour c, float alpha = 1);
    // A line of any slope through the device raster.
    void Line(int x0, int y0, int x1, int y1, Colour c);
    // Outline one pixel inside r.
    void Frame(const Rect& r, Colour c, float alpha = 1);
    // Light above and left, dark below and right (swap them for a sunken look).
    void Bevel(const Rect& r, Colour light, Colour dark, int thickness);
    // Brushed-metal grain: each pixel moved by up to amplitude levels, with a
    // stronger horizontal streak component.
    void Grain(const Rect& r, float amplitude, uint32_t seed);
    // Darkens towards the edges of r by up to strength (0..1).
    void Vignette(const Rect& r, float strength);

    // Paints every pixel of area that the shape covers (anti-aliased edges)
    // with the colour the function gives for it.
    void Shape(const Rect& area, const Distance& shape, const std::function<Colour(int, int)>& colour,
               float alpha = 1);
    void Shape(const Rect& area, const Distance& shape, Colour colour, float alpha = 1);
    // A ring of the given width just inside the shape's edge.
    void Outline(const Rect& area, const Distance& shape, float width, Colour colour, float alpha = 1);

    // Text with its cell's top-left at (x, y).
    void Text(const DeviceFont& font, int x, int y, std::string_view text, Colour colour);
    // The same with a one-pixel drop shadow below and right.
    void ShadowText(const DeviceFont& font, int x, int y, std::string_view text, Colour colour,
                    Colour shadow);
    // Text with `spacing` extra pixels after every character.
    void SpacedText(const DeviceFont& font, int x, int y, std::string_view text, Colour colour, int spacing);
    static int SpacedWidth(const DeviceFont& font, std::string_view text, int spacing);
    // Text centred in r (its capitals centred vertically), with extra letter
    // spacing, optionally thickened by a second pass one pixel to the right.
    void CentredText(const DeviceFont& font, const Rect& r, std::string_view text, Colour colour,
                     Colour shadow, bool bold = false, int spacing = 0);

    // Copies part of another canvas to (x, y).
    void Paste(const Canvas& from, const Rect& source, int x, int y);
    std::unique_ptr<Canvas> Crop(const Rect& r) const;

private:
    std::unique_ptr<Surface> m_surface;
};

// A deterministic hash of two coordinates and a seed to [0, 1).
float Hash01(int x, int y, uint32_t seed);

} // namespace vt2::assets
