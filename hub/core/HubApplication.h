#pragma once

// The hub program: the application object with the hub's option sources (the
// side file "mphost.dat", the command line, the registry), its settings file
// "vt2h.cfg", the archives, the connection to the hub server and the datagram
// probe, the hub's tick, the busy pointer and pointer caption, the archives the
// server mounts, launching and watching the game client, and the orderly end
// with its exit code.

#include "device/Colour.h"
#include "framework/Font.h"
#include "framework/GameApplication.h"
#include "hub/core/FileRegistry.h"
#include "hub/core/TabDataStyle.h"
#include "platform/Process.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class DatagramProbe;
class HubScreens;
class HubSession;

class HubApplication : public GameApplication, private FileRegistryHost {
public:
    // The registry key of the hub's own settings.
    static constexpr const char kRegistryKey[] = "SOFTWARE\\Corvane\\VTII32";
    // Where the hub connects when nothing names another server.
    static constexpr const char kDefaultHost[] = "127.0.0.1";
    static constexpr const char kDefaultPort[] = "21130";
    // The file server's port on the hub server's host.
    static constexpr const char kFileServerPort[] = "3333";

    HubApplication();
    ~HubApplication() override;

    // The one hub application (null when there is none).
    static HubApplication* Hub();

    // The shipped data of an installed hub (see hub/core/GameDirectory.h),
    // looked in after the working directory for loose files, archives and
    // settings; empty (the default) when everything is in the working
    // directory. Set once before Run.
    void SetSharedDataDirectory(std::string directory) { m_sharedData = std::move(directory); }
    const std::string& SharedDataDirectory() const { return m_sharedData; }

    // The screens: what builds the root gadget and the session's listener.
    // Set once before Run; the object must outlive the application.
    void SetScreens(HubScreens* screens) { m_screens = screens; }
    HubScreens* Screens() const { return m_screens; }

    // The hub's own values in the registry store, under kRegistryKey
    // ("WindowHub", "Brand", "Login", "PlanetMode"): the bytes, or nothing
    // when the key or the value is missing.
    static std::optional<std::vector<uint8_t>> ReadHubValue(std::string_view name);
    // A value as text: its bytes up to the first zero byte.
    static std::optional<std::string> ReadHubText(std::string_view name);
    // Stores a binary value, creating the key when needed; false when the
    // store cannot be written.
    static bool WriteHubValue(std::string_view name, std::span<const uint8_t> bytes);
    static bool WriteHubText(std::string_view name, std::string_view text);

    // The hub's own options; false for one it does not know (or a value where
    // none belongs, or none where one is needed).
    bool HubOption(const char* name, const char* value, bool force);
    // Option lines "NAME=VALUE" from a file, taken with force; false when the
    // file cannot be opened.
    bool ReadOptionFile(const char* fileName);
    // A value from "vt2h.cfg" (key without regard to case), or the default.
    std::string LookupSetting(const char* key, const std::string& defaultValue);
    bool ConnectToHub();

    // While not interactive the pointer reaches no gadget (not even a modal
    // one) and shows as busy; a root built meanwhile starts the same way.
    void SetInteractive(bool interactive);
    bool IsInteractive() const { return m_interactive; }
    // Text shown over the pointer; empty removes it.
    void SetPointerCaption(const std::string& text, const Font& font, Colour colour);
    const std::string& PointerCaption() const { return m_captionText; }

    void OpenCityMap(int city);
    void MountArchive(std::string_view name);
    void UnmountArchive(std::string_view name);
    void UnmountAllArchives();
    void RescanLooseFiles() override;

    void ServerDisconnected();
    void RequestExit(int flag);
    // The player confirmed the exit dialog.
    void ConfirmExit() { QuitNow(); }
    void SetExitMessage(std::string_view text) { m_exitMessage = std::string(text); }
    void OpenPageAndQuit(std::string_view url);
    void ShowSignUp(std::string_view text);
    const std::string& SignUpText() const { return m_signUpText; }

    void ComboListAdd(std::string_view list, std::string_view item);
    void ComboListRemove(std::string_view list, std::string_view item);
    void ComboListClear(std::string_view list);
    const std::set<std::string>* FindComboList(std::string_view list) const;

    void RequestWebPage(std::string_view name, std::string_view title, int flag);
    void RequestPlayerInfo(std::string_view name);
    void RequestClanInfo(std::string_view name);

    void SetIoFlag(bool on) { m_ioFlag = on; }
    bool IoFlag() const { return m_ioFlag; }

