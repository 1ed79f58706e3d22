// vt2h as a whole program against vt2hubd: start-up, options, the handshake,
// the server ending the session, and the exit codes.

#include "device/Codec.h"
#include "device/Colour.h"
#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vt2 {
namespace {

using test::Child;
using test::HubServer;
using test::TempDir;

std::string Vt2h() {
    return test::BinDir() + "/vt2h";
}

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

class HubStartupTest : public ::testing::Test {
protected:
    void SetUp() override { test::LinkDefaultData(m_dir, VT2_DATA_DIR); }

    // Runs vt2h in the test's directory, headless, with a script of input and
    // its diagnostic trace in "trace.log".
    std::unique_ptr<Child> StartHub(const std::vector<std::string>& args,
                                    const std::string& script = "wait 20000\n",
                                    std::map<std::string, std::string> env = {}) {
        test::WriteFile(m_dir / "input.txt", script);
        env.emplace("VT2_VIDEO", "headless");
        env.emplace("VT2_OPEN_PAUSE_MS", "0");
        env.emplace("VT2_REGISTRY", m_dir / "registry");
        env.emplace("VT2_SCRIPT", m_dir / "input.txt");
        env.emplace("VT2_TRACE", m_dir / "trace.log");
        std::vector<std::string> argv = {Vt2h()};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<Child>(argv, m_dir.Path().string(), env, m_dir / "vt2h.out");
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(m_dir.Path() / name); }
    bool Traced(const std::string& text) const {
        return test::ReadText(m_dir / "trace.log").find(text) != std::string::npos;
    }
    // Lets the script (kClickExit) go on: the hub reached the state the test waited for.
    void Go() const { test::WriteFile(m_dir / "go", std::string()); }

    // The exit dialog as the script's screenshot shows it: the box in the
    // middle of the screen, white-framed, a message at its top and the one
    // "Exit" button in its bottom right corner.
    void ExpectExitDialogShown() const {
        RgbImage shot;
        ASSERT_TRUE(ReadPng(m_dir / "dialog.png", &shot)) << "the script took no picture of the dialog";
        const Colour white{255, 255, 255}, black{0, 0, 0};
        for (const auto& [x, y] : {std::pair{150, 150}, {449, 150}, {150, 329}, {300, 150}, {150, 240}}) {
            EXPECT_EQ(shot.At(x, y), white) << "the frame at " << x << "," << y;
        }
        EXPECT_EQ(shot.At(155, 300), black);
        EXPECT_EQ(shot.At(352, 312), FromRgb565(ToRgb565({156, 154, 156}))) << "the Exit button's face";
        EXPECT_EQ(shot.At(155, 312), black) << "no second button";
        int text = 0;
        for (int y = 151; y < 176; ++y) {
            for (int x = 151; x < 449; ++x) {
                text += shot.At(x, y).r > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(text, 30) << "no message in the dialog";
    }

    TempDir m_dir;
};

// Waits for the test to say the exit dialog is up, takes its picture and
// clicks its button; the click must end the hub (the script never goes on).
const char kClickExit[] = "await go\nshot dialog.png\nclick 399 319\nawait never\n";

TEST_F(HubStartupTest, NoServerShowsTheBoxAndExitsWithOne) {
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + ClosedPort()}, "shot started.png\nwait 20000\n");
    EXPECT_EQ(hub->Wait(), 1);
    EXPECT_NE(hub->Output().find("Error: Unable to establish connection to server."), std::string::npos)
        << hub->Output();
    EXPECT_FALSE(Exists("started.png")) << "the hub went on into its main loop";
}

TEST_F(HubStartupTest, HandshakeCarriesTheBrandAndServerKillEndsThroughTheExitDialog) {
    test::WriteFile(m_dir / "registry", std::string("[SOFTWARE\\Corvane\\VTII32]\n\"Brand\"=\"Acme\"\n"));
    HubServer server(
        m_dir,
        "expect V\t47\nexpect Vb\tAcme\nsend V\t1\nexpect A\tmykey\nsend die\tGoodbye, pilot.\nsleep 3000\n");
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=mykey"}, kClickExit);
    // The dialog opens while the line is handled.
    ASSERT_TRUE(test::WaitFor([&] { return Traced("ServerSentLine: die\tGoodbye, pilot.\n"); }))
        << test::ReadText(m_dir / "trace.log");
    Go();
    EXPECT_EQ(hub->Wait(), 0) << hub->Output();
    EXPECT_EQ(server.Wait(), 0) << server.Output() << server.Log();
    ExpectExitDialogShown();
    // The process id is left for whoever watches the hub.
    EXPECT_EQ(test::ReadText(m_dir / "hubproc.dat"), std::to_string(hub->Pid()) + "\n");
}

TEST_F(HubStartupTest, LostServerEndsThroughTheExitDialogAndUnbrandedHubsSayNone) {
    HubServer server(m_dir, "expect V\t47\nexpect Vb\tnone\nsend V\t1\nclose\n");
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"}, kClickExit);
    // Once the server is done the hub notices the end of the connection, closes
    // its side and opens the dialog in the same step.
    EXPECT_EQ(server.Wait(), 0) << server.Output();
    ASSERT_TRUE(test::WaitFor([&] { return !test::HoldsConnectionTo(hub->Pid(), server.Port()); }));
    Go();
    EXPECT_EQ(hub->Wait(), 0) << hub->Output();
    ExpectExitDialogShown();
}

TEST_F(HubStartupTest, SideFileHostWinsAndCommandLineKeyWins) {
    HubServer server(
        m_dir,
        "expect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tfrom-command-line\nsend die\nsleep 3000\n");
    test::WriteFile(m_dir / "mphost.dat", "# sample\n/HOST=127.0.0.1  \n/PORT=" + server.Port() +
                                              "\n/KEY=from-side-file\nnot an option\n");
    auto hub = StartHub({"/HOST=192.0.2.1", "/PORT=1", "/KEY=from-command-line"}, kClickExit);
    ASSERT_TRUE(test::WaitFor([&] { return Traced("ServerSentLine: die\n"); }));
    Go();
    EXPECT_EQ(hub->Wait(), 0) << hub->Output();
    EXPECT_EQ(server.Wait(), 0) << server.Output() << server.Log();
}

TEST_F(HubStartupTest, BadOptionEndsWithOneBeforeConnecting) {
    HubServer server(m_dir);
    for (const char* option : {"/S=1", "/X=1", "/KEY"}) {
        auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), option});
        EXPECT_EQ(hub->Wait(), 1) << option;
    }
    EXPECT_EQ(server.Log().find("connected"), std::string::npos) << server.Log();
}

