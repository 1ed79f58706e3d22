// vt2h on a real X server (Xvfb) through SDL2, as a player started from a
// desktop meets it: the box that explains why it ends before its window ever
// opened, one pointer (not two) in full screen, and a fatal error in full
// screen whose box stands on the desktop instead of vanishing with the window.

#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Last: they bring in Xlib, whose macros (None, Bool, Status) other headers trip over.
#include "tests/e2e/X11Desktop.h"

#include <X11/extensions/Xfixes.h>

namespace vt2 {
namespace {

using test::Child;
using test::FindWindow;
using test::HubServer;
using test::TempDir;
using test::WaitFor;
using test::WindowBox;

constexpr const char kHubTitle[] = "Vantor 2 Hub";

// A port nothing listens on.
std::string ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return std::to_string(ntohs(address.sin_port));
}

// Whether the pointer shows nothing at all where it is now.
bool PointerIsBlank(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        return false;
    }
    bool blank = true;
    for (int i = 0; i < image->width * image->height; ++i) {
        if (((image->pixels[i] >> 24) & 0xff) != 0) {
            blank = false;
        }
    }
    XFree(image);
    return blank;
}

class HubDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool"}) {
            if (!test::Installed(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/bootstrap.sh installs it)";
            }
        }
        // Xvfb is there (checked above): one that does not come up is a broken
        // machine, not a reason to leave the test out.
        ASSERT_TRUE(m_x.Start(1280, 1024)) << "Xvfb did not start";
        test::LinkDefaultData(m_dir, VT2_DATA_DIR);
    }

    std::unique_ptr<Child> StartHub(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {test::BinDir() + "/vt2h"};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<Child>(
            argv, m_dir.Path().string(),
            std::map<std::string, std::string>{{"VT2_VIDEO", "sdl"},
                                               {"DISPLAY", m_x.Name()},
                                               {"VT2_OPEN_PAUSE_MS", "0"},
                                               {"VT2_REGISTRY", m_dir / "registry"}},
            m_dir / "vt2h.out");
    }

    // The box captioned "Error" on screen.
    void FindErrorBox(WindowBox* box) {
        ASSERT_TRUE(WaitFor([&] { return (*box = FindWindow(m_x.X(), "Error")).id != 0; }))
            << "no message box on the desktop";
    }
    // Its one button, centred at the bottom.
    static void PressOk(const WindowBox& box) { test::ClickBox(box, 0.5, 0.73); }

    TempDir m_dir;
    test::XvfbServer m_x;
};

TEST_F(HubDesktopTest, WithoutAServerTheBoxSaysSoOnTheDesktopBeforeAnyWindowOpens) {
    auto hub = StartHub({"/W", "/H=127.0.0.1", "/P=" + ClosedPort(), "/K=pilot"});
    WindowBox box;
    FindErrorBox(&box);
    EXPECT_EQ(test::OwnerOf(m_x.X(), box.id), 0u);
    EXPECT_EQ(FindWindow(m_x.X(), kHubTitle).id, 0u) << "the hub's window never opened";
    PressOk(box);
    EXPECT_EQ(hub->Wait(), 1) << hub->Output();
    EXPECT_EQ(hub->Output().find("[message box]"), std::string::npos) << "not on the console";
}

TEST_F(HubDesktopTest, FullScreenShowsOnlyTheHubsOwnPointer) {
    HubServer server(m_dir);
    ASSERT_FALSE(server.Port().empty()) << server.Output();
    auto hub = StartHub({"/F", "/NS", "/H=127.0.0.1", "/P=" + server.Port(), "/K=pilot"});
    WindowBox window;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(m_x.X(), kHubTitle)).id != 0; })) << hub->Output();
    EXPECT_EQ(window.width, 1280) << "the whole screen";
    test::Xdotool({"mousemove", "640", "500"});
    // The frame step hides the system cursor under the software pointer.
    EXPECT_TRUE(WaitFor([&] { return PointerIsBlank(m_x.X()); }))
        << "two pointers: the system's is shown too";
    hub->Terminate();
    hub->Wait();
}

TEST_F(HubDesktopTest, AFatalErrorInFullScreenShowsItsBoxOnTheDesktopAndEndsWithThree) {
    // The server names an archive the hub cannot open: a fatal error.
    HubServer server(m_dir, "expect V\t47\n"
                            "send V\t1\n"
                            "expect A\tpilot\n"
                            "send L+\tnosuch.slb\n"
                            "sleep 20000\n");
    ASSERT_FALSE(server.Port().empty()) << server.Output();
    auto hub = StartHub({"/F", "/NS", "/H=127.0.0.1", "/P=" + server.Port(), "/K=pilot"});
    WindowBox box;
    FindErrorBox(&box);
    // Standing on its own: a box owned by the (hidden) full-screen window
    // would be hidden with it by a window manager.
    EXPECT_EQ(test::OwnerOf(m_x.X(), box.id), 0u);
    EXPECT_EQ(FindWindow(m_x.X(), kHubTitle).id, 0u) << "the full-screen window gave the desktop back";
    PressOk(box);
    EXPECT_EQ(hub->Wait(), 3) << hub->Output();
}

} // namespace
} // namespace vt2
