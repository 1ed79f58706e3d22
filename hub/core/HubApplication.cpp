/*
 * Runs the hub: it reads settings from vt2h.cfg, options, and registry values, opens archives from
 * the game directory before the shipped data, and connects a session to the hub server with an
 * optional UDP probe. Initialise registers directories and archives, then connects, and only then
 * calls the base initialisation; a failed connection ends the process. Each Tick services sound,
 * the probe, network input, held lines and keep-alives, and watches a launched game client,
 * bringing the display back when it ends. Shutdown detaches the probe from the session before
 * dropping it and opens any queued web page last.
 */
#include "hub/core/HubApplication.h"

#include "device/DisplayInfo.h"
#include "framework/Draw.h"
#include "framework/Gadget.h"
#include "framework/Resource.h"
#include "framework/RootGadget.h"
#include "framework/Sound.h"
#include "gadgets/Button.h"
#include "hub/core/GameDirectory.h"
#include "hub/core/HubCoreConnection.h"
#include "hub/core/HubScreens.h"
#include "hub/options/DisplayDevices.h"
#include "hub/protocol/Directives.h"
#include "hub/protocol/GameProto.h"
#include "net/DatagramProbe.h"
#include "net/Net.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vt2 {

namespace {

// Set by the constructor; the destructor clears it only while it still points at that object.
HubApplication* g_hub = nullptr;

// The hub's own music (resources of "vt2h.slb"), in the order of the options' music list.
constexpr const char* kHubMusicTracks[] = {"track00.wav", "track01.wav", "track02.wav", "track03.wav"};

// Removes every trailing CR and LF, so "a\n" and "a\r\n" both become "a".
void StripLineEnd(char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) {
        line[--n] = '\0';
    }
}

// The value of the first line of a settings file whose key (the text before
// the first "=") equals key without regard to case; nothing when the file
// cannot be opened or has no such line.
std::optional<std::string> FindSetting(const std::string& path, const char* key) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    char line[256];
    // A line longer than 255 characters arrives in several fgets pieces, each searched as a line
    // of its own.
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char* equals = std::strchr(line, '=');
        if (equals == nullptr) {
            continue;
        }
        *equals = '\0';
        // Cutting at the first "=" leaves only the key in line, so "Game=x=y" matches key "game"
        // with the value "x=y"; blanks around the key are not trimmed.
        if (EqualsNoCase(line, key)) {
            std::fclose(file);
            StripLineEnd(equals + 1);
            return std::string(equals + 1);
        }
    }
    std::fclose(file);
    return std::nullopt;
}

} // namespace

// Accepts a single path component of 1 to 255 bytes with no '/', '\\' or ':', no control
// character, and neither "." nor "..". For example, "maps.slb" passes, while "../x" and "C:x" do
// not; bytes from 128 up pass.
bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0' || c == ':' || static_cast<unsigned char>(c) < 32) {
            return false;
        }
    }
    return true;
}

// Registers itself as the hub; the width and height set here are the ones CreateRootGadget gives
// the root gadget.
HubApplication::HubApplication() {
    g_hub = this;
    m_title = "Vantor 2 Hub";
    m_width = 800;
    m_height = 600;
    m_depth = 16;
}

HubApplication::~HubApplication() {
    m_session.reset();
    m_probe.reset();
    if (g_hub == this) {
        g_hub = nullptr;
    }
}

HubApplication* HubApplication::Hub() {
    return g_hub;
}

HubSession* HubApplication::Session() const {
    return m_session.get();
}

std::string HubApplication::FileServerEndpoint() {
    const std::string setting = LookupSetting("fileserver", "");
    if (!setting.empty()) {
        return "tcp://" + setting;
    }
    return "tcp://" + m_host + ":" + kFileServerPort;
}

void HubApplication::SendFileMessage(int name, std::span<const std::string_view> fields) {
    // Dropped without a session.
    if (m_session) {
        m_session->SendMessage(name, fields);
    }
}

// Nothing when the hub's registry key or the named value is missing. Otherwise the value's raw
// bytes, whatever type it was stored with.
std::optional<std::vector<uint8_t>> HubApplication::ReadHubValue(std::string_view name) {
    RegistryKey key;
    if (RegistryKey::Open(kRegistryKey, &key) != RegistryStatus::Ok) {
        return std::nullopt;
    }
    std::optional<RegistryValue> value = key.GetValue(name);
    if (!value) {
        return std::nullopt;
    }
    return std::move(value->data);
}

