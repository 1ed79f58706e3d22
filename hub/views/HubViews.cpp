#include "hub/views/HubViews.h"

#include "hub/core/HubApplication.h"
#include "hub/views/DownloadPopup.h"
#include "hub/views/HubConnection.h"
#include "hub/views/HubRoot.h"

namespace vt2 {

HubViews::HubViews(HubApplication& hub)
    : m_hub(hub), m_downloadReports(hub.Files()), m_downloads(hub.Files()) {
    m_downloads.SetReporter(&m_downloadReports);
}

HubViews::~HubViews() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        if (DownloadPopup* popup = DownloadPopup::Find(*root)) {
            popup->ReleaseClient();
        }
    }
    m_downloads.SetReporter(nullptr);
}

Gadget* HubViews::CreateRoot(int width, int height) {
    auto* root = new VT2HRoot(width, height, &m_screenMemory);
    // With a key the server signs the player in at once; so does a game that
    // just ended (the I/O flag is set then).
    const HubSession* session = m_hub.Session();
    if (!m_hub.SessionKey().empty() || m_hub.IoFlag()) {
        root->ShowMainScreen();
    } else if (session != nullptr && session->State() == SessionState::AwaitingLogin) {
        root->ShowSignIn();
    }
    return root;
}

std::unique_ptr<HubSession> HubViews::CreateSession(std::string endpoint, std::string brand) {
    // The hub server's host and port are known by now.
    m_downloads.SetEndpoint(m_hub.FileServerEndpoint());
    return std::make_unique<HubConnection>(m_hub, std::move(endpoint), std::move(brand), &m_downloads);
}

bool HubViews::ShowExitDialog(const std::string& message, int flag) {
    VT2HRoot* root = CurrentHubRoot();
    if (root == nullptr) {
        return false;
    }
    root->ShowExitDialog(message, flag);
    return true;
}

void HubViews::ShowSignUp(std::string_view text) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowSignUp(text);
    }
}

} // namespace vt2
