// The five option pages on the options screen, worked with the pointer: the
// video card database choosing defaults and greying out what a card cannot
// do, drivers and their resolutions, the difficulty and its description, the
// joystick's style and what its inputs do, the hub's music, and a round trip
// of every control through "game.cfg".

#include "framework/Fatal.h"
#include "framework/Resource.h"
#include "gadgets/CheckBox.h"
#include "gadgets/ComboBox.h"
#include "gadgets/ListBox.h"
#include "gadgets/PopUp.h"
#include "gadgets/RadioBox.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/StaticText.h"
#include "hub/options/GamePage.h"
#include "hub/options/JoystickPage.h"
#include "hub/options/OptionPage.h"
#include "hub/options/SoundPage.h"
#include "hub/options/VideoPage.h"
#include "tests/hub/options/OptionsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Drives the five option pages with simulated pointer clicks on an OptionsScreen that the fixture
// opens, and checks what each control shows through Shown and ComboTexts rather than through page
// internals. Each test writes "game.cfg", and sometimes the card database or the high-resolution
// archive, into the fixture's directory before OpenScreen, because the pages read them when they
// are built. Tests that open a second screen first call Destroy and then app.Pass. The helpers
// look controls up by name on the current page only, so a ClickTab must come before any control on
// another page is reached. These constants are tab indices in the tab bar's order.
constexpr int kVideo = 0, kGame = 1, kJoystick = 2, kKeyboardMouse = 3, kSound = 4;

// Three cards: the reference card with everything on, one that names no
// defaults and cannot fog, and one without low-resolution textures.
constexpr char kCards[] = "NEW_CARD\n"
                          "NAME 3Dfx Reference Card\n"
                          "ENUM 0\n"
                          "DEFAULT_HIRESTEXTURES TRUE\n"
                          "DEFAULT_8BITTEXTURES FALSE\n"
                          "DEFAULT_FOG TRUE\n"
                          "DEFAULT_DYNAMICLIGHTING TRUE\n"
                          "DEFAULT_SKYDOME TRUE\n"
                          "DEFAULT_FILTER TRUE\n"
                          "END_CARD\n"
                          "NEW_CARD\n"
                          "NAME Foggy Nothing\n"
                          "ENUM 5\n"
                          "DISABLE_FOG TRUE\n"
                          "DISABLE_8BITTEXTURES TRUE\n"
                          "END_CARD\n"
                          "NEW_CARD\n"
                          "NAME Big Textures\n"
                          "ENUM 9\n"
                          "DEFAULT_HIRESTEXTURES 1\n"
                          "DEFAULT_8BITTEXTURES yes\n"
                          "DISABLE_HIRESTEXTURES FALSE\n"
                          "DEFAULT_SKYDOME TRUE\n"
                          "END_CARD\n";

