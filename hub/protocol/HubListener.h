#pragma once

// What the session calls on the hub, one operation per kind of incoming
// message, with the fields already decoded. Every operation does nothing by
// default so the hub overrides only what it shows; texts are views into the
// line being handled and must be copied by whoever keeps them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

using Fields = std::span<const std::string_view>;

struct TeamCount {
    int players = 0;
    int open = 0;
    bool operator==(const TeamCount&) const = default;
};

// The three panes the server lays out item by item ("V", "MV" and "PuV" messages).
enum class CanvasPane { CanvasInfo = 0, GameInfo = 1, PopupInfo = 2 };

class HubListener {
public:
    virtual ~HubListener() = default;

    // Sign-in and call-sign.
    virtual void ShowRegistrationText(std::string_view /*message*/) {}
    virtual void RegistrationNeeded() {}
    virtual void RegistrationFailed() {}
    virtual void RegistrationDone(std::string_view /*text*/) {}
    virtual void ShowSignIn() {}
    virtual void LoginDone() {}
    virtual void LoginFailed(std::string_view /*message*/) {}

    // Planet view.
    virtual void ClearCities() {}
    virtual void UpdateCity(int /*id*/, std::string_view /*name*/, int /*players*/, int /*value*/,
                            int /*longitude*/, int /*polarAngle*/) {}
    virtual void SelectCityAndMap(int /*id*/, int /*map*/) {}
    virtual void SetHomeCity(int /*id*/) {}
    virtual void RemoveCity(int /*id*/) {}

    // Game list and play.
    virtual void ClearGames() {}
    virtual void UpdateGame(int /*number*/, int /*type*/, const TeamCount (&/*teams*/)[4],
                            std::string_view /*stateText*/, std::string_view /*typeText*/, int /*seconds*/) {}
    virtual void RemoveGame(int /*number*/) {}
    // Starts the game client; city -1 means the city selected on the planet
    // view. Returns false when nothing was started (no city to play in).
    virtual bool LaunchGame(std::string_view /*host*/, std::string_view /*port*/, std::string_view /*key*/,
                            int /*city*/) {
        return false;
    }
    virtual void SelectGame(int /*game*/, int /*team*/) {}

    // Chat.
    virtual void AddChatText(std::string_view /*speaker*/, std::string_view /*text*/) {}
    virtual void AddChatText(std::string_view /*text*/) {}
    virtual void AddChatLine(std::string_view /*style*/, Fields /*fields*/) {}
    virtual void ClearChat() {}

    // Information panels.
    virtual void InfoClear(int /*level*/) {}
    virtual void InfoAdd(std::string_view /*key*/, std::string_view /*style*/, Fields /*fields*/) {}
    virtual void InfoDelete(std::string_view /*key*/) {}
    virtual void DualClear(int /*count*/, int /*level1*/, int /*level2*/) {}
    virtual void DualColumn(int /*column*/, int /*level*/) {}
    virtual void DualAdd(int /*column*/, std::string_view /*key*/, std::string_view /*style*/,
                         Fields /*fields*/) {}
    virtual void DualDelete(int /*column*/, std::string_view /*key*/) {}
    virtual void TabClear(int /*count*/, int /*level1*/, int /*level2*/) {}
    virtual void TabColumn(int /*column*/, int /*level*/) {}
    virtual void TabAdd(int /*column*/, std::string_view /*key*/, std::string_view /*style*/,
                        Fields /*fields*/) {}
    virtual void TabDelete(int /*column*/, std::string_view /*key*/) {}
    virtual void TabChoice(std::string_view /*name*/, int /*selected*/, Fields /*choices*/) {}