TEST_F(HubStartupTest, WebPageOpensAtExitWithCodeNine) {
    test::WriteFile(m_dir / "opener.sh", std::string("#!/bin/sh\nprintf '%s' \"$1\" > opened.txt\n"));
    std::filesystem::permissions(m_dir.Path() / "opener.sh", std::filesystem::perms::owner_all);
    HubServer server(m_dir, "expect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\nsend "
                            "web\thttp://example.com/news\nsleep 500\n");
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"}, "wait 20000\n",
                        {{"VT2_OPEN_URL_COMMAND", m_dir / "opener.sh"}});
    EXPECT_EQ(hub->Wait(), 9) << hub->Output();
    EXPECT_EQ(test::ReadText(m_dir / "opened.txt"), "http://example.com/news");
}

TEST_F(HubStartupTest, WebAddressThatIsNotAWebPageIsFatal) {
    HubServer server(
        m_dir,
        "expect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\nsend web\tfile:///etc/passwd\nsleep 500\n");
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"}, "wait 20000\n",
                        {{"VT2_OPEN_URL_COMMAND", "/bin/true"}});
    EXPECT_EQ(hub->Wait(), 3) << hub->Output();
    EXPECT_NE(hub->Output().find("Unable to launch web page"), std::string::npos) << hub->Output();
}

TEST_F(HubStartupTest, PlayCycleHandsOverToTheGameClientAndComesBack) {
    test::WriteFile(m_dir / "vt2h.cfg",
                    "game=" + test::BinDir() + "/vt2mp\npath=" + m_dir.Path().string() + "\n");
    HubServer server(m_dir,
                     "expect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\nsend L\tD\n"
                     "send G\tL\t127.0.0.1\t21130\tbattle key\t3\n"
                     "timeout 15000\n"
                     "expect Gem\tUSERMSG=Left the battle in city 3\nexpect Gem\t*\nexpect Gem\t<done>\n"
                     "expect DoA\nsend die\nsleep 3000\n");
    auto hub =
        StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"}, kClickExit, {{"VT2MP_SECONDS", "1"}});
    // The server ends the session once the hub is back from the game.
    ASSERT_TRUE(test::WaitFor([&] { return Traced("ServerSentLine: die\n"); }, 60000))
        << server.Log() << test::ReadText(m_dir / "trace.log");
    Go();
    EXPECT_EQ(hub->Wait(), 0) << hub->Output();
    EXPECT_EQ(server.Wait(), 0) << server.Output() << server.Log();
    ExpectExitDialogShown(); // the display came back after the game
}

