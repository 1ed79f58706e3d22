#include "platform/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

// An X server of its own on a free display number, stopped at the end.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int number = 151; number < 200 && m_name.empty(); ++number) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
                continue;
            }
            ProcessOptions options;
            options.searchPath = true;
            if (!m_server.Start("Xvfb :" + std::to_string(number) + " -screen 0 640x480x24 -nolisten tcp",
                                options)) {
                return;
            }
            for (int i = 0; i < 100 && !fs::exists(socket); ++i) {
                if (m_server.Wait(50)) {
                    break; // lost the race for this number
                }
            }
            if (fs::exists(socket) && !m_server.Wait(200)) { // still ours a moment later
                m_name = ":" + std::to_string(number);
            } else {
                m_server.Release();
                m_server = Process();
            }
        }
    }
    ~VirtualDisplay() {
        if (m_server.IsStarted()) {
            kill(m_server.Id(), SIGTERM);
            if (!m_server.Wait(5000)) {
                m_server.Terminate();
            }
        }
    }
    const std::string& Name() const { return m_name; }

private:
    Process m_server;
    std::string m_name;
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

TEST(GameClientWindowTest, LeaveBattleButtonEndsTheBattle) {
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb could not be started";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string saved = oldDisplay != nullptr ? oldDisplay : "";
    setenv("DISPLAY", display.Name().c_str(), 1);
    unsetenv("VT2_VIDEO");
    unsetenv("VT2MP_SECONDS");

    test::TempDir dir;
    ProcessOptions options;
    options.workingDirectory = dir.Path().string();
    Process game;
    ASSERT_TRUE(
        game.Start("\"" + test::BinDir() + "/vt2mp\" host 127.0.0.1 port 21130 city 4 key k ", options));

    std::string window;
    const int found =
        test::RunProgram({"/usr/bin/xdotool", "search", "--sync", "--name", "^vt2mp$"}, &window);
    ASSERT_EQ(found, 0) << window;
    window = Trimmed(window.substr(0, window.find('\n')));
    // Into the middle of the button (130, 96, 120 x 32 in the window). The
    // window shows before the program reads its input, and a click that came
    // too early is lost: click again until the program has ended.
    // (Once the window has gone, xdotool fails: only the end of the program counts.)
    bool ended = false;
    for (int attempt = 0; attempt < 20 && !ended; ++attempt) {
        test::RunProgram({"/usr/bin/xdotool", "mousemove", "--sync", "--window", window, "190", "112"});
        test::RunProgram({"/usr/bin/xdotool", "click", "1"});
        ended = game.Wait(1000);
    }
    if (!ended) {
        game.Terminate();
    }
    if (oldDisplay != nullptr) {
        setenv("DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    ASSERT_TRUE(ended);
    uint32_t code = 1;
    ASSERT_TRUE(game.GetExitCode(&code));
    EXPECT_EQ(code, 0u);
    const auto bytes = test::ReadFile(dir / "gamesout.cfg");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "USERMSG=Left the battle in city 4\nSHUTDOWN=left\n");
}

} // namespace
} // namespace vt2
