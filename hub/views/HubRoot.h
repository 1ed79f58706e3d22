#pragma once

// The hub's root gadget. Until the full main screen is built it shows the
// screen's background, the chat output pane ("ChatOut"), the connection
// state in the input well, the sign-in dialog when the server asks
// for a sign-in, the call-sign dialog, and the exit dialog.

#include "framework/Image.h"
#include "framework/RootGadget.h"

#include <memory>
#include <string>
#include <string_view>

namespace vt2 {

class CallSignDialog;
class ExitDialog;
class SignInDialog;

class VT2HRoot : public RootGadget {
public:
    static constexpr const char kTypeName[] = "VT2HRoot";
    // The chat output pane and the input well of the main screen.
    static constexpr Rect kChatArea{253, 185, 774, 475};
    static constexpr Rect kStatusArea{254, 507, 775, 525};
    static constexpr Rect kExitButton{704, 543, 788, 586};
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
    // Shows the exit dialog (replacing one that is open) as the modal gadget.
    void ShowExitDialog(const std::string& message, int flag);
    void ShowSignUp(std::string_view text);

private:
    std::string StatusText() const;
    void AddGamesList();
    // The chat output pane, where the main screen has it.
    void AddChatOutput();
    // The planet view and the (hidden) power map of the main screen.
    void AddCampaignViews();

    std::unique_ptr<Image> m_background;
    std::unique_ptr<Image> m_exitPicture;
    bool m_mainScreen = false;
    std::string m_status;
};

// The application's root gadget when it is the hub's (null otherwise: no
// display, or a root of another kind).
VT2HRoot* CurrentHubRoot();

} // namespace vt2
