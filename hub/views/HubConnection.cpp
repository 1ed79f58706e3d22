/*
 * Passes each server message meant for the screen on to the view that shows it. Every handler
 * looks up the hub root on display through CurrentHubRoot, and from it the gadget it needs by
 * name: the games list, chat pane, planet, power map, an information pane, a canvas or the clan
 * dialog. When the root or that gadget is missing, the message is dropped without a word. The only
 * state kept here is the download client from the constructor. Gadgets are looked up afresh for
 * each message, so a main screen rebuilt after a game is found again.
 */
#include "hub/views/HubConnection.h"

#include "hub/core/HubApplication.h"
#include "hub/download/DownloadClient.h"
#include "hub/views/CanvasInfo.h"
#include "hub/views/ChatOut.h"
#include "hub/views/ClanManage.h"
#include "hub/views/DownloadPopup.h"
#include "hub/views/DualInfo.h"
#include "hub/views/Games.h"
#include "hub/views/HubRoot.h"
#include "hub/views/KeyList.h"
#include "hub/views/Planet.h"
#include "hub/views/PowerMap.h"
#include "hub/views/TabInfo.h"

namespace vt2 {

namespace {

// The games list of the screen on display (null while there is none).
VT2HGames* GamesList() {
    // The games list only exists once VT2HRoot::ShowMainScreen has built it, so this is null
    // during sign-in and registration too.
    VT2HRoot* root = CurrentHubRoot();
    Gadget* list = root != nullptr ? root->FindGadget(VT2HGames::kName, VT2HGames::kTypeName) : nullptr;
    return static_cast<VT2HGames*>(list);
}

} // namespace

// downloads may be null; DownloadFile and DownloadServer then do nothing at all.
HubConnection::HubConnection(HubApplication& hub, std::string endpoint, std::string brand,
                             DownloadClient* downloads)
    : HubCoreConnection(hub, std::move(endpoint), std::move(brand)), m_downloads(downloads) {}

// Registration and sign-in go straight to the root, which creates, finds and destroys the dialogs
// itself; each of these seven handlers is a no-op while another kind of root is on display.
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

// ---------------------------------------------------------------------------
// Chat

namespace {

// The chat output pane of the screen on display (null without a main screen).
ChatOut* ChatPane() {
    VT2HRoot* root = CurrentHubRoot();
    Gadget* pane = root != nullptr ? root->FindGadget(ChatOut::kName, ChatOut::kTypeName) : nullptr;
    return static_cast<ChatOut*>(pane);
}

} // namespace

void HubConnection::AddChatText(std::string_view speaker, std::string_view text) {
    if (ChatOut* chat = ChatPane()) {
        chat->AddChatText(speaker, text);
    }
}

// A line without a speaker is the two-argument form with an empty speaker view.
void HubConnection::AddChatText(std::string_view text) {
    AddChatText({}, text);
}

// The style and fields reach the chat pane unchanged; the pane decides how they are laid out.
void HubConnection::AddChatLine(std::string_view style, Fields fields) {
    if (ChatOut* chat = ChatPane()) {
        chat->AddChatLine(style, fields);
    }
}

void HubConnection::ClearChat() {
    if (ChatOut* chat = ChatPane()) {
        chat->ClearChat();
    }
}

// The four games-list handlers only forward; checking an unknown number or type is the list's job,
// as its own header describes.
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

// Game -1 clears the list's selection; a number the list does not hold is ignored there.
void HubConnection::SelectGame(int game, int team) {
    if (VT2HGames* list = GamesList()) {
        list->SelectGame(game, team);
    }
}

// ---------------------------------------------------------------------------
// Planet view and power map

namespace {

// Looked up by the name "Planet" plus the type, the same name the root's pane lists use to block
// and release the pointer.
VT2HPlanet* FindPlanet() {
    VT2HRoot* root = CurrentHubRoot();
    return root != nullptr ? static_cast<VT2HPlanet*>(root->FindGadget("Planet", VT2HPlanet::kTypeName))
                           : nullptr;
}

// The power map takes the place of the game information pane whenever the
// server sends it something.
PowerMap* ShowPowerMap() {
    // Every power-map message, even one that only clears pods, hides GameInfo and shows the map.
    // CanvasClear on the GameInfo pane reverses this and empties the map's owners and strengths.
    VT2HRoot* root = CurrentHubRoot();
    if (root == nullptr) {
        return nullptr;
    }
    auto* map = static_cast<PowerMap*>(root->FindGadget("powerMap", PowerMap::kTypeName));
    // Without a map the GameInfo pane is left as it is, and the caller gets null and drops its
    // message.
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

// The base class handles the message first, whether or not a screen is on display; only then is
// the city marked on the planet, if one is shown.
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

// Mbm, SetMgS and SetMgR hand over the whole picture, owner and strength bytes; the MP* handlers
// clear, set, remove or mark single pods by id.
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
    // Name, size and checksum go to the client's CheckDownloadFile untouched.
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
        // The pop-up is given the hub's file store as well as the client, so it can take over the
        // queueing that the else branch leaves to the client.
        DownloadPopup::AddDownload(*root, *m_downloads, Hub().Files(), localName, requestName);
    } else {
        m_downloads->Enqueue(localName, requestName);
    }
}

// ---------------------------------------------------------------------------
// Main screen: filter combos, information panes, canvases and the pop-up

void HubConnection::Rcc() {
    // "rules" and "level" are the names the root gives its two filter combos; Rc* and Lc* differ
    // only in that name.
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

namespace {

// The information panes by their names on the main screen (null before it).
template <typename T>
T* InformationPane(const char* name) {
    // FindPane searches only the root's direct children and skips dead ones. The IsA check makes
    // the static_cast sound: a pane of that name but another type gives null.
    VT2HRoot* root = CurrentHubRoot();
    Gadget* pane = root != nullptr ? root->FindPane(name) : nullptr;
    return pane != nullptr && pane->IsA(T::kTypeName) ? static_cast<T*>(pane) : nullptr;
}

CanvasInfo* Canvas(CanvasPane pane) {
    // All three canvas panes are CanvasInfo gadgets; only their names differ.
    switch (pane) {
    case CanvasPane::CanvasInfo:
        return InformationPane<CanvasInfo>("CanvasInfo");
    case CanvasPane::GameInfo:
        return InformationPane<CanvasInfo>("GameInfo");
    case CanvasPane::PopupInfo:
        return InformationPane<CanvasInfo>("PopupInfo");
    }
    // Reached only for a CanvasPane value outside the three cases, which yields no canvas.
    return nullptr;
}

// "DC" and "SC" name how many of the two lists show: one takes the whole
// panel, two share it.
int SplitFor(int count) {
    // Count 1 gives 100; any other count, 0 and 2 alike, gives 50.
    return count == 1 ? 100 : 50;
}

} // namespace

void HubConnection::InfoClear(int level) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        // The Info pane is shown, and the other information panes hidden, before the lookup below,
        // even if that lookup then fails.
        root->ShowInformationPane("Info");
    }
    if (auto* info = InformationPane<KeyList>("Info")) {
        // Clear comes before SetLineWidth, so the new width applies to an empty list.
        info->Clear();
        info->SetLineWidth(level);
    }
}

