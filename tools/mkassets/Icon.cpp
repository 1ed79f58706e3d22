/*
 * Renders the desktop icon from formulas and encodes it as a PNG in memory. Sample gives the
 * premultiplied colour at one point of the unit square, painting plate, rim, planet and chevron in
 * that order with Over. DrawIcon averages a 4 by 4 grid of samples per pixel and turns the mean
 * back into straight RGBA bytes. EncodeRgbaPng passes those rows to libpng, with an error callback
 * that jumps back to its setjmp point and a write callback that appends to a byte vector.
 */
#include "tools/mkassets/Icon.h"

#include "tools/mkassets/Paint.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>

#include <png.h>

namespace vt2::assets {

namespace {

// Colour channels are already multiplied by a, all in 0..1, so samples can be summed and averaged
// without weighting them by coverage.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0; // premultiplied
};

// Paints colour c with coverage alpha over what is there.
void Over(Rgba& dst, Colour c, float alpha) {
    // This is premultiplied source-over: alpha 1 replaces the old value outright, and alpha 0.8
    // lets a fifth of it show through.
    const float keep = 1 - alpha;
    dst.r = c.r / 255.0f * alpha + dst.r * keep;
    dst.g = c.g / 255.0f * alpha + dst.g * keep;
    dst.b = c.b / 255.0f * alpha + dst.b * keep;
    dst.a = alpha + dst.a * keep;
}

// Gives the signed distance to a rounded square spanning left..right on both axes, so one centre
// cx serves x and y. The result is negative inside.
float RoundSquareDistance(float x, float y, float left, float right, float radius) {
    const float cx = (left + right) / 2, half = (right - left) / 2 - radius;
    const float dx = std::max(std::fabs(x - cx) - half, 0.0f);
    const float dy = std::max(std::fabs(y - cx) - half, 0.0f);
    return std::sqrt(dx * dx + dy * dy) - radius;
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay;
    // The projection parameter is clamped to 0..1, so points past either end measure to that
    // endpoint.
    const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// The picture at one point of the unit square (y grows downwards).
Rgba Sample(float x, float y, float pixel) {
    Rgba out;
    // The plate, with a rim one pixel wide (at least) in a lighter steel.
    const float plate = RoundSquareDistance(x, y, 0.04f, 0.96f, 0.2f);
    if (plate > 0) {
        return out;
    }
    Over(out, Mix(ink::kSteel, ink::kDeep, y), 1);
    // At 16 pixels, pixel is 0.0625 and the rim is one pixel wide. At 256, pixel is about 0.004,
    // so the 0.025 floor makes the rim about six pixels.
    const float rim = std::max(pixel, 0.025f);
    if (plate > -rim) {
        Over(out, ink::kSteelEdge, 0.8f);
    }
    // The planet, lit from the upper left, its night side sinking into the plate.
    const float px = 0.5f, py = 0.6f, pr = 0.3f;
    const float d = std::hypot(x - px, y - py);
    if (d < pr) {
        // Brightness falls off from a highlight at (0.38, 0.46) and reaches zero 0.48 away. The
        // added 0.1 on the outline keeps a faint cyan edge on the dark side.
        const float light =
            std::clamp(1 - std::hypot(x - (px - 0.12f), y - (py - 0.14f)) / (pr * 1.6f), 0.0f, 1.0f);
        Over(out, Mix(ink::kBase, ink::kCyanDim, light), 1);
        if (d > pr - std::max(pixel, 0.02f)) {
            Over(out, ink::kCyan, 0.9f * light + 0.1f);
        }
    }
    // The chevron: a wide amber V over everything, with a dark edge.
    const float stroke = 0.085f;
    // The V is two arms from the upper corners meeting at (0.5, 0.72), and the nearer arm decides
    // the distance.
    const float v = std::min(SegmentDistance(x, y, 0.2f, 0.22f, 0.5f, 0.72f),
                             SegmentDistance(x, y, 0.8f, 0.22f, 0.5f, 0.72f));
    const float edge = std::max(pixel, 0.02f);
    // The wider dark band goes down first, so the amber stroke covers all of it except the outer
    // edge.
    if (v < stroke + edge) {
        Over(out, ink::kShadow, 0.85f);
    }
    if (v < stroke) {
        Over(out, Mix(ink::kAmber, ink::kGold, std::clamp((y - 0.2f) / 0.55f, 0.0f, 1.0f)), 1);
    }
    return out;
}

// libpng needs its error handler not to return, so this jumps back to the setjmp in EncodeRgbaPng.
[[noreturn]] void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// The io pointer is the vector registered by png_set_write_fn, and each chunk is appended to it.
void AppendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void Flush(png_structp) {}

} // namespace

std::vector<uint8_t> DrawIcon(int size) {
    constexpr int kSub = 4; // samples across one pixel, each way
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    const float pixel = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba sum;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    // Sub-sample centres fall at 1/8, 3/8, 5/8 and 7/8 of the pixel on each axis.
                    const Rgba s = Sample((static_cast<float>(x) + (sx + 0.5f) / kSub) * pixel,
                                          (static_cast<float>(y) + (sy + 0.5f) / kSub) * pixel, pixel);
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                    sum.a += s.a;
                }
            }
            const float n = kSub * kSub;
            // This is the mean coverage. Dividing the premultiplied mean by it restores straight
            // colour. If 8 of 16 samples are opaque white and 8 are transparent, a is 0.5 and red
            // is 8 / 16 / 0.5 = 1, giving 255, with alpha 128. A pixel with a = 0 gets colour 0.
            const float a = sum.a / n;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            const auto channel = [&](float premultiplied) {
                return static_cast<uint8_t>(
                    std::lround(a > 0 ? std::clamp(premultiplied / n / a, 0.0f, 1.0f) * 255 : 0.0f));
            };
            p[0] = channel(sum.r);
            p[1] = channel(sum.g);
            p[2] = channel(sum.b);
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    }
    return pixels;
}

std::vector<uint8_t> EncodeRgbaPng(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) {
        return {};
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // rgba must hold at least width * height * 4 bytes, because each row pointer lies width *
        // 4 bytes past the one before.
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]);
    }
    // setjmp returns 0 on the first pass and non-zero when PngError jumps back. Any later libpng
    // failure therefore ends here, freeing both structs and returning empty.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendData, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace vt2::assets
