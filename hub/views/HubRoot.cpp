#include "hub/views/HubRoot.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/ExitDialog.h"
#include "hub/views/Planet.h"
#include "hub/views/PowerMap.h"

namespace vt2 {

namespace {

// The sign-in panel until the sign-in screen with its fields exists: the
// panel's picture, the server's message and an exit button.
class SignInPanel : public Gadget {
public:
    static constexpr const char kTypeName[] = "SignIn";
    static constexpr Rect kExit{405, 213, 485, 241};

    SignInPanel() : Gadget("SignIn") {}
    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }

    void SetMessage(std::string_view message) {
        m_message = std::string(message);
        Invalidate(false);
    }

    void Draw(const Rect& clip) override {
        if (!m_picture) {
            m_picture = LoadImage("signin.jpg");
        }
        if (m_picture) {
            DrawImage(m_picture.get(), 0, 0, false);
        } else {
            SetColor(24, 32, 56);
            FillRect(clip.left, clip.top, clip.right, clip.bottom);
        }
        if (!m_exit) {
            m_exit = LoadImage("siexit.jpg");
        }
        if (m_exit) {
            DrawImage(m_exit.get(), kExit.left, kExit.top, false);
        }
        Font(5).Use();
        SetColor(255, 200, 64);
        int y = 200;
        const std::string text =
            m_message.empty() ? "This hub signs in with a session key: start it with /K=<key>." : m_message;
        for (const auto& line : WrapText(text, 200)) {
            DrawText(30, y, line);
            y += FontHeight();
        }
    }

    void MouseUp(int x, int y, int buttons) override {
        if ((buttons & 1) != 0 && kExit.Contains(x, y)) {
            HubApplication::Hub()->RequestExit(0);
        }
    }

private:
    std::string m_message;
    std::unique_ptr<Image> m_picture;
    std::unique_ptr<Image> m_exit;
};

} // namespace

VT2HRoot* CurrentHubRoot() {
    const GameApplication* app = GameApplication::Instance();
    Gadget* root = app != nullptr ? app->Root() : nullptr;
    return root != nullptr && root->IsA(VT2HRoot::kTypeName) ? static_cast<VT2HRoot*>(root) : nullptr;
}

VT2HRoot::VT2HRoot(int width, int height) : RootGadget(width, height) {}

void VT2HRoot::ShowMainScreen() {
    if (Gadget* panel = FindGadget("SignIn")) {
        panel->Destroy();
    }
    m_mainScreen = true;
    AddCampaignViews();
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

void VT2HRoot::ShowSignIn(std::string_view message) {
    auto* panel = static_cast<SignInPanel*>(FindGadget("SignIn", SignInPanel::kTypeName));
    if (panel == nullptr) {
        panel = new SignInPanel();
        AddChildFront(panel);
        panel->MoveTo((Width() - 496) / 2, (Height() - 277) / 2);
        panel->SetSize(496, 277);
        panel->SetVisible(true);
    }
    panel->SetMessage(message);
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