void HubConnection::InfoAdd(std::string_view key, std::string_view style, Fields fields) {
    if (auto* info = InformationPane<KeyList>("Info")) {
        info->SetLine(key, style, fields);
    }
}

void HubConnection::InfoDelete(std::string_view key) {
    if (auto* info = InformationPane<KeyList>("Info")) {
        info->RemoveLine(key);
    }
}

// For example count 2, level1 3, level2 5: the dual pane is shown, both columns emptied, split 50,
// column 0 width 3, column 1 width 5.
void HubConnection::DualClear(int count, int level1, int level2) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowInformationPane("DualInfo");
    }
    if (auto* dual = InformationPane<DualInfo>("DualInfo")) {
        dual->ClearAll();
        dual->SetSplit(SplitFor(count));
        dual->SetLineWidth(0, level1);
        dual->SetLineWidth(1, level2);
    }
}

// Clears and resizes one column only; which pane is visible does not change.
void HubConnection::DualColumn(int column, int level) {
    if (auto* dual = InformationPane<DualInfo>("DualInfo")) {
        dual->Clear(column);
        dual->SetLineWidth(column, level);
    }
}

void HubConnection::DualAdd(int column, std::string_view key, std::string_view style, Fields fields) {
    if (auto* dual = InformationPane<DualInfo>("DualInfo")) {
        dual->SetLine(column, key, style, fields);
    }
}

void HubConnection::DualDelete(int column, std::string_view key) {
    if (auto* dual = InformationPane<DualInfo>("DualInfo")) {
        dual->RemoveLine(column, key);
    }
}

