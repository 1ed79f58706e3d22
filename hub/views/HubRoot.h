#pragma once

// The hub's root gadget. Until the full main screen is built it shows the
// screen's background, the server's chat and notices in the chat area, the
// connection state in the input well, the sign-in dialog when the server asks
// for a sign-in, the call-sign dialog, and the exit dialog.

#include "framework/Image.h"
#include "framework/RootGadget.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace vt2 {

class CallSignDialog;
class ExitDialog;
class OptionsScreen;
class SignInDialog;

class VT2HRoot : public RootGadget {
public:
    static constexpr const char kTypeName[] = "VT2HRoot";
    // The chat output area and the input well of the main screen.
    static constexpr Rect kChatArea{253, 185, 774, 475};
    static constexpr Rect kStatusArea{254, 507, 775, 525};
    static constexpr Rect kExitButton{704, 543, 788, 586};
    static constexpr size_t kMaxChatLines = 500;
    static constexpr Rect kPlanetArea{27, 27, 217, 217};
    static constexpr Rect kPowerMapArea{21, 349, 214, 542};

    VT2HRoot(int width, int height);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || RootGadget::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void Tick(uint32_t elapsedMs) override;
    void MouseUp(int x, int y, int buttons) override;
    bool HandleMemo(GadgetMemo& memo) override;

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
    void AddChatText(std::string_view speaker, std::string_view text);
    void ClearChat();
    const std::deque<std::string>& ChatLines() const { return m_chat; }
    // Shows the exit dialog (replacing one that is open) as the modal gadget.
    void ShowExitDialog(const std::string& message, int flag);
    void ShowSignUp(std::string_view text);
    // The options screen of the main screen (hidden until asked for): the
    // Options button shows it in front of everything, leaving it hides it.
    OptionsScreen* FindOptionsScreen();
    void ShowOptions();
    // A notice in a message dialog named "msg" at (100, 100).
    void ShowNotice(const std::string& text);

private:
    std::string StatusText() const;
    void AddGamesList();
    // The planet view and the (hidden) power map of the main screen.
    void AddCampaignViews();
    // The Options button and the options screen behind it (hidden).
    void AddOptions();
    // At start: the options before anything else when "game.cfg" is missing
    // or was changed while read; else the notice of a mouse mode moved on.
    void CheckOptions();
    bool HandleOptionsMemo(GadgetMemo& memo);
    // The options were saved: the hub follows the window choice and tells the
    // server whether it wants the high-resolution files.
    void OptionsSaved();

    std::unique_ptr<Image> m_background;
    std::unique_ptr<Image> m_exitPicture;
    std::deque<std::string> m_chat;
    bool m_mainScreen = false;
    std::string m_status;
};

// The application's root gadget when it is the hub's (null otherwise: no
// display, or a root of another kind).
VT2HRoot* CurrentHubRoot();

} // namespace vt2
