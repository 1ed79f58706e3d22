/*
 * Receives the hub server's session callbacks and forwards each one, either to the hub's root
 * gadget for what the player sees or to the HubApplication for settings, archives, the game
 * client, the probe and the exit. It keeps no state beyond the application reference, so each
 * override is a single forward. Calls aimed at the root do nothing while the hub has no root. The
 * application must outlive the connection.
 */
#pragma once

// The hub's side of the session: every message the server sends lands here
// and goes on to the application or the screen that shows it.

#include "hub/protocol/GameProto.h"

namespace vt2 {

class HubApplication;

class HubConnection : public HubSession {
public:
    // The endpoint and brand go unchanged to the HubSession base; hub is held by reference and not
    // owned.
    HubConnection(HubApplication& hub, std::string endpoint, std::string brand);

    void ShowRegistrationText(std::string_view message) override;
    void ShowSignIn() override;
    void LoginDone() override;
    void LoginFailed(std::string_view message) override;
    void RegistrationDone(std::string_view text) override;
    void SelectCityAndMap(int id, int map) override;
    bool LaunchGame(std::string_view host, std::string_view port, std::string_view key, int city) override;
    void AddChatText(std::string_view speaker, std::string_view text) override;
    void AddChatText(std::string_view text) override;
    void ClearChat() override;
    void DefineTabStyle(std::string_view name, Fields fields) override;
    void ComboListAdd(std::string_view list, std::string_view item) override;
    void ComboListRemove(std::string_view list, std::string_view item) override;
    void ComboListClear(std::string_view list) override;
    void OpenPageAndQuit(std::string_view address) override;
    void SetExitMessage(std::string_view message) override;
    void SetIoFlag(bool on) override;
    void MountArchive(std::string_view name) override;
    void UnmountArchive(std::string_view name) override;
    void UnmountAllArchives() override;
    void ServerDisconnected() override;
    void ServerKilled(std::string_view message) override;
    void SetTarget(std::string_view endpoint) override;
    void Request(std::string_view name, int expected, int parameter, int timeoutMs) override;
    std::string GetSessionKey() override;
    void ShowSignUp(std::string_view text) override;
    bool TakeTrainingFlag() override;

private:
    // Not owned; every override reaches the application or its root through it.
    HubApplication& m_hub;
};

} // namespace vt2
