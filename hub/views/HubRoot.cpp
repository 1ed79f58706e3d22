#include "hub/views/HubRoot.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Button.h"
#include "hub/core/HubApplication.h"
#include "hub/options/OptionsScreen.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/CallSignDialog.h"
#include "hub/views/ExitDialog.h"
#include "hub/views/Games.h"
#include "hub/views/MsgDialog.h"
#include "hub/views/Planet.h"
#include "hub/views/PowerMap.h"
#include "hub/views/SignInDialog.h"

namespace vt2 {

VT2HRoot* CurrentHubRoot() {
    const GameApplication* app = GameApplication::Instance();
    Gadget* root = app != nullptr ? app->Root() : nullptr;
    return root != nullptr && root->IsA(VT2HRoot::kTypeName) ? static_cast<VT2HRoot*>(root) : nullptr;
}

VT2HRoot::VT2HRoot(int width, int height) : RootGadget(width, height) {}

void VT2HRoot::ShowMainScreen() {
    if (SignInDialog* signIn = FindSignInDialog()) {
        signIn->Destroy();
    }
    m_mainScreen = true;
    if (CallSignDialog* callSign = FindCallSignDialog()) {
        callSign->Destroy();
    }
    AddGamesList();
    AddCampaignViews();
    AddOptions();
    CheckOptions();
    Invalidate(false);
}

void VT2HRoot::AddCampaignViews() {
    if (FindGadget("Planet") == nullptr) {
        auto* planet = new VT2HPlanet();
        AddChildBack(planet);
        planet->MoveTo(kPlanetArea.left, kPlanetArea.top);
        planet->SetSize(kPlanetArea.Width(), kPlanetArea.Height());
        planet->SetVisible(true);
    }
    if (FindGadget("powerMap") == nullptr) {
        // Shares its place with the game information pane; shown by the
        // server's power map messages.
        auto* map = new PowerMap();
        AddChildBack(map);
        map->MoveTo(kPowerMapArea.left, kPowerMapArea.top);
        map->SetSize(kPowerMapArea.Width(), kPowerMapArea.Height());
    }
}

void VT2HRoot::AddGamesList() {
    if (FindGadget(VT2HGames::kName, VT2HGames::kTypeName) != nullptr) {
        return;
    }
    auto* games = new VT2HGames();
    AddChildBack(games);
    games->MoveTo(22, 237);
    games->SetSize(189, 93);
    games->SetScrollSteps(10, 32);
    games->SetVisible(true);
}

SignInDialog* VT2HRoot::FindSignInDialog() {
    return static_cast<SignInDialog*>(FindGadget(SignInDialog::kName, SignInDialog::kTypeName));
}

void VT2HRoot::ShowSignIn() {
    SignInDialog* dialog = FindSignInDialog();
    if (dialog == nullptr) {
        dialog = new SignInDialog();
        AddChildFront(dialog);
    }
    dialog->Open();
}

void VT2HRoot::LoginFailed(std::string_view text) {
    if (FindSignInDialog() == nullptr) {
        ShowSignIn();
    }
    FindSignInDialog()->LoginFailed(text);
}

void VT2HRoot::LoginDone() {
    if (FindSignInDialog() != nullptr) {
        ShowMainScreen();
    }
}

namespace {

// What the call-sign dialog keeps from the pointer while it is open, and what
// it gives the pointer back to (the information panes among them, though they
// stay hidden until the session shows one).
constexpr const char* kBlockedWhileRegistering[] = {"ChatOut", "GamesListBox", "ChatInput", "Planet",
                                                    "HUB_Play_Button"};
constexpr const char* kReleasedAfterRegistering[] = {
    "ChatOut", "Info", "DualInfo", "TabInfo", "GamesListBox", "ChatInput", "Planet", "HUB_Play_Button"};
constexpr const char* kInformationPanes[] = {"Info", "DualInfo", "TabInfo", "CanvasInfo"};

} // namespace

CallSignDialog* VT2HRoot::FindCallSignDialog() {
    return static_cast<CallSignDialog*>(FindGadget(CallSignDialog::kName, CallSignDialog::kTypeName));
}

void VT2HRoot::RegistrationNeeded() {
    for (const char* pane : kInformationPanes) {
        if (Gadget* gadget = FindGadget(pane)) {
            gadget->SetVisible(false);
        }
    }
    for (const char* name : kBlockedWhileRegistering) {
        if (Gadget* gadget = FindGadget(name)) {
            gadget->SetPointerEnabled(false);
        }
    }
    CallSignDialog* dialog = FindCallSignDialog();
    if (dialog == nullptr) {
        dialog = new CallSignDialog();
        AddChildFront(dialog);
    }
    dialog->Open();
}

void VT2HRoot::ShowRegistrationText(std::string_view text) {
    if (CallSignDialog* dialog = FindCallSignDialog()) {
        dialog->SetMessage(text);
    }
}

void VT2HRoot::RegistrationFailed() {
    if (CallSignDialog* dialog = FindCallSignDialog()) {
        dialog->RegistrationFailed();
    }
}

void VT2HRoot::RegistrationDone(std::string_view /*text*/) {
    if (CallSignDialog* dialog = FindCallSignDialog()) {
        dialog->SetVisible(false);
        dialog->Destroy();
    }
    for (const char* name : kReleasedAfterRegistering) {
        if (Gadget* gadget = FindGadget(name)) {
            gadget->SetPointerEnabled(true);
        }
    }
    if (Gadget* chatInput = FindGadget("ChatInput")) {
        chatInput->Focus();
    }
}

void VT2HRoot::AddChatText(std::string_view speaker, std::string_view text) {
    std::string line = speaker.empty() ? std::string(text) : std::string(speaker) + ": " + std::string(text);
    m_chat.push_back(std::move(line));
    while (m_chat.size() > kMaxChatLines) {
        m_chat.pop_front();
    }
    InvalidateRect(kChatArea);
}

void VT2HRoot::ClearChat() {
    m_chat.clear();
    InvalidateRect(kChatArea);
}

void VT2HRoot::ShowExitDialog(const std::string& message, int flag) {
    if (Gadget* old = FindGadget("exit", ExitDialog::kTypeName)) {
        GameApplication::Instance()->RemoveModal(old);
        old->Destroy();
    }
    auto* dialog = new ExitDialog(message, flag != 0, [this](bool confirmed) {
        Gadget* self = FindGadget("exit", ExitDialog::kTypeName);
        GameApplication::Instance()->RemoveModal(self);
        if (confirmed) {
            HubApplication::Hub()->ConfirmExit();
        } else if (self != nullptr) {
            self->Destroy();
        }
    });
    AddChildFront(dialog);
    dialog->MoveTo(150, 150);
    dialog->SetSize(ExitDialog::kWidth, ExitDialog::kHeight);
    dialog->SetVisible(true);
    GameApplication::Instance()->PushModal(dialog);
}

OptionsScreen* VT2HRoot::FindOptionsScreen() {
    return static_cast<OptionsScreen*>(FindGadget("OptionsScreen", OptionsScreen::kTypeName));
}

void VT2HRoot::AddOptions() {
    if (FindGadget("HUB_Options_Button") == nullptr) {
        auto* button = new Button("HUB_Options_Button", "OPTIONS", "optionsup.jpg", "optionsdn.jpg");
        button->MoveTo(266, 544);
        button->SetVisible(true);
        AddChildBack(button);
    }
    if (FindOptionsScreen() == nullptr) {
        // Reads "game.cfg" as it is made; every rebuilt main screen (after
        // every game) reads it again.
        AddChildBack(new OptionsScreen("OptionsScreen", "options.jpg", "help.txt"));
    }
}

void VT2HRoot::CheckOptions() {
    OptionsScreen* options = FindOptionsScreen();
    if (options == nullptr) {
        return;
    }
    if (options->MustShowOptions()) {
        ShowOptions();
    } else if (options->MigrateControlMode()) {
        ShowNotice("Mouse Mode option set to Arcade style.");
    }
}

void VT2HRoot::ShowOptions() {
    if (OptionsScreen* options = FindOptionsScreen()) {
        AddChildFront(options);
        options->SetVisible(true);
    }
}

void VT2HRoot::ShowNotice(const std::string& text) {
    auto* dialog = new MsgDialog("msg", text);
    AddChildFront(dialog);
    dialog->MoveTo(100, 100);
    dialog->SetSize(MsgDialog::kWidth, MsgDialog::kHeight);
    dialog->SetVisible(true);
}

void VT2HRoot::OptionsSaved() {
    OptionsScreen* options = FindOptionsScreen();
    if (options == nullptr) {
        return;
    }
    HubApplication::WriteHubText("WindowHub", options->Settings().hubWindowed ? "1" : "0");
    const HubApplication* hub = HubApplication::Hub();
    if (HubSession* session = hub != nullptr ? hub->Session() : nullptr) {
        session->SetOption("hires", options->Settings().hiresTextures);
    }
}

bool VT2HRoot::HandleOptionsMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (memo.IsA(ClickMemo::kTypeName) && source != nullptr &&
        std::string_view(source->Name()) == "HUB_Options_Button") {
        ShowOptions();
        return true;
    }
    if (memo.IsA(OptionDoneMemo::kTypeName)) {
        if (OptionsScreen* options = FindOptionsScreen()) {
            options->SetVisible(false);
        }
        return true;
    }
    if (memo.IsA(OptionsSavedMemo::kTypeName)) {
        OptionsSaved();
        return true;
    }
    return false;
}

