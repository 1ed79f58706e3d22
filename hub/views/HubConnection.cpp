#include "hub/views/HubConnection.h"

#include "hub/core/HubApplication.h"
#include "hub/download/DownloadClient.h"
#include "hub/views/ClanManage.h"
#include "hub/views/DownloadPopup.h"
#include "hub/views/Games.h"
#include "hub/views/HubRoot.h"
#include "hub/views/Planet.h"
#include "hub/views/PowerMap.h"

namespace vt2 {

namespace {

// The games list of the screen on display (null while there is none).
VT2HGames* GamesList() {
    VT2HRoot* root = CurrentHubRoot();
    Gadget* list = root != nullptr ? root->FindGadget(VT2HGames::kName, VT2HGames::kTypeName) : nullptr;
    return static_cast<VT2HGames*>(list);
}

} // namespace

HubConnection::HubConnection(HubApplication& hub, std::string endpoint, std::string brand,
                             DownloadClient* downloads)
    : HubCoreConnection(hub, std::move(endpoint), std::move(brand)), m_downloads(downloads) {}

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

void HubConnection::ClearGames() {
    if (VT2HGames* list = GamesList()) {
        list->ClearGames();
    }
}

void HubConnection::UpdateGame(int number, int type, const TeamCount (&teams)[4], std::string_view stateText,
                               std::string_view typeText, int seconds) {
    if (VT2HGames* list = GamesList()) {
        list->UpdateGame(number, type, teams, stateText, typeText, seconds);
    }
}

void HubConnection::RemoveGame(int number) {
    if (VT2HGames* list = GamesList()) {
        list->RemoveGame(number);
    }
}

void HubConnection::SelectGame(int game, int team) {
    if (VT2HGames* list = GamesList()) {
        list->SelectGame(game, team);
    }
}

// ---------------------------------------------------------------------------
// Planet view and power map

namespace {

VT2HPlanet* FindPlanet() {
    VT2HRoot* root = CurrentHubRoot();
    return root != nullptr ? static_cast<VT2HPlanet*>(root->FindGadget("Planet", VT2HPlanet::kTypeName))
                           : nullptr;
}

// The power map takes the place of the game information pane whenever the
// server sends it something.
PowerMap* ShowPowerMap() {
    VT2HRoot* root = CurrentHubRoot();
    if (root == nullptr) {
        return nullptr;
    }
    auto* map = static_cast<PowerMap*>(root->FindGadget("powerMap", PowerMap::kTypeName));
    if (map == nullptr) {
        return nullptr;
    }
    if (Gadget* gameInfo = root->FindGadget("GameInfo")) {
        gameInfo->SetVisible(false);
    }
    map->SetVisible(true);
    return map;
}

} // namespace

void HubConnection::ClearCities() {
    if (VT2HPlanet* planet = FindPlanet()) {
        planet->ClearCities();
    }
}

void HubConnection::UpdateCity(int id, std::string_view name, int players, int value, int longitude,
                               int polar) {
    if (VT2HPlanet* planet = FindPlanet()) {
        planet->UpdateCity(id, name, players, value, longitude, polar);
    }
}

void HubConnection::SelectCityAndMap(int id, int map) {
    HubCoreConnection::SelectCityAndMap(id, map);
    if (VT2HPlanet* planet = FindPlanet()) {
        planet->SelectCity(id);
    }
}

void HubConnection::SetHomeCity(int id) {
    if (VT2HPlanet* planet = FindPlanet()) {
        planet->SetHomeCity(id);
    }
}

void HubConnection::RemoveCity(int id) {
    if (VT2HPlanet* planet = FindPlanet()) {
        planet->RemoveCity(id);
    }
}

void HubConnection::Mbm(std::string_view image) {
    if (PowerMap* map = ShowPowerMap()) {
        map->SetBitmap(image);
    }
}

void HubConnection::SetMgS(std::span<const uint8_t> values) {
    if (PowerMap* map = ShowPowerMap()) {
        map->SetOwners(values);
    }
}

void HubConnection::SetMgR(std::span<const uint8_t> values) {
    if (PowerMap* map = ShowPowerMap()) {
        map->SetStrengths(values);
    }
}

void HubConnection::MPC() {
    if (PowerMap* map = ShowPowerMap()) {
        map->ClearPods();
    }
}

void HubConnection::MPA(int id, int x, int y, int team) {
    if (PowerMap* map = ShowPowerMap()) {
        map->SetPod(id, x, y, team);
    }
}

void HubConnection::MPD(int id) {
    if (PowerMap* map = ShowPowerMap()) {
        map->RemovePod(id);
    }
}

void HubConnection::MPX(int id) {
    if (PowerMap* map = ShowPowerMap()) {
        map->MarkPod(id);
    }
}

void HubConnection::DownloadFile(std::string_view name, uint32_t size, uint32_t checksum) {
    if (m_downloads != nullptr) {
        m_downloads->CheckDownloadFile(name, size, checksum);
    }
}

void HubConnection::DownloadServer(std::string_view localName, std::string_view requestName) {
    if (m_downloads == nullptr) {
        return;
    }
    // The screen's download pop-up shows the queue and reports each file;
    // without a screen (a game is running) the client reports on its own.
    if (VT2HRoot* root = CurrentHubRoot()) {
        DownloadPopup::AddDownload(*root, *m_downloads, Hub().Files(), localName, requestName);
    } else {
        m_downloads->Enqueue(localName, requestName);
    }
}

// ---------------------------------------------------------------------------
// Main screen: filter combos, information panes, canvases and the pop-up

void HubConnection::Rcc() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->FilterComboClear("rules");
    }
}