// Adds to OptionsFixture the card database and the helpers that find, click and read controls on
// whichever page the screen currently shows.
class OptionPagesTest : public test::OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        // Written before every test, so every video page build finds these three cards; a test
        // that needs the database missing removes it itself.
        test::WriteFile(m_dir / "vidcards.dat", std::string(kCards));
    }

    // The high-resolution texture archive, readable.
    void MakeHiresArchive() {
        ArchiveInput member;
        member.longName = "detail.jpg";
        member.bytes = {1, 2, 3};
        std::string error;
        // ASSERT_TRUE inside a void helper returns only from the helper, so a failed write is
        // reported but the calling test keeps running.
        ASSERT_TRUE(WriteArchive(m_dir / "hires.slb", {member}, &error)) << error;
    }

    OptionPage* Page() { return m_screen->CurrentPage(); }
    template <typename T = Gadget>
    T* Control(const char* name) {
        // A missing name is recorded with EXPECT, not ASSERT, and null is returned; Shown turns
        // that null into "missing", while other callers would dereference it.
        Gadget* gadget = Page()->FindGadget(name);
        EXPECT_NE(gadget, nullptr) << name;
        // static_cast checks nothing, so a typed call is only as good as the name it was given;
        // Choose re-checks the combo type with IsA.
        return static_cast<T*>(gadget);
    }
    // Opens a combo box and clicks the row of the item with that text.
    void Choose(const char* comboName, const std::string& text) {
        auto* combo = Control<ComboBox>(comboName);
        // Clicking the closed combo is what opens its list; OpenList stays null until then.
        ASSERT_TRUE(combo->IsA(ComboBox::kTypeName));
        Click(combo);
        ASSERT_NE(combo->OpenList(), nullptr) << comboName;
        int index = 0;
        // The index of the first item whose text matches is its row in the open list; with no
        // match the loop runs to Items().size() and the ASSERT_LT below fails.
        for (const auto& [key, itemText] : combo->Items()) {
            if (itemText == text) {
                break;
            }
            ++index;
        }
        ASSERT_LT(index, static_cast<int>(combo->Items().size())) << text;
        Gadget* row = combo->OpenList()->RowAt(index);
        ASSERT_NE(row, nullptr);
        const Rect& r = row->ScreenRect();
        // Clicks the row's centre, e.g. a row at {100, 200, 300, 220} is clicked at (200, 210).
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Choosing a row must also close the popup, so a stale popup cannot catch the next click.
        ASSERT_EQ(combo->OpenPopUp(), nullptr);
    }
    // Clicks a slider's right arrow times times.
    void SlideRight(const char* name, int times) {
        auto* bar = Control<ScrollBar>(name);
        for (int i = 0; i < times; ++i) {
            // The arrow child is named "Down" even though it moves the thumb to the right; one
            // click is one arrow step.
            Click(bar->FindGadget("Down"));
        }
    }
    // What a control shows: "on"/"off" for a check or radio box, the chosen
    // item's text ("-" for none) for a combo box, the value of a slider, the
    // text of a label; with "(grey)" after a control that is disabled.
    std::string Shown(const char* name) {
        Gadget* g = Control(name);
        if (g == nullptr) {
            return "missing";
        }
        std::string shown;
        // The type checks run in this order, and the first match decides; a gadget that matches
        // none shows an empty string, which still gets " (grey)" when disabled.
        if (g->IsA(ComboBox::kTypeName)) {
            auto* combo = static_cast<ComboBox*>(g);
            shown = combo->HasSelection() ? combo->ItemText(combo->SelectedKey()) : "-";
        } else if (g->IsA(ScrollBar::kTypeName)) {
            shown = std::to_string(static_cast<ScrollBar*>(g)->Value());
        } else if (g->IsA(TwoStateButton::kTypeName)) {
            shown = static_cast<TwoStateButton*>(g)->IsChecked() ? "on" : "off";
        } else if (g->IsA(StaticText::kTypeName)) {
            // Labels return at once, so their text never gets " (grey)" appended.
            return static_cast<StaticText*>(g)->Text();
        }
        // "Grey" means the kIgnoresPointer flag is set, which is the same flag that makes a
        // control drop clicks.
        return g->HasFlag(Gadget::kIgnoresPointer) ? shown + " (grey)" : shown;
    }
    std::vector<std::string> ComboTexts(const char* name) {
        std::vector<std::string> texts;
        auto* combo = Control<ComboBox>(name);
        for (const auto& [key, text] : combo->Items()) {
            // Greying here is per item (IsItemEnabled), not per combo, so one combo can mix
            // enabled and disabled entries.
            texts.push_back(combo->IsItemEnabled(key) ? text : text + " (grey)");
        }
        return texts;
    }
    // Skipping the check by default lets a stored HiresTextures setting survive without a readable
    // archive; only the round trip passes false.
    void OpenScreen(bool skipHiresCheck = true) { m_screen = Open(skipHiresCheck); }
    // A control's place on its page.
    Rect InPage(const Gadget* control) {
        const Rect& r = control->ScreenRect();
        const Rect& page = Page()->ScreenRect();
        // Subtracts the page's top-left corner, e.g. a control at (320, 145) on a page at (20,
        // 100) is at (300, 45).
        return {r.left - page.left, r.top - page.top, r.right - page.left, r.bottom - page.top};
    }

    // Set by OpenScreen; the screen belongs to the host's child list, so Destroy, not delete,
    // disposes of it.
    OptionsScreen* m_screen = nullptr;
};