bool VT2HRoot::HandleMemo(GadgetMemo& memo) {
    return HandleOptionsMemo(memo) || RootGadget::HandleMemo(memo);
}

void VT2HRoot::ShowSignUp(std::string_view /*text*/) {
    InvalidateRect(kStatusArea);
}

std::string VT2HRoot::StatusText() const {
    const HubApplication* hub = HubApplication::Hub();
    const HubSession* session = hub != nullptr ? hub->Session() : nullptr;
    if (session == nullptr) {
        return "Not connected";
    }
    const std::string server = hub->Host() + ":" + hub->Port();
    switch (session->State()) {
    case SessionState::Created:
    case SessionState::AwaitingVersion:
        return "Connecting to " + server + "...";
    case SessionState::AwaitingLogin:
        return "Connected to " + server + " - waiting for sign-in";
    case SessionState::LoginSent:
        return "Signing in at " + server + "...";
    case SessionState::Ready:
        return "Signed in at " + server + (hub->SignUpText().empty() ? "" : " - " + hub->SignUpText());
    case SessionState::Playing:
    case SessionState::GameReturned:
        return "In battle";
    case SessionState::Disconnected:
        return "Server has disconnected";
    }
    return std::string();
}

void VT2HRoot::Tick(uint32_t /*elapsedMs*/) {
    std::string status = StatusText();
    if (status != m_status) {
        m_status = std::move(status);
        InvalidateRect(kStatusArea);
    }
}

