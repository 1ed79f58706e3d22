/*
 * Tests the device drawing layer, which draws through one global target set by device::SetTarget.
 * The fixture makes a surface, makes it the target and sets white. Lit gathers every non-zero
 * pixel, and Art renders the surface as text rows. Together they check rectangle, line, ellipse
 * and polygon coverage, viewport and clip limits, colour-to-pixel conversion for RGB565 and
 * palettes, bitmap and surface copies, and glyph blending. The last tests check that a destroyed
 * target or font stops being current, and that surfaces with absurd sizes are refused.
 */
#include "device/DeviceFont.h"
#include "device/Raster.h"
#include "device/Surface.h"
#include "tests/device/Pixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

namespace vt2 {
namespace {

using test::Art;

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kMagenta{255, 0, 255};

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override { Use(12, 8); }
    // Leaves no global target behind for the next test.
    void TearDown() override { device::SetTarget(nullptr); }

    // Replaces the surface and makes it the target with white as the colour. The ASSERT only
    // returns from this helper, not from the test.
    void Use(int w, int h, PixelFormat format = PixelFormat::Rgb565) {
        m_surface = Surface::Create(w, h, format);
        ASSERT_NE(m_surface, nullptr);
        device::SetTarget(m_surface.get());
        device::SetColor(kWhite);
    }

    // A pixel counts as lit when its raw value is non-zero, so only drawing into a cleared surface
    // is measured.
    std::set<std::pair<int, int>> Lit() const {
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < m_surface->Height(); ++y) {
            for (int x = 0; x < m_surface->Width(); ++x) {
                if (m_surface->GetPixel(x, y) != 0) {
                    lit.insert({x, y});
                }
            }
        }
        return lit;
    }

    std::unique_ptr<Surface> m_surface;
};

TEST_F(RasterTest, FillRectExcludesRightAndBottomAndFrameRectStaysInside) {
    // Right and bottom are exclusive, so {1,1,4,3} covers columns 1 to 3 and rows 1 to 2. The
    // frame {5,1,10,6} outlines columns 5 to 9 and rows 1 to 5.
    device::FillRect({1, 1, 4, 3});
    device::SetColor(kRed);
    device::FrameRect({5, 1, 10, 6});
    device::FillRect({0, 7, 0, 8});   // empty: no width
    device::FillRect({11, 7, 10, 8}); // inverted
    EXPECT_EQ(Art(*m_surface, {{ToRgb565(kWhite), '#'}, {ToRgb565(kRed), 'o'}}), "............\n"
                                                                                 ".###.ooooo..\n"
                                                                                 ".###.o...o..\n"
                                                                                 ".....o...o..\n"
                                                                                 ".....o...o..\n"
                                                                                 ".....ooooo..\n"
                                                                                 "............\n"
                                                                                 "............\n");
}

