// The options screen on its own: its layout, choosing pages by tab, leaving
// with "back" (saved, or the message box and after two failures the end of
// the program), the high-resolution check, the must-show rule and the mouse
// mode moved on from the arcade mode without physics.

#include "framework/Archive.h"
#include "gadgets/Button.h"
#include "gadgets/GadgetMessageBox.h"
#include "gadgets/StaticText.h"
#include "gadgets/TabBar.h"
#include "hub/options/OptionPage.h"
#include "hub/options/OptionsScreen.h"
#include "tests/framework/AppFixture.h"
#include "tests/framework/DrawingFixture.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Where the screen lives: notes the memos it gets, closes the screen on
// "OptionDoneMemo" as the hub does.
class Host : public Gadget {
public:
    // Tests the OptionsScreen on its own in an 800x600 test app: its layout, tab switching, saving
    // on "back", save failures, the high-resolution archive check, the must-show rule and the
    // mouse control mode migration. Host stands in for the hub: it records each memo's type name
    // and hides the screen on OptionDoneMemo. The fixture opens the real data archives,
    // initialises the app and places Host over the whole screen; Open adds a screen reading
    // "game.cfg" in a temporary directory and runs one pass. Click pushes a move, a press and a
    // release, advances the clock one tick and runs a pass; ClickTab aims at a tab's centre from
    // the tab widths.
    Host() : Gadget("host") {}
    bool HandleMemo(GadgetMemo& memo) override {
        memos.push_back(memo.TypeName());
        if (memo.IsA(OptionDoneMemo::kTypeName)) {
            memo.Source()->SetVisible(false);
        }
        return true;
    }
    std::vector<std::string> memos;
};

class OptionsScreenTest : public test::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // ASSERT_GE inside SetUp ends the test when an archive cannot be opened; a negative result
        // means failure.
        for (const char* archive : {"vt2h.slb", "vtopt.slb", "fonts.slb"}) {
            ASSERT_GE(OpenArchive(std::string(VT2_DATA_DIR) + "/" + archive), 0) << archive;
        }
        app.SetSoftwarePointer(false);
        app.Initialise();
        host = test::Place<Host>(app.Root(), 0, 0, 800, 600);
    }

    // A shown screen over the configuration in the test's directory.
    OptionsScreen* Open(bool skipHiresCheck = true) {
        // The arguments are the name, the background image, the help file, whether to skip the
        // hires check, and the path of the config file.
        auto* screen =
            new OptionsScreen("OptionsScreen", "options.jpg", "help.txt", skipHiresCheck, m_config);
        host->AddChildFront(screen);
        screen->SetVisible(true);
        app.Pass();
        return screen;
    }
    void Click(int x, int y) {
        app.Push(EventKind::MouseMove, x, y, 0);
        app.Push(EventKind::MouseDown, x, y, kButtonLeft);
        app.Push(EventKind::MouseUp, x, y, kButtonLeft);
        // Each click advances the clock one tick, so no two clicks share a time stamp.
        clock.Advance(1);
        app.Pass();
    }
    void ClickBack(OptionsScreen* screen) {
        const Rect& r = screen->BackButton()->ScreenRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Clicks a tab by its index in the tab bar.
    void ClickTab(OptionsScreen* screen, int index) {
        TabList* tabs = screen->Tabs()->Tabs();
        // Starts at the bar's visible left edge less its scroll offset, then adds the widths of
        // the tabs before index; e.g. left 20, offset 0 and widths 80 and 70 put tab 2's centre at
        // 170 plus half its own width.
        int x = tabs->ScreenRect().left - tabs->ScrollOffset();
        for (int i = 0; i < index; ++i) {
            x += tabs->TabWidth(i);
        }
        Click(x + tabs->TabWidth(index) / 2, tabs->ScreenRect().top + tabs->Height() / 2);
    }
    GadgetMessageBox* MessageBox() {
        // Searches from the root, so a box shown anywhere is found; null when none is open.
        return static_cast<GadgetMessageBox*>(app.Root()->FindGadget("msgbox", GadgetMessageBox::kTypeName));
    }
    std::string Config() const {
        // The file is read as raw bytes, so line endings and trailing text are compared exactly.
        const std::vector<uint8_t> bytes = test::ReadFile(m_config);
        return std::string(bytes.begin(), bytes.end());
    }

    test::TempDir m_dir;
    // Built from m_dir, which is declared above it and is therefore constructed first.
    std::string m_config = m_dir / "game.cfg";
    test::ManualClock clock;
    test::TestApp app{800, 600};
    Host* host = nullptr;
};

