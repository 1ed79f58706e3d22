/*
 * Records every HubSession callback as one text line in `calls`, in arrival order, so tests can
 * compare what the hub was told against literal strings. Calls with arguments are written as
 * "Name(a,b,...)" and those without as the bare name. Strings are copied as they are, numbers in
 * decimal, field lists in brackets, byte spans as dotted decimals, and panes as words. Three
 * public fields steer the return values: launchResult for LaunchGame, sessionKey for
 * GetSessionKey, and training for TakeTrainingFlag, which reads and clears it. Arguments are
 * joined with no quoting, so expected strings must list commas exactly as the arguments contain
 * them.
 */
#pragma once

// A session that writes every listener call it receives as one line of text,
// so tests can compare what the hub was told with what they expect.

#include "hub/protocol/GameProto.h"

#include <string>
#include <vector>

namespace vt2::test {

class RecordingSession : public HubSession {
public:
    // The default endpoint and brand are passed straight to HubSession, so a test that only drives
    // callbacks needs no arguments.
    explicit RecordingSession(std::string endpoint = "tcp://127.0.0.1:1", std::string brand = "none")
        : HubSession(std::move(endpoint), std::move(brand)) {}

    // Only grows: nothing in this class clears it, so a test that checks one step at a time must
    // clear it itself.
    std::vector<std::string> calls;
    // Returned by LaunchGame after the call is recorded. Set it to false to test a launch that
    // fails.
    bool launchResult = true;
    // Handed out by GetSessionKey. That call is not written into `calls`.
    std::string sessionKey;
    // A one-shot flag: TakeTrainingFlag returns it and then sets it back to false.
    bool training = false;

    // Renders fields as "[a,b]", for example {"x","y"} becomes "[x,y]", and an empty list becomes
    // "[]". The leading comma is added only for later elements.
    static std::string Join(Fields fields) {
        std::string s = "[";
        for (size_t i = 0; i < fields.size(); ++i) {
            s += (i ? "," : "") + std::string(fields[i]);
        }
        return s + "]";
    }
    static std::string S(std::string_view v) { return std::string(v); }
    static std::string N(int v) { return std::to_string(v); }
    // CanvasInfo maps to "canvas" and GameInfo to "game". Every other pane value maps to "popup".
    static std::string Pane(CanvasPane p) {
        return p == CanvasPane::CanvasInfo ? "canvas" : p == CanvasPane::GameInfo ? "game" : "popup";
    }
    void Add(std::string text) { calls.push_back(std::move(text)); }

