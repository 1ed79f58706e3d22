/*
 * Runs one launcher session as a stage machine. Begin reads the launch file, reads the launcher's
 * own version, opens the check window and starts the connect. Each Pass then steps scripts, takes
 * window events, pumps the framework and services the connection. Reply bytes collect in m_replies
 * and are cut into lines that HandleReply turns into the next stage: a product check, a download,
 * or starting the product. While downloading, every read goes to FileData, which writes at most
 * the announced size and calls FinishDownload once that size is reached. After start-up, endings
 * go through End, and Pass then hides the windows.
 */
#include "launcher/app/Launcher.h"

#include "device/Input.h"
#include "framework/Resource.h"
#include "launcher/app/LauncherWindows.h"
#include "launcher/app/Product.h"
#include "launcher/app/SocketErrors.h"
#include "launcher/app/Versions.h"
#include "platform/Clock.h"
#include "platform/InstallLayout.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/Trace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt2 {

namespace {

constexpr char kTitle[] = "Launcher Update Utility";
constexpr char kLauncherProgram[] = "launcher";
constexpr char kUpdaterProgram[] = "lnchupdr";
constexpr char kHelpFile[] = "help32.txt";
// The product code the launcher reports for itself in its first version line.
constexpr char kLauncherCode[] = "CORVAL32";

constexpr char kCheckingText[] =
    "Checking version of %s.\n\nYou may stop this download by pressing Cancel but you will not be able to "
    "play until you complete the update download.";
constexpr char kDownloadingText[] =
    "Downloading the latest version of %s.\n\nYou may stop this download by pressing Cancel but you will not "
    "be able to play until you complete the update download.";
// Six values in order: kilobytes received, kilobytes announced, percent, bytes per second, then
// minutes and seconds left; the %% prints a literal percent sign.
constexpr char kStatusText[] =
    "\nReceived : %lldK of %lldK (%lld%%)\nThroughput : %lld bytes/sec\nTime Remaining : %lld min, %lld sec";

constexpr char kNotStartedByBrowser[] = "This program can only be started by a web browser.";
constexpr char kNoLauncherProgram[] = "Can not locate Launcher executable.";
constexpr char kCannotConnect[] =
    "Unable to connect to server.  Ether the server is down, or your AOL Parental Control settings are set "
    "to Web Restricted.\n\nIf you are using AOL, you need to make sure that web access is unrestricted.";
constexpr char kBadGame[] =
    "The product you are trying to start doesn't exist or there is no 32-bit version available.";
constexpr char kReceiveError[] = "Error receiving file.";
constexpr char kCannotRunUpdater[] = "Unable to run Launcher/Updater!";
constexpr char kCannotRunInstaller[] = "Unable to run update script!";
constexpr char kNotInstalled[] =
    "The application was not installed properly, please try again or contact Tech Support.";
constexpr char kNotUpdated[] =
    "The application was not properly updated, please try again or contact Tech Support.";

// How many reads one pass of the loop takes at most, so that the window
// still paints and takes input during a fast download.
constexpr int kReadsPerPass = 64;

// compare takes at most strlen(prefix) characters from position 0, so a text shorter than the
// prefix compares unequal and an empty text gives false.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Sized for a format with one %s. The two characters of %s give way to the value and the +1 holds
// the terminator, so the output always fits. The result stops at the first zero byte of the value.
std::string Format(const char* format, const std::string& value) {
    std::vector<char> text(std::strlen(format) + value.size() + 1);
    std::snprintf(text.data(), text.size(), format, value.c_str());
    return text.data();
}

// The leading number of a text, as atoi reads it (0 when there is none).
int LeadingNumber(const std::string& text) {
    long value = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    // Only blanks, tabs and digits are read, so "8000abc" gives 8000 and "-5" gives 0. The INT_MAX
    // test stops accumulating once the value passes it, and the return then yields 0 instead of a
    // wrapped number.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= INT_MAX) {
        value = value * 10 + (text[i++] - '0');
    }
    return value <= INT_MAX ? static_cast<int>(value) : 0;
}