TEST_F(OptionsScreenTest, TheScreenHasItsTitleTabsPageAndBackButtonAndOpensOnVideo) {
    OptionsScreen* screen = Open();
    EXPECT_EQ(screen->ScreenRect(), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(screen->ImageFile(), "options.jpg");

    auto* title = static_cast<StaticText*>(screen->FindGadget("label", StaticText::kTypeName));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->ScreenRect(), (Rect{20, 22, 776, 45}));
    EXPECT_EQ(title->Text(), "Options");
    EXPECT_EQ(title->FontName(), "helv22b.fnt");
    EXPECT_EQ(title->TextColor(), (Colour{0, 255, 0}));

    auto* bar = static_cast<TabBar*>(screen->FindGadget("tabbar", TabBar::kTypeName));
    ASSERT_EQ(bar, screen->Tabs());
    EXPECT_EQ(bar->ScreenRect().left, 20);
    EXPECT_EQ(bar->ScreenRect().top, 45);
    EXPECT_EQ(bar->Width(), 756);
    std::vector<std::string> tabs;
    for (int i = 0; i < bar->TabCount(); ++i) {
        tabs.push_back(bar->Tabs()->TabText(i));
    }
    EXPECT_THAT(tabs, ElementsAre("Video", "Game", "Joystick", "Keyboard/Mouse", "Sound"));
    EXPECT_EQ(bar->SelectedTab(), 0);
    EXPECT_EQ(bar->Tabs()->TextColor(), (Colour{0, 127, 0}));
    EXPECT_EQ(bar->Tabs()->HighlightColor(), (Colour{0, 255, 0}));
    EXPECT_EQ(bar->Tabs()->Background(), (Colour{12, 25, 5}));

    Button* back = screen->BackButton();
    ASSERT_EQ(back, screen->FindGadget("back", Button::kTypeName));
    ASSERT_NE(back->NormalImage(), nullptr);
    EXPECT_EQ(back->ScreenRect().left, 690);
    EXPECT_EQ(back->ScreenRect().top, 544);
    EXPECT_EQ(back->Width(), back->NormalImage()->Width());

    ASSERT_NE(screen->CurrentPage(), nullptr);
    EXPECT_EQ(screen->CurrentPage()->Kind(), OptionPageKind::Video);
    EXPECT_EQ(screen->FindGadget("VideoPage"), screen->CurrentPage());
    // The page sits in the screen's fixed page area.
    EXPECT_EQ(screen->CurrentPage()->ScreenRect(), OptionsScreen::kPageArea);
}

