// The information panels as a player sees them: vt2h as a whole program
// against vt2hubd's demo world, signed in with a key. The script presses the
// side buttons that fill the tabbed panel, the two-column panel, the game
// information square and the canvas, picks a tab on the canvas and opens the
// sign-up pop-up, taking a picture at each step; the test looks for a few
// texts (drawn here in the same font and colour) and pixels in the pictures.
// The pictures stay in the build tree's artifacts folder.

#include "device/Codec.h"
#include "device/Raster.h"
#include "device/Surface.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "framework/Resource.h"
#include "hub/core/TabDataStyle.h"
#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vt2 {
namespace {

std::string Shot(const std::string& name) {
    return std::string(VT2_ARTIFACT_DIR) + "/panels_e2e/" + name;
}

constexpr Colour kLineColour{64, 128, 192};

Colour Shown(Colour c) {
    return FromRgb565(ToRgb565(c));
}

// The pixels a text covers when drawn in a font, relative to its top-left corner.
std::vector<Point> TextPixels(const char* font, const std::string& text) {
    std::vector<Point> pixels;
    if (!Font(font).Use()) {
        return pixels;
    }
    auto surface = Surface::Create(TextWidth(text) + 2, FontHeight() + 2, PixelFormat::Rgb565);
    surface->Clear(ToRgb565({0, 0, 0}));
    {
        device::ScopedTarget into(surface.get());
        SetColor(255, 255, 255);
        DrawText(0, 0, text);
    }
    for (int y = 0; y < surface->Height(); ++y) {
        for (int x = 0; x < surface->Width(); ++x) {
            if (surface->GetColour(x, y) == Colour{255, 255, 255}) {
                pixels.push_back({x, y});
            }
        }
    }
    return pixels;
}

// Whether the picture shows the text in a line style's font and colour
// somewhere inside the area.
bool ShowsText(const RgbImage& picture, const Rect& area, const char* styleDescriptor,
               const std::string& text) {
    TabDataItem item;
    ParseTabDataItem(styleDescriptor, &item);
    std::string font, error;
    Colour colour;
    TabFont(item.size, &font, &error);
    TabColour(item.colour, &colour, &error);
    const std::vector<Point> pixels = TextPixels(font.c_str(), text);
    if (pixels.empty()) {
        return false;
    }
    const Colour want = Shown(colour);
    for (int top = area.top; top < area.bottom; ++top) {
        for (int left = area.left; left < area.right; ++left) {
            bool all = true;
            for (const Point& p : pixels) {
                const int x = left + p.x, y = top + p.y;
                if (x >= picture.width || y >= picture.height || picture.At(x, y) != want) {
                    all = false;
                    break;
                }
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

class PanelsDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::LinkDefaultData(m_dir, VT2_DATA_DIR);
        std::filesystem::create_directories(Shot(""));
        for (const auto& entry : std::filesystem::directory_iterator(Shot(""))) {
            std::filesystem::remove(entry.path());
        }
        SetDisplayFormat(PixelFormat::Rgb565);
        ASSERT_TRUE(InitResources(2, 2));
        ASSERT_GE(AddDirectory(VT2_FONT_DIR), 0);
    }
    void TearDown() override {
        FreeFonts();
        ShutdownResources();
    }

    size_t Count(const std::string& text) const {
        const std::string trace = test::ReadText(m_dir / "trace.log");
        size_t count = 0;
        for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // Waits until the hub's trace holds text, then lets the script go on
    // past "await name".
    void Step(const std::string& name, const std::string& text) {
        ASSERT_TRUE(test::WaitFor([&] { return Count(text) >= 1; }, 60000))
            << name << ": no '" << text << "' in the trace\n"
            << test::ReadText(m_dir / "trace.log");
        test::WriteFile(m_dir / name, std::string());
    }
    RgbImage Picture(const std::string& name) {
        RgbImage picture;
        EXPECT_TRUE(ReadPng(Shot(name), &picture)) << name;
        return picture;
    }

    test::TempDir m_dir;
};

TEST_F(PanelsDemoTest, TheDemoWorldsPanelsCanvasesAndPopUpAppear) {
    test::HubServer server(m_dir, {}, {});
    ASSERT_FALSE(server.Port().empty()) << server.Output();

    // The canvas's tab bar spans the information area's top 16 pixels; its
    // second tab ("About") follows "Pilots", each as wide as its text and
    // the bar's height.
    ASSERT_TRUE(Font("helv11").Use());
    const int aboutX = 255 + TextWidth("Pilots") + 16 + (TextWidth("About") + 16) / 2;

    std::string script;
    auto step = [&](const std::string& name, const std::string& action) {
        script += action + "await " + name + "\nshot " + Shot(name + ".png") + "\n";
    };
    step("01-lobby", "");
    step("02-arena", "click 745 47\n");
    step("03-clans", "click 745 79\n");
    step("04-team", "click 118 572\n");
    step("05-info", "click 182 572\n");
    step("06-about", "click " + std::to_string(aboutX) + " 36\n");
    step("07-popup", "click 513 195\n");
    script += "click 746 564\nclick 201 319\nawait never\n";
    test::WriteFile(m_dir / "input.txt", script);
    test::Child hub({test::BinDir() + "/vt2h", "/H=127.0.0.1", "/P=" + server.Port(), "/K=demo-pilot"},
                    m_dir.Path().string(),
                    {{"VT2_VIDEO", "headless"},
                     {"VT2_OPEN_PAUSE_MS", "0"},
                     {"VT2_REGISTRY", m_dir / "registry"},
                     {"VT2_SCRIPT", m_dir / "input.txt"},
                     {"VT2_TRACE", m_dir / "trace.log"}},
                    m_dir / "vt2h.out");

    Step("01-lobby", "ServerSentLine: IA\t4\taction\t");
    Step("02-arena", "ServerSentLine: SA\t1\thint\t");
    Step("03-clans", "ServerSentLine: DA\t1\tsquad\t");
    Step("04-team", "ServerSentLine: MVLA\t");
    Step("05-info", "ServerSentLine: VA\tabout\tw\t");
    Step("06-about", "ServerSentLine: VA\tpilots\t2\tstat\t");
    Step("07-popup", "ServerSentLine: PuVA\tbody\t4\t");
    EXPECT_EQ(hub.Wait(60000), 0) << hub.Output();

    const std::string log = server.Log();
    EXPECT_NE(log.find("hub#1 < VTC\\tinfo\\t1\\tAbout"), std::string::npos) << log;

    const Rect information{255, 28, 694, 157};
    const RgbImage lobby = Picture("01-lobby.png");
    EXPECT_TRUE(ShowsText(lobby, information, "lTY3", "Welcome to the Vantor 2 Hub"));
    EXPECT_TRUE(ShowsText(lobby, information, "lTw2", "The side buttons show arenas"));

    const RgbImage arena = Picture("02-arena.png");
    EXPECT_TRUE(ShowsText(arena, information, "lTY3", "Open arenas")) << "the heading above the keyed lines";
    EXPECT_TRUE(ShowsText(arena, information, "lTW2", "Kessa Skirmish"));
    EXPECT_TRUE(ShowsText(arena, information, "lTw2", "Pick an arena in the games list"));

    const RgbImage clans = Picture("03-clans.png");
    EXPECT_EQ(clans.At(255 + 219, 100), Shown({64, 70, 96})) << "the gap between the columns";
    EXPECT_TRUE(ShowsText(clans, {255, 28, 255 + 219, 157}, "lTY3", "Clans"));
    EXPECT_TRUE(ShowsText(clans, {255 + 220, 28, 694, 157}, "lTY3", "Your clan: Red Lancers"));

    const RgbImage team = Picture("04-team.png");
    const Rect gameInfo{21, 349, 214, 542};
    EXPECT_EQ(team.At(21 + 150, 349 + 16), Shown(kLineColour)) << "the line under the team tabs";
    EXPECT_TRUE(ShowsText(team, gameInfo, "lTY3", "Red Lancers"));

    const RgbImage info = Picture("05-info.png");
    EXPECT_EQ(info.At(255 + 263, 28 + 60), Shown(kLineColour)) << "the line between the two lists";
    EXPECT_EQ(info.At(255 + 300, 28 + 17), Shown(kLineColour)) << "the line under the tabs";
    EXPECT_TRUE(ShowsText(info, {255, 28, 255 + 263, 157}, "lTY3", "Pilots in the hub"));
    EXPECT_TRUE(ShowsText(info, {255 + 267, 28, 694, 157}, "lTY3", "This server"));

    const RgbImage about = Picture("06-about.png");
    EXPECT_TRUE(ShowsText(about, {255, 28, 255 + 263, 157}, "lTY3", "About this server"));

    const RgbImage popup = Picture("07-popup.png");
    EXPECT_TRUE(ShowsText(popup, {160, 120, 640, 390}, "lTY3", "The spring campaign"));
    EXPECT_EQ(popup.At(161, 121), Shown({0, 0, 0})) << "the pop-up's black ground";
}

} // namespace
} // namespace vt2