// "name size" after "UPDATE", read as "%s %d". False when either is missing
// or the size does not fit.
bool ParseUpdate(const std::string& text, std::string* name, int64_t* size) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
    };
    skipBlanks();
    const size_t nameStart = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
        ++i;
    }
    *name = text.substr(nameStart, i - nameStart);
    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    const size_t digits = i;
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        // Checked after each digit, so the largest size accepted is INT_MAX bytes.
        if (value > INT_MAX) {
            return false;
        }
    }
    // "UPDATE" alone, or a name with no number after it, fails here.
    if (name->empty() || i == digits) {
        return false;
    }
    *size = negative ? -value : value;
    return true;
}

} // namespace

Launcher::Launcher() {
    m_title = kTitle;
}

// An update file still open at destruction is closed without being deleted.
Launcher::~Launcher() {
    if (m_updateFd >= 0) {
        ::close(m_updateFd);
    }
    ShutdownResources();
}

LauncherRoot* Launcher::Windows() const {
    return static_cast<LauncherRoot*>(Root());
}

// Shutdown and the exit code are reached even when Begin fails. Pass(true) blocks in WaitForWork
// until there is input, socket activity or a timer.
int Launcher::Run(const std::string& programDirectory, const std::vector<std::string>& arguments) {
    if (Begin(programDirectory, arguments)) {
        while (!Finished()) {
            Pass(true);
        }
    }
    Shutdown();
    return ExitCode();
}

bool Launcher::Begin(const std::string& programDirectory, const std::vector<std::string>& arguments) {
    m_programDirectory = programDirectory;
    // A failed chdir is only traced; the launcher's own paths are built from m_programDirectory,
    // not from the working directory.
    if (::chdir(m_programDirectory.c_str()) != 0) {
        Trace("launcher: cannot change to %s: %s\n", m_programDirectory.c_str(), std::strerror(errno));
    }
    if (arguments.empty()) {
        ShowMessageBox(kNotStartedByBrowser, "Error");
        m_exitCode = kExitStartFailure;
        m_stage = Stage::Finished;
        return false;
    }
    // The argument string is the path, blanks and all, as the browser gave it.
    for (const std::string& argument : arguments) {
        // The pieces are joined with one blank each, so {"/tmp/my", "file.txt"} becomes "/tmp/my
        // file.txt".
        m_launchFile += (m_launchFile.empty() ? "" : " ") + argument;
    }
    if (!ReadLaunchFile(m_launchFile, &m_values)) {
        Trace("launcher: cannot read the launch file %s\n", m_launchFile.c_str());
        m_exitCode = kExitStartFailure;
        m_stage = Stage::Finished;
        return false;
    }
    // A failed lookup is not fatal here; StartProduct and RunInstaller search again.
    m_haveInstallDirectory = FindInstallDirectory(m_values.ProductCode(), &m_installDirectory);
    const std::optional<std::string> version =
        ReadLauncherVersion(m_programDirectory + "/" + kLauncherProgram);
    // Without the launcher's version there is nothing to report to the server, so the help file is
    // offered and the run ends.
    if (!version) {
        ShowMessageBox(kNoLauncherProgram, "Error");
        OpenHelpFile();
        m_stage = Stage::Finished;
        return false;
    }
    m_launcherVersion = *version;
    OpenCheckWindow();
    // Opening can already end the run, for example when the connect fails at once and StartProduct
    // finishes, so Finished is checked again.
    Opening();
    if (Finished()) {
        HideWindows();
        return false;
    }
    return true;
}

// Each step can end the run, so Finished is tested before every later step. Window events are
// taken before the framework pumps, so a close request or Alt+mnemonic is seen before the gadgets
// get the queue.
void Launcher::Pass(bool wait) {
    if (Finished()) {
        return;
    }
    if (wait) {
        WaitForWork();
    }
    RunScriptStep();
    if (QuitRequested()) {
        WindowClosed(); // a script's "quit" closes the window like the user
    }
    if (!Finished()) {
        TakeWindowEvents();
    }
    if (!Finished()) {
        PumpEvents();
    }
    if (!Finished()) {
        TimerStep();
    }
    if (!Finished()) {
        ServiceConnection();
    }
    if (!Finished()) {
        FrameStep();
    } else {
        HideWindows();
    }
}

