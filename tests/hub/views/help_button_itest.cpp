// The main screen's Help button against a server the test plays: it brings
// the options screen to the front on the first help tab, wherever the player
// left the options before.

#include "gadgets/Button.h"
#include "gadgets/TabBar.h"
#include "hub/options/OptionPage.h"
#include "hub/options/OptionsScreen.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

#include <filesystem>

namespace vt2 {
namespace {

class HelpButtonTest : public test::HubScreenFixture {
protected:
    void SetUp() override {
        HubScreenFixture::SetUp();
        std::filesystem::create_symlink(std::string(VT2_DATA_DIR) + "/help.txt", m_dir / "help.txt");
        const std::string endpoint = m_server.Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "key");
        ASSERT_TRUE(m_server.Accept());
        m_server.Send("V\t1\nL\tD\nR\tD\tWelcome\n");
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::Ready; }));
        ASSERT_TRUE(PumpUntil([&] { return Root() != nullptr && Root()->OnMainScreen(); }));
    }
    Button* HelpButton() const { return static_cast<Button*>(Root()->FindGadget("Help", Button::kTypeName)); }

    test::LoopbackServer m_server;
};

TEST_F(HelpButtonTest, HelpOpensTheOptionsOnTheFirstHelpTabEveryTime) {
    OptionsScreen* options = Root()->FindOptionsScreen();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->HasHelp());
    EXPECT_FALSE(options->IsShown());
    ASSERT_NE(HelpButton(), nullptr);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click(HelpButton());
        EXPECT_TRUE(options->IsShown());
        EXPECT_EQ(Root()->FirstChild(), options) << "in front of everything";
        EXPECT_EQ(options->Tabs()->SelectedTab(), OptionsScreen::kOptionTabCount);
        ASSERT_NE(options->CurrentHelp(), nullptr);
        EXPECT_EQ(&options->CurrentHelp()->Topic(), options->HelpTopics().At(0));
        EXPECT_EQ(options->CurrentPage(), nullptr);
        EXPECT_TRUE(options->CurrentHelp()->IsShownInTree());

        // The player looks at an option page and leaves; Help still starts at the help.
        options->OpenTab("Sound");
        options->Tabs()->SelectTab(4);
        Click(options->BackButton());
        ASSERT_TRUE(PumpUntil([&] { return !options->IsShown(); }));
    }
    // OPTIONS opens the screen as it was left.
    Click(Root()->OptionsButton());
    EXPECT_TRUE(options->IsShown());
    ASSERT_NE(options->CurrentPage(), nullptr);
    EXPECT_EQ(options->CurrentPage()->Kind(), OptionPageKind::Sound);
    EXPECT_EQ(options->CurrentHelp(), nullptr);
}

} // namespace
} // namespace vt2
