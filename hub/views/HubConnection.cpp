#include "hub/views/HubConnection.h"

#include "hub/core/HubApplication.h"
#include "hub/views/HubRoot.h"

namespace vt2 {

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

} // namespace vt2