Gadget* Launcher::CreateRootGadget() {
    // The root gadget's cancel action calls back into Cancel.
    return new LauncherRoot(m_width, m_height, [this] { Cancel(); });
}

void Launcher::EnterDisplay() {
    GameApplication::EnterDisplay();
    // A small utility window keeps the desktop's own pointer.
    Display()->SetSystemCursorVisible(true);
}

// While the connect is pending the socket is watched for writability, which signals completion;
// after that it is watched for readability, so WaitForWork wakes on server data.
void Launcher::AppendWaitDescriptors(std::vector<pollfd>& fds) {
    if (m_connection.IsOpen()) {
        fds.push_back(
            {m_connection.Handle(), static_cast<short>(m_connection.IsConnecting() ? POLLOUT : POLLIN), 0});
    }
}

void Launcher::OpenCheckWindow() {
    // Resources are searched in the order they are added: the program directory and its fonts.slb,
    // then the installed data directory and its fonts.slb, then the font directory from the
    // environment or the build default.
    InitResources(4, 4);
    AddDirectory(m_programDirectory);
    if (::access((m_programDirectory + "/fonts.slb").c_str(), R_OK) == 0) {
        OpenArchive(m_programDirectory + "/fonts.slb");
    }
    // Installed, the launcher's fonts and help are among the shipped data.
    if (const std::string shared = InstalledDataDirectory(); !shared.empty()) {
        AddDirectory(shared);
        if (::access((shared + "/fonts.slb").c_str(), R_OK) == 0) {
            OpenArchive(shared + "/fonts.slb");
        }
    }
    const char* fontDir = std::getenv("VT2_FONT_DIR");
#ifdef VT2_DEFAULT_FONT_DIR
    if (fontDir == nullptr || *fontDir == '\0') {
        fontDir = VT2_DEFAULT_FONT_DIR;
    }
#endif
    if (fontDir != nullptr && *fontDir != '\0') {
        AddDirectory(fontDir);
    }

    // A display backend is created only when none is set yet; failing to create one is fatal.
    if (Display() == nullptr) {
        std::string error;
        std::unique_ptr<DisplayBackend> display = CreateDisplayBackend(&error);
        if (!display) {
            FatalError("%s", error.c_str());
        }
        UseDisplayBackend(std::move(display));
    }
    m_width = kCheckWidth;
    m_height = kCheckHeight;
    m_depth = 16;
    m_windowed = true;
    // The desktop's pointer, everywhere.
    m_state = (m_state & ~kSoftwarePointer) | kNoPointerTracking;
    Display()->SetWindowPlacement({.topLeft = true, .alwaysOnTop = true, .unscaled = true});
    Initialise();
    Display()->SetSystemCursorVisible(true);
    Windows()->ShowOnly(Windows()->CheckWindow(), m_width, m_height);
    Windows()->CheckWindow()->Text()->SetText(Format(kCheckingText, m_values.fullGameName).c_str());
}

// The window is closed and the display left before the new size and placement are set, so
// EnterDisplay opens the window with them.
void Launcher::OpenWindow(int width, int height, bool topLeft) {
    Display()->CloseWindow();
    LeaveDisplay();
    m_width = width;
    m_height = height;
    Display()->SetWindowPlacement({.topLeft = topLeft, .alwaysOnTop = true, .unscaled = true});
    EnterDisplay();
}

void Launcher::HideWindows() {
    // The guard makes repeated calls harmless, since Pass and FinishDownload may both call this.
    if (Display() != nullptr && Display()->IsWindowOpen()) {
        Display()->CloseWindow();
        LeaveDisplay();
    }
}

