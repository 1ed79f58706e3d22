// The hub application in this process: settings files, option sources, the
// window decision and the keep-alive, against a loopback server.

#include "device/AudioRecorder.h"
#include "device/Raster.h"
#include "framework/Archive.h"
#include "framework/Fatal.h"
#include "framework/Gadget.h"
#include "framework/Resource.h"
#include "framework/Sound.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/ExitDialog.h"
#include "hub/views/HubRoot.h"
#include "hub/views/HubViews.h"
#include "net/DatagramProbe.h"
#include "platform/Clock.h"
#include "tests/hub/HubProcess.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

// LookupSetting opens vt2h.cfg in the working directory on each call: the first lookup runs before
// the file exists, and the later ones see it with the same hub object.
TEST(HubSettingsTest, LookupSettingMatchesKeysWithoutCaseAndWithoutTrimming) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    HubApplication hub;
    // With no file at all, every key gives back the fallback.
    EXPECT_EQ(hub.LookupSetting("game", "vt2mp.fun"), "vt2mp.fun") << "no file";
    test::WriteFile(dir / "vt2h.cfg", std::string("no equals sign here\n"
                                                  "GAME=../bin/vt2mp\r\n"
                                                  "path =/not/this\n"
                                                  "path=/games/vt2\n"
                                                  "empty=\n"
                                                  "game=second\n"));
    // The CRLF line's carriage return is not part of the value, and the first "game" line wins
    // over the later "game=second".
    EXPECT_EQ(hub.LookupSetting("game", "x"), "../bin/vt2mp");
    // "path =/not/this" is skipped because its key keeps the space before the equals sign.
    EXPECT_EQ(hub.LookupSetting("Path", "x"), "/games/vt2");
    // A key present with nothing after the equals sign gives an empty value, not the fallback.
    EXPECT_EQ(hub.LookupSetting("empty", "x"), "");
    EXPECT_EQ(hub.LookupSetting("missing", "fallback"), "fallback");
    // A line without an equals sign defines no key, even when the lookup asks for the whole line.
    EXPECT_EQ(hub.LookupSetting("no equals sign here", "fallback"), "fallback");
}

// Option names are matched without regard to case in both the side file and the command line. The
// side file mphost.dat holds one "/NAME=value" per line.
TEST(HubSettingsTest, OptionSources) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    HubApplication hub;
    test::WriteFile(dir / "mphost.dat",
                    std::string("/HOST=10.0.0.1 \t\n/port=4000\n/KEY=side\n/S\n/bogus=1\n\n"));
    ASSERT_TRUE(hub.ReadOptionFile("mphost.dat"));
    EXPECT_FALSE(hub.ReadOptionFile("missing.dat"));
    // The side file's bare "/S" line is what turned sound on here.
    EXPECT_TRUE(hub.SoundEnabled());
    hub.HandleOption("/H", "10.9.9.9");
    hub.HandleOption("/P", "1");
    hub.HandleOption("/k", "line");
    hub.HandleOption("/NOSOUND", nullptr);
    // Host and port keep the file's values although /H and /P came afterwards; the key follows the
    // later /k, and /NOSOUND turns sound off again.
    EXPECT_EQ(hub.Host(), "10.0.0.1");
    EXPECT_EQ(hub.Port(), "4000");
    EXPECT_EQ(hub.SessionKey(), "line");
    EXPECT_FALSE(hub.SoundEnabled());
    // Neither the unknown "/bogus=1" nor the empty line is counted as an error.
    EXPECT_EQ(hub.ErrorCount(), 0);

    struct Case {
        const char* name;
        const char* value;
        bool known;
    };
    // HubOption returns whether the name and value pair is recognised. A bare /sound and /K with
    // an empty value count; /S with a value, /NS, /H or /PORT without a value, and /W do not.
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
    // With the last argument false, HubOption leaves a host that is already set. With it true, the
    // side file's host replaces the command line's.
    fresh.HandleOption("/HOST", "10.1.1.1");
    fresh.HubOption("/HOST", "10.2.2.2", false);
    EXPECT_EQ(fresh.Host(), "10.1.1.1");
    fresh.HubOption("/HOST", "10.3.3.3", true);
    EXPECT_EQ(fresh.Host(), "10.3.3.3");
}

