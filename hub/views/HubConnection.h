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
    void RegistrationNeeded() override;
    void RegistrationFailed() override;
    void ShowSignIn() override;
    void LoginDone() override;
    void LoginFailed(std::string_view message) override;
    void RegistrationDone(std::string_view text) override;
    void AddChatText(std::string_view speaker, std::string_view text) override;
    void AddChatText(std::string_view text) override;
    void AddChatLine(std::string_view style, Fields fields) override;
    void ClearChat() override;

    // The games list.
    void ClearGames() override;
    void UpdateGame(int number, int type, const TeamCount (&teams)[4], std::string_view stateText,
                    std::string_view typeText, int seconds) override;
    void RemoveGame(int number) override;
    void SelectGame(int game, int team) override;
    // The planet view and the power map.
    void ClearCities() override;
    void UpdateCity(int id, std::string_view name, int players, int value, int longitude, int polar) override;
    void SelectCityAndMap(int id, int map) override;
    void SetHomeCity(int id) override;
    void RemoveCity(int id) override;
    void Mbm(std::string_view image) override;
    void SetMgS(std::span<const uint8_t> values) override;
    void SetMgR(std::span<const uint8_t> values) override;
    void MPC() override;
    void MPA(int id, int x, int y, int team) override;
    void MPD(int id) override;
    void MPX(int id) override;

    // The main screen: filter combos, information panes, canvases, pop-up.
    void Rcc() override;
    void Rca(std::string_view text) override;
    void Rcs(std::string_view text) override;
    void Lcc() override;
    void Lca(std::string_view text) override;
    void Lcs(std::string_view text) override;
    void InfoClear(int level) override;
    void DualClear(int count, int level1, int level2) override;
    void TabClear(int count, int level1, int level2) override;
    void CanvasClear(CanvasPane pane) override;
    // What fills the information panes and the canvases.
    void InfoAdd(std::string_view key, std::string_view style, Fields fields) override;
    void InfoDelete(std::string_view key) override;
    void DualColumn(int column, int level) override;
    void DualAdd(int column, std::string_view key, std::string_view style, Fields fields) override;
    void DualDelete(int column, std::string_view key) override;
    void TabColumn(int column, int level) override;
    void TabAdd(int column, std::string_view key, std::string_view style, Fields fields) override;
    void TabDelete(int column, std::string_view key) override;
    void TabChoice(std::string_view name, int selected, Fields choices) override;
    void CanvasAddP(CanvasPane pane, std::string_view name, int x, int y, int w, int h, int level) override;
    void CanvasRemoveP(CanvasPane pane, std::string_view name) override;
    void CanvasPC(CanvasPane pane, std::string_view name) override;
    void CanvasPE(CanvasPane pane, std::string_view name) override;
    void CanvasAdd(CanvasPane pane, Fields fields) override;
    void CanvasRemove(CanvasPane pane, std::string_view name, std::string_view key) override;
    void CanvasAddT(CanvasPane pane, std::string_view name, int x, int y, int w, int h) override;
    void CanvasRemoveT(CanvasPane pane, std::string_view name) override;
    void CanvasChoice(CanvasPane pane, std::string_view name, int selected, Fields choices) override;
    void CanvasAddL(CanvasPane pane, int x, int y, int w, int h) override;
    void CanvasRemoveL(CanvasPane pane, int x, int y, int w, int h) override;
    void PopupPlace(int x, int y, int width, int height) override;
    void PopupHide() override;

    // Files the server wants downloaded.
    void DownloadFile(std::string_view name, uint32_t size, uint32_t checksum) override;
    void DownloadServer(std::string_view localName, std::string_view requestName) override;

    // The clan leader's dialog.
    void ShowClanManage() override;
    void AddApplicant(std::string_view name) override;

private:
    DownloadClient* m_downloads;
};

} // namespace vt2
