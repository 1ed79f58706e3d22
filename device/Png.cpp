// PNG through libpng, for screenshots and picture tests. libpng reports
// errors by a long jump; nothing with a destructor is created between the
// jump buffer being set and the last libpng call.

#include "device/Codec.h"
#include "device/Surface.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <new>

#include <png.h>
#include <unistd.h>

namespace vt2 {

namespace {

// Error handler: jumps back to whichever setjmp last filled the jump buffer, so libpng never
// returns to its caller after an error.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
// Warning handler that discards libpng's warnings.
void Silent(png_structp, png_const_charp) {}

// Writes height rows of width 8-bit RGB triples as a non-interlaced PNG to an already open file;
// the caller closes the file.
bool WriteRows(std::FILE* file, png_bytep* rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, Silent);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call lands here, so it shares cleanup with the missing-info
    // case.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Reads into pixels (allocated by the caller once the size is known through
// the callback-free two-step below).
bool ReadHeader(std::FILE* file, png_structp png, png_infop info, int* width, int* height) {
    // Each reading step sets the jump buffer in its own frame, because jumping into a function
    // that has returned is undefined; this is why ReadBody sets it again.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Zero or oversized dimensions are rejected before the caller sizes its buffers from them.
    if (w < 1 || h < 1 || w > static_cast<png_uint_32>(Surface::kMaxDimension) ||
        h > static_cast<png_uint_32>(Surface::kMaxDimension)) {
        return false;
    }
    // These transforms reduce palette, grey, 16-bit and alpha images to plain 8-bit RGB, and the
    // row-size check confirms it: a 100-pixel row must be 300 bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w * 3) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool ReadBody(png_structp png, png_infop info, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

} // namespace

// Packs the surface row by row at 3 bytes per pixel, so pixel (x, y) starts at (y * width + x) *
// 3.
RgbImage SurfaceToRgb(const Surface& surface) {
    RgbImage image;
    image.width = surface.Width();
    image.height = surface.Height();
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    size_t i = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour c = surface.GetColour(x, y);
            image.rgb[i++] = c.r;
            image.rgb[i++] = c.g;
            image.rgb[i++] = c.b;
        }
    }
    return image;
}

bool WritePng(const Surface& surface, const std::string& path) {
    RgbImage image;
    std::vector<png_bytep> rows;
    // Allocation failure is reported as false rather than thrown.
    try {
        image = SurfaceToRgb(surface);
        rows.resize(static_cast<size_t>(image.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        rows[static_cast<size_t>(y)] =
            image.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3;
    }
    // The image is written to a side file and renamed over path, so path only ever holds a
    // finished image; the process id keeps concurrent writers apart.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = WriteRows(file, rows.data(), image.width, image.height);
    // fclose is checked because buffered data is flushed there and the flush can fail.
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temporary, path, ec);
        ok = !ec;
    }
    // On any failure the partial side file is removed.
    if (!ok) {
        std::filesystem::remove(temporary, ec);
    }
    return ok;
}

// Leaves *image untouched unless the whole image decoded.
bool ReadPng(const std::string& path, RgbImage* image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, Silent);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    int width = 0, height = 0;
    std::vector<png_bytep> rows;
    RgbImage result;
    if (ok) {
        ok = ReadHeader(file, png, info, &width, &height);
    }
    if (ok) {
        try {
            result.width = width;
            result.height = height;
            result.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
            rows.resize(static_cast<size_t>(height));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok) {
        // The row pointers aim into result.rgb, so libpng decodes straight into the final buffer.
        for (int y = 0; y < height; ++y) {
            rows[static_cast<size_t>(y)] =
                result.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        }
        ok = ReadBody(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (ok) {
        *image = std::move(result);
    }
    return ok;
}

} // namespace vt2