void Launcher::OpenHelpFile() {
    std::string path = m_programDirectory + "/" + kHelpFile;
    // The copy beside the launcher wins; the shared data directory is tried only when that copy is
    // unreadable and the directory is known.
    if (const std::string shared = InstalledDataDirectory();
        ::access(path.c_str(), R_OK) != 0 && !shared.empty()) {
        path = shared + "/" + kHelpFile;
    }
    std::string why;
    if (!OpenLocalFile(path, &why)) {
        Trace("launcher: cannot show the help file: %s\n", why.c_str());
    }
}

std::string Launcher::ProductPath() const {
    // An empty path is returned when there is no install directory or gameFile is not a plain file
    // name; it is still handed to ReadProductVersion.
    if (!m_haveInstallDirectory || !IsPlainFileName(m_values.gameFile)) {
        return {};
    }
    return m_installDirectory + "/" + m_values.gameFile;
}

void Launcher::Opening() {
    m_stage = Stage::Connecting;
    m_connectStart = GetTickCount();
    // The update server lives with the game server.
    if (!m_connection.Start(m_values.gameHost, LeadingNumber(m_values.updatePort))) {
        ConnectFailed();
        return;
    }
    // A connect that completes at once goes straight to Connected; otherwise ServiceConnection
    // polls it.
    if (!m_connection.IsConnecting()) {
        Connected();
    }
}

void Launcher::ConnectFailed() {
    m_connection.Close();
    // An unreachable server does not stop play: after the message the product starts as it is.
    ShowMessageBox(kCannotConnect, "Connection Error");
    StartProduct();
}

void Launcher::Connected() {
    // When either send fails, SocketError has already ended the run, so nothing more is done.
    if (!SendLine("-uid " + (m_values.key.empty() ? std::string("None") : m_values.key) + "\n", __LINE__)) {
        return;
    }
    const VersionNumbers numbers = ParseVersionNumbers(m_launcherVersion);
    char line[64];
    std::snprintf(line, sizeof line, "VO4334 %s %d %d\n", kLauncherCode, numbers.first, numbers.last);
    if (!SendLine(line, __LINE__)) {
        return;
    }
    m_stage = Stage::CheckingLauncher;
    // The reply timeout starts only after both lines have gone out.
    m_timerRunning = true;
    m_timerStart = GetTickCount();
}

void Launcher::TakeWindowEvents() {
    DisplayBackend* display = Display();
    if (display == nullptr || !display->IsWindowOpen()) {
        return;
    }
    // The framework's window layer asks before a window closes and leaves Alt
    // combinations to the system; here closing ends the program at once and
    // Alt with the button's letter presses Cancel. Everything else goes back
    // in the queue, in order, for the gadgets.
    const char mnemonic = Windows() != nullptr ? Windows()->CheckWindow()->CancelButton()->Mnemonic() : 0;
    std::vector<InputEvent> kept;
    InputEvent event;
    // The whole queue is drained. On an early return the events already taken are dropped, which
    // no longer matters because the run has ended.
    while (display->NextEvent(&event)) {
        if (event.kind == EventKind::CloseRequest) {
            WindowClosed();
            return;
        }
        // Ctrl held with Alt does not count as an Alt combination.
        const bool alt = (event.modifiers & kModAlt) != 0 && (event.modifiers & kModCtrl) == 0;
        if (event.kind == EventKind::KeyDown && alt && mnemonic != 0 && event.virtualKey == mnemonic) {
            Cancel();
            return;
        }
        kept.push_back(event);
    }
    for (const InputEvent& e : kept) {
        display->PushEvent(e);
    }
}

