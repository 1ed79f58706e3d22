// Drawing and picture loading, each against a plain reference in the same run:
// filling and copying a whole 800 x 600 RGB565 frame against memcpy of its
// bytes; 1,000 characters of helv17; an 800 x 600 JPEG through LoadImage
// against libjpeg decoding the same bytes straight from memory.

#include "device/DeviceFont.h"
#include "device/Raster.h"
#include "device/Surface.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "framework/Image.h"
#include "framework/Resource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 2;

// An 800 x 600 picture with smooth shading and fine detail, like a screen background.
std::vector<uint8_t> EncodeJpeg() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            const double ripple = std::sin(x * 0.05) * std::cos(y * 0.07);
            p[0] = static_cast<uint8_t>(20 + 40 * (ripple + 1) + ((x * 7 + y * 13) % 17));
            p[1] = static_cast<uint8_t>(30 + y * 60 / kHeight + ((x ^ y) & 15));
            p[2] = static_cast<uint8_t>(60 + x * 100 / kWidth);
        }
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(cinfo.next_scanline) * kWidth * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

struct Fixture {
    std::filesystem::path dir;
    std::string error; // what went wrong in the set-up; empty when it worked
    std::vector<uint8_t> jpeg;
    std::unique_ptr<vt2::Surface> frame = vt2::Surface::Create(kWidth, kHeight, vt2::PixelFormat::Rgb565);
    std::unique_ptr<vt2::Surface> other = vt2::Surface::Create(kWidth, kHeight, vt2::PixelFormat::Rgb565);

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("vt2bench-device-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        jpeg = EncodeJpeg();
        std::ofstream out(dir / "background.jpg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        out.close();
        std::error_code ec;
        std::filesystem::copy_file(std::string(VT2_FONT_DIR) + "/helv17.fnt", dir / "helv17.fnt", ec);
        vt2::InitResources(4, 4);
        if (jpeg.empty() || !out) {
            error = "the test picture was not written";
        } else if (ec) {
            error = "helv17.fnt is missing from " VT2_FONT_DIR;
        } else if (vt2::AddDirectory(dir.string()) < 0) {
            error = "the picture directory was not added";
        }
        // The caches exist before this fixture, so they outlive it at exit.
        vt2::CachedImageCount();
        vt2::CachedFontCount();
    }
    ~Fixture() {
        vt2::ReleaseDeviceImages();
        vt2::FreeFonts();
        vt2::ShutdownResources();
        std::filesystem::remove_all(dir);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// False (and the benchmark marked as failed) when the shared set-up did not work.
bool Ready(benchmark::State& state) {
    if (!Shared().error.empty()) {
        state.SkipWithError(Shared().error.c_str());
        return false;
    }
    return true;
}

// Pixels of the frame that differ from the given value.
size_t PixelsOtherThan(const vt2::Surface& surface, uint16_t value) {
    size_t count = 0;
    for (int y = 0; y < surface.Height(); ++y) {
        const uint16_t* row = surface.Row16(y);
        for (int x = 0; x < surface.Width(); ++x) {
            count += row[x] != value ? 1 : 0;
        }
    }
    return count;
}

void BM_FillFrame(benchmark::State& state) {
    Fixture& f = Shared();
    vt2::device::SetTarget(f.frame.get());
    int i = 0;
    for (auto _ : state) {
        vt2::SetColor(static_cast<uint8_t>(i++), 40, 80);
        vt2::FillRect(0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(f.frame->Row16(0));
        benchmark::ClobberMemory();
    }
    // The last fill covered the whole frame with one colour that is not black.
    const uint16_t first = f.frame->Row16(0)[0];
    if (first == 0 || PixelsOtherThan(*f.frame, first) != 0) {
        state.SkipWithError("the fill did not cover the frame");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_FillFrame);

void BM_CopyFrame(benchmark::State& state) {
    Fixture& f = Shared();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            f.other->Row16(y)[x] = static_cast<uint16_t>(x * 31 + y * 7);
        }
    }
    for (auto _ : state) {
        vt2::CopyRect(*f.other, f.other->Bounds(), *f.frame, 0, 0);
        benchmark::ClobberMemory();
    }
    for (int y = 0; y < kHeight; ++y) {
        if (std::memcmp(f.frame->Row(y), f.other->Row(y), kWidth * 2) != 0) {
            state.SkipWithError("the copy is not the source");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_CopyFrame);

// The reference for both: memcpy of the frame's bytes.
void BM_MemcpyFrame(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::memcpy(f.frame->Row(0), f.other->Row(0), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame);

void BM_Text1000Helv17(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    Fixture& f = Shared();
    vt2::device::SetTarget(f.frame.get());
    vt2::SetColor(0, 0, 0);
    vt2::FillRect(0, 0, kWidth, kHeight);
    vt2::SetFont("helv17");
    vt2::SetColor(255, 200, 64);
    const std::string line = "The quick brown fox jumps over the lazy dog 012345"; // 50 characters
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            vt2::DrawText(4, 4 + i * 18, line);
        }
        benchmark::ClobberMemory();
    }
    // 1,000 characters of a 17-pixel font ink thousands of pixels; a font
    // that did not load draws none.
    if (PixelsOtherThan(*f.frame, 0) < 10000) {
        state.SkipWithError("the text was not drawn (is helv17 loaded?)");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}
BENCHMARK(BM_Text1000Helv17);

void BM_LoadImageJpeg800x600(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    for (auto _ : state) {
        auto image = vt2::LoadImage("background.jpg", false);
        benchmark::DoNotOptimize(image.get());
        if (!image || image->Width() != kWidth || image->Height() != kHeight) {
            state.SkipWithError("the picture did not load");
            break;
        }
        vt2::ReleaseDeviceImages(); // so every round decodes again
    }
}
BENCHMARK(BM_LoadImageJpeg800x600);

// The reference: libjpeg decoding the same bytes from memory into RGB rows.
void BM_LibjpegDecode800x600(benchmark::State& state) {
    Fixture& f = Shared();
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, f.jpeg.data(), static_cast<unsigned long>(f.jpeg.size()));
        if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !jpeg_start_decompress(&cinfo) ||
            cinfo.output_width != kWidth || cinfo.output_height != kHeight || cinfo.output_components != 3) {
            jpeg_destroy_decompress(&cinfo);
            state.SkipWithError("libjpeg cannot read the picture");
            break;
        }
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &rgb[static_cast<size_t>(cinfo.output_scanline) * kWidth * 3];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_LibjpegDecode800x600);

} // namespace

BENCHMARK_MAIN();