// With no side file and no options, the hub falls back to its built-in values: port 21130, sound
// off, no session key and exit code 0.
TEST(HubSettingsTest, BuiltInDefaultsWithNoOptionsAnywhere) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    HubApplication hub;
    EXPECT_FALSE(hub.ReadOptionFile("mphost.dat"));
    EXPECT_EQ(hub.Host(), HubApplication::kDefaultHost);
    EXPECT_EQ(hub.Port(), "21130");
    EXPECT_FALSE(hub.SoundEnabled());
    EXPECT_TRUE(hub.SessionKey().empty());
    EXPECT_EQ(hub.LookupSetting("game", "vt2mp.fun"), "vt2mp.fun");
    EXPECT_EQ(hub.HubExitCode(), 0);
}

// Combo lists are named sets, so a duplicate add keeps one copy. Removing an absent item or list
// changes nothing, and a list whose last item goes is removed entirely.
TEST(HubSettingsTest, ComboListsHoldEachItemOnceAndGoWhenEmptied) {
    HubApplication hub;
    EXPECT_EQ(hub.FindComboList("maps"), nullptr);
    hub.ComboListRemove("maps", "x"); // no list: nothing happens
    EXPECT_EQ(hub.FindComboList("maps"), nullptr);
    for (const char* item : {"Tundra", "Delta", "Tundra"}) {
        hub.ComboListAdd("maps", item);
    }
    hub.ComboListAdd("ranks", "Ace");
    ASSERT_NE(hub.FindComboList("maps"), nullptr);
    EXPECT_EQ(*hub.FindComboList("maps"), (std::set<std::string>{"Delta", "Tundra"}));
    hub.ComboListRemove("maps", "Tundra");
    hub.ComboListRemove("maps", "Mesa");
    EXPECT_EQ(*hub.FindComboList("maps"), (std::set<std::string>{"Delta"}));
    hub.ComboListRemove("maps", "Delta");
    EXPECT_EQ(hub.FindComboList("maps"), nullptr) << "an emptied list is dropped";
    // Clearing drops the list outright; a later add creates it anew with only the new item.
    hub.ComboListClear("ranks");
    EXPECT_EQ(hub.FindComboList("ranks"), nullptr);
    hub.ComboListAdd("ranks", "Ace");
    EXPECT_EQ(*hub.FindComboList("ranks"), (std::set<std::string>{"Ace"}));
}

// A plain name may contain spaces or start with a dot. Empty, "." and "..", any slash or
// backslash, a colon or a newline makes it unfit to use as a local file name.
TEST(HubSettingsTest, ServerNamedFilesMustBePlainNames) {
    for (const char* good : {"city3.slb", "hires.slb", "a b.dat", ".hidden"}) {
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "../x.slb", "/etc/passwd", "dir/x.slb", "c:x", "a\\b", "x\ny"}) {
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    }
}

// VT2_REGISTRY points the hub's value store at a file. Values are raw bytes, and names match
// without regard to case. A missing value or missing store reads as an empty optional.
TEST(HubValuesTest, StoredAsBinaryUnderTheHubsKeyAndReadBackByteForByte) {
    test::TempDir dir;
    test::ScopedEnv store("VT2_REGISTRY", dir / "registry");
    EXPECT_FALSE(HubApplication::ReadHubValue("Login")) << "no store yet";

    const std::vector<uint8_t> login = {0x00, 0x01, 0xa0, 0xff, 0x00, 0x41};
    ASSERT_TRUE(HubApplication::WriteHubValue("Login", login));
    ASSERT_TRUE(HubApplication::WriteHubText("PlanetMode", "L"));
    EXPECT_EQ(HubApplication::ReadHubValue("login"), login) << "names match without regard to case";
    // The stored "Login" bytes begin with a zero, so its text reading is empty although the value
    // has six bytes.
    EXPECT_EQ(HubApplication::ReadHubText("Login"), "") << "text ends at the first zero byte";
    EXPECT_EQ(HubApplication::ReadHubText("PlanetMode"), "L");
    EXPECT_FALSE(HubApplication::ReadHubText("Brand"));

    // The store file groups values under a bracketed section line, with each value written as a
    // quoted name followed by hex bytes.
    const std::vector<uint8_t> bytes = test::ReadFile(dir / "registry");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[SOFTWARE\\Corvane\\VTII32]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"PlanetMode\"=hex:4c"), std::string::npos) << text;
}