TEST_F(RasterTest, LinesIncludeBothEndsAndAreTheSameEitherWay) {
    Use(40, 40);
    // The cases cover a single point, horizontal, vertical, shallow and steep lines in both
    // directions, and the full diagonals.
    const int cases[][4] = {{0, 0, 4, 2},   {3, 3, 3, 3},   {1, 30, 38, 30}, {5, 1, 5, 37},
                            {0, 39, 39, 0}, {2, 5, 9, 33},  {30, 2, 1, 20},  {10, 10, 13, 11},
                            {0, 0, 39, 39}, {7, 20, 8, 39}, {20, 20, 39, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c[0] << "," << c[1] << " -> " << c[2] << "," << c[3]);
        m_surface->Clear(0);
        device::Line(c[0], c[1], c[2], c[3]);
        const auto forward = Lit();
        m_surface->Clear(0);
        device::Line(c[2], c[3], c[0], c[1]);
        EXPECT_EQ(Lit(), forward);
        EXPECT_TRUE(forward.count({c[0], c[1]}) && forward.count({c[2], c[3]}));
        // A line lights one pixel per step along its longer axis. For 0,0 -> 4,2 that is max(4, 2)
        // = 4 steps, so 5 pixels.
        const int steps = std::max(std::abs(c[2] - c[0]), std::abs(c[3] - c[1]));
        EXPECT_EQ(forward.size(), static_cast<size_t>(steps + 1));
        // Every pixel but the ends touches two others (the line is 8-connected, no gaps or clumps).
        for (auto [x, y] : forward) {
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    neighbours += (dx != 0 || dy != 0) && forward.count({x + dx, y + dy}) ? 1 : 0;
                }
            }
            const bool end = (x == c[0] && y == c[1]) || (x == c[2] && y == c[3]);
            // A one-pixel line has no neighbours. Ends have one neighbour and every other pixel
            // has exactly two.
            EXPECT_EQ(neighbours, steps == 0 ? 0 : end ? 1 : 2) << "at " << x << "," << y;
        }
    }
    m_surface->Clear(0);
    Use(6, 3);
    // For 0,0 -> 4,2, y = x/2 lands on a half at x = 1 and x = 3. Both halves go down, giving
    // (1,1) and (3,2).
    device::Line(0, 0, 4, 2);
    EXPECT_EQ(Art(*m_surface), "#.....\n"
                               ".##...\n"
                               "...##.\n");
}

TEST_F(RasterTest, EveryPrimitiveStaysInsideViewportAndClip) {
    const Point polygon[] = {{-1000, -1000}, {1000, -900}, {5, 1000}};
    // Coordinates near ±1e9, far past the surface, check that clipping copes with huge values.
    const Point polyline[] = {{-1000000000, 3}, {1000000000, 4}, {3, -1000000000}};
    const std::vector<std::pair<const char*, std::function<void()>>> draws = {
        {"pixels",
         [] {
             // Integer division, so pairs of x share a row, and the negative ones fall outside.
             for (int i = -5; i < 20; ++i)
                 device::PutPixel(i, i / 2);
         }},
        {"fill",
         [] {
             device::FillRect({-100, -100, 100, 100});
         }},
        {"frame",
         [] {
             device::FrameRect({1, 1, 8, 6});
         }},
        {"far lines",
         [] {
             device::Line(INT_MIN, -7, INT_MAX, 9);
             device::Line(2, INT_MIN, 3, INT_MAX);
         }},
        {"ellipse",
         [] {
             device::Ellipse({0, 0, 12, 9});
         }},
        {"filled ellipse",
         [] {
             device::FillEllipse({-300, -200, 1200, 900});
         }},
        {"polygon", [&] { device::FillPolygon(polygon); }},
        {"polyline", [&] { device::Polyline(polyline); }},
    };
    // Viewport (2, 1)-(9, 6) in target coordinates; clip cuts it at x = 7.
    const Rect box{2, 1, 7, 6};
    for (const auto& [name, draw] : draws) {
        SCOPED_TRACE(name);
        m_surface->Clear(0);
        // Both are set again for each draw, so every primitive starts from the same viewport and
        // clip.
        device::SetViewport({2, 1, 9, 6});
        device::SetClip({0, 0, 7, 12});
        draw();
        const auto lit = Lit();
        EXPECT_FALSE(lit.empty());
        for (auto [x, y] : lit) {
            EXPECT_TRUE(box.Contains(x, y)) << "drawn at " << x << "," << y;
        }
    }
    m_surface->Clear(0);
    device::PutPixel(0, 0);
    // Point (0,0) is the viewport's origin, which is (2,1) on the target.
    EXPECT_EQ(Lit(), (std::set<std::pair<int, int>>{{2, 1}})) << "drawing is relative to the viewport";
}