    // The server-laid-out panes; the pane says which of the three.
    virtual void CanvasClear(CanvasPane /*pane*/) {}
    virtual void CanvasAddP(CanvasPane /*pane*/, std::string_view /*name*/, int /*x*/, int /*y*/, int /*w*/,
                            int /*h*/, int /*level*/) {}
    virtual void CanvasRemoveP(CanvasPane /*pane*/, std::string_view /*name*/) {}
    virtual void CanvasPC(CanvasPane /*pane*/, std::string_view /*name*/) {}
    virtual void CanvasPE(CanvasPane /*pane*/, std::string_view /*name*/) {}
    virtual void CanvasAdd(CanvasPane /*pane*/, Fields /*fields*/) {}
    virtual void CanvasRemove(CanvasPane /*pane*/, std::string_view /*name*/, std::string_view /*key*/) {}
    virtual void CanvasAddT(CanvasPane /*pane*/, std::string_view /*name*/, int /*x*/, int /*y*/, int /*w*/,
                            int /*h*/) {}
    virtual void CanvasRemoveT(CanvasPane /*pane*/, std::string_view /*name*/) {}
    virtual void CanvasChoice(CanvasPane /*pane*/, std::string_view /*name*/, int /*selected*/,
                              Fields /*choices*/) {}
    virtual void CanvasAddL(CanvasPane /*pane*/, int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
    virtual void CanvasRemoveL(CanvasPane /*pane*/, int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}

    // Line styles, clans.
    virtual void DefineTabStyle(std::string_view /*name*/, Fields /*fields*/) {}
    virtual void ShowClanManage() {}
    virtual void AddApplicant(std::string_view /*name*/) {}

    // Files pushed by the hub server.
    virtual void CheckAndReport(std::string_view /*file*/, uint32_t /*size*/, uint32_t /*checksum*/) {}
    virtual void OpenForWrite(std::string_view /*fileName*/, std::string_view /*transferKey*/) {}
    virtual void WriteData(std::string_view /*transferKey*/, std::span<const uint8_t> /*bytes*/) {}
    virtual void CloseFile(std::string_view /*transferKey*/) {}

    // Filter lists, pages, exit.
    virtual void ComboListAdd(std::string_view /*list*/, std::string_view /*item*/) {}
    virtual void ComboListRemove(std::string_view /*list*/, std::string_view /*item*/) {}
    virtual void ComboListClear(std::string_view /*list*/) {}
    virtual void OpenPageAndQuit(std::string_view /*address*/) {}
    virtual void Rcc() {}
    virtual void Rca(std::string_view /*text*/) {}
    virtual void Rcs(std::string_view /*text*/) {}
    virtual void Lcc() {}
    virtual void Lca(std::string_view /*text*/) {}
    virtual void Lcs(std::string_view /*text*/) {}
    virtual void SetExitMessage(std::string_view /*message*/) {}

    // Power map.
    virtual void Mbm(std::string_view /*image*/) {}
    virtual void SetMgS(std::span<const uint8_t> /*values*/) {}
    virtual void SetMgR(std::span<const uint8_t> /*values*/) {}
    virtual void MPC() {}
    virtual void MPA(int /*a*/, int /*b*/, int /*c*/, int /*team*/) {}
    virtual void MPD(int /*number*/) {}
    virtual void MPX(int /*number*/) {}

    virtual void SetChatSize(bool /*large*/) {}
    virtual void SetIoFlag(bool /*on*/) {}

    // Downloads and archives.
    // "DlF": the server's size and checksum of a file it may want downloaded.
    virtual void DownloadFile(std::string_view /*name*/, uint32_t /*size*/, uint32_t /*checksum*/) {}
    // "DlS": fetch a file from the file server; the local name is where the
    // finished file goes, the request name what the file server is asked for.
    virtual void DownloadServer(std::string_view /*localName*/, std::string_view /*requestName*/) {}
    virtual void MountArchive(std::string_view /*name*/) {}
    virtual void UnmountArchive(std::string_view /*name*/) {}
    virtual void UnmountAllArchives() {}

    // Pop-up pane placement, in per cent of the screen.
    virtual void PopupPlace(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    virtual void PopupHide() {}

    // Connection.
    virtual void ServerDisconnected() {}
    virtual void ServerKilled(std::string_view /*message*/) {}

    // Datagram probe.
    virtual void SetTarget(std::string_view /*endpoint*/) {}
    virtual void Request(std::string_view /*name*/, int /*expected*/, int /*parameter*/, int /*timeoutMs*/) {}

    // The session key from the command line; empty when there is none.
    virtual std::string GetSessionKey() { return std::string(); }
    // A ticket for a service from the ticket library; false with the error text set.
    virtual bool GetZoneTicket(const std::string& service, std::vector<uint8_t>& ticket);
    virtual void ShowSignUp(std::string_view /*text*/) {}

    // Reads and clears the hub's "training run" flag; the out-file report
    // chooses its file by it.
    virtual bool TakeTrainingFlag() { return false; }
};

} // namespace vt2
