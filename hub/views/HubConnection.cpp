#include "hub/views/HubConnection.h"

#include "hub/core/HubApplication.h"
#include "hub/views/HubRoot.h"

namespace vt2 {

HubConnection::HubConnection(HubApplication& hub, std::string endpoint, std::string brand)
    : HubCoreConnection(hub, std::move(endpoint), std::move(brand)) {}

void HubConnection::ShowRegistrationText(std::string_view message) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowSignIn(message);
    }
}

void HubConnection::ShowSignIn() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowSignIn({});
    }
}

void HubConnection::LoginDone() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowMainScreen();
    }
}

void HubConnection::LoginFailed(std::string_view message) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowSignIn(message);
    }
}

void HubConnection::RegistrationDone(std::string_view /*text*/) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowMainScreen();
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

} // namespace vt2