// In Connecting only the connect outcome is handled first. A completed connect falls through to
// reading in the same pass, while a pending or failed one returns.
void Launcher::ServiceConnection() {
    if (m_stage == Stage::Connecting) {
        int error = 0;
        switch (m_connection.CheckConnect(&error)) {
        case UpdateConnection::ConnectState::Pending:
            if (GetTickCount() - m_connectStart >= kConnectTimeoutMs) {
                Trace("launcher: the update server did not answer the connect\n");
                ConnectFailed();
            }
            return;
        case UpdateConnection::ConnectState::Failed:
            Trace("launcher: connect failed: %s\n", SocketErrorDescription(error));
            ConnectFailed();
            return;
        case UpdateConnection::ConnectState::Connected:
            Connected();
            break;
        }
    }
    bool gotData = false;
    char buffer[kReadSize];
    for (int i = 0; i < kReadsPerPass; ++i) {
        // Re-tested before every read, because a handled reply may switch to Downloading, which
        // sends later reads to the file, or end the run.
        const bool checking = m_stage == Stage::CheckingLauncher || m_stage == Stage::CheckingProduct;
        if (!checking && m_stage != Stage::Downloading) {
            break;
        }
        int error = 0;
        const ssize_t n = m_connection.Read(buffer, sizeof buffer, &error);
        // Handled as nothing to read for now: the loop stops until the next pass.
        if (n == -1) {
            break;
        }
        if (n == -2) {
            SocketError(error, __LINE__);
            return;
        }
        if (n == 0) {
            ServerClosed();
            return;
        }
        if (m_stage == Stage::Downloading) {
            gotData = true;
            FileData(buffer, static_cast<size_t>(n));
        } else {
            m_replies.append(buffer, static_cast<size_t>(n));
            ProcessReplies();
        }
    }
    // The status texts are refreshed once per pass, not once per read.
    if (gotData && m_stage == Stage::Downloading) {
        UpdateStatus();
    }
    // The timeout applies only in the two checking stages; BeginDownload stops it.
    if (m_timerRunning && (m_stage == Stage::CheckingLauncher || m_stage == Stage::CheckingProduct) &&
        GetTickCount() - m_timerStart >= kReplyTimeoutMs) {
        Trace("launcher: no answer from the update server; starting the product\n");
        m_timerRunning = false;
        m_connection.Close();
        StartProduct();
    }
}

void Launcher::ProcessReplies() {
    while (m_stage == Stage::CheckingLauncher || m_stage == Stage::CheckingProduct) {
        std::string reply;
        // "CURRENT\r\nUPD" gives the reply "CURRENT" and leaves "UPD" until its line end arrives.
        const size_t end = m_replies.find('\n');
        if (end != std::string::npos) {
            reply = m_replies.substr(0, end);
            m_replies.erase(0, end + 1);
        } else if (m_replies.size() >= kReadSize) {
            reply = m_replies.substr(0, kReadSize);
            m_replies.erase(0, kReadSize);
        } else {
            return; // the rest of the line is still on its way
        }
        if (!reply.empty() && reply.back() == '\r') {
            reply.pop_back();
        }
        HandleReply(reply);
    }
    // Reached when an UPDATE reply switched the stage while bytes remained buffered behind it.
    if (m_stage == Stage::Downloading && !m_replies.empty()) {
        // Bytes that came right behind the update line are the file's.
        const std::string early = std::move(m_replies);
        // The moved-from string's contents are unspecified, so it is cleared before anything can
        // append to it again.
        m_replies.clear();
        FileData(early.data(), early.size());
    }
}

void Launcher::HandleReply(const std::string& reply) {
    Trace("launcher: < %s\n", reply.c_str());
    // Replies are matched by prefix, so "CURRENT 1.2" counts as CURRENT; replies matching none of
    // the three are ignored.
    if (StartsWith(reply, "BAD GAME")) {
        m_connection.Close();
        ShowMessageBox(kBadGame, "ERROR");
        End();
    } else if (StartsWith(reply, "CURRENT")) {
        if (m_stage == Stage::CheckingLauncher) {
            // The product's version is read only after the launcher is current and is kept for
            // RunInstaller's before-and-after check.
            m_productVersion = ReadProductVersion(ProductPath(), m_values.vbProgram);
            const VersionNumbers numbers = ParseVersionNumbers(m_productVersion);
            if (SendLine("VO4334 " + m_values.ProductCode() + " " + std::to_string(numbers.first) + " " +
                             std::to_string(numbers.last) + "\n",
                         __LINE__)) {
                m_stage = Stage::CheckingProduct;
            }
        } else {
            m_connection.Close();
            StartProduct();
        }
    } else if (StartsWith(reply, "UPDATE")) {
        // Strips the six letters of "UPDATE", leaving the name and size.
        BeginDownload(reply.substr(6));
    }
}

