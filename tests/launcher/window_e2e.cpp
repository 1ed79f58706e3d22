// The launcher's windows in a real X server (Xvfb) through the SDL2 backend:
// the check window at the top-left corner, 320 x 200 and kept above others,
// the download window 320 x 280, and Alt+C typed on the real keyboard
// cancelling the download.

#include "tests/launcher/LauncherTestSupport.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers trip over.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vt2 {
namespace {

using test::ScriptedServer;
namespace fs = std::filesystem;

// Screen position and size of one found window. id stays 0 when nothing matched, and WaitForWindow
// relies on that to keep waiting.
struct WindowBox {
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The viewable top-level window with this title and size (0 when none).
WindowBox FindWindow(Display* display, const std::string& title, int width, int height) {
    // Only direct children of the root are examined. The test starts no window manager beside
    // Xvfb, so the launcher's windows are children of the root.
    WindowBox found;
    Window root = DefaultRootWindow(display), rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A zero result means the query failed, and the empty box is returned.
    if (XQueryTree(display, root, &rootOut, &parent, &children, &count) == 0) {
        return found;
    }
    // Stops at the first match. XQueryTree lists children from bottom to top, so if two windows
    // match, the lower one in the stacking order wins.
    for (unsigned i = 0; i < count && found.id == 0; ++i) {
        XTextProperty name{};
        XWindowAttributes attributes;
        if (XGetWMName(display, children[i], &name) != 0 && name.value != nullptr) {
            // Exactly nitems bytes are taken, so the title must equal the expected text in full,
            // with no trailing bytes.
            const std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
            // Title, viewability and exact size must all match. Size is what tells the 320 x 200
            // check window from the 320 x 280 download window, which share one title.
            if (text == title && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && attributes.width == width &&
                attributes.height == height) {
                Window child = 0;
                found.id = children[i];
                // The attributes' x and y are relative to the parent, so the origin is translated
                // to root coordinates to get the real screen position.
                XTranslateCoordinates(display, children[i], root, 0, 0, &found.x, &found.y, &child);
                found.width = attributes.width;
                found.height = attributes.height;
            }
            // The name is freed for every child that had one, whether or not it matched.
            XFree(name.value);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Reads _NET_WM_STATE as a list of atoms, up to 64 longs, and reports whether the named state is
// in it. A window without the property leaves data null, and the result is false.
bool HasState(Display* display, Window window, const char* state) {
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom wanted = XInternAtom(display, state, False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) {
            found = found || atoms[i] == wanted;
        }
        XFree(data);
    }
    return found;
}

class LauncherWindowE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool"}) {
            if (::access(tool, X_OK) != 0) {
                GTEST_SKIP() << tool << " is not installed (scripts/bootstrap.sh installs it)";
            }
        }
        // Xvfb picks a free display and writes its number to descriptor 3.
        int fds[2];
        // A pipe receives the display number. Its write end becomes descriptor 3 in Xvfb, matching
        // the -displayfd 3 argument.
        ASSERT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // Standard output is pointed at /dev/null before descriptor 2 is duplicated from 1. In the
        // reverse order, stderr would copy the original descriptor instead.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen", "0",
                              "1920x1080x24",  "-nolisten",  "tcp", nullptr};
        const int rc = posix_spawn(&m_xvfb, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        // Reading stops at the newline, at end of file, or at once if the spawn failed. Any of the
        // last two leaves number empty, and the assertion fails. For example, "5\n" gives ":5".
        while (rc == 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        m_name = ":" + number;
        m_display = XOpenDisplay(m_name.c_str());
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
        // Xvfb is stopped and reaped so that no server or zombie process remains after the test.
        if (m_xvfb > 0) {
            ::kill(m_xvfb, SIGTERM);
            ::waitpid(m_xvfb, nullptr, 0);
        }
    }
    // Repeats FindWindow through WaitUntil until a window of this size appears. The returned id is
    // 0 when none appeared.
    WindowBox WaitForWindow(int width, int height) {
        WindowBox box;
        test::WaitUntil([&] {
            box = FindWindow(m_display, "Launcher Update Utility", width, height);
            return box.id != 0;
        });
        return box;
    }

    test::LauncherWorld m_world;
    pid_t m_xvfb = -1;
    std::string m_name;
    Display* m_display = nullptr;
};

TEST_F(LauncherWindowE2eTest, WindowsArePlacedAndAltCCancels) {
    // The server stops at Gate until OpenGate is called below, after the check window has been
    // measured. Only 1000 bytes follow the UPDATE line, compared with the 100000 it names.
    ScriptedServer server({ScriptedServer::Expect("VO4334 CORVAL32"), ScriptedServer::Send("CURRENT\n"),
                           ScriptedServer::Expect("VO4334 VTII32"), ScriptedServer::Gate(),
                           ScriptedServer::Send("UPDATE hubsetup.sh 100000\n"),
                           ScriptedServer::Expect("READY"), ScriptedServer::Send(std::string(1000, 'x'))});
    // DISPLAY points the launcher at this test's Xvfb. Its output goes to launcher.out, which
    // every failed assertion prints.
    test::Child launcher({m_world.Program() + "/launcher", m_world.WriteLaunchFile(server.Port())},
                         m_world.Root(),
                         {{"DISPLAY", m_name},
                          {"VT2_VIDEO", "sdl"},
                          {"VT2_SCRIPT", ""},
                          {"VT2_REGISTRY", m_world.Registry()},
                          {"XDG_RUNTIME_DIR", m_world.Root()}},
                         m_world / "launcher.out");

    // The check window must sit at the top-left corner and carry the above state.
    const WindowBox check = WaitForWindow(320, 200);
    ASSERT_NE(check.id, 0u) << test::ReadText(m_world / "launcher.out");
    EXPECT_EQ(check.x, 0);
    EXPECT_EQ(check.y, 0);
    EXPECT_TRUE(HasState(m_display, check.id, "_NET_WM_STATE_ABOVE"));

    server.OpenGate();
    const WindowBox download = WaitForWindow(320, 280);
    ASSERT_NE(download.id, 0u) << test::ReadText(m_world / "launcher.out");
    EXPECT_TRUE(HasState(m_display, download.id, "_NET_WM_STATE_ABOVE"));
    EXPECT_NE(download.x, 0) << "the download window takes the default place";
    // Waiting until hubsetup.sh exists shows the download has begun writing. The later check that
    // it is gone therefore shows that cancelling removed it.
    ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(m_world.Program() + "/hubsetup.sh"); }));

    const std::string id = std::to_string(download.id);
    // xdotool reads DISPLAY from the environment, so it is set for the run and restored
    // afterwards.
    test::ScopedEnv display("DISPLAY", m_name);
    // The pointer is moved into the window and the window is focused with --sync before typing, so
    // Alt+C reaches the download window and not whatever had focus.
    ASSERT_EQ(
        test::RunProgram({"/usr/bin/xdotool", "mousemove", std::to_string(download.x + 10),
                          std::to_string(download.y + 10), "windowfocus", "--sync", id, "key", "alt+c"}),
        0);
    // After the cancel, the launcher must exit with code 2.
    EXPECT_EQ(launcher.Wait(), 2) << test::ReadText(m_world / "launcher.out");
    EXPECT_FALSE(fs::exists(m_world.Program() + "/hubsetup.sh"));
}

} // namespace
} // namespace vt2
