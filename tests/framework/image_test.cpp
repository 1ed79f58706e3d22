/*
 * Checks image loading, caching and drawing against a 4 x 2 picture that SetUp mounts as key.bmp,
 * and with the same BMP bytes as key.png. SetUp makes fatal errors throw std::runtime_error, so a
 * fatal path either fails a test or can be caught. CountBmpDecodes swaps the ".bmp" loader for a
 * counting wrapper, and TearDown unwraps it before restoring the fatal handler.
 */
#include "framework/Draw.h"
#include "framework/Fatal.h"
#include "framework/Image.h"
#include "tests/device/Pixels.h"
#include "tests/framework/DrawingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace vt2 {
namespace {

constexpr Colour kMagenta{255, 0, 255};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kWhite{255, 255, 255};

// Maps each test colour's RGB565 value to the letter test::Art prints for it.
const std::map<uint32_t, char> kLegend{
    {ToRgb565(kMagenta), 'm'}, {ToRgb565(kRed), 'r'}, {ToRgb565(kBlue), 'b'}, {ToRgb565(kWhite), 'w'}};

// Counts what the real loader for an extension is asked to do.
class CountingLoader : public ImageLoader {
public:
    explicit CountingLoader(std::unique_ptr<ImageLoader> inner) : m_inner(std::move(inner)) {}
    bool GetInfo(const std::string& name, ImageInfo* info) override { return m_inner->GetInfo(name, info); }
    // Only the two decoding calls count, so GetInfo, which only reads a picture's size, never
    // shows up in decodes.
    std::unique_ptr<Bitmap> LoadBitmap(const std::string& name, bool keepPalette) override {
        ++decodes;
        return m_inner->LoadBitmap(name, keepPalette);
    }
    bool DrawInto(Surface& surface, const std::string& name, int x, int y, bool keepPalette) override {
        ++decodes;
        return m_inner->DrawInto(surface, name, x, y, keepPalette);
    }
    std::unique_ptr<ImageLoader> Release() { return std::move(m_inner); }
    int decodes = 0;

private:
    std::unique_ptr<ImageLoader> m_inner;
};

class ImageTest : public test::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // A 4 x 2 picture with a magenta key in its top-left corner.
        auto picture = Surface::Create(4, 2, PixelFormat::Rgb565);
        // In legend letters row 0 is m r m w and row 1 is r m w m. The top-left magenta is what
        // LoadImage takes as the colour key.
        const Colour pixels[2][4] = {{kMagenta, kRed, kMagenta, kWhite}, {kRed, kMagenta, kWhite, kMagenta}};
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                picture->SetPixel(x, y, ToRgb565(pixels[y][x]));
            }
        }
        // key.png holds BMP bytes, so when it is refused, the refusal can only come from its
        // extension.
        Mount({{"key.bmp", test::Bmp24(*picture)}, {"key.png", test::Bmp24(*picture)}});
        // The previous handler is kept for TearDown. Throwing lets a test catch a fatal error and
        // check its text.
        m_previousFatal =
            SetFatalErrorHandler([](const std::string& text) { throw std::runtime_error(text); });
    }

    void TearDown() override {
        if (m_counting) {
            // Takes the wrapper out of the registry and reinstalls its inner loader. The cast
            // holds because only CountBmpDecodes sets m_counting.
            auto counting = SetImageLoader(".bmp", nullptr);
            SetImageLoader(".bmp", static_cast<CountingLoader&>(*counting).Release());
        }
        SetFatalErrorHandler(std::move(m_previousFatal));
        DrawingFixture::TearDown();
    }

    // Wraps the real BMP loader in a counting one; TearDown puts the real one back.
    CountingLoader* CountBmpDecodes() {
        // Passing nullptr removes the real loader and returns it, so the wrapper takes ownership
        // of it. The raw pointer is used while the registry holds the wrapper.
        auto counting = std::make_unique<CountingLoader>(SetImageLoader(".bmp", nullptr));
        CountingLoader* loader = counting.get();
        SetImageLoader(".bmp", std::move(counting));
        m_counting = true;
        return loader;
    }

    FatalErrorHandler m_previousFatal;
    bool m_counting = false;
};

