#pragma once

// The launcher: started by a web browser with a launch file, it asks the
// update server whether the launcher itself and then the product are current,
// downloads and hands over an update when one is not, and starts the product
// with the launch file's host, port and key.
//
// The conversation with the update server, over one TCP connection:
//   launcher: "-uid KEY" (or "-uid None"), then "VO4334 CORVAL32 a b" with the
//             first and last numbers of its own version (phase 0);
//   server:   "CURRENT"  - in phase 0 the launcher sends "VO4334 CODE a b" for
//                          the product (phase 1); in phase 1 it starts the product;
//             "UPDATE name size" - the launcher answers "READY" and everything
//                          that follows is the update file;
//             "BAD GAME" - the product is unknown: the launcher ends.
// Replies are lines; a server that is unreachable, closes before an update or
// stays silent for kReplyTimeoutMs gets the product started as it is.
//
// A launcher update is handed to the updater program "lnchupdr" beside the
// launcher (exit code 1); a product update is run as a program, waited for,
// and the product's version read again before it is started.
//
// Update files are written in the launcher's directory under the name the
// server gives, which must be a plain file name; exactly the announced number
// of bytes is written, and a file that arrives longer than announced is never
// handed on or run.

#include "framework/GameApplication.h"
#include "launcher/app/LaunchFile.h"
#include "launcher/app/UpdateConnection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt2 {

class LauncherRoot;
class LauncherWindow;

class Launcher : public GameApplication {
public:
    static constexpr uint32_t kReplyTimeoutMs = 30000;
    static constexpr uint32_t kConnectTimeoutMs = 30000;
    static constexpr uint32_t kInstallerPollMs = 500;
    static constexpr size_t kReadSize = 4095;
    static constexpr int kCheckWidth = 320;
    static constexpr int kCheckHeight = 200;
    static constexpr int kDownloadWidth = 320;
    static constexpr int kDownloadHeight = 280;

    // Exit codes.
    static constexpr int kExitHandedToUpdater = 1;
    static constexpr int kExitCancelled = 2;
    static constexpr int kExitAlreadyRunning = 3;
    static constexpr int kExitStartFailure = -1;

    enum class Stage {
        Starting,
        Connecting,
        CheckingLauncher, // phase 0
        CheckingProduct,  // phase 1
        Downloading,
        Finished,
    };

    Launcher();
    ~Launcher() override;

    // The whole run from the program directory on (the single-instance lock
    // is the caller's): returns the exit code.
    int Run(const std::string& programDirectory, const std::vector<std::string>& arguments);

    // The same in pieces, for tests that drive the loop themselves. Begin
    // runs the start-up and opens the check window; false when the launcher
    // already finished (ExitCode tells how). Pass runs one pass of the loop,
    // waiting for work first when wait is true.
    bool Begin(const std::string& programDirectory, const std::vector<std::string>& arguments);
    void Pass(bool wait);
    bool Finished() const { return m_stage == Stage::Finished; }

    // The buttons' action, also Alt+C.
    void Cancel();

    Stage CurrentStage() const { return m_stage; }
    const LaunchValues& Values() const { return m_values; }
    const std::string& LauncherVersion() const { return m_launcherVersion; }
    const std::string& ProductVersion() const { return m_productVersion; }
    const std::string& UpdateFileName() const { return m_updateFile; }
    int64_t Received() const { return m_received; }
    LauncherRoot* Windows() const;

    // Framework hooks.
    Gadget* CreateRootGadget() override;
    void EnterDisplay() override;
    void AppendWaitDescriptors(std::vector<pollfd>& fds) override;

private:
    // Start-up.
    void OpenCheckWindow();
    void OpenWindow(int width, int height, bool topLeft);
    void HideWindows();
    void OpenHelpFile();
    std::string ProductPath() const;

    // The conversation.
    void Opening();
    void ConnectFailed();
    void Connected();
    void ServiceConnection();
    void TakeWindowEvents();
    void ProcessReplies();
    void HandleReply(const std::string& reply);
    void BeginDownload(const std::string& arguments);
    void RefuseUpdate(const std::string& why);
    void FileData(const char* data, size_t size);
    void UpdateStatus();
    void FinishDownload(bool overrun);
    void ServerClosed();
    void SocketError(int code, int place);
    bool SendLine(const std::string& line, int place);

    // Hand-over and start.
    void HandOverToUpdater();
    void RunInstaller();
    void StartProduct();
    void WindowClosed();
    void CloseUpdateFile();
    void DeleteUpdateFile();
    void End();

    Stage m_stage = Stage::Starting;
    std::string m_programDirectory;
    std::string m_launchFile;
    LaunchValues m_values;
    bool m_haveInstallDirectory = false;
    std::string m_installDirectory;
    std::string m_launcherVersion;
    std::string m_productVersion;

    UpdateConnection m_connection;
    uint32_t m_connectStart = 0;
    bool m_timerRunning = false;
    uint32_t m_timerStart = 0;
    std::string m_replies; // bytes of replies not yet handled

    // The update being received.
    std::string m_updateFile; // its name in the program directory; empty when none
    int m_updateFd = -1;
    int64_t m_size = 0;
    int64_t m_received = 0;
    uint32_t m_downloadStart = 0;
    bool m_downloadForLauncher = false;
};

} // namespace vt2