// Every run test works in its own temporary directory, which holds the default archives and a
// prepared registry. It uses headless video and a tick source that moves only when a test advances
// m_now.
class HubRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screens' pictures: the main screen is built at once for a key.
        test::LinkDefaultData(m_dir, VT2_DATA_DIR);
        setenv("VT2_VIDEO", "headless", 1);
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        setenv("VT2_REGISTRY", (m_dir / "registry").c_str(), 1);
        // The preset window value asks for a windowed hub;
        // LargeDesktopKeepsTheWindowTheRegistryAsksFor depends on it, and WriteRegistry replaces
        // it.
        test::WriteFile(m_dir / "registry",
                        std::string("[SOFTWARE\\Corvane\\VTII32]\n\"WindowHub\"=hex:31\n"));
        SetTickSource([this] { return m_now; });
    }
    void TearDown() override {
        // The tick source and VT2_DESKTOP are reset so that the next test starts with the real
        // clock and the real desktop size.
        SetTickSource({});
        unsetenv("VT2_DESKTOP");
    }

    // Starts the hub, with its screens, against the loopback server and
    // answers its handshake; with an empty key the hub signs in through its
    // dialog and sends nothing.
    void Start(HubApplication& hub, const std::string& key = "secret", const std::string& brand = "none") {
        // The views belong to the fixture and outlive each test's local hub, which holds only a
        // pointer to them.
        m_views = std::make_unique<HubViews>(hub);
        hub.SetScreens(m_views.get());
        hub.HandleOption("/H", "127.0.0.1");
        const std::string endpoint = m_server.Endpoint();
        hub.HandleOption("/P", endpoint.substr(endpoint.rfind(':') + 1).c_str());
        if (!key.empty()) {
            hub.HandleOption("/K", key.c_str());
        }
        hub.Initialise();
        // The hub connects during Initialise, and Accept takes that connection so the handshake
        // can be read.
        ASSERT_TRUE(m_server.Accept());
        // With a key the main screen is built at once and reports the display setting.
        EXPECT_EQ(m_server.Lines(),
                  key.empty() ? (Lines{"V\t47", "Vb\t" + brand}) : (Lines{"V\t47", "Vb\t" + brand, "Opt\t"}));
        // The server's reply to the version line. The five 10 ms ticks after it let the hub read
        // the reply and, with a key, send its login line.
        m_server.Send("V\t1\n");
        for (int i = 0; i < 5; ++i) {
            m_now += 10;
            hub.Tick(10);
        }
        EXPECT_EQ(m_server.Lines(), key.empty() ? Lines{} : Lines{"A\t" + key});
    }

    // Ticks the hub (a millisecond of its clock each time) until the server
    // received a line; that line, or nothing after five seconds.
    std::string TickUntilLine(HubApplication& hub) {
        for (int i = 0; i < 500; ++i) {
            m_now += 1;
            hub.Tick(1);
            // Each poll waits up to 10 ms for lines, so 500 rounds bound the wait at about five
            // seconds. More than one line at once fails the test, but the first line is still
            // returned.
            Lines lines = m_server.Lines(10);
            if (!lines.empty()) {
                EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
                return lines.front();
            }
        }
        return {};
    }

    // WriteRegistry rewrites the whole file, so the window preset from SetUp is gone unless values
    // names it again.
    void WriteRegistry(const std::string& values) {
        test::WriteFile(m_dir / "registry", "[SOFTWARE\\Corvane\\VTII32]\n" + values);
    }

    // An archive in the working directory with one small member.
    void WriteArchive1(const std::string& archive, const std::string& member) {
        // The member's content is three bytes; WriteArchive reports its reason through error on
        // failure.
        ArchiveInput input;
        input.longName = member;
        input.bytes = {'m', 'a', 'p'};
        std::vector<ArchiveInput> inputs;
        inputs.push_back(std::move(input));
        std::string error;
        ASSERT_TRUE(WriteArchive(m_dir / archive, std::move(inputs), &error)) << error;
    }

    test::TempDir m_dir;
    test::ScopedCwd m_cwd{m_dir.Path()};
    test::LoopbackServer m_server;
    std::unique_ptr<HubViews> m_views;
    uint32_t m_now = 5000;
};

