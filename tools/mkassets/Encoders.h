#pragma once

// The file formats the generator writes: baseline JPEG (libjpeg), 24-bit BMP
// and 16-bit PCM WAV. Every encoder is deterministic: the same input gives the
// same bytes (no time stamps, no tool names, fixed settings).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vt2 {
class Surface;
}

namespace vt2::assets {

// Baseline sequential JPEG, no chroma subsampling (small coloured labels stay
// sharp), optimised Huffman tables. Empty on failure (error says why).
std::vector<uint8_t> EncodeJpeg(const Surface& picture, int quality, std::string* error);

// Uncompressed bottom-up 24-bit BMP with a BITMAPINFOHEADER.
std::vector<uint8_t> EncodeBmp(const Surface& picture);

inline constexpr int kSampleRate = 22050;

// Mono 16-bit PCM WAV at kSampleRate from samples in -1 .. 1 (clipped).
std::vector<uint8_t> EncodeWav(std::span<const float> samples);

} // namespace vt2::assets
