// Pictures written by a real encoder (ImageMagick) must decode to what
// ImageMagick itself decodes them to; broken ones must be refused.

#include "device/Codec.h"
#include "device/Surface.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace vt2 {
namespace {

// Row sizes are padded to 4 bytes: 24-bit rows are 111 bytes padded to 112, 16-bit 74 to 76, 8-bit
// 37 to 40, 4-bit 19 to 20 and 1-bit 5 to 8.
constexpr int kWidth = 37; // odd, so rows of every depth need padding
constexpr int kHeight = 23;

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A source picture with smooth ramps, hard edges and pure colours.
        std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool edge = (x / 6 + y / 5) % 2 == 0;
                ppm.push_back(static_cast<char>(x * 255 / (kWidth - 1)));
                ppm.push_back(static_cast<char>(edge ? 255 - y * 10 : y * 11));
                ppm.push_back(static_cast<char>(x == y ? 255 : (x * y) % 256));
            }
        }
        test::WriteFile(m_dir / "src.ppm", ppm);
    }

    // Runs ImageMagick's convert with the source picture as input.
    std::string Make(const std::vector<std::string>& options, const std::string& output) {
        // convert is looked up in PATH through /usr/bin/env, so these tests need ImageMagick
        // installed.
        std::vector<std::string> argv{"/usr/bin/env", "convert", m_dir / "src.ppm"};
        argv.insert(argv.end(), options.begin(), options.end());
        // An output such as "BMP3:t24.bmp" keeps its format prefix in front, and only the file
        // name goes under the temporary directory, giving "BMP3:<dir>/t24.bmp". Without a ':',
        // find gives npos, npos + 1 wraps to 0, and the whole name is used; the return value drops
        // the prefix the same way.
        argv.push_back(output.find(':') != std::string::npos
                           ? output.substr(0, output.find(':') + 1) +
                                 (m_dir / output.substr(output.find(':') + 1))
                           : m_dir / output);
        std::string log;
        EXPECT_EQ(test::RunProgram(argv, &log), 0) << log;
        return m_dir / output.substr(output.find(':') + 1);
    }

    // ImageMagick's own decoding of a picture, as RGB.
    std::vector<uint8_t> Reference(const std::string& path) {
        std::string log;
        // "rgb:" with depth 8 writes raw, headerless 3-byte pixels, row by row from the top, which
        // is the layout At reads.
        EXPECT_EQ(test::RunProgram(
                      {"/usr/bin/env", "convert", path, "-depth", "8", "rgb:" + (m_dir / "ref.rgb")}, &log),
                  0)
            << log;
        auto rgb = test::ReadFile(m_dir / "ref.rgb");
        // Any other size means convert read the picture at a different size, and the pixel checks
        // after it would be meaningless.
        EXPECT_EQ(rgb.size(), static_cast<size_t>(kWidth * kHeight * 3));
        return rgb;
    }

    test::TempDir m_dir;
};

