#pragma once

// The hub's side of the session for the screens: every message the server
// sends for something on screen lands here and goes on to the view that
// shows it; the application's own messages are handled by the base.

#include "hub/core/HubCoreConnection.h"

namespace vt2 {

class HubConnection : public HubCoreConnection {
public:
    HubConnection(HubApplication& hub, std::string endpoint, std::string brand);

    void ShowRegistrationText(std::string_view message) override;
    void RegistrationNeeded() override;
    void RegistrationFailed() override;
    void ShowSignIn() override;
    void LoginDone() override;
    void LoginFailed(std::string_view message) override;
    void RegistrationDone(std::string_view text) override;
    void AddChatText(std::string_view speaker, std::string_view text) override;
    void AddChatText(std::string_view text) override;
    void ClearChat() override;

    // The games list.
    void ClearGames() override;
    void UpdateGame(int number, int type, const TeamCount (&teams)[4], std::string_view stateText,
                    std::string_view typeText, int seconds) override;
    void RemoveGame(int number) override;
    void SelectGame(int game, int team) override;
};

} // namespace vt2