TEST_F(OptionsScreenTest, ATabBuildsItsPageInPlaceOfTheOneBefore) {
    OptionsScreen* screen = Open();
    const char* pages[] = {"VideoPage", "GamePage", "JoystickPage", "KeyboardMousePage", "SoundPage"};
    // The jumbled order checks each switch from a different page, not only from a neighbour.
    for (int tab : {4, 1, 3, 2, 0}) {
        SCOPED_TRACE(pages[tab]);
        ClickTab(screen, tab);
        EXPECT_EQ(screen->Tabs()->SelectedTab(), tab);
        ASSERT_NE(screen->CurrentPage(), nullptr);
        EXPECT_STREQ(screen->CurrentPage()->Name(), pages[tab]);
        int shown = 0;
        for (const char* page : pages) {
            shown += screen->FindGadget(page) != nullptr ? 1 : 0;
        }
        // The old page is gone from the screen once the new one is built.
        EXPECT_EQ(shown, 1) << "one page at a time";
    }
    // Names are compared without case; a name that is no page shows none.
    screen->OpenTab("KEYBOARD/MOUSE");
    EXPECT_EQ(screen->CurrentPage()->Kind(), OptionPageKind::KeyboardMouse);
    // "Keyboard" is only the start of a tab name, so no page is built and CurrentPage becomes
    // null.
    screen->OpenTab("Keyboard");
    EXPECT_EQ(screen->CurrentPage(), nullptr);
    EXPECT_THAT(host->memos, IsEmpty()) << "tabs are the screen's own business";
}

TEST_F(OptionsScreenTest, BackSavesTheSettingsAndClosesTheScreen) {
    // "SomethingOld" is not a setting; since the saved file equals FormatGameConfig of the
    // settings, the line is dropped on save.
    test::WriteFile(m_config, std::string("Difficulty 1\nSomethingOld 1\n"));
    OptionsScreen* screen = Open();
    EXPECT_EQ(screen->Settings().difficulty, 1);
    screen->Settings().musicVolume = 64;
    ClickBack(screen);
    EXPECT_THAT(host->memos, ElementsAre("OptionsSavedMemo", "OptionDoneMemo"));
    EXPECT_FALSE(screen->IsShown());
    EXPECT_EQ(Config(), FormatGameConfig(screen->Settings()));
    EXPECT_NE(Config().find("Difficulty 1\n"), std::string::npos);
    EXPECT_NE(Config().find("MusicVolume 64\n"), std::string::npos);
    EXPECT_EQ(MessageBox(), nullptr);
}

TEST_F(OptionsScreenTest, AFailedSaveShowsTheMessageBoxAndTwoInARowEndTheProgram) {
    test::WriteFile(m_config, std::string("Difficulty 1\n"));
    OptionsScreen* screen = Open();
    screen->Settings().difficulty = 4;
    bool diskFull = true;
    // The writer stands in for the file write: while diskFull is set it fails with ENOSPC,
    // otherwise it calls write.
    screen->SetFileWriter([&](int fd, const void* data, size_t size) -> ssize_t {
        if (diskFull) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    });
    // Each failure raises the count, shows a modal message box on top, keeps the screen open,
    // leaves the old file and the settings untouched, and closes when OK is clicked.
    const auto failOnce = [&](int failures) {
        const std::string old = Config();
        ClickBack(screen);
        EXPECT_EQ(screen->SaveFailures(), failures);
        GadgetMessageBox* box = MessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->ImageFile(), "dialog.jpg");
        EXPECT_EQ(
            box->Message()->Text(),
            "\nUnable to save out configuration file, make sure you have enough hard drive space or that "
            "you are not running from the CD.");
        EXPECT_EQ(app.ModalStack().back(), box);
        EXPECT_TRUE(screen->IsShown()) << "the player stays on the options";
        EXPECT_EQ(Config(), old) << "the old file is whole";
        EXPECT_EQ(screen->Settings().difficulty, 4) << "and the settings in memory too";
        const Rect& ok = box->OkButton()->ScreenRect();
        Click(ok.left + 5, ok.top + 5);
        EXPECT_EQ(MessageBox(), nullptr);
    };

    failOnce(1);
    EXPECT_FALSE(app.QuitRequested());
    // A save that works in between starts the count again.
    diskFull = false;
    ClickBack(screen);
    EXPECT_EQ(screen->SaveFailures(), 0);
    EXPECT_THAT(host->memos, ElementsAre("OptionsSavedMemo", "OptionDoneMemo"));
    screen->SetVisible(true);
    diskFull = true;
    failOnce(1);
    EXPECT_FALSE(app.QuitRequested());

    // The second failure in a row sets the count to 2 and asks the app to quit; no new memos
    // arrive, so the list still holds only the two from the earlier save.
    ClickBack(screen);
    EXPECT_EQ(screen->SaveFailures(), 2);
    EXPECT_TRUE(app.QuitRequested()) << "two failures in a row";
    EXPECT_THAT(host->memos, ElementsAre("OptionsSavedMemo", "OptionDoneMemo"));
}