// Row-major indexing: pixel (2, 1) starts at byte (1 × 37 + 2) × 3 = 117.
Colour At(const std::vector<uint8_t>& rgb, int x, int y) {
    const size_t i = static_cast<size_t>(y * kWidth + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

TEST_F(CodecTest, BmpsOfEveryDepthDecodeAsImageMagickDecodesThem) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int bitsPerPixel;
    };
    const std::vector<Case> cases = {
        {"BMP3:t24.bmp", {"-type", "TrueColor"}, 24},
        {"t32.bmp", {"-alpha", "set", "-define", "bmp:format=bmp4"}, 32},
        {"t565.bmp", {"-define", "bmp:subtype=RGB565"}, 16},
        {"t555.bmp", {"-define", "bmp:subtype=RGB555"}, 16},
        {"BMP3:p8.bmp", {"-colors", "200", "-compress", "None"}, 8},
        {"BMP3:r8.bmp", {"-colors", "200", "-compress", "RLE"}, 8},
        {"BMP3:p4.bmp", {"-colors", "12"}, 4},
        {"BMP3:p1.bmp", {"-monochrome"}, 1},
        {"BMP2:core24.bmp", {"-type", "TrueColor"}, 24},
        {"BMP2:core8.bmp", {"-colors", "100", "-type", "Palette"}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.options, c.name);
        const std::vector<uint8_t> reference = Reference(path);
        const std::vector<uint8_t> bytes = test::ReadFile(path);
        ImageInfo info;
        ASSERT_TRUE(ReadBmpInfo(bytes, &info));
        EXPECT_EQ(info.width, kWidth);
        EXPECT_EQ(info.height, kHeight);
        EXPECT_EQ(info.bitsPerPixel, c.bitsPerPixel);
        // Only depths of 8 bits and fewer carry a palette, so indexed must be true exactly for
        // those cases.
        EXPECT_EQ(info.indexed, c.bitsPerPixel <= 8);

        auto direct = Surface::Create(kWidth, kHeight, PixelFormat::Rgb565);
        ASSERT_TRUE(DecodeBmp(bytes, *direct, 0, 0, true));
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Both sides are reduced to RGB565 before comparing, so an exact match is required
                // only at that precision.
                wrong += direct->GetPixel(x, y) != ToRgb565(At(reference, x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        if (c.bitsPerPixel <= 8) {
            // Kept as indices with the picture's own palette, colours are exact.
            auto indexed = Surface::Create(kWidth, kHeight, PixelFormat::Indexed8);
            ASSERT_TRUE(DecodeBmp(bytes, *indexed, 0, 0, true));
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    // GetColour reads through the surface's palette, so this checks that the
                    // picture's palette was copied as well as its indices.
                    wrong += indexed->GetColour(x, y) != At(reference, x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(CodecTest, TopDownBmpsAndPicturesInsideALargerFile) {
    const std::string path = Make({"-type", "TrueColor"}, "BMP3:t24.bmp");
    const std::vector<uint8_t> bottomUp = test::ReadFile(path);
    // The same picture stored top-down: negative height, rows in reverse order.
    std::vector<uint8_t> topDown = bottomUp;
    const int32_t negative = -kHeight;
    // Offset 22 is the height field, after the 14-byte file header and the first 8 bytes of the
    // 40-byte info header. Pixels start at 54 because a 24-bit BMP3 file has no palette. Stride:
    // 37 × 3 = 111, rounded up to 112.
    std::memcpy(&topDown[22], &negative, 4);
    const size_t stride = (kWidth * 3 + 3) / 4 * 4;
    for (int row = 0; row < kHeight; ++row) {
        // Row r of the top-down copy takes row kHeight − 1 − r of the bottom-up file, so both
        // files describe the same picture.
        std::memcpy(&topDown[54 + row * stride], &bottomUp[54 + (kHeight - 1 - row) * stride], stride);
    }
    auto a = Surface::Create(kWidth, kHeight, PixelFormat::Rgb565);
    auto b = Surface::Create(kWidth, kHeight, PixelFormat::Rgb565);
    ASSERT_TRUE(DecodeBmp(bottomUp, *a, 0, 0, false));
    ASSERT_TRUE(DecodeBmp(topDown, *b, 0, 0, false));
    EXPECT_EQ(SurfaceToRgb(*a).rgb, SurfaceToRgb(*b).rgb);

    // From an open file at an offset, placed at (5, -3) of a larger surface.
    std::vector<uint8_t> pack(300 + bottomUp.size() + 40, 0xCD);
    std::copy(bottomUp.begin(), bottomUp.end(), pack.begin() + 300);
    test::WriteFile(m_dir / "pack", pack);
    std::FILE* file = std::fopen((m_dir / "pack").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ImageInfo info;
    EXPECT_TRUE(ReadBmpInfo(file, 300, static_cast<uint32_t>(bottomUp.size()), &info));
    auto big = Surface::Create(50, 30, PixelFormat::Rgb565);
    // At y = −3, the top three picture rows fall outside the surface: surface pixel (5, 0) holds
    // picture pixel (0, 3), and the last picture row lands on surface row 19.
    EXPECT_TRUE(DecodeBmp(file, 300, static_cast<uint32_t>(bottomUp.size()), *big, 5, -3, false));
    // A size one byte short of the picture must fail, showing that the decoder reads within the
    // stated size only.
    EXPECT_FALSE(DecodeBmp(file, 300, static_cast<uint32_t>(bottomUp.size() - 1), *big, 0, 0, false));
    std::fclose(file);
    // Column 4 lies just left of the placed picture and must be left as created.
    EXPECT_EQ(big->GetPixel(4, 0), 0u);
    EXPECT_EQ(big->GetPixel(5, 0), a->GetPixel(0, 3));
    EXPECT_EQ(big->GetPixel(5 + kWidth - 1, kHeight - 4), a->GetPixel(kWidth - 1, kHeight - 1));
}

TEST_F(CodecTest, RunLengthFourBitPictures) {
    // 5 x 2, bottom row first: a run of 5 (colours 1,2 alternating), end of
    // line; then 3 literal pixels 3,4,5 and a run of 2 of colour 6; end.
    std::vector<uint8_t> bmp(54, 0);
    // Written from offset 10: pixel offset 118 (54 header bytes plus 16 palette entries of 4
    // bytes), info header size 40, width 5, height 2, planes 1 and depth 4 packed into one
    // little-endian word, and coding 2 for 4-bit run-length.
    const uint32_t header[] = {54 + 64, 40, 5, 2, 1 | 4 << 16, 2};
    bmp[0] = 'B', bmp[1] = 'M';
    std::memcpy(&bmp[10], header, sizeof header);
    for (int i = 0; i < 16; ++i) {
        bmp.insert(bmp.end(), {static_cast<uint8_t>(i * 16), 0, 0, 0}); // blue = 16 * index
    }
    // 5, 0x12 is a run of five pixels alternating 1 and 2; 0, 0 ends the line. 0, 3 starts three
    // literal pixels from 0x34 and 0x50, padded to an even byte count. 2, 0x66 is two pixels of 6,
    // and 0, 1 ends the picture. The first line decoded is the bottom row, y = 1.
    bmp.insert(bmp.end(), {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1});
    auto s = Surface::Create(5, 2, PixelFormat::Indexed8);
    ASSERT_TRUE(DecodeBmp(bmp, *s, 0, 0, true));
    // expected[0] is the top row, which holds the second decoded line.
    const int expected[2][5] = {{3, 4, 5, 6, 6}, {1, 2, 1, 2, 1}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(s->GetPixel(x, y), static_cast<uint32_t>(expected[y][x])) << x << "," << y;
        }
    }
    // Dropping the last three bytes leaves the count 2 without its colour byte or the end marker,
    // so decoding must fail.
    bmp.resize(bmp.size() - 3);
    EXPECT_FALSE(DecodeBmp(bmp, *s, 0, 0, true)) << "data ends before the picture";
}

TEST_F(CodecTest, JpegsDecodeCloseToImageMagick) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int bitsPerPixel;
    };
    const std::vector<Case> cases = {
        {"baseline.jpg", {"-quality", "90"}, 24},
        {"progressive.jpg", {"-quality", "80", "-interlace", "Plane"}, 24},
        {"full-chroma.jpg", {"-quality", "95", "-sampling-factor", "1x1"}, 24},
        {"grey.jpg", {"-colorspace", "Gray"}, 8},
        {"restarts.jpg", {"-define", "jpeg:restart-interval=1"}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.options, c.name);
        const std::vector<uint8_t> reference = Reference(path);
        const std::vector<uint8_t> bytes = test::ReadFile(path);
        ImageInfo info;
        ASSERT_TRUE(ReadJpegInfo(bytes, &info));
        EXPECT_EQ(info.width, kWidth);
        EXPECT_EQ(info.height, kHeight);
        EXPECT_EQ(info.bitsPerPixel, c.bitsPerPixel);
        auto s = Surface::Create(kWidth, kHeight, PixelFormat::Rgb565);
        ASSERT_TRUE(DecodeJpeg(bytes, *s, 0, 0));
        // In RGB565 steps (8 or 4 levels of 8 bits): at most one apart.
        int far = 0;
        // Per field: red is bits 11 to 15, green bits 5 to 10 and blue bits 0 to 4. A difference
        // of one step in any field is allowed for the rounding of two different JPEG decoders.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint16_t ours = static_cast<uint16_t>(s->GetPixel(x, y));
                const uint16_t theirs = ToRgb565(At(reference, x, y));
                far += std::abs((ours >> 11) - (theirs >> 11)) > 1 ||
                               std::abs(((ours >> 5) & 63) - ((theirs >> 5) & 63)) > 1 ||
                               std::abs((ours & 31) - (theirs & 31)) > 1
                           ? 1
                           : 0;
            }
        }
        EXPECT_EQ(far, 0);

        // Placed partly outside a surface, the picture is clipped, pixel for pixel the same.
        auto shifted = Surface::Create(kWidth, kHeight, PixelFormat::Rgb565);
        // Placed at (−3, 2), surface pixel (x, y) holds picture pixel (x + 3, y − 2). The first
        // two rows and the right three columns receive nothing.
        ASSERT_TRUE(DecodeJpeg(bytes, *shifted, -3, 2));
        int moved = 0;
        for (int y = 2; y < kHeight; ++y) {
            for (int x = 0; x < kWidth - 3; ++x) {
                moved += shifted->GetPixel(x, y) != s->GetPixel(x + 3, y - 2) ? 1 : 0;
            }
        }
        EXPECT_EQ(moved, 0);
        // Row 1 lies above the placed picture, so the test expects it to keep the value a new
        // surface reads as, 0.
        EXPECT_EQ(shifted->GetPixel(0, 1), 0u);
    }
}

TEST_F(CodecTest, RefusesBrokenAndImpossiblePictures) {
    const std::vector<uint8_t> bmp24 = test::ReadFile(Make({"-type", "TrueColor"}, "BMP3:a.bmp"));
    const std::vector<uint8_t> bmp8 =
        test::ReadFile(Make({"-colors", "60", "-compress", "None"}, "BMP3:b.bmp"));
    const std::vector<uint8_t> rle8 =
        test::ReadFile(Make({"-colors", "60", "-compress", "RLE"}, "BMP3:c.bmp"));
    const std::vector<uint8_t> jpeg = test::ReadFile(Make({"-quality", "90"}, "a.jpg"));
    // Each helper takes the vector by value, so every case edits its own copy and the source files
    // stay intact.
    auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    auto put16 = [](std::vector<uint8_t> b, size_t at, uint16_t v) {
        std::memcpy(&b[at], &v, 2);
        return b;
    };
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(std::min(b.size(), n));
        return b;
    };
    // Width and height in the JPEG start-of-frame segment.
    auto jpegSize = [&](int w, int h) {
        std::vector<uint8_t> b = jpeg;
        for (size_t i = 0; i + 9 < b.size(); ++i) {
            if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
                b[i + 5] = static_cast<uint8_t>(h >> 8), b[i + 6] = static_cast<uint8_t>(h);
                b[i + 7] = static_cast<uint8_t>(w >> 8), b[i + 8] = static_cast<uint8_t>(w);
                break;
            }
        }
        return b;
    };
    // Finds the start-of-scan marker FF DA. Cutting 20 bytes past it leaves every header intact
    // but almost no coded data, so reading the header succeeds while decoding fails.
    size_t startOfScan = 0;
    while (startOfScan + 1 < jpeg.size() && !(jpeg[startOfScan] == 0xFF && jpeg[startOfScan + 1] == 0xDA)) {
        ++startOfScan;
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool jpeg;
        // Where headerOk is true, the fault lies only in the pixel data, so ReadBmpInfo or
        // ReadJpegInfo must succeed while the decode still fails.
        bool headerOk; // the header alone looks fine; only decoding finds the fault
    };
    // The BMP cases patch standard header fields: 10 pixel offset, 14 info header size, 18 width,
    // 22 height, 26 planes, 28 bits per pixel, 30 coding and 46 palette colour count. A palette of
    // 256 entries needs 1024 bytes from 54, so a pixel offset of 154 overlaps it. A height of
    // 0x80000000 cannot be negated in 32 bits. A width of 8000 needs 24000 bytes per row, more
    // than the file holds.
    const std::vector<Case> cases = {
        {"bmp cut in the pixels", cut(bmp24, bmp24.size() - 10), false, false},
        {"bmp cut in the header", cut(bmp24, 30), false, false},
        {"bmp pixel offset past the end", put32(bmp24, 10, 100000), false, false},
        {"bmp pixel offset inside the header", put32(bmp24, 10, 20), false, false},
        {"bmp palette larger than its depth", put32(bmp8, 46, 257), false, false},
        {"bmp palette running into the pixels", put32(put32(bmp8, 46, 256), 10, 54 + 100), false, false},
        {"bmp zero width", put32(bmp24, 18, 0), false, false},
        {"bmp too tall", put32(bmp24, 22, 9000), false, false},
        {"bmp most negative height", put32(bmp24, 22, 0x80000000u), false, false},
        {"bmp wider than its data", put32(bmp24, 18, 8000), false, false},
        {"bmp odd depth", put16(bmp24, 28, 7), false, false},
        {"bmp two planes", put16(bmp24, 26, 2), false, false},
        {"bmp unknown coding", put32(bmp24, 30, 4), false, false},
        {"bmp unknown header size", put32(bmp24, 14, 41), false, false},
        {"bmp run-length data cut", cut(rle8, rle8.size() - 40), false, true},
        {"bmp run-length picture stored top-down", put32(rle8, 22, static_cast<uint32_t>(-kHeight)), false,
         false},
        {"bmp run-length claiming a huge picture", put32(put32(rle8, 18, 8000), 22, 8000), false, false},
        {"not a picture", std::vector<uint8_t>(200, 'x'), false, false},
        {"empty", {}, true, false},
        {"jpeg cut in half", cut(jpeg, jpeg.size() / 2), true, true},
        {"jpeg cut just after its header", cut(jpeg, startOfScan + 20), true, true},
        {"jpeg cut in the header", cut(jpeg, 20), true, false},
        {"jpeg of impossible size for its bytes", jpegSize(8000, 8000), true, false},
        {"jpeg too wide", jpegSize(9000, 10), true, false},
        {"jpeg zero height", jpegSize(10, 0), true, false},
        {"not a jpeg", std::vector<uint8_t>(200, 0xFF), true, false},
    };
    // At 64 × 64, the target is larger than the source picture, so a failure cannot come from
    // clipping.
    auto target = Surface::Create(64, 64, PixelFormat::Rgb565);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        // The header check must match headerOk, and decoding must fail in every case, including
        // those whose header reads fine.
        EXPECT_EQ(c.jpeg ? ReadJpegInfo(c.bytes, &info) : ReadBmpInfo(c.bytes, &info), c.headerOk);
        EXPECT_FALSE(c.jpeg ? DecodeJpeg(c.bytes, *target, 0, 0) : DecodeBmp(c.bytes, *target, 0, 0, true));
    }
}