std::optional<std::string> HubApplication::ReadHubText(std::string_view name) {
    const std::optional<std::vector<uint8_t>> bytes = ReadHubValue(name);
    if (!bytes) {
        return std::nullopt;
    }
    // The text ends at the first zero byte, or at the end when there is none: the bytes 'a', 'b',
    // 0, 'c' give "ab".
    const auto zero = std::find(bytes->begin(), bytes->end(), 0);
    return std::string(bytes->begin(), zero);
}

bool HubApplication::WriteHubValue(std::string_view name, std::span<const uint8_t> bytes) {
    RegistryKey key;
    if (RegistryKey::Create(kRegistryKey, &key) != RegistryStatus::Ok) {
        return false;
    }
    // Always stored as Binary; WriteHubText passes the text's bytes without a closing zero.
    return key.SetValue(name, RegistryType::Binary, bytes.data(), bytes.size()) == RegistryStatus::Ok;
}

bool HubApplication::WriteHubText(std::string_view name, std::string_view text) {
    return WriteHubValue(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// True for an option the hub knows whose value fits it: /NS and /S take no value, while /H, /P and
// /K need one. A false return lets the caller pass the option on. With force false, a host or port
// given earlier is kept, so "/H a" then "/H b" leaves "a"; forced calls overwrite it.
bool HubApplication::HubOption(const char* name, const char* value, bool force) {
    if (name == nullptr) {
        return false;
    }
    const std::string_view option(name);
    if (EqualsNoCase(option, "/NS") || EqualsNoCase(option, "/NOSOUND")) {
        if (value != nullptr) {
            return false;
        }
        m_soundEnabled = false;
        return true;
    }
    if (EqualsNoCase(option, "/S") || EqualsNoCase(option, "/SOUND")) {
        if (value != nullptr) {
            return false;
        }
        m_soundEnabled = true;
        return true;
    }
    if (EqualsNoCase(option, "/H") || EqualsNoCase(option, "/HOST")) {
        if (value == nullptr) {
            return false;
        }
        if (force || !m_hostGiven) {
            m_host = value;
        }
        m_hostGiven = true;
        return true;
    }
    if (EqualsNoCase(option, "/P") || EqualsNoCase(option, "/PORT")) {
        if (value == nullptr) {
            return false;
        }
        if (force || !m_portGiven) {
            m_port = value;
        }
        m_portGiven = true;
        return true;
    }
    if (EqualsNoCase(option, "/K") || EqualsNoCase(option, "/KEY")) {
        if (value == nullptr) {
            return false;
        }
        m_sessionKey = value;
        return true;
    }
    return false;
}

void HubApplication::HandleOption(const char* name, const char* value) {
    // Options the hub does not take, or takes with an unfitting value, go to GameApplication.
    if (!HubOption(name, value, false)) {
        GameApplication::HandleOption(name, value);
    }
}

// Each line is NAME or NAME=VALUE, with trailing blanks and line ends removed. Lines are applied
// with force true, so a host or port here replaces any given before, and unknown lines are
// ignored. Returns false only when the file cannot be opened.
bool HubApplication::ReadOptionFile(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "r");
    if (file == nullptr) {
        return false;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        size_t n = std::strlen(line);
        while (n > 0 &&
               (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r' || line[n - 1] == '\n')) {
            line[--n] = '\0';
        }
        char* equals = std::strchr(line, '=');
        const char* value = nullptr;
        if (equals != nullptr) {
            *equals = '\0';
            value = equals + 1;
        }
        HubOption(line, value, true);
    }
    std::fclose(file);
    return true;
}

std::string HubApplication::LookupSetting(const char* key, const std::string& defaultValue) {
    // The game directory's own settings first; what they leave out comes from
    // the shipped file of an installed hub, so a player's file needs only the
    // lines that differ.
    if (std::optional<std::string> value = FindSetting("vt2h.cfg", key)) {
        return *value;
    }
    if (!m_sharedData.empty()) {
        if (std::optional<std::string> value = FindSetting(m_sharedData + "/vt2h.cfg", key)) {
            return *value;
        }
    }
    return defaultValue;
}

void HubApplication::Initialise() {
    // A first byte of '0' means full screen and '1' means a window; any other value keeps
    // m_windowed as it was.
    if (auto value = ReadHubValue("WindowHub"); value && !value->empty()) {
        if ((*value)[0] == '0') {
            m_windowed = false;
        } else if ((*value)[0] == '1') {
            m_windowed = true;
        }
    }
    // An 800 x 600 window needs a larger desktop around it.
    int desktopWidth = 0, desktopHeight = 0;
    // A failed query also forces full screen. A 1024 x 768 desktop keeps the window; an 800 x 600
    // one does not.
    if (!QueryDesktopSize(&desktopWidth, &desktopHeight) || desktopWidth < 820 || desktopHeight < 640) {
        m_windowed = false;
    }

    InitResources(20, 20);
    RegisterLooseDirectories();
    for (const char* archive : {"vt2h.slb", "fonts.slb", "vtopt.slb"}) {
        // A missing archive is only traced, and the hub goes on without it.
        if (OpenGameArchive(archive) < 0) {
            Trace("archive %s: error %d\n", archive, ResourceError());
        }
    }

    if (!EnumerateDisplayDevices()) {
        FatalError("Unable to read 3D card database");
    }

    SetDefaultButtonSounds("butup.wav", "butdn.wav");

    std::error_code ec;
    // This directory becomes the game client's working directory when no "path" setting is found.
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) {
        FatalError("Unable to get current directory");
    }
    m_gamePath = LookupSetting("game", "vt2mp.fun");
    m_gameDirectory = LookupSetting("path", cwd.string());

    // Without the network or the first connection the hub cannot run, so it exits with status 1
    // before GameApplication::Initialise.
    if (!NetStartup() || !ConnectToHub()) {
        ShowMessageBox("Unable to establish connection to server.", "Error");
        std::exit(1);
    }

    GameApplication::Initialise();

    if (m_soundEnabled) {
        StartHubMusic(SoundStartup(true, false, false));
    }
}

// Tracks are added only while the list is empty, since EnterDisplay calls this again each time the
// display returns; the list keeps the options' order.
void HubApplication::StartHubMusic(bool soundStarted) {
    ApplicationSound& sound = Sound();
    if (sound.Tracks().empty()) {
        for (const char* track : kHubMusicTracks) {
            sound.AddTrack(track);
        }
    }
    // Without a sound device there is no music to offer on the options' Sound page.
    sound.SetMusicAvailable(soundStarted);
    if (soundStarted) {
        // The track that played before the game, or a first one chosen at random.
        sound.PlayMusic(-1, true);
    }
}

bool HubApplication::ConnectToHub() {
    const std::string endpoint = "tcp://" + m_host + ":" + m_port;
    const std::string brand = ReadHubText("Brand").value_or("none");
    m_session = m_screens != nullptr ? m_screens->CreateSession(endpoint, brand)
                                     : std::make_unique<HubCoreConnection>(*this, endpoint, brand);
    m_probe = std::make_unique<DatagramProbe>();
    if (!m_probe->Open("udp://:20000")) {
        m_probe.reset();
    } else {
        m_probe->SetReporter(m_session.get());
    }
    return m_session->Connect();
}

void HubApplication::Shutdown() {
    // The probe reports to the session, so its reporter is cleared before the session is
    // destroyed.
    if (m_probe) {
        m_probe->SetReporter(nullptr);
    }
    m_session.reset();
    NetShutdown();
    if (m_soundEnabled) {
        m_soundEnabled = false;
        SoundShutdown();
    }
    // The queued page opens after network and sound are down and sets exit code 9; failing to open
    // it is fatal.
    if (!m_webPage.empty()) {
        std::string error;
        if (!OpenWebAddress(m_webPage, &error)) {
            Trace("web page '%s': %s\n", m_webPage.c_str(), error.c_str());
            FatalError("Unable to launch web page");
        }
        m_hubExitCode = 9;
    }
}

// Clearing m_soundEnabled first keeps a later Shutdown from shutting sound down a second time.
void HubApplication::OnFatalError() {
    if (m_soundEnabled) {
        m_soundEnabled = false;
        SoundShutdown();
    }
}

void HubApplication::EnterDisplay() {
    GameApplication::EnterDisplay();
    // Sound returns only if it was on when the display left, and the music starts again through
    // StartHubMusic.
    if (m_soundWasEnabled) {
        m_soundEnabled = true;
        m_soundWasEnabled = false;
        StartHubMusic(SoundStartup(true, false, false));
    }
}

void HubApplication::LeaveDisplay() {
    GameApplication::LeaveDisplay();
    // Remembered for EnterDisplay before sound is turned off.
    m_soundWasEnabled = m_soundEnabled;
    if (m_soundEnabled) {
        m_soundEnabled = false;
        // Stopped while its handle is still the sound system's; the track stays current.
        Sound().StopMusic();
        SoundShutdown();
    }
}

void HubApplication::Tick(uint32_t elapsedMs) {
    GameApplication::Tick(elapsedMs);
    Gadget::DeleteDeadGadgets();
    if (m_soundEnabled) {
        // Service runs once the accumulated time passes 333 ms, and while a sound plays the loop
        // wakes for the rest of that period. For example, after 200 ms it wakes in 134 ms, and
        // after a service it wakes in 334 ms.
        m_soundAccumulator += elapsedMs;
        if (m_soundAccumulator > 333) {
            Service();
            m_soundAccumulator = 0;
        }
        if (SoundPlaying()) {
            WakeIn(334 - m_soundAccumulator);
        }
    }
    uint32_t due = 0;
    if (m_probe) {
        m_probe->Update();
        if (m_probe->NextDeadline(&due)) {
            WakeAt(due); // a request's time-out reports it
        }
    }
    if (!m_session) {
        return;
    }
    // NetPoll and HandleHeldLines may leave m_session empty, so each is followed by a check before
    // the session is used again.
    NetPoll();
    if (!m_session) {
        return;
    }
    // Lines a busy frame left for this one; the loop does not wait while
    // some are left.
    if (m_session->HasHeldLines()) {
        m_session->HandleHeldLines();
        if (!m_session) {
            return;
        }
        if (m_session->HasHeldLines()) {
            WakeIn(0);
        }
    }
    m_session->KeepAlive();
    WakeAt(m_session->NextKeepAlive());
    // The display is only away on purpose while a game client runs; quitting
    // takes it away too, and then nothing is reported.
    if (!IsDisplayActive() && m_watchingGame && !m_quitting && !QuitRequested()) {
        // If the client process has ended, the display comes back and the out file is reported
        // before GameEnded. If the session has stopped playing while the client still runs, the
        // hub waits for it to exit, then reports and restores the display.
        if (!IsGameRunning()) {
            m_watchingGame = false;
            SetDisplayActive(true);
            ReportOutFile(*m_session);
            m_session->GameEnded();
        } else if (!m_session->IsPlaying()) {
            WaitForGameExit();
            m_watchingGame = false;
            ReportOutFile(*m_session);
            SetDisplayActive(true);
        }
    }
    // Runs on every tick while the session is not playing.
    if (!m_session->IsPlaying()) {
        m_session->AfterGame();
    }
}

void HubApplication::ClickForKey(const KeyEvent& key) {
    // Only keys that produce a character click; a key with character 0 stays silent.
    if (key.character != 0) {
        Play("click.wav", 127, 64, 1, 0);
    }
}

void HubApplication::KeyDown(const KeyEvent& key) {
    ClickForKey(key);
    GameApplication::KeyDown(key);
}

void HubApplication::KeyRepeat(const KeyEvent& key) {
    ClickForKey(key);
    GameApplication::KeyRepeat(key);
}

void HubApplication::SetInteractive(bool interactive) {
    if (interactive != m_interactive) {
        // The pointer's picture changes where it stands (the arrow and the
        // hourglass together).
        Invalidate(Rect{PointerX() - 6, PointerY() - 6, PointerX() + 16, PointerY() + 16});
    }
    // CreateRootGadget applies the same setting to a newly made root.
    m_interactive = interactive;
    if (Gadget* root = Root()) {
        root->SetPointerEnabled(interactive);
    }
}

void HubApplication::SetPointerCaption(const std::string& text, const Font& font, Colour colour) {
    m_captionText = text;
    m_captionFont = font;
    m_captionColour = colour;
}

void HubApplication::DrawPointer() {
    const int px = PointerX();
    const int py = PointerY();
    // The caption is centred 2 pixels above the pointer, moved left to fit the right edge, and
    // clamped at 0. A 100-pixel caption at x 780 on an 800-wide display starts at 700. Four black
    // copies offset by one pixel outline it before it is drawn in its colour.
    if (!m_captionText.empty()) {
        m_captionFont.Use();
        const int w = TextWidth(m_captionText);
        const int h = FontHeight();
        int x = px - w / 2;
        int y = py - h - 2;
        if (x + w > DisplayWidth()) {
            x = DisplayWidth() - w;
        }
        x = std::max(x, 0);
        y = std::max(y, 0);
        SetColor(0, 0, 0);
        DrawText(x - 1, y, m_captionText);
        DrawText(x + 1, y, m_captionText);
        DrawText(x, y - 1, m_captionText);
        DrawText(x, y + 1, m_captionText);
        SetColor(m_captionColour);
        DrawText(x, y, m_captionText);
        const Rect box{x - 1, y - 1, x + 1 + w, y + 1 + h};
        Invalidate(box);
        InvalidateOverlay(box);
    }
    if (m_interactive) {
        GameApplication::DrawPointer();
        return;
    }
    // The busy pointer: an hourglass centred on the pointer.
    SetColor(255, 255, 255);
    // Row i spans px-5+i to px+5-i at py-5+i. The widths run 11, 9, ... down to 1 at py and back
    // to 11 at py+5, filling the two triangles that the black lines then outline.
    for (int i = 0; i <= 10; ++i) {
        Line(px - 5 + i, py - 5 + i, px + 5 - i, py - 5 + i);
    }
    SetColor(0, 0, 0);
    Line(px - 6, py - 6, px + 6, py - 6);
    Line(px + 6, py - 6, px - 6, py + 6);
    Line(px - 6, py + 6, px + 6, py + 6);
    Line(px + 6, py + 6, px - 6, py - 6);
    // Covers the 13-pixel outline from px-6 to px+6.
    const Rect box{px - 6, py - 6, px + 7, py + 7};
    Invalidate(box);
    InvalidateOverlay(box);
}

Gadget* HubApplication::CreateRootGadget() {
    // The screens' root when screens exist, else a plain RootGadget; either starts with the
    // current pointer setting.
    Gadget* root =
        m_screens != nullptr ? m_screens->CreateRoot(m_width, m_height) : new RootGadget(m_width, m_height);
    root->SetPointerEnabled(m_interactive);
    return root;
}

void HubApplication::AppendWaitDescriptors(std::vector<pollfd>& fds) {
    NetAppendPollFds(fds);
}

void HubApplication::OpenCityMap(int city) {
    // An earlier city archive is closed first, so at most one is open. City 3 opens "city3.slb",
    // and a failure leaves the slot at -1.
    if (m_cityMapSlot != -1) {
        CloseArchive(m_cityMapSlot);
        m_cityMapSlot = -1;
    }
    m_cityMapSlot = OpenGameArchive("city" + std::to_string(city) + ".slb");
    if (m_cityMapSlot < 0) {
        m_cityMapSlot = -1;
        Trace("no map available\n");
    }
}

void HubApplication::MountArchive(std::string_view name) {
    // A name already mounted keeps its slot. Otherwise a name that fails to open, or is not a
    // plain file name, ends the hub.
    if (m_mounted.find(name) != m_mounted.end()) {
        return;
    }
    // Only files of the game directory: a path from the server is treated like
    // an archive that cannot be opened.
    const int slot = IsPlainFileName(name) ? OpenGameArchive(std::string(name)) : -1;
    if (slot < 0) {
        FatalError("failed to log %.*s", static_cast<int>(name.size()), name.data());
    }
    m_mounted.emplace(std::string(name), slot);
}

void HubApplication::UnmountArchive(std::string_view name) {
    const auto it = m_mounted.find(name);
    if (it != m_mounted.end()) {
        CloseArchive(it->second);
        m_mounted.erase(it);
    }
}

void HubApplication::UnmountAllArchives() {
    for (const auto& [name, slot] : m_mounted) {
        CloseArchive(slot);
    }
    m_mounted.clear();
}

// Registers both directories again, so files added since are found and the game directory still
// comes before the shipped one.
void HubApplication::RescanLooseFiles() {
    if (m_looseSlot != -1) {
        CloseDirectory(m_looseSlot);
    }
    RegisterLooseDirectories();
}

void HubApplication::RegisterLooseDirectories() {
    // Lookups try the directories in slot order. The shipped directory is
    // registered again after the game directory, so that the game directory
    // comes first even when it lists no files yet and got no slot before.
    if (m_sharedSlot != -1) {
        CloseDirectory(m_sharedSlot);
        m_sharedSlot = -1;
    }
    m_looseSlot = AddCurrentDirectory();
    if (!m_sharedData.empty()) {
        m_sharedSlot = AddDirectory(m_sharedData);
    }
}

// Opens the game directory's copy of name when there is one, else the shipped copy; the trace
// records which path was used. A negative slot means failure.
int HubApplication::OpenGameArchive(const std::string& name) {
    const std::string path = GameFilePath(name, m_sharedData);
    const int slot = OpenArchive(path);
    if (slot >= 0) {
        Trace("archive %s: %s\n", name.c_str(), path.c_str());
    }
    return slot;
}

void HubApplication::QuitNow() {
    // Set even when a quit is already pending; it stops WaitForGameExit and the game watch in
    // Tick.
    m_quitting = true;
    if (!QuitRequested()) {
        Quit();
    }
}

void HubApplication::ServerDisconnected() {
    // The pointer is made interactive first, so a dialog can be used. With the display up, the hub
    // shows the exit dialog when screens accept it, else quits. With a game running, it waits for
    // the client, shows a message box and quits.
    SetInteractive(true);
    if (m_quitting) {
        return;
    }
    if (IsDisplayActive()) {
        if (m_screens == nullptr || !m_screens->ShowExitDialog("Server has disconnected", 1)) {
            QuitNow();
        }
        return;
    }
    WaitForGameExit();
    ShowMessageBox("Server has disconnected", "Disconnect");
    QuitNow();
}

void HubApplication::RequestExit(int flag) {
    // Asks through the exit dialog only when a message is set, the display is up and screens
    // accept it; otherwise the hub quits at once.
    if (!m_exitMessage.empty() && IsDisplayActive() && m_screens != nullptr &&
        m_screens->ShowExitDialog(m_exitMessage, flag)) {
        return;
    }
    QuitNow();
}

void HubApplication::OpenPageAndQuit(std::string_view url) {
    // Shutdown opens the page after the network is down.
    m_webPage = std::string(url);
    QuitNow();
}

void HubApplication::ShowSignUp(std::string_view text) {
    m_signUpText = std::string(text);
    if (m_screens != nullptr) {
        m_screens->ShowSignUp(m_signUpText);
    }
}

void HubApplication::ComboListAdd(std::string_view list, std::string_view item) {
    auto it = m_comboLists.find(list);
    if (it == m_comboLists.end()) {
        it = m_comboLists.emplace(std::string(list), std::set<std::string>()).first;
    }
    it->second.insert(std::string(item));
}

void HubApplication::ComboListRemove(std::string_view list, std::string_view item) {
    const auto it = m_comboLists.find(list);
    if (it == m_comboLists.end()) {
        return;
    }
    it->second.erase(std::string(item));
    // A list is created on its first add and dropped with its last item, so FindComboList returns
    // null rather than an empty set.
    if (it->second.empty()) {
        m_comboLists.erase(it);
    }
}

void HubApplication::ComboListClear(std::string_view list) {
    const auto it = m_comboLists.find(list);
    if (it != m_comboLists.end()) {
        m_comboLists.erase(it);
    }
}

const std::set<std::string>* HubApplication::FindComboList(std::string_view list) const {
    const auto it = m_comboLists.find(list);
    return it == m_comboLists.end() ? nullptr : &it->second;
}

void HubApplication::RequestWebPage(std::string_view name, std::string_view title, int flag) {
    if (m_session) {
        // The flag travels as decimal text after the name and title; without a session nothing is
        // sent.
        const std::string number = std::to_string(flag);
        m_session->SendMessage(kMsgOB, {name, title, number});
    }
}

void HubApplication::RequestPlayerInfo(std::string_view name) {
    Play("click2.wav", 127, 64, 1, 0);
    if (m_session) {
        m_session->SendMessage(kMsgI_R_U, {name});
    }
}

void HubApplication::RequestClanInfo(std::string_view name) {
    Play("click3.wav", 127, 64, 1, 0);
    if (m_session) {
        m_session->SendMessage(kMsgI_R_C, {name});
    }
}

void HubApplication::DefineTabStyle(std::string_view name, std::span<const std::string_view> descriptors) {
    // Defining a name again replaces its style; holders of the old shared pointer keep that one.
    m_tabStyles[std::string(name)] = std::make_shared<const TabDataStyle>(TabDataStyle::Parse(descriptors));
}

SharedTabStyle HubApplication::FindTabStyle(std::string_view name) const {
    const auto it = m_tabStyles.find(name);
    return it == m_tabStyles.end() ? nullptr : it->second;
}

bool HubApplication::LaunchGame(std::string_view host, std::string_view port, std::string_view key,
                                int city) {
    // One game client at a time: a second start (a repeated or late line)
    // would find the process record taken and end the hub, leaving the
    // running client behind. The running game goes on.
    if (m_gameProcess.IsStarted()) {
        Trace("LaunchGame: a game client is already running\n");
        return false;
    }
    // City -1 means the selected city; with none selected nothing starts.
    if (city == -1) {
        city = m_selectedCity;
        if (city == -1) {
            Trace("LaunchGame: no city selected\n");
            return false;
        }
    }
    // The display goes away and the root gadget is destroyed before the client starts. A failed
    // start ends the hub inside StartGameClient, so this otherwise returns true.
    SetDisplayActive(false);
    if (Gadget* root = Root()) {
        root->Destroy();
    }
    return StartGameClient(host, port, key, city);
}

bool HubApplication::StartGameClient(std::string_view host, std::string_view port, std::string_view key,
                                     int city) {
    std::error_code ec;
    if (!std::filesystem::exists(m_gamePath, ec)) {
        FatalError(" Unable to find %s", m_gamePath.c_str());
    }
    // The game client gets the words of its command line as separate
    // arguments, built here rather than split out of a text again: a server's
    // host, port or key with blanks or quotes in it cannot turn into further
    // arguments.
    std::string commandLine;
    std::vector<std::string> argv = {m_gamePath};
    // The key "trainning" runs the terall22.vtx script instead of joining a server and sets the
    // flag that TakeTrainingFlag hands out.
    if (key == "trainning") {
        commandLine = "\"" + m_gamePath + "\" script terall22.vtx ";
        argv.insert(argv.end(), {"script", "terall22.vtx"});
        m_training = true;
    } else {
        const std::string cityText = std::to_string(city);
        commandLine = "\"" + m_gamePath + "\" host " + std::string(host) + " port " + std::string(port) +
                      " city " + cityText + " key " + std::string(key) + " ";
        argv.insert(argv.end(), {"host", std::string(host), "port", std::string(port), "city", cityText,
                                 "key", std::string(key)});
    }
    Trace("Working Directory: %s\n", m_gameDirectory.c_str());
    // commandLine is only traced; the process is started from argv.
    Trace("CmdLine : %s\n", commandLine.c_str());
    ProcessOptions options;
    options.workingDirectory = m_gameDirectory;
    options.idlePriority = true;
    std::string error;
    if (!m_gameProcess.Start(argv, options, &error)) {
        Trace("%s\n", error.c_str());
        FatalError("Unable to launch game client");
    }
    m_watchingGame = true;
    return true;
}

// An exit code of 259 counts as still running. Any other code, or a failed query, releases the
// process record so LaunchGame can start another client.
bool HubApplication::IsGameRunning() {
    if (!m_gameProcess.IsStarted()) {
        return false;
    }
    uint32_t code = 0;
    if (m_gameProcess.GetExitCode(&code) && code == 259) {
        return true;
    }
    m_gameProcess.Release();
    return false;
}

void HubApplication::WaitForGameExit() {
    if (m_quitting) {
        return;
    }
    // Sleeps 100, 200, ... 2000 ms between checks, 21 seconds at most in all, then ends fatally if
    // the client still runs. Nothing is awaited once quitting.
    for (uint32_t delay = 100; IsGameRunning() && delay < 2100; delay += 100) {
        SleepMs(delay);
    }
    if (IsGameRunning()) {
        FatalError("game appears hung or locked up");
    }
}

// Reports whether the last start was training and clears it, so each training run is reported
// once.
bool HubApplication::TakeTrainingFlag() {
    const bool training = m_training;
    m_training = false;
    return training;
}

} // namespace vt2
