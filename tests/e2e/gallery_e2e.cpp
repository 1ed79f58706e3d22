// The gadget gallery in a real X server (Xvfb) through the SDL2 backend, driven
// by real X input from xdotool: a click and a typed key reach the right
// gadget, the frame shows on screen doubled on a large desktop, and the close
// box asks before the program ends.

#include "device/Codec.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Last: it brings in Xlib, whose macros (None, Bool, Status) other headers trip over.
#include "tests/e2e/X11Desktop.h"

namespace vt2 {
namespace {

using namespace std::chrono_literals;
using test::ClickBox;
using test::FindWindow;
using test::Installed;
using test::RequestClose;
using test::WaitFor;
using test::WindowBox;
using test::Xdotool;

// A child process that is ended (and reaped) when the object goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const int quiet = ::open("/dev/null", O_WRONLY);
        posix_spawn_file_actions_adddup2(&actions, quiet, 1);
        posix_spawn_file_actions_adddup2(&actions, quiet, 2);
        const int rc = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(quiet);
        if (rc != 0) {
            m_pid = -1;
        }
        return m_pid > 0;
    }

    // Whether it still runs; once it has ended, its exit code is kept.
    bool Running() {
        if (m_pid <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
            return false;
        }
        return true;
    }
    int ExitCode() const { return m_exitCode; }

    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            if (!WaitFor([this] { return !Running(); })) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_pid = -1;
            }
        }
    }

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GalleryE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import"}) {
            if (!Installed(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/bootstrap.sh installs it)";
            }
        }
        // Xvfb is there (checked above): one that does not come up is a broken
        // machine, not a reason to leave the test out.
        ASSERT_TRUE(m_xvfb.Start(1920, 1440)) << "Xvfb did not start";
        m_displayName = m_xvfb.Name();
        m_x = m_xvfb.X();
    }
    void TearDown() override {
        m_gallery.Stop();
        m_xvfb.Stop();
    }
    // Clicks at a point of the frame (800 x 600 pixels) shown in the window.
    void ClickFrame(const WindowBox& w, int x, int y) {
        const int scale = w.width / 800;
        Xdotool({"mousemove", std::to_string(w.x + x * scale + scale / 2),
                 std::to_string(w.y + y * scale + scale / 2)});
        Xdotool({"click", "1"});
    }

    test::XvfbServer m_xvfb;
    Child m_gallery;
    std::string m_displayName;
    Display* m_x = nullptr;
};

TEST_F(GalleryE2eTest, RealInputReachesTheGadgetsAndTheCloseBoxAsksFirst) {
    test::TempDir dir;
    const std::string log = dir / "events.log", shot = dir / "screen.png";
    test::ScopedCwd cwd(dir.Path());
    ASSERT_TRUE(m_gallery.Start({test::BinDir() + "/gallery", "/LOG=events.log"},
                                {"VT2_VIDEO=sdl", "DISPLAY=" + m_displayName}));
    WindowBox window;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(m_x, "Vantor 2 Gadget Gallery")).id != 0; }))
        << "no gallery window";
    // A 1920 x 1440 desktop doubles the 800 x 600 frame; the window is centred.
    EXPECT_EQ(window.width, 1600);
    EXPECT_EQ(window.height, 1200);
    EXPECT_EQ(window.x, (1920 - 1600) / 2);
    ASSERT_TRUE(WaitFor([&] { return ReadText(log).find("gallery ready") != std::string::npos; }));

    ClickFrame(window, 150, 125); // the Red tile
    Xdotool({"type", "q"});
    ASSERT_TRUE(WaitFor([&] { return ReadText(log).find("Red key-up 81") != std::string::npos; }))
        << ReadText(log);
    const std::string events = ReadText(log);
    EXPECT_NE(events.find("Red mouse-down 110 65 1"), std::string::npos) << events;
    EXPECT_NE(events.find("Red click"), std::string::npos) << events;
    EXPECT_NE(events.find("Red key-down 81 'q'"), std::string::npos) << events;

    RgbImage screen;
    auto at = [&](int fx, int fy) { return screen.At(window.x + fx * 2, window.y + fy * 2); };
    // The frame that handled the click reaches the screen a little later: take
    // pictures until it shows the focus frame on the Red tile.
    const bool focused = WaitFor([&] {
        return test::RunProgram({"/usr/bin/import", "-window", "root", shot}) == 0 &&
               ReadPng(shot, &screen) && at(43, 120) == (Colour{255, 255, 255});
    });
    ASSERT_TRUE(ReadPng(shot, &screen));
    EXPECT_TRUE(focused) << "no focus frame on the Red tile";
    EXPECT_GT(at(200, 170).r, 180); // the hovered Red tile
    EXPECT_LT(at(200, 170).g, 80);
    EXPECT_EQ(at(275, 200), FromRgb565(ToRgb565({20, 32, 56}))); // the backdrop between tiles
    EXPECT_EQ(screen.At(10, 10), (Colour{0, 0, 0}));             // the desktop outside the window

    // The close box: "No" keeps the gallery running, "Yes" ends it.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "Yes" : "No");
        RequestClose(m_x, window.id);
        WindowBox box;
        ASSERT_TRUE(WaitFor([&] { return (box = FindWindow(m_x, "Confirm Exit")).id != 0; }))
            << "no confirmation box";
        ClickBox(box, confirm ? 0.31 : 0.69, 0.73); // the Yes and No buttons, left to right
        ASSERT_TRUE(WaitFor([&] { return FindWindow(m_x, "Confirm Exit").id == 0; })) << "the box stayed";
        if (!confirm) {
            std::this_thread::sleep_for(300ms);
            EXPECT_TRUE(m_gallery.Running());
            EXPECT_NE(FindWindow(m_x, "Vantor 2 Gadget Gallery").id, 0u);
        }
    }
    ASSERT_TRUE(WaitFor([&] { return !m_gallery.Running(); })) << "the gallery did not end";
    EXPECT_EQ(m_gallery.ExitCode(), 0);
}

} // namespace
} // namespace vt2