TEST_F(CodecTest, PngsRoundTripAndImageMagickReadsThem) {
    auto s = Surface::Create(kWidth, kHeight, PixelFormat::Rgb565);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Each pixel gets a value from both its column and its row, so a swapped, mirrored or
            // shifted row or column would change the round trip.
            s->SetPixel(x, y, static_cast<uint32_t>(x * 1789 + y * 977));
        }
    }
    ASSERT_TRUE(WritePng(*s, m_dir / "shot.png"));
    RgbImage back;
    ASSERT_TRUE(ReadPng(m_dir / "shot.png", &back));
    // Our writer and reader together must reproduce exactly the RGB the surface converts to, and
    // ImageMagick must read our file to the same bytes.
    EXPECT_EQ(back.rgb, SurfaceToRgb(*s).rgb);
    EXPECT_EQ(Reference(m_dir / "shot.png"), back.rgb);
    // A missing directory makes writing fail; no directories are created.
    EXPECT_FALSE(WritePng(*s, m_dir / "no/such/dir/shot.png"));
    // A valid 8-byte PNG signature followed by junk must be refused, so checking the signature
    // alone is not enough to pass.
    test::WriteFile(m_dir / "bad.png", std::string("\x89PNG\r\n\x1a\nnonsense"));
    EXPECT_FALSE(ReadPng(m_dir / "bad.png", &back));
}

} // namespace
} // namespace vt2