void Launcher::BeginDownload(const std::string& arguments) {
    // Stopped first, so no path out of here can also trigger the reply timeout.
    m_timerRunning = false;
    std::string name;
    int64_t size = 0;
    if (!ParseUpdate(arguments, &name, &size) || size < 0) {
        RefuseUpdate("malformed update line");
        return;
    }
    if (!IsPlainFileName(name)) {
        RefuseUpdate("the update's name is not a plain file name");
        return;
    }
    m_downloadStart = GetTickCount();
    // Read before the stage becomes Downloading; afterwards the checking phase could no longer be
    // told apart.
    m_downloadForLauncher = m_stage == Stage::CheckingLauncher;
    const std::string path = m_programDirectory + "/" + name;
    // Not through a link that someone left under that name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        RefuseUpdate("cannot create " + path + ": " + std::strerror(errno));
        return;
    }
    m_updateFd = fd;
    m_updateFile = name;
    m_size = size;
    m_received = 0;
    // Set before READY is sent, so that ProcessReplies, on return, hands any buffered bytes to
    // FileData.
    m_stage = Stage::Downloading;
    if (!SendLine("READY\n", __LINE__)) {
        return;
    }
    OpenWindow(kDownloadWidth, kDownloadHeight, false);
    LauncherWindow* window = Windows()->DownloadWindow();
    Windows()->ShowOnly(window, m_width, m_height);
    window->Text()->SetText(
        Format(kDownloadingText, m_downloadForLauncher ? std::string("Launcher") : m_values.fullGameName)
            .c_str());
    window->Progress()->SetPosition(0);
    // An empty update is complete at once; any data already waiting counts as an overrun.
    if (m_size == 0) {
        FinishDownload(m_connection.HasUnreadData());
    }
}

void Launcher::RefuseUpdate(const std::string& why) {
    Trace("launcher: update refused: %s\n", why.c_str());
    m_connection.Close();
    ShowMessageBox(kReceiveError, "Error");
    End();
}

// m_received counts every byte that arrived, written or not. With m_size 1000, m_received 900 and
// a 300-byte chunk, 100 bytes are written, m_received becomes 1200, and FinishDownload is called
// with overrun true.
void Launcher::FileData(const char* data, size_t size) {
    // Only what was announced is ever written.
    const int64_t room = std::max<int64_t>(0, m_size - m_received);
    size_t left = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(size)));
    const char* from = data;
    while (left > 0) {
        const ssize_t n = ::write(m_updateFd, from, left);
        // A write interrupted by a signal is retried with the same bytes.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Trace("launcher: cannot write %s: %s\n", m_updateFile.c_str(), std::strerror(errno));
            CloseUpdateFile();
            DeleteUpdateFile();
            m_connection.Close();
            ShowMessageBox(kReceiveError, "Error");
            End();
            return;
        }
        from += n;
        left -= static_cast<size_t>(n);
    }
    m_received += static_cast<int64_t>(size);
    if (m_received >= m_size) {
        // Bytes beyond the announced size, in this read or already waiting.
        FinishDownload(m_received > m_size || m_connection.HasUnreadData());
    }
}

// Kilobytes are 1000 bytes. With 500000 of 1000000 bytes after 10000 ms, the throughput is 50000
// bytes/sec, 10 seconds remain, and the texts show 500K of 1000K (50%). An announced size of 0
// shows 100%.
void Launcher::UpdateStatus() {
    LauncherWindow* window = Windows() != nullptr ? Windows()->DownloadWindow() : nullptr;
    if (window == nullptr) {
        return;
    }
    const long long elapsed = static_cast<uint32_t>(GetTickCount() - m_downloadStart);
    const long long received = m_received;
    const long long size = m_size;
    const long long throughput = elapsed > 0 ? received * 1000 / elapsed : 0;
    const long long remaining = throughput > 0 ? std::max(0LL, size - received) / throughput : 0;
    const long long percent = size > 0 ? received * 100 / size : 100;
    char text[256];
    std::snprintf(text, sizeof text, kStatusText, received / 1000, size / 1000, percent, throughput,
                  remaining / 60, remaining % 60);
    window->Status()->SetText(text);
    // Clamped because an overrun makes received exceed size.
    window->Progress()->SetPosition(static_cast<int>(std::min(percent, 100LL)));
}

