/*
 * Passes the hub server's session callbacks on to the rest of the hub. Screen changes (sign-in,
 * main screen, chat) go to the hub's root gadget when one exists and are dropped when none does.
 * Everything else (settings, archives, the game client, the datagram probe, the exit) goes to the
 * HubApplication held by reference.
 */
#include "hub/core/HubConnection.h"

#include "hub/core/HubApplication.h"
#include "hub/core/HubRoot.h"
#include "net/DatagramProbe.h"

namespace vt2 {

HubConnection::HubConnection(HubApplication& hub, std::string endpoint, std::string brand)
    : HubSession(std::move(endpoint), std::move(brand)), m_hub(hub) {}

// The registration text appears as the message of the sign-in screen; there is no separate
// registration view.
void HubConnection::ShowRegistrationText(std::string_view message) {
    if (VT2HRoot* root = m_hub.HubRoot()) {
        root->ShowSignIn(message);
    }
}

// An empty message brings up the sign-in screen with no text over it.
void HubConnection::ShowSignIn() {
    if (VT2HRoot* root = m_hub.HubRoot()) {
        root->ShowSignIn({});
    }
}

void HubConnection::LoginDone() {
    if (VT2HRoot* root = m_hub.HubRoot()) {
        root->ShowMainScreen();
    }
}

// A failed login goes back to the sign-in screen with the server's reason shown.
void HubConnection::LoginFailed(std::string_view message) {
    if (VT2HRoot* root = m_hub.HubRoot()) {
        root->ShowSignIn(message);
    }
}

// The text is ignored; like LoginDone, this only switches to the main screen.
void HubConnection::RegistrationDone(std::string_view /*text*/) {
    if (VT2HRoot* root = m_hub.HubRoot()) {
        root->ShowMainScreen();
    }
}

// A map of -1 means the city has no map to open, but the city is recorded as selected either way.
void HubConnection::SelectCityAndMap(int id, int map) {
    if (map != -1) {
        m_hub.OpenCityMap(map);
    }
    m_hub.SetSelectedCity(id);
}

bool HubConnection::LaunchGame(std::string_view host, std::string_view port, std::string_view key, int city) {
    return m_hub.LaunchGame(host, port, key, city);
}

void HubConnection::AddChatText(std::string_view speaker, std::string_view text) {
    if (VT2HRoot* root = m_hub.HubRoot()) {
        root->AddChatText(speaker, text);
    }
}

// Chat text without a speaker is the two-argument form with an empty speaker, so both paths reach
// the root the same way.
void HubConnection::AddChatText(std::string_view text) {
    AddChatText({}, text);
}

void HubConnection::ClearChat() {
    if (VT2HRoot* root = m_hub.HubRoot()) {
        root->ClearChat();
    }
}

// The descriptors are copied into owned strings before they reach the application, which parses
// each one into an item of the named style.
void HubConnection::DefineTabStyle(std::string_view name, Fields fields) {
    m_hub.DefineTabStyle(name, std::vector<std::string>(fields.begin(), fields.end()));
}

void HubConnection::ComboListAdd(std::string_view list, std::string_view item) {
    m_hub.ComboListAdd(list, item);
}

void HubConnection::ComboListRemove(std::string_view list, std::string_view item) {
    m_hub.ComboListRemove(list, item);
}

void HubConnection::ComboListClear(std::string_view list) {
    m_hub.ComboListClear(list);
}

void HubConnection::OpenPageAndQuit(std::string_view address) {
    m_hub.OpenPageAndQuit(address);
}

void HubConnection::SetExitMessage(std::string_view message) {
    m_hub.SetExitMessage(message);
}

void HubConnection::SetIoFlag(bool on) {
    m_hub.SetIoFlag(on);
}

void HubConnection::MountArchive(std::string_view name) {
    m_hub.MountArchive(name);
}

void HubConnection::UnmountArchive(std::string_view name) {
    m_hub.UnmountArchive(name);
}

void HubConnection::UnmountAllArchives() {
    m_hub.UnmountAllArchives();
}

void HubConnection::ServerDisconnected() {
    m_hub.ServerDisconnected();
}

// The server's message becomes the exit text, and the exit is requested with flag 1 rather than 0.
void HubConnection::ServerKilled(std::string_view message) {
    m_hub.SetExitMessage(message);
    m_hub.RequestExit(1);
}

// The probe may be absent; then the new target is dropped, not kept for later.
void HubConnection::SetTarget(std::string_view endpoint) {
    if (DatagramProbe* probe = m_hub.Probe()) {
        probe->SetTarget(std::string(endpoint));
    }
}

// Like SetTarget, a request made while there is no probe does nothing and gets no answer.
void HubConnection::Request(std::string_view name, int expected, int parameter, int timeoutMs) {
    if (DatagramProbe* probe = m_hub.Probe()) {
        probe->Request(std::string(name), expected, parameter, timeoutMs);
    }
}

// A copy of the key the application holds, so it stays valid after later changes there.
std::string HubConnection::GetSessionKey() {
    return m_hub.SessionKey();
}

void HubConnection::ShowSignUp(std::string_view text) {
    m_hub.ShowSignUp(text);
}

bool HubConnection::TakeTrainingFlag() {
    return m_hub.TakeTrainingFlag();
}

} // namespace vt2