void VT2HRoot::Draw(const Rect& clip) {
    if (!m_background) {
        m_background = LoadImage("hub.jpg");
    }
    if (m_background) {
        DrawImagePart(m_background.get(), clip.left, clip.top, clip.left, clip.top, clip.Width(),
                      clip.Height(), false);
    } else {
        SetColor(16, 24, 48);
        FillRect(clip.left, clip.top, clip.right, clip.bottom);
    }
    if (!m_mainScreen) {
        return;
    }
    if (clip.Intersects(kExitButton)) {
        if (!m_exitPicture) {
            m_exitPicture = LoadImage("hubexit.jpg");
        }
        if (m_exitPicture) {
            DrawImage(m_exitPicture.get(), kExitButton.left, kExitButton.top, false);
        }
    }
    if (clip.Intersects(kChatArea)) {
        Font(5).Use();
        const int lineHeight = FontHeight();
        int y = kChatArea.bottom - 4 - lineHeight;
        SetColor(200, 220, 240);
        const int room = kChatArea.Width() - 12;
        for (auto it = m_chat.rbegin(); it != m_chat.rend() && y >= kChatArea.top + 2; ++it) {
            int n = static_cast<int>(it->size());
            while (n > 0 && TextWidthN(*it, n) > room) {
                --n;
            }
            DrawTextN(kChatArea.left + 6, y, *it, n);
            y -= lineHeight;
        }
    }
    if (clip.Intersects(kStatusArea)) {
        Font(5).Use();
        SetColor(120, 200, 220);
        DrawText(kStatusArea.left + 4, kStatusArea.top + 2, m_status);
    }
}

void VT2HRoot::MouseUp(int x, int y, int buttons) {
    if (m_mainScreen && (buttons & 1) != 0 && kExitButton.Contains(x, y)) {
        HubApplication::Hub()->RequestExit(0);
    }
}

} // namespace vt2
