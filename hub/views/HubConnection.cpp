#include "hub/views/HubConnection.h"

#include "hub/core/HubApplication.h"
#include "hub/download/DownloadClient.h"
#include "hub/views/HubRoot.h"

namespace vt2 {

HubConnection::HubConnection(HubApplication& hub, std::string endpoint, std::string brand,
                             DownloadClient* downloads)
    : HubCoreConnection(hub, std::move(endpoint), std::move(brand)), m_downloads(downloads) {}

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

void HubConnection::DownloadFile(std::string_view name, uint32_t size, uint32_t checksum) {
    if (m_downloads != nullptr) {
        m_downloads->CheckDownloadFile(name, size, checksum);
    }
}

void HubConnection::DownloadServer(std::string_view localName, std::string_view requestName) {
    if (m_downloads != nullptr) {
        m_downloads->Enqueue(localName, requestName);
    }
}

} // namespace vt2
