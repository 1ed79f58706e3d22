/*
 * Turns a Surface into JPEG or BMP bytes and float samples into WAV bytes, writing every
 * multi-byte header field little-endian through Put16, Put32 and PutTag. EncodeJpeg first flattens
 * the picture into packed RGB rows. It then hands them to Compress, which drives libjpeg with two
 * helpers: a destination that spills a fixed buffer into the caller's vector, and an error manager
 * that formats the message and longjmps back. EncodeBmp and EncodeWav write their headers field by
 * field, then the pixel or sample data.
 */
#include "tools/mkassets/Encoders.h"

#include "device/Surface.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vt2::assets {

namespace {

// Low byte first, and only the low 16 bits of v are kept: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// Exactly four bytes are copied; no terminator is written.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// libjpeg writes into a growing vector through this destination.
struct VectorDestination {
    // manager is the first member, so cinfo->dest, which points at it, can be cast back to the
    // whole VectorDestination.
    jpeg_destination_mgr manager{};
    std::vector<uint8_t>* out = nullptr;
    uint8_t buffer[16384];
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = sizeof dest->buffer;
}

// libjpeg calls this when the buffer is full: all 16384 bytes are appended and the buffer
// restarts; returning TRUE means the output never suspends.
boolean EmptyBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->out->insert(dest->out->end(), dest->buffer, dest->buffer + sizeof dest->buffer);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = sizeof dest->buffer;
    return TRUE;
}

// Called when compression finishes; only the filled part of the buffer is appended.
void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const size_t used = sizeof dest->buffer - dest->manager.free_in_buffer;
    dest->out->insert(dest->out->end(), dest->buffer, dest->buffer + used);
}

// The same first-member cast applies; jump is armed in Compress, and message receives libjpeg's
// formatted text.
struct ErrorManager {
    jpeg_error_mgr manager{};
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// Replaces libjpeg's default exit handler, which would end the process; the longjmp returns to the
// setjmp in Compress.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are dropped.
void Silent(j_common_ptr, int) {}

// The compression proper, kept free of C++ objects with destructors because a
// libjpeg error leaves it through longjmp.
bool Compress(const std::vector<uint8_t>& rgb, int width, int height, int quality, std::vector<uint8_t>* out,
              ErrorManager* errors) {
    jpeg_compress_struct cinfo{};
    VectorDestination dest;
    dest.out = out;
    dest.manager.init_destination = InitDestination;
    dest.manager.empty_output_buffer = EmptyBuffer;
    dest.manager.term_destination = TermDestination;
    cinfo.err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = ErrorExit;
    errors->manager.emit_message = Silent;
    // setjmp returns nonzero only when ErrorExit jumps back; the compressor is then destroyed and
    // Compress reports failure.
    if (setjmp(errors->jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.manager;
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = TRUE;
    // A 1x1 factor on every component means no chroma subsampling; this must follow
    // jpeg_set_defaults, which sets these factors.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Rows are fed one at a time from offset next_scanline * width * 3, so row 2 of a picture 10
    // pixels wide starts at byte 60.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(cinfo.next_scanline) *
                                                             static_cast<size_t>(width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::vector<uint8_t> EncodeJpeg(const Surface& picture, int quality, std::string* error) {
    const int w = picture.Width(), h = picture.Height();
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Colour c = picture.GetColour(x, y);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    std::vector<uint8_t> out;
    ErrorManager errors;
    if (!Compress(rgb, w, h, quality, &out, &errors)) {
        *error = errors.message;
        return {};
    }
    return out;
}

std::vector<uint8_t> EncodeBmp(const Surface& picture) {
    const uint32_t w = static_cast<uint32_t>(picture.Width()), h = static_cast<uint32_t>(picture.Height());
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const uint32_t stride = (w * 3 + 3) & ~3u;
    const uint32_t dataSize = stride * h;
    std::vector<uint8_t> out;
    out.reserve(54 + dataSize);
    out.push_back('B');
    out.push_back('M');
    // The file size counts the 14-byte file header, the 40-byte info header and the pixel data.
    Put32(out, 54 + dataSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, w);
    Put32(out, h);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // BI_RGB
    Put32(out, dataSize);
    Put32(out, 2835); // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // Bottom-up: the last row comes first, each pixel in B, G, R order, followed by zero padding.
    for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
        for (uint32_t x = 0; x < w; ++x) {
            const Colour c = picture.GetColour(static_cast<int>(x), y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        out.resize(out.size() + (stride - w * 3), 0);
    }
    return out;
}

std::vector<uint8_t> EncodeWav(std::span<const float> samples) {
    // Two bytes per sample; the RIFF size of 36 + dataSize covers "WAVE", the 24-byte fmt chunk
    // and the 8-byte data header.
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, kSampleRate);
    // Byte rate is the sample rate times a 2-byte frame, then block align 2 and 16 bits per
    // sample.
    Put32(out, kSampleRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataSize);
    for (float s : samples) {
        // Each sample is clamped, scaled and rounded: 0.5 gives 16384 and -1 gives -32767. The
        // int16 to uint16 cast keeps the two's-complement bytes.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
    return out;
}

} // namespace vt2::assets
