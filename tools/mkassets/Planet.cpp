// The planet view's globe: 30 pictures of a lit planet, picture i turned by
// 6 * i degrees.
//
// The view shows picture r mod 30 at rotation step r (0..59, 6 degrees a step)
// and places its city markers for the full 360 degrees, so the surface has to
// look the same after half a turn: the texture is made periodic over 180
// degrees of longitude. The projection is the one the view uses for its
// markers: an orthographic view of the equator, centre (W/2 - 1, H/2 - 1),
// radius 87, a point at longitude L seen at angle L + 6r from the centre line.

#include "tools/mkassets/Art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vt2::assets {

namespace {

constexpr int kSize = 190;
constexpr float kRadius = 87.0f;
constexpr float kCentre = kSize / 2 - 1; // pixel column and row of the centre
constexpr float kPi = 3.14159265f;
// Texture: 180 degrees of longitude by 180 degrees of polar angle.
constexpr int kTexW = 360;
constexpr int kTexH = 360;

float Smooth(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float SmoothStep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Value noise that repeats every `period` cells along x.
float PeriodicNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - x0), fy = Smooth(y - y0);
    const auto at = [&](int ix, int iy) { return Hash01(((ix % period) + period) % period, iy, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise over u in [0, 1) (periodic) and v in [0, 1].
float Fbm(float u, float v, int baseCells, int octaves, float stretch, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        sum +=
            amp * PeriodicNoise(u * cells, v * cells * stretch, cells, seed + static_cast<uint32_t>(o) * 97);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

struct Texel {
    float r, g, b; // surface albedo
    float water;   // 1 on open water (takes the sun's glint)
    float cloud;   // cloud cover 0..1
};

std::vector<Texel> MakeSurface() {
    std::vector<Texel> tex(static_cast<size_t>(kTexW) * kTexH);
    for (int j = 0; j < kTexH; ++j) {
        const float v = (j + 0.5f) / kTexH;
        const float lat = std::fabs(v - 0.5f) * 2; // 0 at the equator, 1 at the poles
        for (int i = 0; i < kTexW; ++i) {
            const float u = (i + 0.5f) / kTexW;
            // Warp the lookup a little so coasts do not follow the lattice.
            const float wu = u + 0.04f * (Fbm(u, v, 3, 3, 1, 71) - 0.5f);
            const float wv = v + 0.04f * (Fbm(u, v, 3, 3, 1, 73) - 0.5f);
            const float h = Fbm(wu - std::floor(wu), wv, 6, 6, 1, 11);
            // Relief: the slope of the height towards a fixed direction lightens
            // or darkens the ground like hill shading.
            const float du = 1.0f / kTexW, dv = 1.0f / kTexH;
            const float hx = Fbm(wu + du - std::floor(wu + du), wv, 6, 6, 1, 11);
            const float hy = Fbm(wu - std::floor(wu), wv + dv, 6, 6, 1, 11);
            const float relief = std::clamp(1.0f + ((h - hx) + (h - hy)) * 60.0f, 0.7f, 1.3f);
            const float moist = Fbm(u, v, 3, 4, 1, 31) * 0.7f + Fbm(u, v, 12, 3, 1, 37) * 0.3f;
            const float sea = 0.5f;
            Texel t{};
            if (h < sea) {
                const float depth = SmoothStep(sea, sea - 0.16f, h);
                const float r = 12 + (30 - 12) * (1 - depth), g = 40 + (104 - 40) * (1 - depth),
                            b = 74 + (128 - 74) * (1 - depth);
                t = {r, g, b, 1, 0};
            } else {
                const float up = SmoothStep(sea, 0.78f, h);
                // Olive lowlands where it is wet, ochre desert where it is dry,
                // brown highlands, grey rock and snow on the peaks.
                float r = 92 + (172 - 92) * (1 - moist), g = 100 + (124 - 100) * (1 - moist),
                      b = 48 + (66 - 48) * (1 - moist);
                const float high = SmoothStep(0.25f, 0.7f, up);
                r += (126 - r) * high;
                g += (100 - g) * high;
                b += (78 - b) * high;
                const float rock = SmoothStep(0.65f, 0.9f, up);
                r += (130 - r) * rock;
                g += (122 - g) * rock;
                b += (112 - b) * rock;
                const float beach = SmoothStep(sea + 0.015f, sea, h);
                r += (176 - r) * beach;
                g += (158 - g) * beach;
                b += (110 - b) * beach;
                const float snow = SmoothStep(0.97f, 1.0f, up);
                r *= relief;
                g *= relief;
                b *= relief;
                t = {r + (236 - r) * snow, g + (238 - g) * snow, b + (242 - b) * snow, 0, 0};
            }
            // Polar ice.
            const float ice = SmoothStep(0.74f, 0.8f, lat + 0.08f * (Fbm(u, v, 6, 3, 1, 41) - 0.5f));
            t.r += (222 - t.r) * ice;
            t.g += (232 - t.g) * ice;
            t.b += (242 - t.b) * ice;
            t.water *= 1 - ice;
            // Clouds: bands stretched along the latitude lines.
            const float cl = Fbm(u, v, 5, 5, 3.0f, 53);
            t.cloud = SmoothStep(0.58f, 0.78f, cl) * 0.75f;
            tex[static_cast<size_t>(j) * kTexW + static_cast<size_t>(i)] = t;
        }
    }
    return tex;
}

Texel Sample(const std::vector<Texel>& tex, float x, float y) {
    x -= 0.5f;
    y = std::clamp(y - 0.5f, 0.0f, kTexH - 1.001f);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(y);
    const float fx = x - x0, fy = y - y0;
    const auto at = [&](int i, int j) -> const Texel& {
        i = ((i % kTexW) + kTexW) % kTexW;
        return tex[static_cast<size_t>(std::min(j, kTexH - 1)) * kTexW + static_cast<size_t>(i)];
    };
    const Texel& a = at(x0, y0);
    const Texel& b = at(x0 + 1, y0);
    const Texel& c = at(x0, y0 + 1);
    const Texel& d = at(x0 + 1, y0 + 1);
    const auto lerp = [&](float Texel::*f) {
        const float top = a.*f + (b.*f - a.*f) * fx, bottom = c.*f + (d.*f - c.*f) * fx;
        return top + (bottom - top) * fy;
    };
    return {lerp(&Texel::r), lerp(&Texel::g), lerp(&Texel::b), lerp(&Texel::water), lerp(&Texel::cloud)};
}

// The same stars behind every picture.
std::unique_ptr<Canvas> Space() {
    auto c = std::make_unique<Canvas>(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float neb = Fbm(x / 190.0f, y / 190.0f, 3, 4, 1, 91);
            const float glow = SmoothStep(0.5f, 0.8f, neb) * 14;
            c->Set(x, y,
                   {static_cast<uint8_t>(3 + glow * 0.6f), static_cast<uint8_t>(4 + glow * 0.4f),
                    static_cast<uint8_t>(10 + glow)});
            const float s = Hash01(x, y, 101);
            if (s > 0.994f) {
                const float bright = (s - 0.994f) / 0.006f;
                const Colour tint = Hash01(x, y, 103) > 0.7f ? Colour{255, 226, 180} : Colour{200, 220, 255};
                c->Blend(x, y, tint, 0.35f + 0.65f * bright);
                if (bright > 0.85f) {
                    c->Blend(x + 1, y, tint, 0.3f);
                    c->Blend(x - 1, y, tint, 0.3f);
                    c->Blend(x, y + 1, tint, 0.3f);
                    c->Blend(x, y - 1, tint, 0.3f);
                }
            }
        }
    }
    return c;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

void MakePlanetArt(std::vector<Picture>& out) {
    const std::vector<Texel> tex = MakeSurface();
    const auto space = Space();
    // Sunlight from the upper left, a little in front of the planet.
    float lx = -0.72f, ly = -0.36f, lz = 0.60f;
    const float ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ln;
    ly /= ln;
    lz /= ln;
    float hx = lx, hy = ly, hz = lz + 1;
    const float hn = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hn;
    hy /= hn;
    hz /= hn;

    for (int frame = 0; frame < 30; ++frame) {
        auto c = space->Crop(space->Bounds());
        const float turn = 6.0f * frame;
        for (int py = 0; py < kSize; ++py) {
            for (int px = 0; px < kSize; ++px) {
                const float dx = px + 0.5f - kCentre, dy = py + 0.5f - kCentre;
                const float dist = std::sqrt(dx * dx + dy * dy);
                if (dist > kRadius + 7) {
                    continue;
                }
                if (dist > kRadius - 0.5f) {
                    // Atmosphere halo, brighter on the lit side.
                    const float t = (dist - kRadius + 0.5f) / 7.5f;
                    const float side = std::clamp(0.35f - (dx * lx + dy * ly) / kRadius * 0.8f, 0.15f, 1.0f);
                    c->Blend(px, py, Colour{90, 170, 255}, (1 - t) * (1 - t) * 0.55f * side);
                    if (dist > kRadius + 0.5f) {
                        continue;
                    }
                }
                const float nx = std::clamp(dx / kRadius, -1.0f, 1.0f),
                            ny = std::clamp(dy / kRadius, -1.0f, 1.0f);
                const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
                // Angle from the centre line and polar angle, as the view projects cities.
                const float theta = std::atan2(nx, nz) * 180 / kPi;
                const float phi = std::acos(ny) * 180 / kPi;
                float lon = std::fmod(theta - turn, 180.0f);
                if (lon < 0) {
                    lon += 180;
                }
                const Texel t = Sample(tex, lon / 180 * kTexW, phi / 180 * kTexH);
                const float ndl = nx * lx + ny * ly + nz * lz;
                const float day = SmoothStep(-0.15f, 0.55f, ndl);
                const float light = 0.06f + 0.94f * day * (0.55f + 0.45f * std::max(ndl, 0.0f));
                float r = t.r * light, g = t.g * light, b = t.b * light;
                const float ndh = std::max(0.0f, nx * hx + ny * hy + nz * hz);
                const float glint = std::pow(ndh, 36.0f) * 0.55f * t.water * day;
                r += 255 * glint;
                g += 240 * glint;
                b += 210 * glint;
                // Clouds take the light too, with a softer terminator.
                const float cloudLight = 0.05f + 0.95f * SmoothStep(-0.2f, 0.45f, ndl);
                const float ca = t.cloud;
                r += (238 * cloudLight - r) * ca;
                g += (242 * cloudLight - g) * ca;
                b += (250 * cloudLight - b) * ca;
                // The air thickens towards the rim.
                const float rim = std::pow(1 - nz, 2.2f) * (0.25f + 0.75f * day);
                r += (90 - r) * rim * 0.7f;
                g += (170 - g) * rim * 0.7f;
                b += (255 - b) * rim * 0.7f;
                const float cover = std::clamp(kRadius + 0.5f - dist, 0.0f, 1.0f);
                c->Blend(px, py, {Byte(r), Byte(g), Byte(b)}, cover);
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "PLANET%04d.jpg", frame);
        out.push_back({name, "vt2h.slb", std::move(c)});
    }
}

} // namespace vt2::assets
