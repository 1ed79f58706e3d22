// The planet view and the power map in the hub: the server's city and power
// map lines reach them on the main screen, clicks on them go back to the
// server, the selected city is where the game launch finds it, and a lobby
// at rest presents nothing while a turning globe presents only its square.

#include "framework/Archive.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/HubRoot.h"
#include "hub/views/HubViews.h"
#include "hub/views/Planet.h"
#include "hub/views/PowerMap.h"
#include "platform/Clock.h"
#include "tests/hub/HubProcess.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

// Where the planet view and the power map sit on the screen.
constexpr int kPlanetLeft = 27;
constexpr int kPlanetTop = 27;
constexpr int kGlobeCentre = kPlanetLeft + 94; // both ways
constexpr int kMapLeft = 21;
constexpr int kMapTop = 349;
constexpr int kMapSize = 193;

class CampaignTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTickSource([this] { return m_now; });
        // The hub's own pictures and fonts, as the hub finds them in its directory.
        test::LinkDefaultData(m_dir, VT2_DATA_DIR);
        hub.SetScreens(&m_views);
        hub.HandleOption("/H", "127.0.0.1");
        const std::string endpoint = m_server.Endpoint();
        hub.HandleOption("/P", endpoint.substr(endpoint.rfind(':') + 1).c_str());
        hub.HandleOption("/K", "secret");
        hub.Initialise();
        ASSERT_TRUE(m_server.Accept());
        // The main screen, built at once for the key, reports the display setting.
        EXPECT_EQ(m_server.Lines(), (Lines{"V\t47", "Vb\tnone", "Opt\t"}));
        m_server.Send("V\t1\n");
        ASSERT_TRUE(PassUntil([this] { return !m_server.Lines(10).empty(); })) << "the sign-in";
        VT2HRoot* root = CurrentHubRoot();
        ASSERT_NE(root, nullptr);
        planet = static_cast<VT2HPlanet*>(root->FindGadget("Planet", VT2HPlanet::kTypeName));
        map = static_cast<PowerMap*>(root->FindGadget("powerMap", PowerMap::kTypeName));
        ASSERT_NE(planet, nullptr);
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override { SetTickSource({}); }

    // One pass of the hub's loop, ms milliseconds after the last.
    void Pass(uint32_t ms = 1) {
        m_now += ms;
        hub.PumpEvents();
        hub.TimerStep();
        hub.FrameStep();
    }
    // Passes until the hub reaches a state (false if it never does).
    bool PassUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) {
                return true;
            }
            hub.WaitForWork();
            Pass();
        }
        return done();
    }
    void Input(EventKind kind, int x, int y, uint32_t buttons = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        hub.Display()->PushEvent(e);
    }
    // A click at a screen point; returns what the server received for it.
    Lines Click(int x, int y, uint32_t button = kButtonLeft) {
        Input(EventKind::MouseMove, x, y);
        Input(EventKind::MouseDown, x, y, button);
        Input(EventKind::MouseUp, x, y, button);
        Pass();
        return m_server.Lines();
    }
    uint64_t Presented() const { return hub.Display()->Stats().presentedPixels; }

    test::TempDir m_dir;
    test::ScopedCwd m_cwd{m_dir.Path()};
    test::ScopedEnv m_video{"VT2_VIDEO", "headless"};
    test::ScopedEnv m_pause{"VT2_OPEN_PAUSE_MS", "0"};
    test::ScopedEnv m_registry{"VT2_REGISTRY", m_dir / "registry"};
    test::LoopbackServer m_server;
    uint32_t m_now = 5000;
    HubApplication hub;
    HubViews m_views{hub};
    VT2HPlanet* planet = nullptr;
    PowerMap* map = nullptr;
};

TEST_F(CampaignTest, CitiesFromTheServerShowAndAClickOnOneSendsItsLine) {
    m_server.Send("A\tA\tC\n"
                  "A\tA\t1\tKessa Port\t6\t100\t0\t90\n"    // the centre of the globe
                  "A\tA\t2\tDunmarrow\t0\t80\t1150\t1040\n" // fixed at (40, 150) of the view
                  "A\tA\t5\tTamsin Gate\t4\t90\n");         // placed by the hub: behind the globe
    ASSERT_TRUE(PassUntil([this] { return planet->Cities().size() == 3; }));
    int longitude = 0, polar = 0;
    CityPosition(5, &longitude, &polar);
    EXPECT_EQ(planet->Cities()[2].longitude, longitude) << "placed by the hub itself";

    EXPECT_EQ(Click(kGlobeCentre, kGlobeCentre), Lines{"Av\t1"});
    EXPECT_EQ(Click(kPlanetLeft + 40, kPlanetTop + 150, kButtonRight), Lines{"G\t2"});
    EXPECT_EQ(Click(kGlobeCentre + 50, kGlobeCentre), Lines{}) << "no city there";

    // The home city selected: a click on the globe reports the place clicked.
    m_server.Send("AMv\t1\nU\tA\t1\n");
    ASSERT_TRUE(PassUntil([this] { return planet->SelectedCity() == 1 && planet->HomeCity() == 1; }));
    EXPECT_EQ(hub.SelectedCity(), 1) << "where the game launch looks for it";
    EXPECT_EQ(planet->SelectedCityValue(), 100);
    EXPECT_EQ(Click(kGlobeCentre + 40, kGlobeCentre), Lines{"AMv\t1\t27\t90"});
    EXPECT_EQ(Click(kGlobeCentre, kGlobeCentre - 87), Lines{"AMv\t1\t0\t180"});
    EXPECT_EQ(Click(kGlobeCentre + 70, kGlobeCentre + 70), Lines{}) << "off the globe";
    EXPECT_EQ(Click(kGlobeCentre, kGlobeCentre), (Lines{"Av\t1", "AMv\t1\t0\t90"}));

    m_server.Send("A\tD\t1\n");
    ASSERT_TRUE(PassUntil([this] { return planet->Cities().size() == 2; }));
    EXPECT_EQ(planet->Cities()[0].id, 5) << "the last city took the removed one's place";
    m_server.Send("A\tA\tC\n");
    ASSERT_TRUE(PassUntil([this] { return planet->Cities().empty(); }));
}