// Works like DualClear, on the tabbed pane.
void HubConnection::TabClear(int count, int level1, int level2) {
    if (VT2HRoot* root = CurrentHubRoot()) {
        root->ShowInformationPane("TabInfo");
    }
    if (auto* tabs = InformationPane<TabInfo>("TabInfo")) {
        tabs->ClearAll();
        tabs->SetSplit(SplitFor(count));
        tabs->SetLineWidth(0, level1);
        tabs->SetLineWidth(1, level2);
    }
}

void HubConnection::TabColumn(int column, int level) {
    if (auto* tabs = InformationPane<TabInfo>("TabInfo")) {
        tabs->Clear(column);
        tabs->SetLineWidth(column, level);
    }
}

void HubConnection::TabAdd(int column, std::string_view key, std::string_view style, Fields fields) {
    if (auto* tabs = InformationPane<TabInfo>("TabInfo")) {
        tabs->SetLine(column, key, style, fields);
    }
}

void HubConnection::TabDelete(int column, std::string_view key) {
    if (auto* tabs = InformationPane<TabInfo>("TabInfo")) {
        tabs->RemoveLine(column, key);
    }
}

// The name is not used; the tab pane has only the one set of tabs.
void HubConnection::TabChoice(std::string_view /*name*/, int selected, Fields choices) {
    if (auto* tabs = InformationPane<TabInfo>("TabInfo")) {
        tabs->SetTabs(choices, selected);
    }
}

void HubConnection::CanvasClear(CanvasPane pane) {
    // Unlike the other canvas handlers, clearing needs the root, because each pane is shown in its
    // own way.
    VT2HRoot* root = CurrentHubRoot();
    if (root == nullptr) {
        return;
    }
    switch (pane) {
    case CanvasPane::CanvasInfo:
        // This clears the canvas, hides the other information panes and puts the canvas back in
        // the information area, not full screen.
        root->ShowCanvasInfo(false);
        break;
    case CanvasPane::GameInfo:
        // This clears GameInfo, shows it and hides the power map.
        root->ShowGameInfo();
        break;
    case CanvasPane::PopupInfo:
        if (CanvasInfo* popup = Canvas(pane)) {
            // The pop-up is cleared and shown where it stands; PopupPlace is what moves and sizes
            // it.
            popup->CanvasClear();
            popup->SetVisible(true);
        }
        break;
    }
}

void HubConnection::CanvasAddP(CanvasPane pane, std::string_view name, int x, int y, int w, int h,
                               int level) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasAddP(name, x, y, w, h, level);
    }
}

void HubConnection::CanvasRemoveP(CanvasPane pane, std::string_view name) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasRemoveP(name);
    }
}

void HubConnection::CanvasPC(CanvasPane pane, std::string_view name) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasPC(name);
    }
}

void HubConnection::CanvasPE(CanvasPane pane, std::string_view name) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasPE(name);
    }
}

void HubConnection::CanvasAdd(CanvasPane pane, Fields fields) {
    // List name, key, style, then the line's fields (the routing makes sure
    // of the first three).
    CanvasInfo* canvas = Canvas(pane);
    // Fewer than three fields are dropped. For {"list", "k", "bold", "a", "b"} the canvas gets
    // list "list", key "k", style "bold" and the fields {"a", "b"}; exactly three fields give an
    // empty span.
    if (canvas != nullptr && fields.size() >= 3) {
        canvas->CanvasAdd(fields[0], fields[1], fields[2], fields.subspan(3));
    }
}

void HubConnection::CanvasRemove(CanvasPane pane, std::string_view name, std::string_view key) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasRemove(name, key);
    }
}

void HubConnection::CanvasAddT(CanvasPane pane, std::string_view name, int x, int y, int w, int h) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasAddT(name, x, y, w, h);
    }
}

void HubConnection::CanvasRemoveT(CanvasPane pane, std::string_view name) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasRemoveT(name);
    }
}

void HubConnection::CanvasChoice(CanvasPane pane, std::string_view name, int selected, Fields choices) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasChoice(name, selected, choices);
    }
}

void HubConnection::CanvasAddL(CanvasPane pane, int x, int y, int w, int h) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasAddL(x, y, w, h);
    }
}

void HubConnection::CanvasRemoveL(CanvasPane pane, int x, int y, int w, int h) {
    if (CanvasInfo* canvas = Canvas(pane)) {
        canvas->CanvasRemoveL(x, y, w, h);
    }
}

void HubConnection::PopupPlace(int x, int y, int width, int height) {
    // x, y, width and height are per cent of the screen; the root converts and clamps them.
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

// The dialog is built hidden with the main screen, so before that this does nothing.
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
