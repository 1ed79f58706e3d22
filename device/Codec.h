#pragma once

// Picture files: JPEG (through libjpeg) and BMP (our own decoder) read into
// surfaces, PNG written from them.
//
// Readers take an open file with the offset and size of the picture inside it
// (an archive member or a loose file), or bytes in memory. Pictures may come
// from a server: every header field is checked against the data, pictures
// above Surface::kMaxDimension on a side or larger than their bytes could
// describe are refused, and no reader ever ends the process.

#include "device/Colour.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vt2 {

class Surface;

struct ImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // of the file: 1, 4, 8, 16, 24 or 32 (JPEG: 8 grey, 24 colour)
    bool indexed = false; // the file carries a palette
};

// JPEG pictures this small in bytes per pixel are refused as impossible: even
// a flat picture needs about a bit per 8 x 8 block of its first component.
inline constexpr uint64_t kMaxJpegPixelsPerByte = 2048;
// Progressive pictures with more scans than this are refused (each scan walks
// the whole picture again, so a tiny file could keep the decoder busy for long).
inline constexpr int kMaxJpegScans = 256;

bool ReadJpegInfo(std::FILE* file, uint64_t offset, uint32_t size, ImageInfo* info);
bool ReadJpegInfo(std::span<const uint8_t> bytes, ImageInfo* info);
// Decodes the whole picture with its top-left corner at (x, y) of dst (clipped
// to dst), converting to dst's format. False for a picture that is corrupt or
// truncated; dst may then hold part of it.
bool DecodeJpeg(std::FILE* file, uint64_t offset, uint32_t size, Surface& dst, int x, int y);
bool DecodeJpeg(std::span<const uint8_t> bytes, Surface& dst, int x, int y);

// BMP: 1, 4 and 8 bits with a palette, 16 bits (555, or any masks with
// BI_BITFIELDS), 24 and 32 bits; bottom-up and top-down; run-length coded
// 8- and 4-bit pictures.
bool ReadBmpInfo(std::FILE* file, uint64_t offset, uint32_t size, ImageInfo* info);
bool ReadBmpInfo(std::span<const uint8_t> bytes, ImageInfo* info);
// As DecodeJpeg. With keepPalette, a palette picture decoded into an indexed
// surface gives the surface its own palette and keeps its indices unchanged;
// otherwise colours are matched to the surface's palette.
bool DecodeBmp(std::FILE* file, uint64_t offset, uint32_t size, Surface& dst, int x, int y, bool keepPalette);
bool DecodeBmp(std::span<const uint8_t> bytes, Surface& dst, int x, int y, bool keepPalette);

// Writes a surface as an 8-bit RGB PNG (atomically: a temporary file renamed
// into place). False on any failure.
bool WritePng(const Surface& surface, const std::string& path);

// RGB pixels, three bytes each, row by row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    Colour At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};
// Reads any PNG as 8-bit RGB (for screenshots and picture tests). False on failure.
bool ReadPng(const std::string& path, RgbImage* image);
// The colours of a surface as RGB.
RgbImage SurfaceToRgb(const Surface& surface);

} // namespace vt2