TEST_F(OptionsScreenTest, HighResolutionTexturesNeedTheirArchive) {
    // A readable archive stands for having high-resolution textures; the case table gives each
    // file and check the hires setting and must-show value expected after opening.
    const std::string hires = m_dir / "hires.slb";
    struct Case {
        const char* what;
        std::string file; // "game.cfg"; empty: none
        bool skipCheck;
        bool archive; // a readable hires.slb
        bool hiresAfter;
        bool mustShow;
    };
    // Only a checked HiresTextures 1 without the archive is turned off and forces the options to
    // be shown; with no file at all hires is off and the options must be shown even with the
    // archive.
    const Case cases[] = {
        {"on without the archive", "HiresTextures 1\n", false, false, false, true},
        {"on without the archive, unchecked", "HiresTextures 1\n", true, false, true, false},
        {"on with the archive", "HiresTextures 1\n", false, true, true, false},
        {"off without the archive", "HiresTextures 0\n", false, false, false, false},
        {"no file at all", "", false, true, false, true},
    };
    // The working directory is the test directory for the whole loop, where hires.slb is written.
    test::ScopedCwd cwd(m_dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_config);
        std::filesystem::remove(hires);
        if (!c.file.empty()) {
            test::WriteFile(m_config, c.file);
        }
        if (c.archive) {
            ArchiveInput member;
            member.longName = "detail.jpg";
            member.bytes = {1, 2, 3};
            std::string error;
            ASSERT_TRUE(WriteArchive(hires, {member}, &error)) << error;
        } else {
            test::WriteFile(hires, std::string("not an archive"));
        }
        OptionsScreen* screen = Open(c.skipCheck);
        EXPECT_EQ(screen->Settings().hiresTextures, c.hiresAfter);
        EXPECT_EQ(screen->MustShowOptions(), c.mustShow);
        // Only the first case saves, since it alone has both a file and a must-show: saving
        // settles the rule and writes HiresTextures 0.
        if (c.mustShow && !c.file.empty()) {
            ClickBack(screen);
            EXPECT_FALSE(screen->MustShowOptions()) << "a save settles it";
            EXPECT_NE(Config().find("HiresTextures 0\n"), std::string::npos);
        }
        screen->Destroy();
        app.Pass();
    }
}

// Mode 2 is moved to 3 and saved straight away with a single saved memo; modes 0, 1 and 3 are left
// as they are and the file is not rewritten.
TEST_F(OptionsScreenTest, TheArcadeModeWithoutPhysicsMovesOnToTheModeWithTurnLimits) {
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        host->memos.clear();
        const std::string file = "Mouse_ControlMode " + std::to_string(mode) + "\n";
        test::WriteFile(m_config, file);
        OptionsScreen* screen = Open();
        EXPECT_EQ(screen->MigrateControlMode(), mode == 2);
        EXPECT_EQ(screen->Settings().mouseControlMode, mode == 2 ? 3 : mode);
        if (mode == 2) {
            EXPECT_EQ(Config(), FormatGameConfig(screen->Settings()));
            EXPECT_THAT(host->memos, ElementsAre("OptionsSavedMemo"));
        } else {
            // The file still holds exactly the one line written above, so nothing was saved.
            EXPECT_EQ(Config(), file) << "nothing to move on, nothing written";
            EXPECT_THAT(host->memos, IsEmpty());
        }
        screen->Destroy();
        app.Pass();
    }
}

} // namespace
} // namespace vt2