// Visits every tab and checks that each named control exists, is shown and lies wholly inside the
// page's rectangle, then checks fonts and places on selected pages.
TEST_F(OptionPagesTest, EveryPageHasItsControlsByName) {
    OpenScreen();
    const std::vector<std::vector<const char*>> pages = {
        {"videocards", "3dcards", "cardresolutions", "junglecanopy", "hirestextures", "lorestextures",
         "8bittextures", "16bittextures", "dynamiclighting", "skydome", "fog", "filter", "glow", "detailmap",
         "infobox"},
        {"label1", "difficulty", "hubwindowed", "label2", "autohead"},
        {"text1",        "joystyleclassic", "joystylesimucont", "revupdown",
         "text2",        "joytwistoff",     "joytwistrelative", "joytwistabsolute",
         "revbehnormal", "revbehbackup",    "revbehrevcmd",     "use_pantherxl",
         "joystick",     "hatup",           "hatleft",          "hatright",
         "hatdown",      "button1",         "button8",          "twistleft",
         "twistright",   "joyforward",      "joyleft",          "joyright",
         "joyback",      "throttleup",      "throttledown",     "warn"},
        {"mouse_enabled", "mouse_y_reverse", "x_mouse_sens", "y_mouse_sens", "label2",
         "mc_simu_mouse_chassis", "mc_simu_mouse_absolute", "mc_arcade_mode_no_physics",
         "mc_arcade_mode_turn_limits", "label3", "ktm_up/down_set", "ktm_up/down_move", "smooth_strafe",
         "notched_strafe"},
        {"label2", "music", "musicvolume", "hubsoundeffects", "soundeffects", "soundvolume", "directsound",
         "waveout"},
    };
    // The tab index doubles as the index into pages, so both follow the tab bar's order.
    for (int tab = 0; tab < 5; ++tab) {
        ClickTab(m_screen, tab);
        for (const char* name : pages[static_cast<size_t>(tab)]) {
            Gadget* control = Control(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(control->IsShown()) << name;
            EXPECT_TRUE(Page()->ScreenRect().Contains(control->ScreenRect())) << name << " is on its page";
        }
    }
    // Labels, boxes and their fonts, as each page has them.
    ClickTab(m_screen, kGame);
    // Description is the same gadget as "label1", reached through GamePage, which is why it is
    // cast.
    StaticText* description = static_cast<GamePage*>(Page())->Description();
    EXPECT_STREQ(description->Name(), "label1");
    EXPECT_EQ(description->FontName(), "helv15.fnt");
    EXPECT_EQ(description->Width(), 250);
    EXPECT_EQ(description->Height(), 150);
    EXPECT_EQ(InPage(Control("autohead")).left, 300);
    EXPECT_EQ(InPage(Control("label1")).left, 20);
    EXPECT_EQ(InPage(Control("label1")).top, 45);
    const std::string note = Control<StaticText>("label2")->Text();
    // Only the length and the opening words are compared, so any change to the note's wording
    // changes the count of 524.
    EXPECT_EQ(note.size(), 524u);
    EXPECT_EQ(note.rfind("This option requires the desktop to be in ", 0), 0u);
    ClickTab(m_screen, kSound);
    EXPECT_EQ(Control("musicvolume")->Width(), 300);
    EXPECT_EQ(InPage(Control("label2")).left, 270);
    EXPECT_EQ(Control<CheckBox>("music")->FontName(), "helv17.fnt");
    ClickTab(m_screen, kKeyboardMouse);
    EXPECT_EQ(Control<RadioBox>("smooth_strafe")->FontName(), "helv15.fnt");
    EXPECT_EQ(Control<RadioBox>("smooth_strafe")->Group(), "chassismovement");
    ClickTab(m_screen, kJoystick);
    EXPECT_EQ(Control<StaticText>("text1")->FontName(), "helv13.fnt");
    EXPECT_EQ(Control<StaticText>("hatup")->FontName(), "fix7x13.fnt");
    EXPECT_EQ(Control<StaticBitmap>("joystick")->ImageFile(), "joy4.jpg");
    // Width above 100 stands in for the picture having loaded.
    EXPECT_GT(Control("joystick")->Width(), 100) << "the picture is there";
}

// Each case writes its own "game.cfg" and reopens the screen; the list always holds all three
// cards, and chipSet follows the card shown, not the file.
TEST_F(OptionPagesTest, TheCardListShowsThePlayersCardOrTheReferenceCard) {
    struct Case {
        const char* file;
        const char* shown;
        int chipSet;
    };
    // A file with no VideoCard shows the first card with chipSet 0; "Big Textures" wins over
    // "ChipSet 4" and gives its ENUM 9; an unknown card shows no selection and leaves chipSet at
    // 0.
    const Case cases[] = {
        {"", "3Dfx Reference Card", 0},
        {"VideoCard Big Textures\nChipSet 4\n", "Big Textures", 9},
        {"VideoCard No Such Card\n", "-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::WriteFile(m_config, std::string(c.file));
        OpenScreen();
        EXPECT_THAT(ComboTexts("videocards"),
                    ElementsAre("3Dfx Reference Card", "Foggy Nothing", "Big Textures"));
        EXPECT_EQ(Shown("videocards"), c.shown);
        EXPECT_EQ(m_screen->Settings().chipSet, c.chipSet) << "the number goes with the card shown";
        // Destroy and one pass clear this screen before the next case rewrites the file and opens
        // another.
        m_screen->Destroy();
        app.Pass();
    }
}

// Checks that a card choice resets features to the card's DEFAULT lines (FALSE when a line is
// absent) and greys what its DISABLE lines forbid.
TEST_F(OptionPagesTest, ChoosingACardSetsItsDefaultsAndGreysOutWhatItCannotDo) {
    // The readable archive keeps the texture resolution choices open, so they follow the card.
    MakeHiresArchive();
    OpenScreen();
    GameSettings& settings = m_screen->Settings();

    // Every feature the player switched off comes back with the reference card's defaults.
    for (const char* name : {"dynamiclighting", "skydome", "fog", "filter", "glow", "detailmap"}) {
        Click(Control(name));
        EXPECT_EQ(Shown(name), "off") << name;
    }
    // Goes through another card first, so that choosing the reference card again is a change of
    // card that applies its defaults.
    Choose("videocards", "Foggy Nothing");
    Choose("videocards", "3Dfx Reference Card");
    EXPECT_EQ(settings.videoCard, "3Dfx Reference Card");
    for (const char* name : {"dynamiclighting", "skydome", "fog", "filter", "glow", "detailmap"}) {
        EXPECT_EQ(Shown(name), "on") << name;
    }
    EXPECT_EQ(Shown("hirestextures"), "on");
    // The settings object changes along with the controls, not only when the screen is saved.
    EXPECT_TRUE(settings.hiresTextures && settings.fog && settings.filter);

    // A card that names no defaults: everything off but glow and detail;
    // its DISABLE lines grey out fog and 16-bit textures (the other half of
    // the 8-bit choice, as its truth is TRUE).
    Choose("videocards", "Foggy Nothing");
    EXPECT_EQ(settings.videoCard, "Foggy Nothing");
    EXPECT_EQ(settings.chipSet, 5);
    EXPECT_FALSE(settings.fog) << "no DEFAULT_FOG: fog off";
    EXPECT_EQ(Shown("fog"), "off (grey)");
    EXPECT_EQ(Shown("dynamiclighting"), "off");
    EXPECT_EQ(Shown("skydome"), "off");
    EXPECT_EQ(Shown("filter"), "off");
    EXPECT_EQ(Shown("glow"), "on");
    EXPECT_EQ(Shown("detailmap"), "on");
    EXPECT_EQ(Shown("hirestextures"), "off");
    EXPECT_EQ(Shown("lorestextures"), "on");
    EXPECT_EQ(Shown("8bittextures"), "off (grey)");
    EXPECT_EQ(Shown("16bittextures"), "on");
    EXPECT_FALSE(settings.hiresTextures || settings.eightBitTextures || settings.dynamicLighting ||
                 settings.skyDome || settings.filter);
    // Fog is greyed here, so the click is dropped and the setting stays false.
    Click(Control("fog"));
    EXPECT_FALSE(settings.fog) << "a greyed control takes no clicks";

    // DEFAULT_HIRESTEXTURES 1 is on, DEFAULT_8BITTEXTURES yes is off, and
    // DISABLE_HIRESTEXTURES FALSE greys out low resolution.
    Choose("videocards", "Big Textures");
    EXPECT_EQ(settings.chipSet, 9);
    EXPECT_EQ(Shown("hirestextures"), "on");
    EXPECT_EQ(Shown("lorestextures"), "off (grey)");
    EXPECT_EQ(Shown("16bittextures"), "on");
    // Big Textures has no DISABLE_FOG, so the grey is lifted, but it also has no DEFAULT_FOG, so
    // fog stays off until clicked.
    EXPECT_EQ(Shown("fog"), "off") << "fog can be chosen again";
    Click(Control("fog"));
    EXPECT_TRUE(settings.fog);

    // The page built again shows the chosen card and its limits.
    ClickTab(m_screen, kGame);
    ClickTab(m_screen, kVideo);
    EXPECT_EQ(Shown("videocards"), "Big Textures");
    EXPECT_EQ(Shown("lorestextures"), "off (grey)");
    EXPECT_EQ(Shown("fog"), "on");
}

// Unreadable bytes in "hires.slb" grey both resolution boxes even though OpenScreen still skips
// the screen's own hires check.
TEST_F(OptionPagesTest, WithoutTheHighResolutionArchiveNeitherTextureResolutionCanBeChosen) {
    test::WriteFile(m_dir / "hires.slb", std::string("not an archive"));
    OpenScreen();
    EXPECT_EQ(Shown("hirestextures"), "off (grey)");
    // Low resolution shows on and high resolution off, whatever the stored setting, because only
    // low-resolution textures can be used.
    EXPECT_EQ(Shown("lorestextures"), "on (grey)");
    Choose("videocards", "Big Textures");
    EXPECT_FALSE(m_screen->Settings().hiresTextures) << "the card's default cannot switch it on";
    EXPECT_EQ(Shown("hirestextures"), "off (grey)");
    EXPECT_EQ(Shown("lorestextures"), "on (grey)");
    // 8-bit stays off and ungreyed, since Big Textures names 8-bit as "yes", which counts as
    // false, and disables nothing on that choice.
    EXPECT_EQ(Shown("8bittextures"), "off") << "the pixel depth is still the player's";
}

// The fixture's driver list has three entries, the second of them disabled; a driver choice sets
// direct3D and device and refills the resolution list.
TEST_F(OptionPagesTest, ADriverChoosesDirect3DOrGlideAndOffersItsResolutions) {
    // Mode is an index into 512x384, 640x400, 640x480 and 800x600 (0 to 3), so Mode 3 means
    // 800x600 on any driver that offers it.
    test::WriteFile(m_config, std::string("Device 0\nMode 3\nDirect3D 1\n"));
    OpenScreen();
    GameSettings& settings = m_screen->Settings();
    EXPECT_THAT(ComboTexts("3dcards"), ElementsAre("Main Display", "Plain Display (grey)", "Glide 3.0"));
    EXPECT_EQ(Shown("3dcards"), "Main Display");
    EXPECT_THAT(ComboTexts("cardresolutions"), ElementsAre("640x480 16bit color", "800x600 16bit color"));
    EXPECT_EQ(Shown("cardresolutions"), "800x600 16bit color");

    Choose("3dcards", "Glide 3.0");
    EXPECT_FALSE(settings.direct3D);
    // Device is the driver's position in the list, so Glide at position 2 gives device 2.
    EXPECT_EQ(settings.device, 2);
    EXPECT_THAT(ComboTexts("cardresolutions"), ElementsAre("512x384 16bit color", "640x400 16bit color",
                                                           "640x480 16bit color", "800x600 16bit color"));
    // 800x600 is in Glide's list too, so the selection carries over unchanged.
    EXPECT_EQ(Shown("cardresolutions"), "800x600 16bit color") << "the resolution it has stays";
    Choose("cardresolutions", "512x384 16bit color");
    EXPECT_EQ(settings.mode, 0);

    // Back on a driver without 512 x 384: its default, 640 x 480.
    Choose("3dcards", "Main Display");
    EXPECT_TRUE(settings.direct3D);
    EXPECT_EQ(settings.device, 0);
    // 512x384 (mode 0) is not in the Direct3D list, so the driver's default 640x480 takes over,
    // and that is mode 2.
    EXPECT_EQ(settings.mode, 2);
    EXPECT_EQ(Shown("cardresolutions"), "640x480 16bit color");

    // The device list's stored position may be one the machine no longer has.
    m_screen->Destroy();
    // Device 7 is past the end of the three-entry list.
    test::WriteFile(m_config, std::string("Device 7\nMode 1\n"));
    OpenScreen();
    EXPECT_EQ(Shown("3dcards"), "-");
    EXPECT_THAT(ComboTexts("cardresolutions"), ElementsAre());
    // Showing nothing does not clamp or reset the stored device.
    EXPECT_EQ(m_screen->Settings().device, 7) << "building the page changes nothing";
}

// Building a video page with no database is a fatal error, and the page also finds a shipped copy
// through the resource directories.
TEST_F(OptionPagesTest, WithoutTheCardDatabaseTheProgramCannotGoOn) {
    std::filesystem::remove(m_dir / "vidcards.dat");
    // The handler throws, so the fatal error comes back to the test as an exception instead of
    // ending the run; the old handler is restored afterwards.
    auto previous = SetFatalErrorHandler([](const std::string& text) { throw std::runtime_error(text); });
    GameSettings settings;
    auto* page = new VideoPage(settings);
    // The page is attached to the host before Build, as a page built on the screen would be.
    host->AddChildBack(page);
    try {
        page->Build();
        ADD_FAILURE() << "no fatal error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to load Videocard Database");
    }
    SetFatalErrorHandler(std::move(previous));

    // An installed hub works where there is none: the shipped copy is found
    // in the resource directories.
    test::TempDir shipped;
    test::WriteFile(shipped / "vidcards.dat", std::string(kCards));
    // A negative result means the directory was not added.
    ASSERT_GE(AddDirectory(shipped.Path().string()), 0);
    // m_dir still has no database, so the cards listed must come from the added directory.
    OpenScreen();
    EXPECT_THAT(ComboTexts("videocards"),
                ElementsAre("3Dfx Reference Card", "Foggy Nothing", "Big Textures"));
}

// Difficulty is the item's position in the list, 0 to 5, and the label under the list shows that
// entry's description.
TEST_F(OptionPagesTest, TheDifficultyShowsItsDescription) {
    test::WriteFile(m_config, std::string("Difficulty 5\n"));
    OpenScreen();
    ClickTab(m_screen, kGame);
    EXPECT_THAT(ComboTexts("difficulty"), ElementsAre("00 Very Easy", "01 Easy", "02 Normal", "03 Hard",
                                                      "04 Very Hard", "05 Impossible"));
    EXPECT_EQ(Shown("difficulty"), "05 Impossible");
    StaticText* description = static_cast<GamePage*>(Page())->Description();
    // The description is filled in when the page is built, before any choice is made.
    EXPECT_EQ(description->Text(), "125% of normal damage for your squad.");

    Choose("difficulty", "00 Very Easy");
    EXPECT_EQ(m_screen->Settings().difficulty, 0);
    EXPECT_EQ(description->Text(),
              "80% damage reduction for your squad, 50% increase in damage your squad inflicts.");
    Choose("difficulty", "04 Very Hard");
    EXPECT_EQ(description->Text(), "No damage reduction for your squad.");

    // A value no entry has shows none and no description.
    m_screen->Destroy();
    // 9 is past the last entry (5).
    test::WriteFile(m_config, std::string("Difficulty 9\n"));
    OpenScreen();
    ClickTab(m_screen, kGame);
    EXPECT_EQ(Shown("difficulty"), "-");
    // An out-of-range value leaves the combo unselected and the label empty, and causes no error.
    EXPECT_EQ(static_cast<GamePage*>(Page())->Description()->Text(), "");
}

// Checks the input labels JoystickAssignment gives for each style code, then checks that the
// joystick page relabels itself as its radio boxes change.
TEST_F(OptionPagesTest, TheJoystickLabelsByStyleCode) {
    using Row = std::vector<std::string>;
    // hatup hatleft hatright hatdown button1-4 button5 twistleft twistright
    // joyforward joyleft joyright joyback throttleup throttledown, warn
    const auto row = [](int code) {
        // Builds the 17 actions in the order of the comment above, followed by the warning text;
        // button5 reads "N/A" in every row listed.
        const JoystickAssignment a = JoystickAssignment::ForCode(code);
        Row r;
        for (const char* name : {"hatup", "hatleft", "hatright", "hatdown", "button1", "button2", "button3",
                                 "button4", "button5", "twistleft", "twistright", "joyforward", "joyleft",
                                 "joyright", "joyback", "throttleup", "throttledown"}) {
            r.push_back(a.Action(name));
        }
        r.push_back(a.warning);
        return r;
    };
    const std::string warn =
        "Your joystick must have a throttle control for your current settings to be functional.";
    // Code 0: the hat looks up and down, the stick moves and turns, and the twist and throttle do
    // nothing.
    EXPECT_EQ(row(0), (Row{"Look Up", "Chassis Left", "Chassis Right", "Look Down", "Fire Weapon", "Jump",
                           "Center View", "Look Around", "N/A", "N/A", "N/A", "Move Forward", "Turn Left",
                           "Turn Right", "Move Backward", "N/A", "N/A", ""}));
    // Code 1: the stick's forward and back look down and up, the throttle moves, and the throttle
    // warning is shown.
    EXPECT_EQ(row(1), (Row{"N/A", "Chassis Left", "Chassis Right", "N/A", "Fire Weapon", "Jump",
                           "Center View", "Look Around", "N/A", "N/A", "N/A", "Look Down", "Turn Left",
                           "Turn Right", "Look Up", "Move Forward", "Move Backward", warn}));
    // Code 2 is code 1 with the stick's forward and back swapped, Look Up forward.
    EXPECT_EQ(row(2), (Row{"N/A", "Chassis Left", "Chassis Right", "N/A", "Fire Weapon", "Jump",
                           "Center View", "Look Around", "N/A", "N/A", "N/A", "Look Up", "Turn Left",
                           "Turn Right", "Look Down", "Move Forward", "Move Backward", warn}));
    // A nonzero tens digit gives the twist the chassis turns; the units digit keeps its style, so
    // 10 is 0 with the twist on.
    EXPECT_EQ(row(10), (Row{"Look Up", "Chassis Left", "Chassis Right", "Look Down", "Fire Weapon", "Jump",
                            "Center View", "Look Around", "N/A", "Chassis Left", "Chassis Right",
                            "Move Forward", "Turn Left", "Turn Right", "Move Backward", "N/A", "N/A", ""}));
    EXPECT_EQ(row(21), (Row{"N/A", "Chassis Left", "Chassis Right", "N/A", "Fire Weapon", "Jump",
                            "Center View", "Look Around", "N/A", "Chassis Left", "Chassis Right", "Look Down",
                            "Turn Left", "Turn Right", "Look Up", "Move Forward", "Move Backward", warn}));
    // 12 combines the twist with style 2's Look Up forward.
    EXPECT_EQ(row(12)[9], "Chassis Left");
    EXPECT_EQ(row(12)[11], "Look Up");
    EXPECT_EQ(row(3), row(0)) << "a code the game does not know reads as the classic style";
    // A name that is not one of the inputs gives nullptr, not an empty label.
    EXPECT_EQ(JoystickAssignment::ForCode(0).Action("nosuchinput"), nullptr);

    // The page follows the settings as the player changes them.
    test::WriteFile(m_config, std::string("JoyMode 0\nJoy_ZTwist 2\n"));
    OpenScreen();
    ClickTab(m_screen, kJoystick);
    EXPECT_EQ(Shown("joytwistabsolute"), "on");
    EXPECT_EQ(Shown("twistleft"), "Chassis Left");
    EXPECT_EQ(Shown("joyforward"), "Move Forward");
    EXPECT_EQ(Shown("warn"), "");
    Click(Control("joystylesimucont"));
    EXPECT_EQ(Shown("joyforward"), "Look Down");
    EXPECT_EQ(Shown("throttleup"), "Move Forward");
    EXPECT_EQ(Shown("warn"), warn);
    Click(Control("joytwistoff"));
    EXPECT_EQ(Shown("twistleft"), "N/A");
    // Twist off clears joyZTwist to 0, and the twist labels go back to "N/A".
    EXPECT_EQ(m_screen->Settings().joyZTwist, 0);
}

// joyMode 0 is classic, 1 simulation, and 2 simulation reversed; the "revupdown" box shows and
// switches between 1 and 2, and only under simulation.
TEST_F(OptionPagesTest, ReverseUpDownGoesWithSimulationControls) {
    test::WriteFile(m_config, std::string("JoyMode 2\n"));
    OpenScreen();
    GameSettings& settings = m_screen->Settings();
    ClickTab(m_screen, kJoystick);
    EXPECT_EQ(Shown("joystylesimucont"), "on");
    EXPECT_EQ(Shown("revupdown"), "on");
    EXPECT_EQ(Shown("joyforward"), "Look Up");

    // Classic clears the reversal and greys the box, so the click below changes nothing.
    Click(Control("joystyleclassic"));
    EXPECT_EQ(settings.joyMode, 0);
    EXPECT_EQ(Shown("revupdown"), "off (grey)") << "classic controls clear and grey it";
    Click(Control("revupdown"));
    EXPECT_EQ(settings.joyMode, 0);
    EXPECT_EQ(Shown("revupdown"), "off (grey)");

    Click(Control("joystylesimucont"));
    EXPECT_EQ(settings.joyMode, 1);
    EXPECT_EQ(Shown("revupdown"), "off");
    Click(Control("revupdown"));
    EXPECT_EQ(settings.joyMode, 2);
    EXPECT_EQ(Shown("joyforward"), "Look Up");
    // Simulation chosen again keeps the reversal it shows.
    Click(Control("joystylesimucont"));
    EXPECT_EQ(settings.joyMode, 2);
    Click(Control("revupdown"));
    EXPECT_EQ(settings.joyMode, 1);
    EXPECT_EQ(Shown("joyforward"), "Look Down");
}

// The sound page offers the hub's tracks in "musiclist" only once music is available, and picking
// one plays it.
TEST_F(OptionPagesTest, TheMusicListPlaysTheHubsTracks) {
    ApplicationSound& sound = app.Sound();
    for (const char* track : {"track00.wav", "track01.wav", "track02.wav", "track03.wav"}) {
        sound.AddTrack(track);
    }
    OpenScreen();
    ClickTab(m_screen, kSound);
    // Tracks are added but music is not yet marked available, so the list is left out of the page.
    EXPECT_EQ(Page()->FindGadget("musiclist"), nullptr) << "no list while the hub has no music";

    sound.SetMusicAvailable(true);
    sound.PlayMusic(3, true);
    // Leaving and returning rebuilds the sound page, which now sees music available and track 3
    // playing.
    ClickTab(m_screen, kVideo);
    ClickTab(m_screen, kSound);
    EXPECT_THAT(ComboTexts("musiclist"),
                ElementsAre("00 Prelude", "01 Beneath The Towers", "02 Ready", "03 Tidal Oath"));
    EXPECT_EQ(Shown("musiclist"), "03 Tidal Oath");
    Choose("musiclist", "01 Beneath The Towers");
    EXPECT_EQ(sound.CurrentTrack(), 1);
    // No config file is written in this test, so the settings must still equal a default-built
    // GameSettings after the track change.
    EXPECT_EQ(m_screen->Settings(), GameSettings{}) << "the hub's music is no game setting";
}

// Moves every control away from its starting value, checks the page, saves with "back", checks the
// exact file, and reopens with the hires check on to see the same values.
TEST_F(OptionPagesTest, EveryControlSurvivesARoundTripThroughTheFile) {
    MakeHiresArchive();
    OpenScreen();

    // Video: the card first (it sets the features), then each feature.
    Choose("videocards", "Big Textures");
    Choose("3dcards", "Glide 3.0");
    Choose("cardresolutions", "640x400 16bit color");
    Choose("junglecanopy", "03 Heavy Canopy");
    // Big Textures starts with 8-bit off and 16-bit on, so this click selects 8-bit.
    Click(Control("8bittextures"));
    for (const char* name : {"skydome", "glow", "detailmap", "infobox"}) {
        Click(Control(name));
    }
    Click(Control("fog"));
    Click(Control("filter"));
    ClickTab(m_screen, kGame);
    Choose("difficulty", "05 Impossible");
    Click(Control("hubwindowed"));
    Click(Control("autohead"));
    ClickTab(m_screen, kJoystick);
    Click(Control("joystylesimucont"));
    Click(Control("revupdown"));
    Click(Control("joytwistabsolute"));
    Click(Control("revbehbackup"));
    Click(Control("use_pantherxl"));
    ClickTab(m_screen, kKeyboardMouse);
    Click(Control("mouse_enabled"));
    Click(Control("mouse_y_reverse"));
    SlideRight("x_mouse_sens", 2);
    Click(Control("y_mouse_sens")->FindGadget("Up"));
    Click(Control("y_mouse_sens")->FindGadget("Up"));
    Click(Control("mc_simu_mouse_absolute"));
    Click(Control("ktm_up/down_move"));
    Click(Control("notched_strafe"));
    ClickTab(m_screen, kSound);
    Click(Control("music"));
    Click(Control("hubsoundeffects"));
    Click(Control("soundeffects"));
    Click(Control("directsound"));
    // A page to the left of the thumb.
    for (const char* name : {"musicvolume", "soundvolume"}) {
        const Rect& r = Control(name)->ScreenRect();
        // 30 pixels in from the left is left of each thumb, so the click pages down; both sliders
        // end at 111.
        Click(r.left + 30, (r.top + r.bottom) / 2);
    }

    const std::vector<std::vector<std::pair<const char*, std::string>>> shown = {
        {{"videocards", "Big Textures"},
         {"3dcards", "Glide 3.0"},
         {"cardresolutions", "640x400 16bit color"},
         {"junglecanopy", "03 Heavy Canopy"},
         {"hirestextures", "on"},
         {"lorestextures", "off (grey)"},
         {"8bittextures", "on"},
         {"16bittextures", "off"},
         {"dynamiclighting", "off"},
         {"skydome", "off"},
         {"fog", "on"},
         {"filter", "on"},
         {"glow", "off"},
         {"detailmap", "off"},
         {"infobox", "off"}},
        {{"difficulty", "05 Impossible"}, {"hubwindowed", "on"}, {"autohead", "on"}},
        {{"joystyleclassic", "off"},
         {"joystylesimucont", "on"},
         {"revupdown", "on"},
         {"joytwistoff", "off"},
         {"joytwistrelative", "off"},
         {"joytwistabsolute", "on"},
         {"revbehnormal", "off"},
         {"revbehbackup", "on"},
         {"revbehrevcmd", "off"},
         {"use_pantherxl", "on"},
         {"joyforward", "Look Up"},
         {"twistright", "Chassis Right"}},
        {{"mouse_enabled", "on"},
         {"mouse_y_reverse", "on"},
         {"x_mouse_sens", "7"},
         {"y_mouse_sens", "3"},
         {"mc_simu_mouse_chassis", "off"},
         {"mc_simu_mouse_absolute", "on"},
         {"mc_arcade_mode_no_physics", "off"},
         {"mc_arcade_mode_turn_limits", "off"},
         {"ktm_up/down_set", "off"},
         {"ktm_up/down_move", "on"},
         {"smooth_strafe", "off"},
         {"notched_strafe", "on"}},
        {{"music", "off"},
         {"musicvolume", "111"},
         {"hubsoundeffects", "off"},
         {"soundeffects", "off"},
         {"soundvolume", "111"},
         {"directsound", "on"},
         {"waveout", "off"}},
    };
    // Clicks through every tab, so each page is rebuilt and read from the settings, not from
    // gadgets left over from the clicks.
    const auto expectShown = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int tab = 0; tab < 5; ++tab) {
            ClickTab(m_screen, tab);
            for (const auto& [name, value] : shown[static_cast<size_t>(tab)]) {
                EXPECT_EQ(Shown(name), value) << name;
            }
        }
    };
    expectShown("as set");

    ClickBack(m_screen);
    // One click on "back" sends the saved memo and then the done memo, in that order.
    EXPECT_THAT(host->memos, ElementsAre("OptionsSavedMemo", "OptionDoneMemo"));
    // This is the whole file in order: one "Name value" per line, each ending in a newline, so any
    // change to the order or the names fails the comparison.
    const std::vector<std::string> lines = {"AutoHeadTracking 1",
                                            "HiresTextures 1",
                                            "Fog 1",
                                            "8bitTextures 1",
                                            "DynamicLighting 0",
                                            "SkyDome 0",
                                            "Direct3D 0",
                                            "Filter 1",
                                            "Glow 0",
                                            "DetailMap 0",
                                            "InfoBox 0",
                                            "DirectSound 1",
                                            "MusicOn 0",
                                            "MusicVolume 111",
                                            "SoundEffectsOn 0",
                                            "SoundEffectsVolume 111",
                                            "HubSoundEffectsOn 0",
                                            "FullScreen 1",
                                            "ChipSet 9",
                                            "Device 2",
                                            "Mode 1",
                                            "JoyMode 2",
                                            "Joy_ZTwist 2",
                                            "Joy_TurnRev 1",
                                            "Difficulty 5",
                                            "JungleCanopy 3",
                                            "VideoCard Big Textures",
                                            "Mouse_Enable 1",
                                            "Mouse_ReverseY 1",
                                            "Mouse_Sensitivity_X 7",
                                            "Mouse_Sensitivity_Y 3",
                                            "Mouse_ControlMode 1",
                                            "Keyboard_ThrottleMode 1",
                                            "NotchedHeadTurning 1",
                                            "joy_PantherXL 1",
                                            "Hub_Windowed 1"};
    std::string expected;
    for (const std::string& line : lines) {
        expected += line + "\n";
    }
    EXPECT_EQ(Config(), expected);

    m_screen->Destroy();
    app.Pass();
    // Passing false runs the hires check on this open; the archive is readable, so HiresTextures
    // stays 1 and nothing forces the options to be shown.
    OpenScreen(false);
    EXPECT_FALSE(m_screen->MustShowOptions());
    expectShown("read back");
    // ChipSet 9 read back is Big Textures' ENUM.
    EXPECT_EQ(m_screen->Settings().chipSet, 9);
}

} // namespace
} // namespace vt2
