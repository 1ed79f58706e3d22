#pragma once

// A private X server (Xvfb) for whole-program tests, and what they need to
// look at it the way a user would: find a window by its title, see whether it
// is on screen and whom it belongs to, ask it to close, and run xdotool.
// There is no window manager: windows are where the programs put them. Wait
// for what they show with test::WaitFor (tests/support/TestSupport.h).

#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that other headers trip over.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace vt2::test {

inline bool Installed(const char* program) {
    return ::access(program, X_OK) == 0;
}

struct WindowBox {
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The top-level window on screen (mapped and viewable) with exactly this title.
inline WindowBox FindWindow(Display* display, const std::string& title) {
    WindowBox found;
    Window root = DefaultRootWindow(display), rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootOut, &parent, &children, &count) == 0) {
        return found;
    }
    for (unsigned i = 0; i < count && found.id == 0; ++i) {
        // The title as stored, whatever its encoding property says (ours are ASCII).
        XTextProperty name{};
        XWindowAttributes attributes;
        if (XGetWMName(display, children[i], &name) != 0 && name.value != nullptr) {
            const std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
            if (text == title && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                Window child = 0;
                found.id = children[i];
                XTranslateCoordinates(display, children[i], root, 0, 0, &found.x, &found.y, &child);
                found.width = attributes.width;
                found.height = attributes.height;
            }
            XFree(name.value);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The window a dialog says it belongs to (WM_TRANSIENT_FOR), 0 for none.
inline Window OwnerOf(Display* display, Window window) {
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) != 0 ? owner : 0;
}

// What the window manager would send for the close box.
inline void RequestClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

inline int Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

// Clicks a point of a window given as fractions of its size.
inline void ClickBox(const WindowBox& box, double fx, double fy) {
    Xdotool({"mousemove", std::to_string(box.x + static_cast<int>(box.width * fx)),
             std::to_string(box.y + static_cast<int>(box.height * fy))});
    Xdotool({"click", "1"});
}

// Xvfb on a display it picks itself, with a connection to it; DISPLAY is set
// for the test process while it runs.
class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // False (and nothing running) when Xvfb cannot start.
    bool Start(int width, int height) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return false;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen", "0",
                                         screen,          "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const int quiet = ::open("/dev/null", O_WRONLY);
        posix_spawn_file_actions_adddup2(&actions, quiet, 1);
        posix_spawn_file_actions_adddup2(&actions, quiet, 2);
        // Xvfb writes the number of the display it took to descriptor 3.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        const bool started = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(quiet);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (started && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (!started || number.empty()) {
            Stop();
            return false;
        }
        m_name = ":" + number;
        ::setenv("DISPLAY", m_name.c_str(), 1);
        // A window that went away while a test looked at it is not a reason
        // to end the test program (Xlib's default).
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        m_display = XOpenDisplay(m_name.c_str());
        return m_display != nullptr;
    }

    void Stop() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            ::unsetenv("DISPLAY");
        }
    }

    const std::string& Name() const { return m_name; }
    Display* X() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_name;
    Display* m_display = nullptr;
};

} // namespace vt2::test