    // Line styles the server defined, by name: each descriptor parsed into
    // an item; a new definition of a name replaces the style (lines built
    // from the old one keep it). Null for a name never defined.
    void DefineTabStyle(std::string_view name, std::span<const std::string_view> descriptors);
    SharedTabStyle FindTabStyle(std::string_view name) const;

    // The game client.
    bool LaunchGame(std::string_view host, std::string_view port, std::string_view key, int city);
    bool IsGameRunning();
    void WaitForGameExit();
    bool TakeTrainingFlag();
    // The city chosen on the planet view (-1: none).
    void SetSelectedCity(int city) { m_selectedCity = city; }
    int SelectedCity() const { return m_selectedCity; }

    HubSession* Session() const;
    // The local file registry (checks, pushed files, waits for files).
    FileRegistry& Files() { return m_files; }
    // The file server: "tcp://" and the "fileserver" line of "vt2h.cfg"
    // (HOST:PORT), or else port 3333 of the hub server's host.
    std::string FileServerEndpoint();
    DatagramProbe* Probe() const { return m_probe.get(); }
    const std::string& SessionKey() const { return m_sessionKey; }
    const std::string& Host() const { return m_host; }
    const std::string& Port() const { return m_port; }
    bool SoundEnabled() const { return m_soundEnabled; }
    int HubExitCode() const { return m_hubExitCode; }
    bool Quitting() const { return m_quitting; }
    const std::string& GamePath() const { return m_gamePath; }
    const std::string& GameDirectory() const { return m_gameDirectory; }
    const std::string& WebPageAtExit() const { return m_webPage; }
    int CityMapSlot() const { return m_cityMapSlot; }
    const std::map<std::string, int, std::less<>>& MountedArchives() const { return m_mounted; }
    // The running game client's process id (0: none).
    int GameProcessId() const { return m_gameProcess.IsStarted() ? m_gameProcess.Id() : 0; }

    // GameApplication.
    void HandleOption(const char* name, const char* value) override;
    void Initialise() override;
    void Shutdown() override;
    void OnFatalError() override;
    void EnterDisplay() override;
    void LeaveDisplay() override;
    void Tick(uint32_t elapsedMs) override;
    void KeyDown(const KeyEvent& key) override;
    void KeyRepeat(const KeyEvent& key) override;
    void DrawPointer() override;
    Gadget* CreateRootGadget() override;
    void AppendWaitDescriptors(std::vector<pollfd>& fds) override;

private:
    void QuitNow();
    // Gives the sound system the hub's music tracks and plays one, once sound has started.
    void StartHubMusic(bool soundStarted);
    void RegisterLooseDirectories();
    int OpenGameArchive(const std::string& name);
    // FileRegistryHost: the registry's messages go out on the session.
    void SendFileMessage(int name, std::span<const std::string_view> fields) override;
    void ClickForKey(const KeyEvent& key);
    bool StartGameClient(std::string_view host, std::string_view port, std::string_view key, int city);

    Process m_gameProcess;
    bool m_watchingGame = false;
    bool m_ioFlag = false;
    bool m_soundEnabled = false;
    bool m_soundWasEnabled = false;
    uint32_t m_soundAccumulator = 0;
    std::string m_gamePath;
    std::string m_gameDirectory;
    std::string m_host = kDefaultHost;
    std::string m_port = kDefaultPort;
    bool m_hostGiven = false;
    bool m_portGiven = false;
    std::string m_sessionKey;
    std::string m_captionText;
    Font m_captionFont;
    Colour m_captionColour;
    std::map<std::string, SharedTabStyle, std::less<>> m_tabStyles;
    std::map<std::string, std::set<std::string>, std::less<>> m_comboLists;
    HubScreens* m_screens = nullptr;
    std::unique_ptr<HubSession> m_session;
    std::unique_ptr<DatagramProbe> m_probe;
    int m_looseSlot = -1;
    std::string m_sharedData;
    int m_sharedSlot = -1;
    std::string m_exitMessage;
    int m_cityMapSlot = -1;
    bool m_interactive = true;
    bool m_quitting = false;
    std::map<std::string, int, std::less<>> m_mounted;
    std::string m_webPage;
    int m_hubExitCode = 0;
    std::string m_signUpText;
    bool m_training = false;
    int m_selectedCity = -1;
    FileRegistry m_files{*this};
};

// A name a server gives for a file in the game directory: a plain file name,
// never a path, a parent reference or a name the system treats specially.
bool IsPlainFileName(std::string_view name);

} // namespace vt2