TEST_F(RasterTest, EllipsesAreSymmetricTouchTheirRectangleAndOutlineTheFill) {
    Use(16, 16);
    const Rect rects[] = {{0, 0, 1, 1},   {0, 0, 2, 2},  {1, 1, 4, 6},  {2, 3, 9, 7},
                          {0, 0, 10, 10}, {3, 2, 14, 9}, {0, 0, 16, 3}, {5, 0, 7, 16}};
    for (const Rect& r : rects) {
        SCOPED_TRACE(::testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        m_surface->Clear(0);
        device::FillEllipse(r);
        const auto fill = Lit();
        m_surface->Clear(0);
        device::Ellipse(r);
        const auto outline = Lit();
        bool top = false, bottom = false, left = false, right = false;
        for (auto [x, y] : fill) {
            ASSERT_TRUE(r.Contains(x, y));
            // Mirror images within the rectangle. For {1,1,4,6}, x = 1 mirrors to 1 + 4 - 1 - 1 =
            // 3.
            EXPECT_TRUE(fill.count({r.left + r.right - 1 - x, y}) &&
                        fill.count({x, r.top + r.bottom - 1 - y}));
            top |= y == r.top;
            bottom |= y == r.bottom - 1;
            left |= x == r.left;
            right |= x == r.right - 1;
            // A fill pixel is an edge when any of its four neighbours is unfilled. The outline
            // must be exactly those pixels.
            const bool edge = !fill.count({x - 1, y}) || !fill.count({x + 1, y}) || !fill.count({x, y - 1}) ||
                              !fill.count({x, y + 1});
            EXPECT_EQ(outline.count({x, y}) == 1, edge) << "at " << x << "," << y;
        }
        EXPECT_TRUE(top && bottom && left && right);
        // Every outline pixel also lies in the fill.
        EXPECT_EQ(outline.size(),
                  std::count_if(outline.begin(), outline.end(), [&](auto p) { return fill.count(p); }));
    }
}

TEST_F(RasterTest, PolygonsFillPixelsWhoseCentresAreInside) {
    const Point square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    // Vertices on the right and bottom edges are excluded just as FillRect excludes them, so both
    // fills match.
    device::FillPolygon(square);
    const auto polygon = Lit();
    m_surface->Clear(0);
    device::FillRect({1, 1, 5, 4});
    EXPECT_EQ(Lit(), polygon);

    m_surface->Clear(0);
    const Point triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    device::FillPolygon(triangle);
    // A pixel is lit when its centre (x + 0.5, y + 0.5) is strictly inside x + y < 8. That means x
    // + y < 7, so row 0 has 7 pixels and row 7 has none.
    EXPECT_EQ(Art(*m_surface), "#######.....\n"
                               "######......\n"
                               "#####.......\n"
                               "####........\n"
                               "###.........\n"
                               "##..........\n"
                               "#...........\n"
                               "............\n");
}

TEST_F(RasterTest, ColoursBecomePixelsOfTheTargetFormat) {
    EXPECT_EQ(ToRgb565({255, 255, 255}), 0xFFFF);
    // 8, 4 and 8 keep 5, 6 and 5 high bits, giving 1, 1 and 1. These pack as (1 << 11) | (1 << 5)
    // | 1 = 0x0821.
    EXPECT_EQ(ToRgb565({8, 4, 8}), 0x0821);
    EXPECT_EQ(FromRgb565(0xFFFF), (Colour{255, 255, 255}));
    // The round trip is not exact, because the low bits dropped by RGB565 are lost.
    EXPECT_EQ(FromRgb565(ToRgb565({200, 100, 50})), (Colour{206, 101, 49}));

    device::SetColor({200, 100, 50});
    EXPECT_EQ(device::CurrentPixel(), ToRgb565({200, 100, 50}));

    auto palette = std::make_shared<Palette>();
    const Colour entries[] = {{0, 0, 0}, {255, 0, 0}, {250, 10, 0}, {0, 0, 255}};
    palette->SetEntries(0, entries);
    auto indexed = Surface::Create(4, 4, PixelFormat::Indexed8, palette);
    device::SetTarget(indexed.get());
    device::SetColor({248, 12, 3});
    // {248,12,3} is nearest to entry 2 {250,10,0}.
    EXPECT_EQ(device::CurrentPixel(), 2u);
    device::FillRect({0, 0, 2, 1});
    // Reading back through the palette returns the entry's colour, not the one requested.
    EXPECT_EQ(indexed->GetColour(1, 0), (Colour{250, 10, 0}));
    // The same colour follows a palette change.
    const Colour moved[] = {{247, 12, 3}};
    palette->SetEntries(3, moved);
    // Entry 3 now matches more closely, and the current pixel follows. The index is therefore
    // worked out from the palette as it is now, not kept from SetColor.
    EXPECT_EQ(device::CurrentPixel(), 3u);
}

TEST_F(RasterTest, BitmapsCopyConvertAndSkipTheirKey) {
    auto picture = Surface::Create(4, 1, PixelFormat::Rgb565);
    picture->SetPixel(0, 0, ToRgb565(kMagenta));
    picture->SetPixel(1, 0, ToRgb565(kRed));
    picture->SetPixel(2, 0, ToRgb565(kMagenta));
    picture->SetPixel(3, 0, ToRgb565(kWhite));
    auto bitmap = Bitmap::FromSurface(*picture, picture->Bounds());
    ASSERT_NE(bitmap, nullptr);
    const std::map<uint32_t, char> legend{
        {ToRgb565(kMagenta), 'm'}, {ToRgb565(kRed), 'r'}, {ToRgb565(kBlue), 'b'}, {ToRgb565(kWhite), 'w'}};

    Use(6, 3);
    device::SetColor(kBlue);
    device::FillRect({0, 0, 6, 3});
    // An unkeyed copy keeps the magenta pixels, so row 0 becomes "mrmw".
    device::PutBitmap(*bitmap, 0, 0);
    // Magenta is skipped, so only red and white land at (2,1) and (4,1).
    device::PutBitmapSectionKeyed(*bitmap, 1, 1, {0, 0, 4, 1}, ToRgb565(kMagenta));
    // The section holds source columns 1 and 2, red and magenta. It is drawn unkeyed at (4,2).
    device::PutBitmapSection(*bitmap, 4, 2, {1, 0, 3, 1});
    EXPECT_EQ(Art(*m_surface, legend), "mrmwbb\n"
                                       "bbrbwb\n"
                                       "bbbbrm\n");

    // An indexed picture on an RGB565 target shows its palette's colours.
    auto palette = std::make_shared<Palette>();
    const Colour entries[] = {kMagenta, kWhite};
    palette->SetEntries(0, entries);
    auto indexed = Surface::Create(2, 1, PixelFormat::Indexed8, palette);
    indexed->SetPixel(1, 0, 1);
    auto indexedBitmap = Bitmap::FromSurface(*indexed, indexed->Bounds());
    // The key 0 is matched against the source's index, so the untouched pixel (index 0) is skipped
    // and the blue stays.
    device::PutBitmapSectionKeyed(*indexedBitmap, 0, 2, {0, 0, 2, 1}, 0);
    EXPECT_EQ(m_surface->GetPixel(0, 2), ToRgb565(kBlue));
    EXPECT_EQ(m_surface->GetPixel(1, 2), ToRgb565(kWhite));
}

TEST_F(RasterTest, CopiesBetweenSurfaces) {
    Use(4, 4);
    m_surface->SetPixel(0, 0, 1);
    m_surface->SetPixel(1, 0, 2);
    m_surface->SetPixel(0, 1, 3);
    m_surface->SetPixel(1, 1, 4);
    auto big = Surface::Create(6, 4, PixelFormat::Rgb565);
    // Each source pixel is doubled both ways to fill the 4x4 destination, which starts at column
    // 1.
    StretchCopy(*m_surface, {0, 0, 2, 2}, *big, {1, 0, 5, 4});
    const std::map<uint32_t, char> legend{{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}};
    EXPECT_EQ(Art(*big, legend), ".aabb.\n"
                                 ".aabb.\n"
                                 ".ccdd.\n"
                                 ".ccdd.\n");
    // Moving a block down within one surface (a scroll) keeps its rows intact.
    CopyRect(*big, {0, 0, 6, 3}, *big, 0, 1);
    EXPECT_EQ(Art(*big, legend), ".aabb.\n"
                                 ".aabb.\n"
                                 ".aabb.\n"
                                 ".ccdd.\n");
}

TEST_F(RasterTest, TextBlendsCoverageOnRgb565AndThresholdsOnIndexed) {
    // 'A' is 2x2 starting one row down, with coverage 255, 128 / 0, 127. 'B' is a single full
    // pixel.
    FontGlyphImage a{
        .advance = 3, .left = 0, .top = 1, .width = 2, .height = 2, .coverage = {255, 128, 0, 127}};
    FontGlyphImage b{.advance = 2, .left = 0, .top = 0, .width = 1, .height = 1, .coverage = {255}};
    const FontGlyphImage glyphs[] = {a, b};
    auto font = DeviceFont::Build(2, 0, 0, 'A', glyphs, 'A');
    ASSERT_NE(font, nullptr);
    device::SetFont(font.get());
    EXPECT_EQ(device::StringWidth("AB?"), 3 + 2 + 3) << "'?' is drawn as the default 'A'";

    Use(10, 3);
    device::SetFont(font.get());
    // 'A' lands at x 1 in rows 1 to 2, and 'B' at x 1 + 3 = 4 in row 0. Coverage mixes white over
    // the black background, so 128 gives grey 128.
    device::DrawString(1, 0, "AB");
    EXPECT_EQ(m_surface->GetPixel(1, 1), 0xFFFFu);
    EXPECT_EQ(m_surface->GetPixel(2, 1), ToRgb565({128, 128, 128}));
    EXPECT_EQ(m_surface->GetPixel(2, 2), ToRgb565({127, 127, 127}));
    EXPECT_EQ(m_surface->GetPixel(4, 0), 0xFFFFu);

    Use(10, 3, PixelFormat::Indexed8);
    const Colour entries[] = {{0, 0, 0}, {255, 255, 255}};
    m_surface->GetPalette()->SetEntries(0, entries);
    device::SetFont(font.get());
    device::DrawString(1, 0, "A");
    // Indexed targets draw a pixel only at coverage 128 or above. So 255 and 128 are lit, while
    // 127 and 0 are not.
    EXPECT_EQ(Art(*m_surface), "..........\n"
                               ".##.......\n"
                               "..........\n");

    font.reset();
    // Destroying the font clears it as current.
    EXPECT_EQ(device::CurrentFont(), nullptr);
    device::DrawString(0, 0, "A"); // no font: nothing, no crash
}

TEST_F(RasterTest, ADestroyedTargetIsNoLongerCurrent) {
    EXPECT_EQ(device::Target(), m_surface.get());
    m_surface.reset();
    // Destroying the surface clears it as the target, and later draws do nothing.
    EXPECT_EQ(device::Target(), nullptr);
    device::FillRect({0, 0, 5, 5});
    device::Line(0, 0, 5, 5);
}

TEST(SurfaceTest, RefusesAbsurdSizes) {
    // Zero, negative and oversize dimensions give null.
    EXPECT_EQ(Surface::Create(0, 10, PixelFormat::Rgb565), nullptr);
    EXPECT_EQ(Surface::Create(10, -1, PixelFormat::Rgb565), nullptr);
    EXPECT_EQ(Surface::Create(Surface::kMaxDimension + 1, 1, PixelFormat::Indexed8), nullptr);
    auto odd = Surface::Create(3, 2, PixelFormat::Indexed8);
    ASSERT_NE(odd, nullptr);
    // The pitch may be padded but is at least the row width, 3.
    EXPECT_GE(odd->Pitch(), 3u);
}

} // namespace
} // namespace vt2
