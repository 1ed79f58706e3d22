// The options in the hub: the screen over the main screen at a first start
// (no "game.cfg"), the Options button, what a save does for the hub (the
// window choice in the settings store, the server told about the
// high-resolution files), and the notice of a mouse mode moved on.

#include "gadgets/Button.h"
#include "hub/core/HubApplication.h"
#include "hub/options/GameConfig.h"
#include "hub/options/OptionsScreen.h"
#include "hub/views/MsgDialog.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

class HubOptionsTest : public test::HubScreenFixture {
protected:
    // Starts the hub with a key (so the main screen is built at once) against
    // a fresh loopback server.
    void Start() {
        m_server = std::make_unique<test::LoopbackServer>();
        const std::string endpoint = m_server->Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "pilot");
        ASSERT_TRUE(m_server->Accept());
        Pass();
    }
    OptionsScreen* Options() const { return Root()->FindOptionsScreen(); }
    MsgDialog* Notice() const {
        return static_cast<MsgDialog*>(Root()->FindGadget("notice", MsgDialog::kTypeName));
    }
    // Drops what the server has received so far.
    void ForgetReceived() {
        m_server->Lines();
        m_received.clear();
    }
    std::string Config() const {
        const std::vector<uint8_t> bytes = test::ReadFile(m_dir / "game.cfg");
        return std::string(bytes.begin(), bytes.end());
    }
    // Whether the server got a line, reading what it has.
    bool ServerGot(const std::string& line) {
        for (int i = 0; i < 3; ++i) {
            const Lines lines = m_server->Lines();
            m_received.insert(m_received.end(), lines.begin(), lines.end());
            if (std::find(m_received.begin(), m_received.end(), line) != m_received.end()) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<test::LoopbackServer> m_server;
    Lines m_received;
};

TEST_F(HubOptionsTest, AFirstStartShowsTheOptionsOverTheMainScreenAndBackSavesThem) {
    std::filesystem::remove(m_dir / "game.cfg");
    Start();
    ASSERT_NE(Options(), nullptr);
    EXPECT_TRUE(Options()->IsShown());
    EXPECT_EQ(Root()->FirstChild(), Options()) << "in front of the main screen";
    EXPECT_NE(Root()->FindGadget("GamesListBox"), nullptr) << "which is built behind it";
    EXPECT_TRUE(Root()->HitTest(100, 300)->IsDescendantOf(Options())) << "the options take the pointer";
    EXPECT_EQ(Notice(), nullptr);

    ForgetReceived(); // the display setting the main screen reports once a run
    Click(Options()->BackButton());
    EXPECT_FALSE(Options()->IsShown());
    EXPECT_EQ(Config(), FormatGameConfig(GameSettings{}));
    EXPECT_EQ(HubApplication::ReadHubText("WindowHub"), "0");
    EXPECT_TRUE(ServerGot("Opt\t")) << "no high-resolution files wanted";

    // The Options button opens them again; a saved choice of the window goes to the settings store.
    Gadget* button = Root()->FindGadget("HUB_Options_Button", Button::kTypeName);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ScreenRect().left, 266);
    EXPECT_EQ(button->ScreenRect().top, 544);
    Click(button);
    EXPECT_TRUE(Options()->IsShown());
    EXPECT_EQ(Root()->FirstChild(), Options());
    Options()->Settings().hubWindowed = true;
    Options()->Settings().hiresTextures = true;
    ForgetReceived();
    Click(Options()->BackButton());
    EXPECT_FALSE(Options()->IsShown());
    EXPECT_EQ(HubApplication::ReadHubText("WindowHub"), "1");
    EXPECT_TRUE(ServerGot("Opt\thires"));

    // The next start finds high-resolution textures asked for without their
    // archive: the options open again with them switched off.
    StopHub();
    Start();
    EXPECT_TRUE(Options()->IsShown());
    EXPECT_FALSE(Options()->Settings().hiresTextures);
    EXPECT_TRUE(Options()->Settings().hubWindowed);
    Click(Options()->BackButton());

    // Now the file is as the hub wants it: the next start goes straight to the main screen.
    StopHub();
    Start();
    EXPECT_FALSE(Options()->IsShown());
}

TEST_F(HubOptionsTest, TheArcadeModeWithoutPhysicsIsMovedOnWithANotice) {
    test::WriteFile(m_dir / "game.cfg", std::string("Mouse_ControlMode 2\nHub_Windowed 1\nDifficulty 5\n"));
    Start();
    EXPECT_FALSE(Options()->IsShown());
    MsgDialog* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_EQ(notice->ScreenRect(), (Rect{100, 100, 400, 280}));
    EXPECT_EQ(notice->Message(), "Mouse Mode option set to Arcade style.");
    EXPECT_TRUE(m_hub->ModalStack().empty()) << "a notice does not hold the screen";
    GameSettings expected;
    expected.mouseControlMode = 3;
    expected.hubWindowed = true;
    expected.difficulty = 5;
    EXPECT_EQ(Config(), FormatGameConfig(expected));
    EXPECT_EQ(HubApplication::ReadHubText("WindowHub"), "1");

    Click(notice->FindGadget("okay"));
    Pass();
    EXPECT_EQ(Notice(), nullptr);

    StopHub();
    Start();
    EXPECT_EQ(Notice(), nullptr) << "once moved on, no notice again";
    EXPECT_FALSE(Options()->IsShown());
}

} // namespace
} // namespace vt2
