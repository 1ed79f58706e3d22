/*
 * Builds the options screen's title, tab bar and back button as children, reads the configuration
 * into m_settings, and swaps pages as tabs are chosen. HandleMemo sends tab selections to OpenTab,
 * which destroys the current page before building the next. It sends back-button clicks to Back,
 * which writes the file and then either tells the parent or counts the failure. Pages hold a
 * reference to m_settings, so the screen must outlive them.
 */
#include "hub/options/OptionsScreen.h"

#include "framework/Archive.h"
#include "framework/GameApplication.h"
#include "gadgets/Button.h"
#include "gadgets/GadgetMessageBox.h"
#include "gadgets/StaticText.h"
#include "gadgets/TabBar.h"
#include "hub/options/OptionPage.h"
#include "platform/Text.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

namespace vt2 {

namespace {

constexpr Colour kTitleColour{0, 255, 0};
constexpr Colour kTabText{0, 127, 0};
constexpr Colour kTabHighlight{0, 255, 0};
constexpr Colour kTabBackground{12, 25, 5};

struct TabPage {
    const char* name;
    OptionPageKind kind;
};
constexpr TabPage kTabPages[] = {{"joystick", OptionPageKind::Joystick},
                                 {"keyboard/mouse", OptionPageKind::KeyboardMouse},
                                 {"sound", OptionPageKind::Sound},
                                 {"video", OptionPageKind::Video},
                                 {"game", OptionPageKind::Game}};

} // namespace

// True only when the file opens, is a regular file and its archive directory reads with status 0.
// Once the file has opened, it is closed on every path.
bool HiresArchiveAvailable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    struct stat info {};
    std::vector<ArchiveMember> members;
    // fstat supplies the byte count that limits ReadArchiveDirectory; the && chain stops at the
    // first failure.
    const bool ok = ::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
                    ReadArchiveDirectory(file, static_cast<uint64_t>(info.st_size), members) == 0;
    std::fclose(file);
    return ok;
}

OptionsScreen::OptionsScreen(const char* name, const char* backgroundImage, const char* helpFile,
                             bool skipHiresCheck, std::string configPath)
    : StaticBitmap(name, backgroundImage), m_configPath(std::move(configPath)),
      m_helpFile(helpFile != nullptr ? helpFile : "") {
    MoveTo(0, 0);
    SetSize(kWidth, kHeight);

    m_title = new StaticText("label", "Options");
    m_title->MoveTo(20, 22);
    m_title->SetSize(756, 23);
    m_title->SetFont("helv22b.fnt");
    m_title->SetColor(kTitleColour);
    m_title->SetVisible(true);
    AddChildBack(m_title);

    m_tabs = new TabBar("tabbar");
    m_tabs->MoveTo(20, 45);
    m_tabs->SetSize(756, kTabBarHeight);
    m_tabs->SetTextColor(kTabText);
    m_tabs->SetHighlightColor(kTabHighlight);
    m_tabs->SetBackground(kTabBackground);
    for (const char* tab : kOptionTabs) {
        m_tabs->AddTab(tab);
    }
    m_tabs->SelectTab(0);
    m_tabs->SetVisible(true);
    AddChildBack(m_tabs);

    m_back = new Button("back", nullptr, "optexit_up.jpg", "optexit_dn.jpg");
    m_back->MoveTo(690, 544);
    m_back->SetVisible(true);
    AddChildBack(m_back);

    // Read must come before the hires check, which tests the value just read. Switching the option
    // off marks the settings changed, so MustShowOptions asks for the screen.
    Read();
    if (!skipHiresCheck && m_settings.hiresTextures && !HiresArchiveAvailable()) {
        m_settings.hiresTextures = false;
        m_changedAtLoad = true;
    }
    OpenTab(kOptionTabs[0]);
}

bool OptionsScreen::Read() {
    m_fileRead = ReadGameConfig(m_configPath, m_settings);
    return m_fileRead;
}

bool OptionsScreen::Write() {
    if (WriteGameConfig(m_configPath, m_settings, m_write)) {
        m_saveFailures = 0;
        m_changedAtLoad = false;
        OptionsSavedMemo memo(this);
        ReportToParent(memo);
        return true;
    }
    // The settings in memory stay as they are: the player can try again.
    auto* box = new GadgetMessageBox("msgbox", "dialog.jpg");
    box->SetMessage(kSaveFailedText);
    // The count resets only on success, so Back can quit after kMaxSaveFailures (2) failures in a
    // row.
    ++m_saveFailures;
    return false;
}

bool OptionsScreen::MigrateControlMode() {
    if (m_settings.mouseControlMode != kMouseArcadeNoPhysics) {
        return false;
    }
    m_settings.mouseControlMode = kMouseArcadeTurnLimits;
    // The mode changes in memory whether or not the write succeeds; a failed write counts like any
    // other.
    Write();
    return true;
}

void OptionsScreen::Back() {
    if (Write()) {
        OptionDoneMemo memo(this);
        ReportToParent(memo);
    } else if (m_saveFailures >= kMaxSaveFailures) {
        if (GameApplication* app = GameApplication::Instance()) {
            app->Quit();
        }
    }
}

bool OptionsScreen::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (source == nullptr) {
        return false;
    }
    // Only memos whose source is a tab in this screen's own tab bar switch the page.
    if (memo.IsA(TabSelectMemo::kTypeName) && source->Parent() == m_tabs) {
        OpenTab(static_cast<TabSelectMemo&>(memo).Text());
        return true;
    }
    if (memo.IsA(ClickMemo::kTypeName) && source == m_back) {
        Back();
        return true;
    }
    return false;
}

void OptionsScreen::OpenTab(std::string_view name) {
    ClosePage();
    for (const TabPage& tab : kTabPages) {
        // Case is ignored, so the bar's "Video" matches "video".
        if (EqualsNoCase(name, tab.name)) {
            m_page = BuildPage(tab.kind);
            return;
        }
    }
    // An unknown name leaves no page open, because ClosePage has already run.
    ShowHelpTopic(name);
}

void OptionsScreen::ClosePage() {
    if (m_page != nullptr) {
        // Reset to null so a later ClosePage or CurrentPage does not reach the destroyed page.
        m_page->Destroy();
        m_page = nullptr;
    }
}

OptionPage* OptionsScreen::BuildPage(OptionPageKind kind) {
    auto* page = new OptionPage(kind, m_settings);
    page->MoveTo(kPageArea.left, kPageArea.top);
    page->SetSize(kPageArea.Width(), kPageArea.Height());
    page->SetVisible(true);
    AddChildBack(page);
    return page;
}

bool OptionsScreen::ShowHelpTopic(std::string_view /*name*/) {
    // The help topics are not read yet: no tab names one.
    return false;
}

} // namespace vt2
