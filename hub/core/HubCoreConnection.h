#pragma once

// The hub's side of the session for what the application itself does with
// the server's messages: the session key, line styles and combo lists,
// archives and city maps, the game client, the datagram probe, the exit
// message and the end of the connection. The screens derive from it for
// what they show; on its own it ignores everything else.

#include "hub/protocol/GameProto.h"

namespace vt2 {

class HubApplication;

class HubCoreConnection : public HubSession {
public:
    HubCoreConnection(HubApplication& hub, std::string endpoint, std::string brand);

    void SelectCityAndMap(int id, int map) override;
    bool LaunchGame(std::string_view host, std::string_view port, std::string_view key, int city) override;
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

protected:
    HubApplication& Hub() const { return m_hub; }

private:
    HubApplication& m_hub;
};

} // namespace vt2
