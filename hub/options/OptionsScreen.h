#pragma once

// The options screen: an 800 x 600 page with the title "Options", a tab bar of
// the five option pages ("Video", "Game", "Joystick", "Keyboard/Mouse",
// "Sound"; the help topics follow them), the page of the chosen tab, and the
// "back" button. It holds the game settings: it reads "game.cfg" when it is
// made, its pages change the settings in memory, and "back" writes the file.
//
// Leaving with "back": the file is written; when that worked the parent gets
// "OptionsSavedMemo" and then "OptionDoneMemo" (it closes the screen). When
// it failed the screen stays, under a message box that says so; after two
// failures in a row the program quits.
//
// The screen needs nothing of the hub beyond its parent: what the hub does
// with the settings (the window choice, the server's high-resolution files)
// it does on the memos.

#include "framework/Memo.h"
#include "gadgets/StaticBitmap.h"
#include "hub/options/GameConfig.h"

#include <string>
#include <string_view>

namespace vt2 {

class Button;
class OptionPage;
class StaticText;
class TabBar;
enum class OptionPageKind;

// The player left the options with the settings saved; the parent closes the screen.
class OptionDoneMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "OptionDoneMemo";
    using GadgetMemo::GadgetMemo;
    const char* TypeName() const override { return kTypeName; }
};

// "game.cfg" was written: the settings the hub itself follows may have changed.
class OptionsSavedMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "OptionsSavedMemo";
    using GadgetMemo::GadgetMemo;
    const char* TypeName() const override { return kTypeName; }
};

// Whether the high-resolution texture archive is there and reads as one.
bool HiresArchiveAvailable(const std::string& path = "hires.slb");

class OptionsScreen : public StaticBitmap {
public:
    static constexpr const char kTypeName[] = "OptionsScreen";
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr const char* kOptionTabs[] = {"Video", "Game", "Joystick", "Keyboard/Mouse", "Sound"};
    static constexpr int kTabBarHeight = 22;
    // Where a page sits: under the tab bar, on the dark area of the picture.
    static constexpr Rect kPageArea{20, 45 + kTabBarHeight, 776, 534};
    // Failed saves in a row after which the program gives up.
    static constexpr int kMaxSaveFailures = 2;
    static constexpr const char kSaveFailedText[] =
        "\nUnable to save out configuration file, make sure you have enough hard drive space or that you are "
        "not running from the CD.";

    // Builds the screen on the background picture (hidden, at (0, 0)), reads
    // the configuration at configPath and opens the Video page. Unless
    // skipHiresCheck is set, high-resolution textures are switched off (and
    // the file marked for saving) when "hires.slb" cannot be opened. The help
    // file names the help topics that follow the option tabs.
    OptionsScreen(const char* name, const char* backgroundImage, const char* helpFile,
                  bool skipHiresCheck = false, std::string configPath = kGameConfigFile);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || StaticBitmap::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;

    // Reads the configuration into the settings (called once, when made);
    // false when the file cannot be opened (the defaults stay).
    bool Read();
    // Writes the configuration. On success the failure count and the
    // changed-at-load flag are reset and the parent gets "OptionsSavedMemo";
    // on failure the message box "msgbox" says so and the count goes up.
    bool Write();
    // True when the file could not be read or was changed while it was read:
    // the hub then opens the options before anything else.
    bool MustShowOptions() const { return !m_fileRead || m_changedAtLoad; }
    // The arcade mouse mode without physics only works in single play: a file
    // holding it is moved on to the mode with turn limits and saved. True
    // when that happened (the caller tells the player).
    bool MigrateControlMode();

    // Destroys the page shown and builds the one of the tab named (compared
    // without case); another name is a help topic.
    void OpenTab(std::string_view name);
    OptionPage* CurrentPage() const { return m_page; }

    GameSettings& Settings() { return m_settings; }
    const GameSettings& Settings() const { return m_settings; }
    int SaveFailures() const { return m_saveFailures; }
    bool ChangedAtLoad() const { return m_changedAtLoad; }
    bool FileRead() const { return m_fileRead; }
    const std::string& ConfigPath() const { return m_configPath; }
    const std::string& HelpFile() const { return m_helpFile; }
    TabBar* Tabs() const { return m_tabs; }
    Button* BackButton() const { return m_back; }

    // Replaces how the file's bytes are written (for tests of a full disk).
    void SetFileWriter(FileWriteCall write) { m_write = std::move(write); }

private:
    // Makes the page of a kind; the option pages fill it with their controls.
    OptionPage* BuildPage(OptionPageKind kind);
    // Shows a help topic; false when there is no topic of that name.
    bool ShowHelpTopic(std::string_view name);
    void Back();
    void ClosePage();

    GameSettings m_settings;
    std::string m_configPath;
    std::string m_helpFile;
    bool m_fileRead = false;
    bool m_changedAtLoad = false;
    int m_saveFailures = 0;
    FileWriteCall m_write;
    StaticText* m_title = nullptr;
    TabBar* m_tabs = nullptr;
    Button* m_back = nullptr;
    OptionPage* m_page = nullptr;
};

} // namespace vt2