void HubConnection::Rca(std::string_view text) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->FilterComboAdd("rules", text);
    }
}

void HubConnection::Rcs(std::string_view text) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->FilterComboSelect("rules", text);
    }
}

void HubConnection::Lcc() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->FilterComboClear("level");
    }
}

void HubConnection::Lca(std::string_view text) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->FilterComboAdd("level", text);
    }
}

void HubConnection::Lcs(std::string_view text) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->FilterComboSelect("level", text);
    }
}

void HubConnection::InfoClear(int /*level*/) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowInformationPane("Info");
    }
}

void HubConnection::DualClear(int /*count*/, int /*level1*/, int /*level2*/) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowInformationPane("DualInfo");
    }
}

void HubConnection::TabClear(int /*count*/, int /*level1*/, int /*level2*/) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowInformationPane("TabInfo");
    }
}

void HubConnection::CanvasClear(CanvasPane pane) {
    VT2HRoot* root = CurrentHubRoot();
    if (root == nullptr) {
        return;
    }
    switch (pane) {
    case CanvasPane::CanvasInfo:
        root->ShowCanvasInfo(false);
        break;
    case CanvasPane::GameInfo:
        root->ShowGameInfo();
        break;
    case CanvasPane::PopupInfo:
        if (Gadget* popup = root->FindPane("PopupInfo")) {
            popup->SetVisible(true);
        }
        break;
    }
}

void HubConnection::PopupPlace(int x, int y, int width, int height) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->PopupPlace(x, y, width, height);
    }
}

void HubConnection::PopupHide() {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->PopupHide();
    }
}

// ---------------------------------------------------------------------------
// Clan management

namespace {

ClanManage* FindClanManage() {
    VT2HRoot* root = CurrentHubRoot();
    return root != nullptr
               ? static_cast<ClanManage*>(root->FindGadget(ClanManage::kName, ClanManage::kTypeName))
               : nullptr;
}

} // namespace

void HubConnection::ShowClanManage() {
    if (ClanManage* dialog = FindClanManage()) {
        dialog->Open();
    }
}

void HubConnection::AddApplicant(std::string_view name) {
    if (ClanManage* dialog = FindClanManage()) {
        dialog->AddApplicant(name);
    }
}

} // namespace vt2