    void ShowRegistrationText(std::string_view m) override { Add("ShowRegistrationText(" + S(m) + ")"); }
    void RegistrationNeeded() override { Add("RegistrationNeeded"); }
    void RegistrationFailed() override { Add("RegistrationFailed"); }
    void RegistrationDone(std::string_view t) override { Add("RegistrationDone(" + S(t) + ")"); }
    void ShowSignIn() override { Add("ShowSignIn"); }
    void LoginDone() override { Add("LoginDone"); }
    void LoginFailed(std::string_view m) override { Add("LoginFailed(" + S(m) + ")"); }
    void ClearCities() override { Add("ClearCities"); }
    // The arguments are written in parameter order, for example "UpdateCity(7,Rome,3,10,45,90)".
    void UpdateCity(int id, std::string_view name, int players, int value, int lon, int polar) override {
        Add("UpdateCity(" + N(id) + "," + S(name) + "," + N(players) + "," + N(value) + "," + N(lon) + "," +
            N(polar) + ")");
    }
    void SelectCityAndMap(int id, int map) override { Add("SelectCityAndMap(" + N(id) + "," + N(map) + ")"); }
    void SetHomeCity(int id) override { Add("SetHomeCity(" + N(id) + ")"); }
    void RemoveCity(int id) override { Add("RemoveCity(" + N(id) + ")"); }
    void ClearGames() override { Add("ClearGames"); }
    // Each of the four team counts is written as players/open. For example, a game 5 of type 1
    // with one team at 2 players and 1 open is recorded as
    // "UpdateGame(5,1,2/1,0/0,0/0,0/0,a,b,30)".
    void UpdateGame(int number, int type, const TeamCount (&t)[4], std::string_view a, std::string_view b,
                    int seconds) override {
        std::string s = "UpdateGame(" + N(number) + "," + N(type);
        for (const auto& c : t) {
            s += "," + N(c.players) + "/" + N(c.open);
        }
        Add(s + "," + S(a) + "," + S(b) + "," + N(seconds) + ")");
    }
    void RemoveGame(int n) override { Add("RemoveGame(" + N(n) + ")"); }
    // The call is recorded before the chosen result is returned, so even a failed launch shows up
    // in `calls`.
    bool LaunchGame(std::string_view h, std::string_view p, std::string_view k, int city) override {
        Add("LaunchGame(" + S(h) + "," + S(p) + "," + S(k) + "," + N(city) + ")");
        return launchResult;
    }
    void SelectGame(int g, int t) override { Add("SelectGame(" + N(g) + "," + N(t) + ")"); }
    void AddChatText(std::string_view sp, std::string_view t) override {
        Add("AddChatText(" + S(sp) + "," + S(t) + ")");
    }
    // This overload shares its name with the two-argument AddChatText, so only the argument count
    // tells the two apart in `calls`.
    void AddChatText(std::string_view t) override { Add("AddChatText(" + S(t) + ")"); }
    void AddChatLine(std::string_view st, Fields f) override {
        Add("AddChatLine(" + S(st) + "," + Join(f) + ")");
    }
    void ClearChat() override { Add("ClearChat"); }
    void InfoClear(int l) override { Add("InfoClear(" + N(l) + ")"); }
    void InfoAdd(std::string_view k, std::string_view st, Fields f) override {
        Add("InfoAdd(" + S(k) + "," + S(st) + "," + Join(f) + ")");
    }
    void InfoDelete(std::string_view k) override { Add("InfoDelete(" + S(k) + ")"); }
    void DualClear(int c, int a, int b) override { Add("DualClear(" + N(c) + "," + N(a) + "," + N(b) + ")"); }
    void DualColumn(int c, int l) override { Add("DualColumn(" + N(c) + "," + N(l) + ")"); }
    void DualAdd(int c, std::string_view k, std::string_view st, Fields f) override {
        Add("DualAdd(" + N(c) + "," + S(k) + "," + S(st) + "," + Join(f) + ")");
    }
    void DualDelete(int c, std::string_view k) override { Add("DualDelete(" + N(c) + "," + S(k) + ")"); }
    void TabClear(int c, int a, int b) override { Add("TabClear(" + N(c) + "," + N(a) + "," + N(b) + ")"); }
    void TabColumn(int c, int l) override { Add("TabColumn(" + N(c) + "," + N(l) + ")"); }
    void TabAdd(int c, std::string_view k, std::string_view st, Fields f) override {
        Add("TabAdd(" + N(c) + "," + S(k) + "," + S(st) + "," + Join(f) + ")");
    }
    void TabDelete(int c, std::string_view k) override { Add("TabDelete(" + N(c) + "," + S(k) + ")"); }
    void TabChoice(std::string_view n, int sel, Fields ch) override {
        Add("TabChoice(" + S(n) + "," + N(sel) + "," + Join(ch) + ")");
    }
    void CanvasClear(CanvasPane p) override { Add("CanvasClear(" + Pane(p) + ")"); }
    void CanvasAddP(CanvasPane p, std::string_view n, int x, int y, int w, int h, int l) override {
        Add("CanvasAddP(" + Pane(p) + "," + S(n) + "," + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + "," +
            N(l) + ")");
    }
    void CanvasRemoveP(CanvasPane p, std::string_view n) override {
        Add("CanvasRemoveP(" + Pane(p) + "," + S(n) + ")");
    }
    void CanvasPC(CanvasPane p, std::string_view n) override {
        Add("CanvasPC(" + Pane(p) + "," + S(n) + ")");
    }
    void CanvasPE(CanvasPane p, std::string_view n) override {
        Add("CanvasPE(" + Pane(p) + "," + S(n) + ")");
    }
    void CanvasAdd(CanvasPane p, Fields f) override { Add("CanvasAdd(" + Pane(p) + "," + Join(f) + ")"); }
    void CanvasRemove(CanvasPane p, std::string_view n, std::string_view k) override {
        Add("CanvasRemove(" + Pane(p) + "," + S(n) + "," + S(k) + ")");
    }
    void CanvasAddT(CanvasPane p, std::string_view n, int x, int y, int w, int h) override {
        Add("CanvasAddT(" + Pane(p) + "," + S(n) + "," + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
    }
    void CanvasRemoveT(CanvasPane p, std::string_view n) override {
        Add("CanvasRemoveT(" + Pane(p) + "," + S(n) + ")");
    }
    void CanvasChoice(CanvasPane p, std::string_view n, int sel, Fields ch) override {
        Add("CanvasChoice(" + Pane(p) + "," + S(n) + "," + N(sel) + "," + Join(ch) + ")");
    }
    void CanvasAddL(CanvasPane p, int x, int y, int w, int h) override {
        Add("CanvasAddL(" + Pane(p) + "," + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
    }
    void CanvasRemoveL(CanvasPane p, int x, int y, int w, int h) override {
        Add("CanvasRemoveL(" + Pane(p) + "," + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
    }
    void DefineTabStyle(std::string_view n, Fields f) override {
        Add("DefineTabStyle(" + S(n) + "," + Join(f) + ")");
    }
    void ShowClanManage() override { Add("ShowClanManage"); }
    void AddApplicant(std::string_view n) override { Add("AddApplicant(" + S(n) + ")"); }
    // The unsigned 32-bit size and sum go through std::to_string rather than N. N takes an int,
    // which would not hold values above its range.
    void CheckAndReport(std::string_view f, uint32_t size, uint32_t sum) override {
        Add("CheckAndReport(" + S(f) + "," + std::to_string(size) + "," + std::to_string(sum) + ")");
    }
    void OpenForWrite(std::string_view f, std::string_view k) override {
        Add("OpenForWrite(" + S(f) + "," + S(k) + ")");
    }
    // Each byte is written as a decimal number followed by a dot: {1,255} becomes
    // "WriteData(k,1.255.)", and an empty span becomes "WriteData(k,)". N receives the byte as an
    // int, so it prints as a number, not as a character.
    void WriteData(std::string_view k, std::span<const uint8_t> b) override {
        std::string s = "WriteData(" + S(k) + ",";
        for (uint8_t v : b) {
            s += N(v) + ".";
        }
        Add(s + ")");
    }
    void CloseFile(std::string_view k) override { Add("CloseFile(" + S(k) + ")"); }
    void ComboListAdd(std::string_view l, std::string_view i) override {
        Add("ComboListAdd(" + S(l) + "," + S(i) + ")");
    }
    void ComboListRemove(std::string_view l, std::string_view i) override {
        Add("ComboListRemove(" + S(l) + "," + S(i) + ")");
    }
    void ComboListClear(std::string_view l) override { Add("ComboListClear(" + S(l) + ")"); }
    void OpenPageAndQuit(std::string_view a) override { Add("OpenPageAndQuit(" + S(a) + ")"); }
    void Rcc() override { Add("Rcc"); }
    void Rca(std::string_view t) override { Add("Rca(" + S(t) + ")"); }
    void Rcs(std::string_view t) override { Add("Rcs(" + S(t) + ")"); }
    void Lcc() override { Add("Lcc"); }
    void Lca(std::string_view t) override { Add("Lca(" + S(t) + ")"); }
    void Lcs(std::string_view t) override { Add("Lcs(" + S(t) + ")"); }
    void SetExitMessage(std::string_view m) override { Add("SetExitMessage(" + S(m) + ")"); }
    void Mbm(std::string_view i) override { Add("Mbm(" + S(i) + ")"); }
    // Uses Values, which formats bytes the same dotted way as WriteData.
    void SetMgS(std::span<const uint8_t> v) override { Add("SetMgS(" + Values(v) + ")"); }
    void SetMgR(std::span<const uint8_t> v) override { Add("SetMgR(" + Values(v) + ")"); }
    void MPC() override { Add("MPC"); }
    void MPA(int a, int b, int c, int t) override {
        Add("MPA(" + N(a) + "," + N(b) + "," + N(c) + "," + N(t) + ")");
    }
    void MPD(int n) override { Add("MPD(" + N(n) + ")"); }
    void MPX(int n) override { Add("MPX(" + N(n) + ")"); }
    // Records the words "large" or "small" rather than 1 or 0.
    void SetChatSize(bool large) override { Add(large ? "SetChatSize(large)" : "SetChatSize(small)"); }
    // Only a true flag is recorded. A call with false leaves no line, so an expected list cannot
    // tell it from no call at all.
    void SetIoFlag(bool on) override {
        if (on) {
            Add("SetIoFlag(true)");
        }
    }
    void DownloadFile(std::string_view n, uint32_t size, uint32_t sum) override {
        Add("DownloadFile(" + S(n) + "," + std::to_string(size) + "," + std::to_string(sum) + ")");
    }
    void DownloadServer(std::string_view h, std::string_view p) override {
        Add("DownloadServer(" + S(h) + "," + S(p) + ")");
    }
    void MountArchive(std::string_view n) override { Add("MountArchive(" + S(n) + ")"); }
    void UnmountArchive(std::string_view n) override { Add("UnmountArchive(" + S(n) + ")"); }
    void UnmountAllArchives() override { Add("UnmountAllArchives"); }
    void PopupPlace(int x, int y, int w, int h) override {
        Add("PopupPlace(" + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
    }
    void PopupHide() override { Add("PopupHide"); }
    void ServerDisconnected() override { Add("ServerDisconnected"); }
    void ServerKilled(std::string_view m) override { Add("ServerKilled(" + S(m) + ")"); }
    void SetTarget(std::string_view e) override { Add("SetTarget(" + S(e) + ")"); }
    void Request(std::string_view n, int e, int p, int t) override {
        Add("Request(" + S(n) + "," + N(e) + "," + N(p) + "," + N(t) + ")");
    }
    std::string GetSessionKey() override { return sessionKey; }
    void ShowSignUp(std::string_view t) override { Add("ShowSignUp(" + S(t) + ")"); }
    // Not recorded. The first call after `training` is set returns true, and any later call
    // returns false until a test sets it again.
    bool TakeTrainingFlag() override {
        const bool was = training;
        training = false;
        return was;
    }

private:
    // Builds the same dotted decimal string as the loop in WriteData, for example {3,4} becomes
    // "3.4.", with no brackets around it.
    static std::string Values(std::span<const uint8_t> v) {
        std::string s;
        for (uint8_t x : v) {
            s += N(x) + ".";
        }
        return s;
    }
};

} // namespace vt2::test
