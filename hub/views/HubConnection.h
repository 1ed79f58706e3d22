#pragma once

// The hub's side of the session for the screens: every message the server
// sends for something on screen lands here and goes on to the view that
// shows it; the application's own messages are handled by the base.

#include "hub/core/HubCoreConnection.h"

namespace vt2 {

class DownloadClient;

class HubConnection : public HubCoreConnection {
public:
    // Download orders go to the download client (none: they are ignored).
    HubConnection(HubApplication& hub, std::string endpoint, std::string brand,
                  DownloadClient* downloads = nullptr);

    void ShowRegistrationText(std::string_view message) override;
    void ShowSignIn() override;
    void LoginDone() override;
    void LoginFailed(std::string_view message) override;
    void RegistrationDone(std::string_view text) override;
    void AddChatText(std::string_view speaker, std::string_view text) override;
    void AddChatText(std::string_view text) override;
    void ClearChat() override;
    void DownloadFile(std::string_view name, uint32_t size, uint32_t checksum) override;
    void DownloadServer(std::string_view localName, std::string_view requestName) override;

private:
    DownloadClient* m_downloads;
};

} // namespace vt2
