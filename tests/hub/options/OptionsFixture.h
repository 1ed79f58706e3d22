#pragma once

// The options screen on its own, over the default pictures and fonts, in a
// directory of the test's with the shipped video card database and a
// "game.cfg" the test writes; a host gadget under it notes the memos it gets
// and closes the screen on "OptionDoneMemo" as the hub does. The machine has
// the display devices the test gives it.

#include "framework/Archive.h"
#include "gadgets/Button.h"
#include "gadgets/GadgetMessageBox.h"
#include "gadgets/TabBar.h"
#include "gadgets/TabList.h"
#include "hub/options/DisplayDevices.h"
#include "hub/options/OptionsScreen.h"
#include "tests/framework/AppFixture.h"
#include "tests/framework/DrawingFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vt2::test {

class OptionsHost : public Gadget {
public:
    OptionsHost() : Gadget("host") {}
    bool HandleMemo(GadgetMemo& memo) override {
        memos.push_back(memo.TypeName());
        if (memo.IsA(OptionDoneMemo::kTypeName)) {
            memo.Source()->SetVisible(false);
        }
        return true;
    }
    std::vector<std::string> memos;
};

class OptionsFixture : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        for (const char* archive : {"vt2h.slb", "vtopt.slb", "fonts.slb"}) {
            ASSERT_GE(OpenArchive(std::string(VT2_DATA_DIR) + "/" + archive), 0) << archive;
        }
        std::filesystem::copy_file(std::string(VT2_DATA_DIR) + "/vidcards.dat", m_dir / "vidcards.dat");
        // A display with two of the game's resolutions, a second that cannot
        // draw in 3D, and a Glide board with all four.
        SetDisplayDevices({
            {"Main Display",
             true,
             {{640, 480, 32, "640x480 32bit color"}, {800, 600, 32, "800x600 32bit color"}}},
            {"Plain Display", false, {}},
            {"Glide 3.0",
             true,
             {{512, 384, 16, "512x384 16bit color"},
              {640, 400, 16, "640x400 16bit color"},
              {640, 480, 16, "640x480 16bit color"},
              {800, 600, 16, "800x600 16bit color"}}},
        });
        app.SetSoftwarePointer(false);
        app.Initialise();
        host = Place<OptionsHost>(app.Root(), 0, 0, 800, 600);
    }
    void TearDown() override {
        SetDisplayDevices({});
        DrawingFixture::TearDown();
    }

    // A shown screen over the configuration in the test's directory.
    OptionsScreen* Open(bool skipHiresCheck = true) {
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
        clock.Advance(1000);
        app.Pass();
    }
    // Clicks a gadget a few pixels into its left end (where a box has its mark).
    void Click(const Gadget* gadget) {
        ASSERT_NE(gadget, nullptr);
        const Rect& r = gadget->ScreenRect();
        Click(r.left + 5, (r.top + r.bottom) / 2);
    }
    void ClickBack(OptionsScreen* screen) {
        const Rect& r = screen->BackButton()->ScreenRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Clicks a tab by its index in the tab bar.
    void ClickTab(OptionsScreen* screen, int index) {
        TabList* tabs = screen->Tabs()->Tabs();
        int x = tabs->ScreenRect().left - tabs->ScrollOffset();
        for (int i = 0; i < index; ++i) {
            x += tabs->TabWidth(i);
        }
        Click(x + tabs->TabWidth(index) / 2, tabs->ScreenRect().top + tabs->Height() / 2);
    }
    GadgetMessageBox* MessageBox() {
        return static_cast<GadgetMessageBox*>(app.Root()->FindGadget("msgbox", GadgetMessageBox::kTypeName));
    }
    std::string Config() const {
        const std::vector<uint8_t> bytes = ReadFile(m_config);
        return std::string(bytes.begin(), bytes.end());
    }

    TempDir m_dir;
    ScopedCwd m_cwd{m_dir.Path()};
    std::string m_config = m_dir / "game.cfg";
    ManualClock clock;
    TestApp app{800, 600};
    OptionsHost* host = nullptr;
};

} // namespace vt2::test