void Launcher::FinishDownload(bool overrun) {
    UpdateStatus();
    const int fd = m_updateFd;
    // Cleared before closing, so CloseUpdateFile through End cannot close the descriptor a second
    // time.
    m_updateFd = -1;
    const bool closed = ::close(fd) == 0;
    m_connection.Close();
    // Here the file stays on disk and m_updateFile keeps its name.
    if (overrun) {
        // A file longer than announced is not what the server meant to send:
        // it keeps the announced bytes and is neither handed on nor run.
        Trace("launcher: %s arrived longer than the %lld bytes announced\n", m_updateFile.c_str(),
              static_cast<long long>(m_size));
        ShowMessageBox(kReceiveError, "Error");
        End();
        return;
    }
    // A failed close may mean the data never reached the disk, so the file is deleted instead of
    // used.
    if (!closed) {
        DeleteUpdateFile();
        ShowMessageBox(kReceiveError, "Error");
        End();
        return;
    }
    HideWindows();
    if (m_downloadForLauncher) {
        HandOverToUpdater();
    } else {
        RunInstaller();
    }
}

// Closing mid-download loses the update, so the partial file is removed. Closing during the checks
// starts the product as it is.
void Launcher::ServerClosed() {
    m_connection.Close();
    if (m_stage == Stage::Downloading) {
        Trace("launcher: the server closed after %lld of %lld bytes\n", static_cast<long long>(m_received),
              static_cast<long long>(m_size));
        CloseUpdateFile();
        DeleteUpdateFile();
        ShowMessageBox(kReceiveError, "Error");
        End();
        return;
    }
    // No answer is coming: as when the server stays silent.
    m_timerRunning = false;
    StartProduct();
}

// place is the source line of the failing call, shown in the message. The partial file is removed
// only while one is open.
void Launcher::SocketError(int code, int place) {
    char text[160];
    std::snprintf(text, sizeof text, "%s : Line=%d", SocketErrorDescription(code), place);
    if (m_updateFd >= 0) {
        CloseUpdateFile();
        DeleteUpdateFile();
    }
    m_connection.Close();
    ShowMessageBox(text, "Sockets: WinSock Error");
    End();
}

bool Launcher::SendLine(const std::string& line, int place) {
    // Each line carries its own "\n", so the trace format adds none.
    Trace("launcher: > %s", line.c_str());
    int error = 0;
    if (!m_connection.Send(line, &error)) {
        SocketError(error, place);
        return false;
    }
    return true;
}

void Launcher::HandOverToUpdater() {
    Process updater;
    std::string why;
    // The updater gets the launch file path and the update's bare name, which lies in the program
    // directory.
    const std::vector<std::string> argv = {m_programDirectory + "/" + kUpdaterProgram, m_launchFile,
                                           m_updateFile};
    if (!updater.Start(argv, ProcessOptions{}, &why)) {
        Trace("launcher: cannot start the updater: %s\n", why.c_str());
        ShowMessageBox(kCannotRunUpdater, "Error");
        OpenHelpFile();
        End();
        return;
    }
    // Released so the updater runs on after the launcher exits.
    updater.Release();
    m_exitCode = kExitHandedToUpdater;
    End();
}