// At 800 x 600 the hub cannot fit its window, so it runs full screen. The keep-alive line "hi" is
// timed from the session's start at 5000 ms, not from the last traffic.
TEST_F(HubRunTest, SmallDesktopForcesFullScreenAndKeepAliveRunsFromTheTick) {
    setenv("VT2_DESKTOP", "800x600", 1);
    HubApplication hub;
    Start(hub);
    EXPECT_FALSE(hub.Windowed()) << "an 800 x 600 window does not fit an 800 x 600 desktop";
    EXPECT_TRUE(hub.IsDisplayActive());

    // The session was made at 5000 ms; traffic since then does not move the timer.
    m_server.Send("C\tS\tbusy line\n");
    // At 65000 ms exactly 60000 ms have passed and nothing is sent. One more millisecond, at
    // 65001, sends the keep-alive.
    m_now = 5000 + 60000;
    hub.Tick(1);
    EXPECT_TRUE(m_server.Lines().empty());
    m_now += 1;
    hub.Tick(1);
    EXPECT_EQ(m_server.Lines(), (Lines{"hi"}));
}

// AppendWaitDescriptors adds POLLIN entries so that the main loop's poll wakes on both the server
// connection and the probe socket.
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
    ASSERT_NE(hub.Probe(), nullptr) << "the probe's socket did not open";
    EXPECT_TRUE(watched(hub.Probe()->Handle()));
}

// The probe test binds a datagram socket of its own on loopback and learns its port, so the server
// can name it as the probe's target.
TEST_F(HubRunTest, ProbeRequestsFromTheServerAreMeasuredAndReportedOnTheWire) {
    HubApplication hub;
    Start(hub);
    ASSERT_NE(hub.Probe(), nullptr) << "the probe's socket did not open";
    // The far side the server names: a datagram socket of the test's own.
    const int far = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(far, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(far, reinterpret_cast<sockaddr*>(&address), &length);

    // A request before any target is kept and times out with nothing received.
    m_server.Send("UStoC\tearly\t2\t0\t1000\n");
    m_server.Send("Uaddr\tudp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "\n");
    m_server.Send("UStoC\tburst\t3\t7\t60000\n");
    char buffer[256];
    sockaddr_in hubSide{};
    socklen_t hubSideLength = sizeof hubSide;
    ssize_t n = -1;
    // Each round advances the hub's clock by one millisecond and waits up to 10 ms for the hub's
    // datagram at the target.
    for (int i = 0; i < 500 && n < 0; ++i) {
        m_now += 1;
        hub.Tick(1);
        pollfd p{far, POLLIN, 0};
        if (poll(&p, 1, 10) == 1) {
            n = recvfrom(far, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&hubSide),
                         &hubSideLength);
        }
    }
    ASSERT_GT(n, 0) << "no request reached the target";
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "StoC 1 3 7");
    // The clock at the moment the request datagram arrived, used below as the upper bound for any
    // measured delay.
    const uint32_t sent = m_now;

    // Replies sent 25 ms of the hub's clock after the request, so the first measured delay cannot
    // be below 25.
    m_now += 25;
    for (int i = 0; i < 3; ++i) {
        sendto(far, "A1.", 3, 0, reinterpret_cast<sockaddr*>(&hubSide), hubSideLength);
    }
    const std::string result = TickUntilLine(hub);
    ASSERT_EQ(result.rfind("UScRes\tburst\t3\t", 0), 0u) << result;
    // The two numbers after the count of three are the first and the last delay.
    std::istringstream delays(result.substr(result.rfind("\t3\t") + 3));
    long first = -1, last = -1;
    delays >> first >> last;
    EXPECT_GE(first, 25);
    EXPECT_GE(last, first);
    EXPECT_LE(last, static_cast<long>(m_now - sent));

    m_now += 1000;
    // The early request got no reply: zero received and -1 for both delays.
    EXPECT_EQ(TickUntilLine(hub), "UScRes\tearly\t0\t-1\t-1");
    close(far);
}

// Without a key the session waits for a login, and the root shows the sign-in instead of the main
// screen.
TEST_F(HubRunTest, WithoutAKeyTheServerGetsNoLoginAndTheSignInIsUsed) {
    HubApplication hub;
    Start(hub, "");
    ASSERT_NE(hub.Session(), nullptr);
    EXPECT_EQ(hub.Session()->State(), SessionState::AwaitingLogin);
    ASSERT_NE(CurrentHubRoot(), nullptr);
    EXPECT_FALSE(CurrentHubRoot()->OnMainScreen());
}

// The registry's window value overrides /W. The brand sent in the handshake is only the bytes
// before the zero, as Start's brand argument checks.
TEST_F(HubRunTest, RegistryWindowChoiceBeatsTheCommandLineAndABinaryBrandEndsAtItsZero) {
    setenv("VT2_DESKTOP", "1920x1200", 1);
    WriteRegistry("\"WindowHub\"=hex:30,31\n\"Brand\"=hex:41,63,00,6d,65\n");
    HubApplication hub;
    hub.HandleOption("/W", nullptr);
    Start(hub, "secret", "Ac");
    EXPECT_FALSE(hub.Windowed()) << "\"0\" in the registry means full screen";
}

