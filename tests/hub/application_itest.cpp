// The hub application in this process: settings files, option sources, the
// window decision and the keep-alive, against a loopback server.

#include "device/Raster.h"
#include "framework/Fatal.h"
#include "framework/Gadget.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "net/DatagramProbe.h"
#include "platform/Clock.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

TEST(HubSettingsTest, LookupSettingMatchesKeysWithoutCaseAndWithoutTrimming) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    HubApplication hub;
    EXPECT_EQ(hub.LookupSetting("game", "vt2mp.fun"), "vt2mp.fun") << "no file";
    test::WriteFile(dir / "vt2h.cfg", std::string("no equals sign here\n"
                                                  "GAME=../bin/vt2mp\r\n"
                                                  "path =/not/this\n"
                                                  "path=/games/vt2\n"
                                                  "empty=\n"
                                                  "game=second\n"));
    EXPECT_EQ(hub.LookupSetting("game", "x"), "../bin/vt2mp");
    EXPECT_EQ(hub.LookupSetting("Path", "x"), "/games/vt2");
    EXPECT_EQ(hub.LookupSetting("empty", "x"), "");
    EXPECT_EQ(hub.LookupSetting("missing", "fallback"), "fallback");
    EXPECT_EQ(hub.LookupSetting("no equals sign here", "fallback"), "fallback");
}

TEST(HubSettingsTest, OptionSources) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    HubApplication hub;
    test::WriteFile(dir / "mphost.dat",
                    std::string("/HOST=10.0.0.1 \t\n/port=4000\n/KEY=side\n/S\n/bogus=1\n\n"));
    ASSERT_TRUE(hub.ReadOptionFile("mphost.dat"));
    EXPECT_FALSE(hub.ReadOptionFile("missing.dat"));
    EXPECT_TRUE(hub.SoundEnabled());
    hub.HandleOption("/H", "10.9.9.9");
    hub.HandleOption("/P", "1");
    hub.HandleOption("/k", "line");
    hub.HandleOption("/NOSOUND", nullptr);
    EXPECT_EQ(hub.Host(), "10.0.0.1");
    EXPECT_EQ(hub.Port(), "4000");
    EXPECT_EQ(hub.SessionKey(), "line");
    EXPECT_FALSE(hub.SoundEnabled());
    EXPECT_EQ(hub.ErrorCount(), 0);

    struct Case {
        const char* name;
        const char* value;
        bool known;
    };
    for (const Case& c : std::vector<Case>{{"/S", "1", false},
                                           {"/sound", nullptr, true},
                                           {"/NS", "", false},
                                           {"/H", nullptr, false},
                                           {"/PORT", nullptr, false},
                                           {"/K", "", true},
                                           {"/W", nullptr, false}}) {
        EXPECT_EQ(hub.HubOption(c.name, c.value, false), c.known) << c.name;
    }
    // A host from the command line stays when none came from the side file.
    HubApplication fresh;
    fresh.HandleOption("/HOST", "10.1.1.1");
    fresh.HubOption("/HOST", "10.2.2.2", false);
    EXPECT_EQ(fresh.Host(), "10.1.1.1");
    fresh.HubOption("/HOST", "10.3.3.3", true);
    EXPECT_EQ(fresh.Host(), "10.3.3.3");
}

TEST(HubSettingsTest, ServerNamedFilesMustBePlainNames) {
    for (const char* good : {"city3.slb", "hires.slb", "a b.dat", ".hidden"}) {
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "../x.slb", "/etc/passwd", "dir/x.slb", "c:x", "a\\b", "x\ny"}) {
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    }
}

TEST(HubValuesTest, StoredAsBinaryUnderTheHubsKeyAndReadBackByteForByte) {
    test::TempDir dir;
    test::ScopedEnv store("VT2_REGISTRY", dir / "registry");
    EXPECT_FALSE(HubApplication::ReadHubValue("Login")) << "no store yet";

    const std::vector<uint8_t> login = {0x00, 0x01, 0xa0, 0xff, 0x00, 0x41};
    ASSERT_TRUE(HubApplication::WriteHubValue("Login", login));
    ASSERT_TRUE(HubApplication::WriteHubText("PlanetMode", "L"));
    EXPECT_EQ(HubApplication::ReadHubValue("login"), login) << "names match without regard to case";
    EXPECT_EQ(HubApplication::ReadHubText("Login"), "") << "text ends at the first zero byte";
    EXPECT_EQ(HubApplication::ReadHubText("PlanetMode"), "L");
    EXPECT_FALSE(HubApplication::ReadHubText("Brand"));

    const std::vector<uint8_t> bytes = test::ReadFile(dir / "registry");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[SOFTWARE\\Corvane\\VTII32]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"PlanetMode\"=hex:4c"), std::string::npos) << text;
}

class HubRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VT2_VIDEO", "headless", 1);
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        setenv("VT2_REGISTRY", (m_dir / "registry").c_str(), 1);
        test::WriteFile(m_dir / "registry",
                        std::string("[SOFTWARE\\Corvane\\VTII32]\n\"WindowHub\"=hex:31\n"));
        SetTickSource([this] { return m_now; });
    }
    void TearDown() override {
        SetTickSource({});
        unsetenv("VT2_DESKTOP");
    }

    // Starts the hub against the loopback server and answers its handshake.
    void Start(HubApplication& hub) {
        hub.HandleOption("/H", "127.0.0.1");
        const std::string endpoint = m_server.Endpoint();
        hub.HandleOption("/P", endpoint.substr(endpoint.rfind(':') + 1).c_str());
        hub.HandleOption("/K", "secret");
        hub.Initialise();
        ASSERT_TRUE(m_server.Accept());
        EXPECT_EQ(m_server.Lines(), (Lines{"V\t47", "Vb\tnone"}));
        m_server.Send("V\t1\n");
        for (int i = 0; i < 5; ++i) {
            m_now += 10;
            hub.Tick(10);
        }
        EXPECT_EQ(m_server.Lines(), (Lines{"A\tsecret"}));
    }

    test::TempDir m_dir;
    test::ScopedCwd m_cwd{m_dir.Path()};
    test::LoopbackServer m_server;
    uint32_t m_now = 5000;
};

TEST_F(HubRunTest, SmallDesktopForcesFullScreenAndKeepAliveRunsFromTheTick) {
    setenv("VT2_DESKTOP", "800x600", 1);
    HubApplication hub;
    Start(hub);
    EXPECT_FALSE(hub.Windowed()) << "an 800 x 600 window does not fit an 800 x 600 desktop";
    EXPECT_TRUE(hub.IsDisplayActive());

    // The session was made at 5000 ms; traffic since then does not move the timer.
    m_server.Send("C\tS\tbusy line\n");
    m_now = 5000 + 60000;
    hub.Tick(1);
    EXPECT_TRUE(m_server.Lines().empty());
    m_now += 1;
    hub.Tick(1);
    EXPECT_EQ(m_server.Lines(), (Lines{"hi"}));
}

TEST_F(HubRunTest, MainLoopWaitsOnTheServerConnectionAndTheProbe) {
    HubApplication hub;
    Start(hub);
    std::vector<pollfd> fds;
    hub.AppendWaitDescriptors(fds);
    const auto watched = [&](int fd) {
        return std::any_of(fds.begin(), fds.end(),
                           [fd](const pollfd& p) { return p.fd == fd && (p.events & POLLIN); });
    };
    ASSERT_NE(hub.Session(), nullptr);
    EXPECT_TRUE(watched(hub.Session()->Handle())) << "server lines wake the loop at once";
    if (hub.Probe() != nullptr) {
        EXPECT_TRUE(watched(hub.Probe()->Handle()));
    }
}

TEST_F(HubRunTest, LargeDesktopKeepsTheWindowTheRegistryAsksFor) {
    setenv("VT2_DESKTOP", "1920x1200", 1);
    HubApplication hub;
    Start(hub);
    EXPECT_TRUE(hub.Windowed());
}

// A dark gadget that counts the presses that reach it.
class PressCounter : public Gadget {
public:
    void Draw(const Rect& clip) override {
        device::SetColor({0, 0, 64});
        device::FillRect(clip);
    }
    void MouseDown(int, int, int) override { ++presses; }
    int presses = 0;
};

TEST_F(HubRunTest, ABusyHubTakesNoClicksAndShowsTheHourglass) {
    HubApplication hub;
    Start(hub);
    auto* target = new PressCounter;
    target->SetSize(800, 600);
    target->SetVisible(true);
    hub.Root()->AddChildFront(target);
    const auto press = [&](int x, int y) {
        for (EventKind kind : {EventKind::MouseMove, EventKind::MouseDown, EventKind::MouseUp}) {
            InputEvent e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            e.buttons = kind == EventKind::MouseMove ? 0 : kButtonLeft;
            hub.Display()->PushEvent(e);
        }
        hub.PumpEvents();
        m_now += 10;
        hub.Tick(10);
        hub.FrameStep();
    };

    hub.SetInteractive(false);
    press(400, 300);
    EXPECT_EQ(target->presses, 0);
    // The hourglass's white body three rows above its centre; the arrow
    // pointer starts at the centre and leaves that pixel alone.
    EXPECT_EQ(hub.Display()->Front()->GetColour(400, 297), (Colour{255, 255, 255}));
    // A display built meanwhile (after a game) starts busy too.
    std::unique_ptr<Gadget> fresh(hub.CreateRootGadget());
    EXPECT_TRUE(fresh->HasFlag(Gadget::kIgnoresPointer));

    hub.SetInteractive(true);
    press(400, 300);
    EXPECT_EQ(target->presses, 1);
    EXPECT_NE(hub.Display()->Front()->GetColour(400, 297), (Colour{255, 255, 255}));
}