TEST_F(ImageTest, TransparencySkipsTheTopLeftColourOfBitmapsOnly) {
    Surface& target = Target(6, 4, kBlue);
    auto image = LoadImage("key.bmp", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ColorKey(), ToRgb565(kMagenta));
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(image->Height(), 2);
    // With the key, drawn at (0, 0), the magenta pixels leave the blue showing. Without it, drawn
    // at (2, 2), they appear as m.
    DrawImage(image.get(), 0, 0, true);
    DrawImage(image.get(), 2, 2, false);
    EXPECT_EQ(test::Art(target, kLegend), "brbwbb\n"
                                          "rbwbbb\n"
                                          "bbmrmw\n"
                                          "bbrmwm\n");

    // A surface is copied as it is, transparent or not; parts are clipped to the picture.
    auto surface = LoadImage("key.bmp", true);
    ASSERT_NE(surface, nullptr);
    Target(6, 4, kBlue);
    // Source (1, 0) at 10 x 1 is clipped to the 3 pixels left in the row, which puts r m w at (1,
    // 1). The second call copies w m from (2, 1) to (0, 3).
    DrawImagePart(surface.get(), 1, 1, 1, 0, 10, 1, true);
    DrawImagePart(surface.get(), 0, 3, 2, 1, 2, 1, true);
    EXPECT_EQ(test::Art(*m_target, kLegend), "bbbbbb\n"
                                             "brmwbb\n"
                                             "bbbbbb\n"
                                             "wmbbbb\n");

    FreeImage(image);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(CachedImageCount(), 1u) << "freeing an Image keeps the cached picture";
}

TEST_F(ImageTest, EachFormDecodesOnceAndBothFormsShareTheEntry) {
    CountingLoader* loader = CountBmpDecodes();

    auto a = LoadImage("key.bmp", false);
    auto b = LoadImage("key.bmp", false);
    EXPECT_EQ(loader->decodes, 1) << "bitmap twice";
    // The surface form needs its own decode (2), then it is cached too.
    auto c = LoadImage("key.bmp", true);
    EXPECT_EQ(loader->decodes, 2) << "then a surface";
    auto d = LoadImage("key.bmp", true);
    EXPECT_EQ(loader->decodes, 2);
    EXPECT_EQ(CachedImageCount(), 1u);
    EXPECT_NE(a->GetBitmap(), nullptr) << "the bitmap survives the surface joining the entry";
    EXPECT_EQ(a->GetBitmap(), b->GetBitmap());
    EXPECT_EQ(c->GetSurface(), d->GetSurface());
    EXPECT_EQ(loader->decodes, 2);
}

TEST_F(ImageTest, PicturesComeBackAfterTheDisplayWasLost) {
    CountingLoader* loader = CountBmpDecodes();

    auto image = LoadImage("key.bmp", false);
    ASSERT_NE(image, nullptr);
    // Empties the cache while the Image keeps the name it is reloaded by.
    ReleaseDeviceImages();
    EXPECT_EQ(CachedImageCount(), 0u);
    EXPECT_EQ(image->Name(), "key.bmp");

    Surface& target = Target(4, 2, kBlue);
    // Drawing a released picture decodes it again and puts it back in the cache. The next
    // LoadImage therefore decodes nothing and shares the bitmap.
    DrawImage(image.get(), 0, 0, true);
    EXPECT_EQ(loader->decodes, 2) << "drawn again, the picture is decoded again";
    EXPECT_EQ(test::Art(target, kLegend), "brbw\n"
                                          "rbwb\n");
    auto again = LoadImage("key.bmp", false);
    EXPECT_EQ(loader->decodes, 2);
    EXPECT_EQ(again->GetBitmap(), image->GetBitmap());

    // A picture that vanished from the resources meanwhile is simply not drawn.
    ReleaseDeviceImages();
    // After the restart the mounted files are gone. Because fatal errors throw, the test passes
    // only if the draw fails quietly and leaves the blue.
    ShutdownResources();
    ASSERT_TRUE(InitResources(4, 4));
    Target(4, 2, kBlue);
    DrawImage(image.get(), 0, 0, false);
    EXPECT_EQ(test::Art(*m_target, kLegend), "bbbb\n"
                                             "bbbb\n");
}