// A "die" line closes the connection and opens the exit dialog with the server's text. The 1 ms
// real sleep in each round gives the line time to arrive over the socket.
TEST_F(HubRunTest, ServerKillOpensTheExitDialogWithTheServersFarewell) {
    HubApplication hub;
    Start(hub);
    m_server.Send("die\tGoodbye, pilot.\n");
    Gadget* found = nullptr;
    for (int i = 0; i < 500 && found == nullptr; ++i) {
        m_now += 1;
        hub.Tick(1);
        found = hub.Root()->FindGadget("exit", ExitDialog::kTypeName);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(found, nullptr) << "no exit dialog";
    const auto* dialog = static_cast<ExitDialog*>(found);
    EXPECT_EQ(dialog->Message(), "Goodbye, pilot.");
    EXPECT_TRUE(dialog->Safe()) << "one Exit button";
    EXPECT_FALSE(hub.Quitting()) << "the dialog waits for the player";
    EXPECT_TRUE(m_server.PeerClosed());
}

// With no exit message to show, RequestExit sets the hub quitting immediately and opens no dialog.
TEST_F(HubRunTest, AnExitRequestWithoutAnExitMessageQuitsAtOnce) {
    HubApplication hub;
    Start(hub);
    hub.RequestExit(1);
    EXPECT_TRUE(hub.Quitting());
    EXPECT_TRUE(hub.QuitRequested());
    EXPECT_EQ(hub.Root()->FindGadget("exit"), nullptr);
}

// A second mount of the same archive reuses its slot, so a single unmount removes its members. A
// missing archive goes to the fatal handler, which here throws so the test can read its text.
TEST_F(HubRunTest, ServerArchivesMountOnceAndAFailedMountIsFatal) {
    HubApplication hub;
    Start(hub);
    WriteArchive1("extra.slb", "extra.txt");
    hub.MountArchive("extra.slb");
    ASSERT_EQ(hub.MountedArchives().size(), 1u);
    const int slot = hub.MountedArchives().at("extra.slb");
    EXPECT_TRUE(LoadResource("extra.txt").has_value());
    hub.MountArchive("extra.slb");
    EXPECT_EQ(hub.MountedArchives().at("extra.slb"), slot);
    // Had the second mount opened the archive again, its member would outlive the unmount.
    hub.UnmountArchive("extra.slb");
    EXPECT_TRUE(hub.MountedArchives().empty());
    EXPECT_FALSE(LoadResource("extra.txt").has_value());

    const FatalErrorHandler previous =
        SetFatalErrorHandler([](const std::string& text) { throw std::runtime_error(text); });
    std::string fatal;
    try {
        hub.MountArchive("missing.slb");
    } catch (const std::runtime_error& e) {
        fatal = e.what();
    }
    // The previous handler is put back before any further expectation can run.
    SetFatalErrorHandler(previous);
    EXPECT_EQ(fatal, "failed to log missing.slb");
    EXPECT_TRUE(hub.MountedArchives().empty());
}

// The files written show OpenCityMap(n) opening the city archive with that number and closing the
// one before. A number with no archive leaves the slot at -1 and no map open.
TEST_F(HubRunTest, OpeningACityMapClosesThePreviousOne) {
    HubApplication hub;
    Start(hub);
    WriteArchive1("city1.slb", "one.map");
    WriteArchive1("city2.slb", "two.map");
    hub.OpenCityMap(1);
    EXPECT_GE(hub.CityMapSlot(), 0);
    EXPECT_TRUE(LoadResource("one.map").has_value());
    hub.OpenCityMap(2);
    EXPECT_GE(hub.CityMapSlot(), 0);
    EXPECT_TRUE(LoadResource("two.map").has_value());
    EXPECT_FALSE(LoadResource("one.map").has_value()) << "city 1 is closed";
    hub.OpenCityMap(3); // no such map: none is open afterwards
    EXPECT_EQ(hub.CityMapSlot(), -1);
    EXPECT_FALSE(LoadResource("two.map").has_value());
}

TEST_F(HubRunTest, WithSoundTheHubPlaysItsMusicAndTakesItUpAgainAfterAGame) {
    // Restore puts back the default audio factory even when an ASSERT returns from the test early.
    struct Restore {
        ~Restore() { SetAudioBackendFactory(nullptr); }
    } restore;
    SetAudioBackendFactory([] { return std::make_unique<RecordingAudio>(); });
    {
        HubApplication hub;
        hub.HandleOption("/SOUND", nullptr);
        Start(hub);
        ApplicationSound& sound = hub.Sound();
        EXPECT_EQ(sound.Tracks(), (Lines{"track00.wav", "track01.wav", "track02.wav", "track03.wav"}));
        EXPECT_TRUE(sound.MusicAvailable());
        const int track = sound.CurrentTrack();
        ASSERT_GE(track, 0);
        ASSERT_LT(track, 4);
        EXPECT_TRUE(IsPlaying(sound.MusicHandle())) << "the track's resource is in the hub's archive";

        // A game takes the sound device; the same track plays when the hub is back.
        hub.LeaveDisplay();
        EXPECT_EQ(sound.MusicHandle(), 0u);
        hub.EnterDisplay();
        EXPECT_EQ(sound.CurrentTrack(), track);
        EXPECT_TRUE(IsPlaying(sound.MusicHandle()));
        EXPECT_EQ(sound.Tracks().size(), 4u) << "the tracks are given once";
        hub.Shutdown();
    }

    // Without a sound device there is no music to offer.
    SetAudioBackendFactory([] { return std::unique_ptr<AudioBackend>(); });
    HubApplication hub;
    hub.HandleOption("/SOUND", nullptr);
    Start(hub);
    EXPECT_FALSE(hub.Sound().MusicAvailable());
    EXPECT_EQ(hub.Sound().MusicHandle(), 0u);
    hub.Shutdown();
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
    // The dark fill makes the hourglass's white pixel stand out against this gadget.
    void Draw(const Rect& clip) override {
        device::SetColor({0, 0, 64});
        device::FillRect(clip);
    }
    void MouseDown(int, int, int) override { ++presses; }
    int presses = 0;
};

// While the hub is not interactive, presses do not reach gadgets and the hourglass is drawn. Each
// press pushes move, down and up events, pumps them, ticks 10 ms and draws one frame.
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
    // A root built while the hub is busy starts out ignoring the pointer as well.
    EXPECT_TRUE(fresh->HasFlag(Gadget::kIgnoresPointer));

    hub.SetInteractive(true);
    press(400, 300);
    EXPECT_EQ(target->presses, 1);
    EXPECT_NE(hub.Display()->Front()->GetColour(400, 297), (Colour{255, 255, 255}));
}