// A game client that never ends by itself: it notes its words and sleeps.
class GameWatchTest : public HubRunTest {
protected:
    void SetUp() override {
        HubRunTest::SetUp();
        test::WriteFile(m_dir / "hang.sh",
                        std::string("#!/bin/sh\necho \"$@\" > args.txt\nexec sleep 1000\n"));
        std::filesystem::permissions(m_dir / "hang.sh", std::filesystem::perms::owner_all);
        test::WriteFile(m_dir / "vt2h.cfg", std::string("game=./hang.sh\n"));
        m_previousFatal = SetFatalErrorHandler(Throw);
        SetSleepHook([this](uint32_t ms) {
            m_sleeps.push_back(ms);
            if (m_onSleep) {
                m_onSleep();
            }
        });
    }
    void TearDown() override {
        SetSleepHook({});
        SetFatalErrorHandler(std::move(m_previousFatal));
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
        }
        HubRunTest::TearDown();
    }
    static void Throw(const std::string& text) { throw std::runtime_error(text); }
    // Launches the client and waits until it has noted its words. A fatal
    // error throws from here on (the application put in its own handler).
    void Launch(HubApplication& hub, const char* key) {
        SetFatalErrorHandler(Throw);
        ASSERT_TRUE(hub.LaunchGame("10.0.0.9", "21130", key, 3));
        m_pid = hub.GameProcessId();
        ASSERT_GT(m_pid, 0);
        EXPECT_FALSE(hub.IsDisplayActive());
        ASSERT_TRUE(test::WaitFor([&] { return !test::ReadLines(m_dir / "args.txt").empty(); }));
        m_sleeps.clear(); // the sockets' opening pauses
    }
    // Kills the client and waits until the system has it as ended.
    void KillClient() {
        kill(m_pid, SIGKILL);
        const std::string stat = "/proc/" + std::to_string(m_pid) + "/stat";
        ASSERT_TRUE(test::WaitFor([&] {
            const auto lines = test::ReadLines(stat);
            return lines.empty() || lines[0].find(") Z ") != std::string::npos;
        }));
    }

    FatalErrorHandler m_previousFatal;
    std::vector<uint32_t> m_sleeps;
    std::function<void()> m_onSleep;
    pid_t m_pid = 0;
};

TEST_F(GameWatchTest, AClientThatNeverEndsIsGivenTwentyOneSecondsThenTheHubStops) {
    HubApplication hub;
    Start(hub);
    Launch(hub, "battle key");
    EXPECT_EQ(test::ReadLines(m_dir / "args.txt"), (Lines{"host 10.0.0.9 port 21130 city 3 key battle key"}));
    EXPECT_TRUE(hub.IsGameRunning());
    try {
        hub.WaitForGameExit();
        FAIL() << "no fatal error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "game appears hung or locked up");
    }
    std::vector<uint32_t> expected;
    for (uint32_t ms = 100; ms <= 2000; ms += 100) {
        expected.push_back(ms);
    }
    EXPECT_EQ(m_sleeps, expected) << "21 s in all, looking before every sleep";
}

TEST_F(GameWatchTest, AClientThatEndsDuringTheWaitEndsItWithoutAnError) {
    HubApplication hub;
    Start(hub);
    Launch(hub, "trainning");
    EXPECT_EQ(test::ReadLines(m_dir / "args.txt"), (Lines{"script terall22.vtx"}));
    m_onSleep = [&] {
        if (m_sleeps.size() == 3) {
            KillClient();
        }
    };
    hub.WaitForGameExit();
    EXPECT_EQ(m_sleeps, (std::vector<uint32_t>{100, 200, 300}));
    EXPECT_FALSE(hub.IsGameRunning());
    EXPECT_EQ(hub.GameProcessId(), 0);
    EXPECT_TRUE(hub.TakeTrainingFlag());
    EXPECT_FALSE(hub.TakeTrainingFlag()) << "taken once";
}

TEST_F(GameWatchTest, OnlyTheExactTrainingWordStartsTheTrainingAndAQuittingHubDoesNotWait) {
    HubApplication hub;
    Start(hub);
    Launch(hub, "Trainning");
    EXPECT_EQ(test::ReadLines(m_dir / "args.txt"), (Lines{"host 10.0.0.9 port 21130 city 3 key Trainning"}));
    EXPECT_FALSE(hub.TakeTrainingFlag());
    hub.RequestExit(0); // no exit message: quits at once
    hub.WaitForGameExit();
    EXPECT_TRUE(m_sleeps.empty());
}

} // namespace
} // namespace vt2
