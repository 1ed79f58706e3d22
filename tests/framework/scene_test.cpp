// One composed scene whose picture is the behaviour: text on panels, raised
// and sunken bevels, a picture drawn with and without its colour key.
// VT2_UPDATE_GOLDEN=1 writes the expected picture anew.
//
// The picture is compared exactly, so everything in it comes from this file:
// the text is drawn with fonts built here from the glyph table below, not
// with the fonts rendered from the system's font packages, which change their
// pixels from one package version to the next.

#include "device/Codec.h"
#include "device/DeviceFont.h"
#include "framework/Draw.h"
#include "framework/Image.h"
#include "tests/framework/DrawingFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace vt2 {
namespace {

class SceneTest : public test::DrawingFixture {};

// The scene's characters on a 5 x 9 grid: rows 0-6 stand on the baseline
// (row 6), rows 7 and 8 hang below it.
const std::map<char, std::array<const char*, 9>> kGlyphs = {
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#..", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#.", ".....", "....."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#...", ".....", "....."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", ".....", ".....", "....."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", ".....", "....."}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####.", ".....", "....."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", ".....", "....."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", ".....", "....."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "....."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {'b', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####.", ".....", "....."}},
    {'d', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####", ".....", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#", ".....", "....."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##.", ".....", "....."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....."}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", ".####", "....#", "#...#", ".###."}},
};

// A font of the glyph table scaled by up / down. Each pixel's coverage is the
// inked share of its down x down block of the grid blown up `up` times, so a
// scale that is not whole gives anti-aliased edges.
std::vector<uint8_t> GridFont(int up, int down) {
    constexpr int kFirst = ' ', kLast = 'y';
    const auto scaled = [up, down](int n) { return (n * up + down - 1) / down; };
    const int width = scaled(5), height = scaled(9), baseline = scaled(7);
    std::vector<FontGlyphImage> glyphs(kLast - kFirst + 1);
    glyphs[0].advance = scaled(6); // the space
    for (const auto& [code, rows] : kGlyphs) {
        FontGlyphImage& g = glyphs[static_cast<size_t>(code - kFirst)];
        g.advance = scaled(6);
        g.width = width;
        g.height = height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int inked = 0;
                for (int sy = y * down; sy < (y + 1) * down; ++sy) {
                    for (int sx = x * down; sx < (x + 1) * down; ++sx) {
                        const int gx = sx / up, gy = sy / up;
                        inked += gx < 5 && gy < 9 && rows[static_cast<size_t>(gy)][gx] == '#' ? 1 : 0;
                    }
                }
                g.coverage.push_back(static_cast<uint8_t>(inked * 255 / (down * down)));
            }
        }
    }
    auto font = DeviceFont::Build(baseline - 1, baseline - height, 1, kFirst, glyphs, '?');
    EXPECT_NE(font, nullptr);
    return font ? font->Encode() : std::vector<uint8_t>();
}

std::vector<uint8_t> Badge() {
    auto badge = Surface::Create(28, 18, PixelFormat::Rgb565);
    device::ScopedTarget into(badge.get());
    SetColor(255, 0, 255);
    FillRect(0, 0, 28, 18);
    SetColor(200, 40, 40);
    FillEllipseAt(13, 8, 12, 7);
    SetColor(255, 230, 120);
    Line(4, 8, 22, 8);
    Line(13, 2, 13, 14);
    return test::Bmp24(*badge);
}

TEST_F(SceneTest, ComposedSceneMatchesItsPicture) {
    Mount({{"title.fnt", GridFont(5, 2)},
           {"body.fnt", GridFont(3, 2)},
           {"cells.fnt", GridFont(1, 1)},
           {"badge.bmp", Badge()}});
    Surface& s = Target(220, 130, {24, 36, 64});
    const Colour light{130, 160, 210}, dark{8, 12, 24};

    SetColor(40, 56, 88);
    FillRect(8, 8, 212, 62);
    Bevel(8, 8, 212, 62, light, dark, 2);
    SetFont("title");
    SetColor(255, 200, 64);
    DrawText(16, 12, "Vantor 2 Hub");
    SetFont("body");
    SetColor(220, 230, 240);
    DrawText(16, 44, "Tidal Oath (4 teams)");

    Bevel(8, 70, 120, 122, dark, light, 1);
    auto badge = LoadImage("badge.bmp", false);
    ASSERT_NE(badge, nullptr);
    DrawImage(badge.get(), 16, 78, true);
    DrawImage(badge.get(), 52, 78, false);
    DrawImagePart(badge.get(), 88, 78, 0, 0, 14, 18, true);
    SetFont("cells");
    DrawOutlinedText(16, 102, "Ready 3/4", {255, 255, 255}, {0, 0, 0});

    SetColor(64, 200, 220);
    FillEllipseAt(168, 96, 22, 16);
    SetColor(255, 255, 255);
    EllipseAt(168, 96, 22, 16);
    Triangle(140, 122, 196, 122, 168, 104);

    const std::string golden = test::SourceDir() + "/tests/framework/golden/scene.png";
    if (std::getenv("VT2_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(WritePng(s, golden));
    }
    RgbImage expected;
    ASSERT_TRUE(ReadPng(golden, &expected)) << "no golden picture; run once with VT2_UPDATE_GOLDEN=1";
    const RgbImage actual = SurfaceToRgb(s);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            differing += actual.At(x, y) != expected.At(x, y) ? 1 : 0;
        }
    }
    if (differing != 0) {
        const std::string path = (std::filesystem::temp_directory_path() / "vt2-scene-actual.png").string();
        WritePng(s, path);
        ADD_FAILURE() << differing << " pixels differ from " << golden << "; this run drew " << path;
    }
}

} // namespace
} // namespace vt2