TEST_F(CampaignTest, PowerMapLinesShowTheMapAndAClickSendsTheSector) {
    EXPECT_FALSE(map->IsShown());
    m_server.Send("Mbm\t../../x.jpg\nMgS\t3F\nMgR\t05\nMPC\nMPA\t1\t50\t50\tblack\nMPA\t2\t10\t10\tred\n"
                  "MPX\t1\nMPD\t2\n");
    ASSERT_TRUE(PassUntil([this] { return map->Pods().size() == 1 && map->MarkedPod() == 1; }));
    EXPECT_TRUE(map->IsShownInTree());
    EXPECT_EQ(map->Owners(0, 0), 3);
    EXPECT_EQ(map->Owners(1, 0), 15);
    EXPECT_EQ(map->Owners(2, 0), 0);
    EXPECT_EQ(map->Strength(0, 0), 0);
    EXPECT_EQ(map->Strength(1, 0), 5);
    EXPECT_EQ(map->Strength(2, 0), 1);
    EXPECT_EQ(map->Pods().at(1).team, 3);
    EXPECT_EQ(map->Background(), nullptr) << "a picture name with a path is refused";

    const int x = kMapLeft + kMapSize * 2 / 9 + 5;
    const int y = kMapTop + kMapSize * 4 / 9 + 5;
    EXPECT_EQ(Click(x, y), Lines{"MC\t2\t4\t1"});
    EXPECT_EQ(Click(kMapLeft + kMapSize - 1, kMapTop, kButtonRight), Lines{"MC\t8\t0\t2"});
}

TEST_F(CampaignTest, CityMapIsOpenedByNumberFromTheGameDirectoryOnly) {
    // The map field is a number: whatever else the server puts there names no file.
    m_server.Send("U\tA\t3\t../../etc/passwd\n");
    ASSERT_TRUE(PassUntil([this] { return planet->SelectedCity() == 3; }));
    EXPECT_EQ(hub.CityMapSlot(), -1) << "city0.slb does not exist";

    std::string error;
    ASSERT_TRUE(WriteArchive(m_dir / "city4.slb", {{"map.txt", "", {'m'}}}, &error)) << error;
    m_server.Send("U\tA\t4\t4\n");
    ASSERT_TRUE(PassUntil([this] { return planet->SelectedCity() == 4; }));
    EXPECT_GE(hub.CityMapSlot(), 0);
    EXPECT_EQ(hub.SelectedCity(), 4);
}

TEST_F(CampaignTest, LobbyAtRestPresentsNothingAndATurningGlobeOnlyItsSquare) {
    // The chat input's caret blinks while it has the keyboard: the keyboard
    // goes elsewhere, so that only the planet can change.
    planet->Focus();
    m_server.Send("A\tA\t1\tKessa Port\t6\t100\t90\t90\nAMv\t1\nU\tA\t1\n");
    ASSERT_TRUE(PassUntil([this] { return planet->SelectedCity() == 1; }));
    // The selected city turns to the front, then everything rests.
    for (int i = 0; i < 40 && planet->Animating(); ++i) {
        Pass(50);
    }
    ASSERT_FALSE(planet->Animating());
    EXPECT_EQ(planet->RotationStep(), 45);
    Pass(50);
    const uint64_t resting = Presented();
    for (int i = 0; i < 40; ++i) {
        Pass(50);
    }
    EXPECT_EQ(Presented(), resting);

    // The pointer at the globe's left edge turns it: each step presents the
    // globe's square, less the two filter combos that stand over its foot
    // ("level" over x 27 to 97, "rules" over 142 to 217, both 17 high).
    Input(EventKind::MouseMove, kPlanetLeft + 19, kGlobeCentre);
    Pass(50);
    Pass(50);
    const int step = planet->RotationStep();
    const uint64_t before = Presented();
    for (int i = 0; i < 10; ++i) {
        Pass(50);
    }
    EXPECT_EQ(planet->RotationStep(), (step + 10) % 60);
    EXPECT_EQ(Presented() - before, 10u * (190 * 190 - (70 + 75) * 17));
}

} // namespace
} // namespace vt2
