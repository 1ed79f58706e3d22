#include "hub/views/HubConnection.h"

#include "hub/core/HubApplication.h"
#include "hub/views/Games.h"
#include "hub/views/HubRoot.h"

namespace vt2 {

namespace {

// The games list of the screen on display (null while there is none).
VT2HGames* GamesList() {
    VT2HRoot* root = CurrentHubRoot();
    Gadget* list = root != nullptr ? root->FindGadget(VT2HGames::kName, VT2HGames::kTypeName) : nullptr;
    return static_cast<VT2HGames*>(list);
}

} // namespace

HubConnection::HubConnection(HubApplication& hub, std::string endpoint, std::string brand)
    : HubCoreConnection(hub, std::move(endpoint), std::move(brand)) {}

void HubConnection::ShowRegistrationText(std::string_view message) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowRegistrationText(message);
    }
}

void HubConnection::RegistrationNeeded() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->RegistrationNeeded();
    }
}

void HubConnection::RegistrationFailed() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->RegistrationFailed();
    }
}

void HubConnection::ShowSignIn() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowSignIn();
    }
}

void HubConnection::LoginDone() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->LoginDone();
    }
}

void HubConnection::LoginFailed(std::string_view message) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->LoginFailed(message);
    }
}

void HubConnection::RegistrationDone(std::string_view text) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->RegistrationDone(text);
    }
}

void HubConnection::AddChatText(std::string_view speaker, std::string_view text) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->AddChatText(speaker, text);
    }
}

void HubConnection::AddChatText(std::string_view text) {
    AddChatText({}, text);
}

void HubConnection::ClearChat() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ClearChat();
    }
}

void HubConnection::ClearGames() {
    if (VT2HGames* list = GamesList()) {
        list->ClearGames();
    }
}

void HubConnection::UpdateGame(int number, int type, const TeamCount (&teams)[4], std::string_view stateText,
                               std::string_view typeText, int seconds) {
    if (VT2HGames* list = GamesList()) {
        list->UpdateGame(number, type, teams, stateText, typeText, seconds);
    }
}

void HubConnection::RemoveGame(int number) {
    if (VT2HGames* list = GamesList()) {
        list->RemoveGame(number);
    }
}

void HubConnection::SelectGame(int game, int team) {
    if (VT2HGames* list = GamesList()) {
        list->SelectGame(game, team);
    }
}

} // namespace vt2