void Launcher::RunInstaller() {
    const std::string path = m_programDirectory + "/" + m_updateFile;
    // The installer is a program for this user only.
    ::chmod(path.c_str(), S_IRWXU);
    Process installer;
    std::string why;
    if (!installer.Start(std::vector<std::string>{path}, ProcessOptions{}, &why)) {
        Trace("launcher: cannot run the update: %s\n", why.c_str());
        ShowMessageBox(kCannotRunInstaller, "Error");
        End();
        return;
    }
    // Blocks until the installer exits, checking every kInstallerPollMs; the windows are already
    // hidden, so nothing is painted meanwhile.
    while (!installer.Wait(kInstallerPollMs)) {
    }
    // Searched again, since the installer may have created or moved the install directory.
    m_haveInstallDirectory = FindInstallDirectory(m_values.ProductCode(), &m_installDirectory);
    const std::string version = ReadProductVersion(ProductPath(), m_values.vbProgram);
    if (version == kNoVersion) {
        ShowMessageBox(kNotInstalled, "ERROR");
        End();
        return;
    }
    // An unchanged version means the installer ran without updating the product.
    if (version == m_productVersion) {
        ShowMessageBox(kNotUpdated, "ERROR");
        End();
        return;
    }
    m_productVersion = version;
    StartProduct();
}

void Launcher::StartProduct() {
    if (!m_haveInstallDirectory) {
        m_haveInstallDirectory = FindInstallDirectory(m_values.ProductCode(), &m_installDirectory);
    }
    if (!m_haveInstallDirectory) {
        ShowMessageBox(kNotInstalled, "ERROR");
        End();
        return;
    }
    // Removes a downloaded installer before the product starts; with no update, m_updateFile is
    // empty and nothing happens.
    DeleteUpdateFile();
    // The program name comes from a web page: it must name a file inside the
    // install directory, never some other program on the machine.
    if (!IsPlainFileName(m_values.gameFile)) {
        Trace("launcher: refusing the program name '%s'\n", m_values.gameFile.c_str());
        ShowMessageBox(kNotInstalled, "ERROR");
        End();
        return;
    }
    // A failed chdir is only traced, since the process also gets the install directory as its
    // working directory.
    if (::chdir(m_installDirectory.c_str()) != 0) {
        Trace("launcher: cannot change to %s: %s\n", m_installDirectory.c_str(), std::strerror(errno));
    }
    const ProductCommand command = BuildProductCommand(m_values, m_installDirectory);
    Trace("launcher: starting %s\n", command.line.c_str());
    std::vector<std::string> argv = {command.program};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    ProcessOptions options;
    options.workingDirectory = m_installDirectory;
    options.newProcessGroup = true;
    Process product;
    std::string why;
    // A failure to start is only traced; the launcher ends either way.
    if (!product.Start(argv, options, &why)) {
        Trace("launcher: the product did not start: %s\n", why.c_str());
    }
    product.Release();
    End();
}

// Does nothing once finished, so the button and Alt+C cannot overwrite an exit code set earlier.
void Launcher::Cancel() {
    if (Finished()) {
        return;
    }
    // A cancelled download leaves no partial file behind.
    if (m_updateFd >= 0) {
        CloseUpdateFile();
        DeleteUpdateFile();
    }
    m_connection.Close();
    m_exitCode = kExitCancelled;
    End();
}

// The exit code is left as it was, unlike Cancel.
void Launcher::WindowClosed() {
    // The partial file stays; nothing uses it, and the next download replaces it.
    CloseUpdateFile();
    m_connection.Close();
    End();
}

void Launcher::CloseUpdateFile() {
    if (m_updateFd >= 0) {
        ::close(m_updateFd);
        m_updateFd = -1;
    }
}

// Clearing the name makes a second call a no-op. A file that is already gone is not reported.
void Launcher::DeleteUpdateFile() {
    if (!m_updateFile.empty()) {
        const std::string path = m_programDirectory + "/" + m_updateFile;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            Trace("launcher: cannot delete %s: %s\n", path.c_str(), std::strerror(errno));
        }
        m_updateFile.clear();
    }
}

// Every step here can run again harmlessly, so End may be reached more than once.
void Launcher::End() {
    m_stage = Stage::Finished;
    m_timerRunning = false;
    m_connection.Close();
    CloseUpdateFile();
}

} // namespace vt2
