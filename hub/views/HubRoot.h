#pragma once

// The hub's root gadget and its main screen. The root hosts every screen of
// the hub: the sign-in dialog until the player is in, then the main screen
// (background, the four bottom buttons, the planet view with the two filter
// combos, the games list, the chat output and input, the information panes,
// the three server-laid-out canvases, the power map, the clan panel, the
// seven side buttons, the sign-up banner and the options screen), with the
// call-sign dialog, the exit dialog and notices over it. It switches panes on
// the session's behalf and turns the player's clicks, filter choices and chat
// lines into session requests.
//
// A new root is built after every game, so everything here is rebuilt from
// the session's state; what must outlive a root is kept in HubScreenMemory.

#include "framework/Image.h"
#include "framework/RootGadget.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class Button;
class CallSignDialog;
class ComboBox;
class ExitDialog;
class OptionsScreen;
class SignInDialog;
class TextInput;

// What the screens remember from one root to the next (they last as long as
// the process's application).
struct HubScreenMemory {
    // The display setting goes to the server once per run, however often the
    // main screen is rebuilt.
    bool displaySettingReported = false;
};

// A chat input line split into a local command and its argument: the command
// runs up to the first blank or "=", the argument starts after the run of
// blanks and "=" that follows it. The line is cut at its first CR or LF.
struct ChatCommand {
    std::string command; // lower case
    std::string argument;
};
ChatCommand SplitChatCommand(std::string_view line);

class VT2HRoot : public RootGadget {
public:
    static constexpr const char kTypeName[] = "VT2HRoot";

    // Where the main screen puts things (screen coordinates).
    static constexpr Rect kChatArea{253, 185, 774, 475};
    static constexpr Rect kChatAreaBelowSignUp{253, 205, 774, 475};
    static constexpr Rect kSignUpArea{253, 185, 774, 205};
    // The chat input well (before the main screen: the connection's state).
    static constexpr Rect kChatInputArea{254, 507, 775, 525};
    static constexpr Rect kInformationArea{255, 28, 694, 157};
    static constexpr Rect kPlanetArea{27, 27, 217, 217};
    static constexpr Rect kPowerMapArea{21, 349, 214, 542};
    static constexpr int kChatInputLimit = 256;
    static constexpr int kChatHistory = 32;
    static constexpr int kSideButtons = 7;
    // The information panes share one place; one shows at a time.
    static constexpr const char* kInformationPanes[] = {"Info", "DualInfo", "TabInfo", "CanvasInfo"};

    // memory: what outlives this root (null: a root of its own, as in tests).
    VT2HRoot(int width, int height, HubScreenMemory* memory = nullptr);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || RootGadget::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void Tick(uint32_t elapsedMs) override;
    bool HandleMemo(GadgetMemo& memo) override;

    // Builds the main screen (once; a second call does nothing).
    void ShowMainScreen();
    bool OnMainScreen() const { return m_mainScreen; }
    // The sign-in dialog: opened when the server asks for a sign-in, told
    // when it is refused, and replaced by the main screen when it succeeds.
    // A refusal with no dialog open (a session key the server did not take)
    // opens it, so the player sees why and can sign in with an account.
    void ShowSignIn();
    void LoginFailed(std::string_view text);
    void LoginDone();
    SignInDialog* FindSignInDialog();
    // The call-sign dialog over the main screen; while it is open the main
    // screen's panes ignore the pointer.
    void RegistrationNeeded();
    void ShowRegistrationText(std::string_view text);
    void RegistrationFailed();
    void RegistrationDone(std::string_view text);
    CallSignDialog* FindCallSignDialog();

    // The chat output.
    void AddChatText(std::string_view speaker, std::string_view text);
    // A line in one of the server's line styles.
    void AddChatLine(std::string_view style, const std::vector<std::string>& fields);
    void ClearChat();
    // Each chat line as text ("[Ann] hi \n"), oldest first.
    std::vector<std::string> ChatLines() const;
    // Writes the chat to a file; false when it cannot be written.
    bool CaptureChat(const std::string& fileName);
    // Scrolls the chat a page back (Page Up, pages < 0) or forward.
    void ScrollChat(int pages);