TEST_F(ImageTest, OnlyExactJpgAndBmpExtensionsHaveLoaders) {
    // Loaders match only the exact lower-case last extension. Missing files and the empty name
    // also give null, and none of them enter the cache.
    const char* names[] = {"key.png", "key", "KEY.BMP", "key.bmp.", "missing.bmp", "missing.jpg", ""};
    for (const char* name : names) {
        EXPECT_EQ(LoadImage(name, false), nullptr) << name;
    }
    // Only the text after the last dot counts.
    EXPECT_NE(FindImageLoader("a.b.jpg"), nullptr);
    EXPECT_EQ(FindImageLoader("a.jpg.png"), nullptr);
    EXPECT_EQ(FindImageLoader("KEY.BMP"), nullptr);
    EXPECT_EQ(CachedImageCount(), 0u);

    // A loader also hands out a bitmap of its own, outside the cache.
    auto bitmap = FindImageLoader("key.bmp")->LoadBitmap("key.bmp", true);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->Pixels().GetPixel(1, 0), ToRgb565(kRed));
    // The JPEG loader, given BMP bytes, returns null rather than a bitmap.
    EXPECT_EQ(FindImageLoader("x.jpg")->LoadBitmap("key.bmp", true), nullptr) << "not a JPEG";
    EXPECT_EQ(CachedImageCount(), 0u);
}

TEST_F(ImageTest, DamagedPicturesAreRefusedAndOnlyMemoryFailureIsFatal) {
    std::vector<uint8_t> bmp = test::Bmp24(*Surface::Create(8, 8, PixelFormat::Rgb565));
    std::vector<uint8_t> cut = bmp;
    cut.resize(cut.size() - 5);
    Mount({{"cut.bmp", cut}, {"noise.jpg", std::vector<uint8_t>(500, 0x5A)}, {"real.bmp", bmp}});
    EXPECT_EQ(LoadImage("cut.bmp", false), nullptr);
    EXPECT_EQ(LoadImage("noise.jpg", true), nullptr);
    EXPECT_NE(LoadImage("real.bmp", true), nullptr);

    // A loader promising a picture no surface can hold.
    class Huge : public ImageLoader {
        // Reports 100000 x 10, so the expected fatal error comes from this size and not from
        // decoding.
        bool GetInfo(const std::string&, ImageInfo* info) override {
            info->width = 100000;
            info->height = 10;
            return true;
        }
        std::unique_ptr<Bitmap> LoadBitmap(const std::string&, bool) override { return nullptr; }
        bool DrawInto(Surface&, const std::string&, int, int, bool) override { return true; }
    };
    auto previous = SetImageLoader(".jpg", std::make_unique<Huge>());
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the fatal text, then rethrows so that EXPECT_THROW still
                // sees the exception.
                LoadImage("any.jpg", false);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Out of memory");
                throw;
            }
        },
        std::runtime_error);
    SetImageLoader(".jpg", std::move(previous));
}

TEST_F(ImageTest, OnAnIndexedDisplayPicturesUseTheNearestPaletteColours) {
    SetDisplayFormat(PixelFormat::Indexed8);
    // The whole palette: whatever an earlier user left in the other entries
    // would otherwise compete for the nearest colour.
    std::vector<Colour> entries(256, Colour{0, 0, 0});
    // Entries 1 to 4 are the only colours other than black. The legend below expects 1 nearest
    // magenta, 2 red, 3 white and 4 the blue fill.
    const Colour used[] = {{0, 0, 0}, {250, 5, 250}, {240, 10, 10}, {250, 250, 250}, {0, 0, 200}};
    std::copy(std::begin(used), std::end(used), entries.begin());
    DisplayPalette()->SetEntries(0, entries);
    auto image = LoadImage("key.bmp", false);
    ASSERT_NE(image, nullptr);
    // On an indexed display the key is a palette index, not an RGB565 value.
    EXPECT_EQ(image->ColorKey(), 1u);
    auto target = CreateDisplaySurface(4, 2);
    device::SetTarget(target.get());
    SetColor(kBlue);
    FillRect(0, 0, 4, 2);
    DrawImage(image.get(), 0, 0, true);
    EXPECT_EQ(test::Art(*target, {{1, 'm'}, {2, 'r'}, {3, 'w'}, {4, 'b'}}), "brbw\n"
                                                                            "rbwb\n");
    // Clears the palette so that later tests do not inherit these entries.
    DisplayPalette()->SetEntries(0, std::vector<Colour>(256, Colour{}));
}

} // namespace
} // namespace vt2
