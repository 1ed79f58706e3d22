// One composed scene whose picture is the behaviour: text on panels, raised
// and sunken bevels, a picture drawn with and without its colour key.
// VT2_UPDATE_GOLDEN=1 writes the expected picture anew.

#include "device/Codec.h"
#include "framework/Draw.h"
#include "framework/Image.h"
#include "tests/framework/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vt2 {
namespace {

class SceneTest : public test::DrawingFixture {};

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
    Mount({{"helv13.fnt", test::BuiltFont("helv13")},
           {"fix6x12.fnt", test::BuiltFont("fix6x12")},
           {"helv22b.fnt", test::BuiltFont("helv22b")},
           {"badge.bmp", Badge()}});
    Surface& s = Target(220, 130, {24, 36, 64});
    const Colour light{130, 160, 210}, dark{8, 12, 24};

    SetColor(40, 56, 88);
    FillRect(8, 8, 212, 62);
    Bevel(8, 8, 212, 62, light, dark, 2);
    SetFont("helv22b");
    SetColor(255, 200, 64);
    DrawText(16, 12, "Vantor 2 Hub");
    SetFont("helv13");
    SetColor(220, 230, 240);
    DrawText(16, 40, "Arena: Tidal Oath (4 teams)");

    Bevel(8, 70, 120, 122, dark, light, 1);
    auto badge = LoadImage("badge.bmp", false);
    ASSERT_NE(badge, nullptr);
    DrawImage(badge.get(), 16, 78, true);
    DrawImage(badge.get(), 52, 78, false);
    DrawImagePart(badge.get(), 88, 78, 0, 0, 14, 18, true);
    SetFont("fix6x12");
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
