// JPEG through libjpeg, with an error manager that returns to us instead of
// ending the process, and a source manager that reads the picture's own bytes
// only. Everything libjpeg allocates comes from its own pools, which
// jpeg_destroy_decompress frees on every path, including the error jump.

#include "device/ByteSource.h"
#include "device/Codec.h"
#include "device/Surface.h"
#include "platform/Trace.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vt2 {

namespace {

constexpr size_t kChunk = 16384;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct SourceManager {
    jpeg_source_mgr pub;
    ByteSource* bytes;
    uint64_t position;
    JOCTET* buffer;
    bool ranOut;
};

struct ProgressManager {
    jpeg_progress_mgr pub;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    Trace("jpeg: %s\n", text);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data, premature end) are counted; the decode fails on any.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        if (cinfo->err->num_warnings == 0) {
            char text[JMSG_LENGTH_MAX];
            (*cinfo->err->format_message)(cinfo, text);
            Trace("jpeg: %s\n", text);
        }
        cinfo->err->num_warnings++;
    }
}

void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
        Trace("jpeg: too many scans\n");
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
    }
}

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    const uint64_t left = src->bytes->Size() - src->position;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
    if (n == 0 || !src->bytes->ReadAt(src->position, src->buffer, n)) {
        // Out of data: end the image so libjpeg stops, and remember the fault.
        src->ranOut = true;
        cinfo->err->num_warnings++;
        src->pub.next_input_byte = kEndOfImage;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->position += n;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0) {
        return;
    }
    auto n = static_cast<uint64_t>(count);
    if (n <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += n;
        src->pub.bytes_in_buffer -= n;
        return;
    }
    n -= src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    src->position = std::min(src->bytes->Size(), src->position + n);
}

void TermSource(j_decompress_ptr) {}

void AttachSource(j_decompress_ptr cinfo, ByteSource* bytes) {
    auto* src = static_cast<SourceManager*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SourceManager)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kChunk));
    src->bytes = bytes;
    src->position = 0;
    src->ranOut = false;
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInput;
    src->pub.skip_input_data = SkipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    cinfo->src = &src->pub;
}

bool Acceptable(const jpeg_decompress_struct& cinfo, uint64_t size, ImageInfo* info) {
    const uint64_t w = cinfo.image_width, h = cinfo.image_height;
    if (w < 1 || h < 1 || w > Surface::kMaxDimension || h > Surface::kMaxDimension ||
        w * h > size * kMaxJpegPixelsPerByte) {
        return false;
    }
    if (info != nullptr) {
        info->width = static_cast<int>(w);
        info->height = static_cast<int>(h);
        info->bitsPerPixel = cinfo.num_components == 1 ? 8 : 24;
        info->indexed = false;
    }
    return true;
}

// Converts decoded RGB pixels into a row of the surface. Kept out of Run:
// a function that calls setjmp keeps its locals out of registers.
__attribute__((noinline)) void StoreRow(const JSAMPLE* in, Surface& dst, int x, int y, int count) {
    if (dst.Format() == PixelFormat::Rgb565) {
        uint16_t* out = dst.Row16(y) + x;
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<uint16_t>((in[3 * i] >> 3) << 11 | (in[3 * i + 1] >> 2) << 5 |
                                           (in[3 * i + 2] >> 3));
        }
    } else {
        uint8_t* out = dst.Row(y) + x;
        const Palette& palette = *dst.GetPalette();
        for (int i = 0; i < count; ++i) {
            out[i] = palette.NearestFast({in[3 * i], in[3 * i + 1], in[3 * i + 2]});
        }
    }
}

// Reads the header, and with dst set decodes into it. No C++ object with a
// destructor lives in this frame, so the error jump skips nothing.
bool Run(ByteSource& bytes, ImageInfo* info, Surface* dst, int x, int y) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ProgressManager progress;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.pub.progress_monitor = OnProgress;
    cinfo.progress = &progress.pub;
    AttachSource(&cinfo, &bytes);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || err.pub.num_warnings != 0 ||
        !Acceptable(cinfo, bytes.Size(), info)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (dst == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    const int width = static_cast<int>(cinfo.image_width);
    const int height = static_cast<int>(cinfo.image_height);
    // A picture wholly inside an RGB565 surface is decoded straight into its
    // rows (libjpeg packs 565 by truncation, as ToRgb565 does); otherwise
    // through one RGB row that is converted and clipped.
    const bool direct = dst->Format() == PixelFormat::Rgb565 && x >= 0 && y >= 0 &&
                        x <= dst->Width() - width && y <= dst->Height() - height;
    cinfo.dct_method = JDCT_ISLOW;
    if (direct) {
        cinfo.out_color_space = JCS_RGB565;
        cinfo.dither_mode = JDITHER_NONE;
    } else {
        cinfo.out_color_space = JCS_EXT_RGB;
    }
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * 3, 1);
    // Columns of the picture that land on the surface.
    const int first = std::max(0, -x);
    const int last = std::min(width, dst->Width() - x); // exclusive
    while (cinfo.output_scanline < cinfo.output_height) {
        const int line = static_cast<int>(cinfo.output_scanline);
        const int ty = y + line;
        if (direct) {
            JSAMPROW target = reinterpret_cast<JSAMPROW>(dst->Row16(ty) + x);
            if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) {
                break;
            }
            continue;
        }
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
            break;
        }
        if (ty < 0 || ty >= dst->Height() || first >= last) {
            continue;
        }
        StoreRow(row[0] + first * 3, *dst, x + first, ty, last - first);
    }
    const bool complete = cinfo.output_scanline == cinfo.output_height;
    if (complete) {
        jpeg_finish_decompress(&cinfo);
    }
    const bool clean = complete && err.pub.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    return clean;
}

} // namespace

bool ReadJpegInfo(std::FILE* file, uint64_t offset, uint32_t size, ImageInfo* info) {
    FileByteSource bytes(file, offset, size);
    return Run(bytes, info, nullptr, 0, 0);
}

bool ReadJpegInfo(std::span<const uint8_t> bytes, ImageInfo* info) {
    MemoryByteSource source(bytes);
    return Run(source, info, nullptr, 0, 0);
}

bool DecodeJpeg(std::FILE* file, uint64_t offset, uint32_t size, Surface& dst, int x, int y) {
    FileByteSource bytes(file, offset, size);
    return Run(bytes, nullptr, &dst, x, y);
}

bool DecodeJpeg(std::span<const uint8_t> bytes, Surface& dst, int x, int y) {
    MemoryByteSource source(bytes);
    return Run(source, nullptr, &dst, x, y);
}

} // namespace vt2