TEST_F(HubStartupTest, TheGameClientStartsInItsDirectoryAtIdlePriorityWithNothingInherited) {
    const std::filesystem::path game = m_dir.Path() / "game";
    std::filesystem::create_directory(game);
    test::WriteFile(m_dir / "vt2h.cfg", "game=" + test::BinDir() + "/vt2mp\npath=" + game.string() + "\n");
    // The client leaves its out-file in its own directory, where the hub (which
    // reads its own) finds none.
    HubServer server(m_dir, "expect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\nsend L\tD\n"
                            "send G\tL\t127.0.0.1\t21130\tbattle key\t3\n"
                            "timeout 15000\nexpect Gem\t<none>\nexpect DoA\n");
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"}, "wait 30000\n",
                        {{"VT2MP_SECONDS", "0.2"}, {"VT2MP_REPORT", m_dir / "report.txt"}});
    EXPECT_EQ(server.Wait(), 0) << server.Output() << server.Log();
    EXPECT_EQ(test::ReadLines(m_dir / "report.txt"),
              (std::vector<std::string>{"fds 0 1 2", "nice 19",
                                        "cwd " + std::filesystem::canonical(game).string()}));
    EXPECT_TRUE(Exists("game/gamesout.cfg"));
}

TEST_F(HubStartupTest, AServerLostDuringAGameIsToldAfterTheClientEnds) {
    test::WriteFile(m_dir / "vt2h.cfg",
                    "game=" + test::BinDir() + "/vt2mp\npath=" + m_dir.Path().string() + "\n");
    HubServer server(m_dir, "expect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\nsend L\tD\n"
                            "send G\tL\t127.0.0.1\t21130\tbattle key\t3\nclose\n");
    auto hub =
        StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"}, "wait 30000\n", {{"VT2MP_SECONDS", "2"}});
    EXPECT_EQ(hub->Wait(40000), 0) << hub->Output();
    EXPECT_NE(hub->Output().find("Disconnect: Server has disconnected"), std::string::npos) << hub->Output();
    // The box came only once the client had ended and left its out-file.
    EXPECT_TRUE(Exists("gamesout.cfg"));
    EXPECT_EQ(server.Wait(), 0) << server.Output();
}

// The demo world's arenas in the games list: a press on the lower-right half
// of the two-team arena 17 asks to join its green team, vt2hubd puts the
// pilot there and starts the game, and the stand-in client runs and hands
// back to the hub, whose list comes back with the lobby.
TEST_F(HubStartupTest, APressOnATeamInTheGamesListJoinsAndPlays) {
    test::WriteFile(m_dir / "vt2h.cfg",
                    "game=" + test::BinDir() + "/vt2mp\npath=" + m_dir.Path().string() + "\n");
    HubServer server(m_dir);
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"},
                        "wait 3000\nshot list.png\nclick 62 297\nwait 3000\nshot back.png\nquit\n",
                        {{"VT2MP_SECONDS", "1"}});
    EXPECT_EQ(hub->Wait(60000), 0) << hub->Output();
    const std::string log = server.Log();
    size_t at = 0;
    for (const char* line :
         {"hub#1 < GS\\t17\\tgreen", "hub#1 > G\\tL\\t127.0.0.1\\t",
          "hub#1 < Gem\\tUSERMSG=Left the battle in city 2", "hub#1 < DoA", "hub#1 < C\\tR"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << log;
    }
    // Before the game and after it, the arena's red team shows its first player.
    for (const char* shot : {"list.png", "back.png"}) {
        RgbImage picture;
        ASSERT_TRUE(ReadPng(m_dir / shot, &picture)) << shot;
        EXPECT_EQ(picture.At(22 + 3, 269 + 3), FromRgb565(ToRgb565({255, 100, 100}))) << shot;
    }
}

} // namespace
} // namespace vt2