    // Shows the exit dialog (replacing one that is open) as the modal gadget;
    // the panes under it stop taking the pointer until it is cancelled.
    void ShowExitDialog(const std::string& message, int flag);
    // Cancel in the exit dialog: the dialog goes.
    void ExitCancelled();
    // A notice with an Okay button over the screen (not modal).
    void ShowNotice(const std::string& message);
    // The sign-up banner over the chat: created, relabelled or (empty text)
    // removed; the chat output makes room for it.
    void ShowSignUp(std::string_view text);

    // Information panes: the one named is shown and the others hidden.
    // "CanvasInfo" goes to the front and is cleared; wholeScreen makes it
    // cover the screen, otherwise it takes the information place and the
    // chat input gets the keyboard.
    void ShowInformationPane(const char* name);
    void ShowCanvasInfo(bool wholeScreen);
    // "GameInfo" and "powerMap" share a place; showing one hides the other.
    // Showing the game information empties the power map's sectors.
    void ShowGameInfo();
    void ShowPowerMap();
    // The pop-up canvas, placed in per cent of the screen, and hidden.
    void PopupPlace(int x, int y, int width, int height);
    void PopupHide();
    // The panes of the main screen by name (the side button "Info" is not
    // the information pane "Info"); null before the main screen.
    Gadget* FindPane(const char* name);

    // The "level" and "rules" filter combos, as the server fills them.
    void FilterComboClear(const char* combo);
    void FilterComboAdd(const char* combo, std::string_view text);
    void FilterComboSelect(const char* combo, std::string_view text);

    // The options screen was saved: the hub's window choice goes to the
    // registry and the display setting to the server.
    void OptionsSaved(bool windowed);
    // Sends the options' high-resolution choice to the session ("hires").
    void ReportDisplaySetting();
    // The options screen of the main screen (null before it).
    OptionsScreen* FindOptionsScreen() const { return m_optionsScreen; }

    Button* SideButton(int index) const { return m_sideButtons[static_cast<size_t>(index)]; }
    Button* PlayButton() const { return m_play; }
    Button* ExitButton() const { return m_exit; }
    Button* OptionsButton() const { return m_options; }
    Button* ObserveButton() const { return m_observe; }
    ComboBox* LevelCombo() const { return m_level; }
    ComboBox* RulesCombo() const { return m_rules; }
    TextInput* ChatInput() const { return m_chatInput; }
    Button* SignUpBanner();

private:
    // Building the main screen, group by group.
    void CreateBackground();
    void CreateBottomButtons();
    void CreatePlanetAndFilters();
    void CreateGamesList();
    void CreateChatInput();
    void CreateChatOutput();
    void CreateInformationPanes();
    void CreateCanvases();
    void CreateGameInfoAndPowerMap();
    void CreateClanManage();
    void CreateSideButtons();
    void CreateOptionsScreen();
    // Puts a new part of the main screen in front of the one built before it
    // (and behind any dialog already open).
    template <typename T>
    T* Stack(T* gadget, int x, int y, int width, int height, bool shown);

    // Start-up checks of the options screen (a missing "game.cfg" opens it).
    void CheckOptionsAtStart();
    // The options screen's high-resolution textures choice.
    bool OptionsHighResolution() const;
    // The Options and Help buttons: the options screen, at its help page for Help.
    void OpenOptionsScreen(bool help);
    // The options screen's "OptionDoneMemo" (it closes) and "OptionsSavedMemo".
    bool HandleOptionsMemo(GadgetMemo& memo);

    // The player's actions.
    void ChatLineEntered(const std::string& line);
    void PlayPressed(bool observe);
    void SideButtonPressed(const Button* button);

    // What the exit dialog keeps from the pointer while it is open.
    void SetMainPanesPointerEnabled(bool enabled);
    void PlaceChatOutput();
    std::string StatusText() const;

    HubScreenMemory m_ownMemory;
    HubScreenMemory* m_memory;
    std::unique_ptr<Image> m_background;
    bool m_mainScreen = false;
    std::string m_status;
    Gadget* m_stackTop = nullptr;

    Button* m_play = nullptr;
    Button* m_exit = nullptr;
    Button* m_options = nullptr;
    Button* m_observe = nullptr;
    ComboBox* m_level = nullptr;
    ComboBox* m_rules = nullptr;
    TextInput* m_chatInput = nullptr;
    std::array<Button*, kSideButtons> m_sideButtons{};
    OptionsScreen* m_optionsScreen = nullptr;
};

// The application's root gadget when it is the hub's (null otherwise: no
// display, or a root of another kind).
VT2HRoot* CurrentHubRoot();

} // namespace vt2