// A game client that never ends by itself: it notes its words and sleeps.
class GameWatchTest : public HubRunTest {
protected:
    // The client script writes its arguments to args.txt, then execs sleep, so the launched
    // process never ends by itself. The sleep hook records every pause the hub asks for and runs
    // m_onSleep after each one.
    void SetUp() override {
        HubRunTest::SetUp();
        test::WriteFile(m_dir / "hang.sh",
                        std::string("#!/bin/sh\necho \"$@\" > args.txt\nexec sleep 1000\n"));
        // Without owner execute permission the hub could not start the script.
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
        // A client still alive at the end of a test is killed so it does not outlive the test.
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
            // No lines means the /proc entry is gone. Otherwise " Z " after the command's closing
            // parenthesis marks a zombie, which has ended but not yet been reaped.
            const auto lines = test::ReadLines(stat);
            return lines.empty() || lines[0].find(") Z ") != std::string::npos;
        }));
    }

    FatalErrorHandler m_previousFatal;
    std::vector<uint32_t> m_sleeps;
    std::function<void()> m_onSleep;
    pid_t m_pid = 0;
};

// Launch arguments for a normal key are host, port, city and key. The wait sleeps 100, 200, ...
// 2000 ms and checks before each sleep: 100 x (1 + ... + 20) = 21000 ms, and then it raises the
// fatal error.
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

// The exact word "trainning" launches the training script instead of a network game. The client is
// killed during the third sleep, so the wait stops after 100, 200 and 300 ms and clears the
// process id.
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
    // The training flag is cleared by the first take.
    EXPECT_TRUE(hub.TakeTrainingFlag());
    EXPECT_FALSE(hub.TakeTrainingFlag()) << "taken once";
}

// A capital letter makes "Trainning" an ordinary key. A hub that is quitting returns from
// WaitForGameExit without a single sleep.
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
