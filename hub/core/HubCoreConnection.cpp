/*
 * Handles the session callbacks that concern the application itself and forwards each one to the
 * HubApplication. These cover city and map choice, the game client, line styles and combo lists,
 * archives, the exit, the datagram probe and the local file registry. None of them touch a screen,
 * and the class keeps no state beyond the application reference. Derived classes reach the same
 * application through the protected Hub accessor.
 */
#include "hub/core/HubCoreConnection.h"

#include "hub/core/HubApplication.h"
#include "net/DatagramProbe.h"

namespace vt2 {

HubCoreConnection::HubCoreConnection(HubApplication& hub, std::string endpoint, std::string brand)
    : HubSession(std::move(endpoint), std::move(brand)), m_hub(hub) {}

// A map of -1 opens no city map, but the selected city is set in every case.
void HubCoreConnection::SelectCityAndMap(int id, int map) {
    if (map != -1) {
        m_hub.OpenCityMap(map);
    }
    m_hub.SetSelectedCity(id);
}

bool HubCoreConnection::LaunchGame(std::string_view host, std::string_view port, std::string_view key,
                                   int city) {
    return m_hub.LaunchGame(host, port, key, city);
}

// The descriptors go on as the same view; the application parses each into an item and replaces
// any style already under that name.
void HubCoreConnection::DefineTabStyle(std::string_view name, Fields fields) {
    m_hub.DefineTabStyle(name, fields);
}

void HubCoreConnection::ComboListAdd(std::string_view list, std::string_view item) {
    m_hub.ComboListAdd(list, item);
}

void HubCoreConnection::ComboListRemove(std::string_view list, std::string_view item) {
    m_hub.ComboListRemove(list, item);
}

void HubCoreConnection::ComboListClear(std::string_view list) {
    m_hub.ComboListClear(list);
}

void HubCoreConnection::OpenPageAndQuit(std::string_view address) {
    m_hub.OpenPageAndQuit(address);
}

void HubCoreConnection::SetExitMessage(std::string_view message) {
    m_hub.SetExitMessage(message);
}

void HubCoreConnection::SetIoFlag(bool on) {
    m_hub.SetIoFlag(on);
}

void HubCoreConnection::MountArchive(std::string_view name) {
    m_hub.MountArchive(name);
}

void HubCoreConnection::UnmountArchive(std::string_view name) {
    m_hub.UnmountArchive(name);
}

void HubCoreConnection::UnmountAllArchives() {
    m_hub.UnmountAllArchives();
}

void HubCoreConnection::ServerDisconnected() {
    m_hub.ServerDisconnected();
}

// The server's message becomes the exit text before the exit is requested with flag 1, so it is in
// place for what the exit shows.
void HubCoreConnection::ServerKilled(std::string_view message) {
    m_hub.SetExitMessage(message);
    m_hub.RequestExit(1);
}

// Without a probe the target is dropped, not stored for a later probe.
void HubCoreConnection::SetTarget(std::string_view endpoint) {
    if (DatagramProbe* probe = m_hub.Probe()) {
        probe->SetTarget(std::string(endpoint));
    }
}

// A request made while there is no probe does nothing, so no answer ever comes back for it.
void HubCoreConnection::Request(std::string_view name, int expected, int parameter, int timeoutMs) {
    if (DatagramProbe* probe = m_hub.Probe()) {
        probe->Request(std::string(name), expected, parameter, timeoutMs);
    }
}

std::string HubCoreConnection::GetSessionKey() {
    return m_hub.SessionKey();
}

void HubCoreConnection::ShowSignUp(std::string_view text) {
    m_hub.ShowSignUp(text);
}

bool HubCoreConnection::TakeTrainingFlag() {
    return m_hub.TakeTrainingFlag();
}

// The file's name, size and checksum go to the application's file registry, which does the check
// and the reporting.
void HubCoreConnection::CheckAndReport(std::string_view file, uint32_t size, uint32_t checksum) {
    m_hub.Files().CheckAndReport(file, size, checksum);
}

// The next three calls all reach the same file registry, tied together by the transfer key given
// here.
void HubCoreConnection::OpenForWrite(std::string_view fileName, std::string_view transferKey) {
    m_hub.Files().OpenForWrite(fileName, transferKey);
}

// The bytes are passed on as a view and not kept here; the registry must use them before this call
// returns.
void HubCoreConnection::WriteData(std::string_view transferKey, std::span<const uint8_t> bytes) {
    m_hub.Files().WriteData(transferKey, bytes);
}

void HubCoreConnection::CloseFile(std::string_view transferKey) {
    m_hub.Files().CloseFile(transferKey);
}

} // namespace vt2
