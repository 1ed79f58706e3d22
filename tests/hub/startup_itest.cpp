// vt2h as a whole program against vt2hubd: start-up, options, the handshake,
// the server ending the session, and the exit codes.

#include "device/Codec.h"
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

    // Runs vt2h in the test's directory, headless, with a script of input.
    std::unique_ptr<Child> StartHub(const std::vector<std::string>& args,
                                    const std::string& script = "wait 20000\n",
                                    std::map<std::string, std::string> env = {}) {
        test::WriteFile(m_dir / "input.txt", script);
        env.emplace("VT2_VIDEO", "headless");
        env.emplace("VT2_OPEN_PAUSE_MS", "0");
        env.emplace("VT2_REGISTRY", m_dir / "registry");
        env.emplace("VT2_SCRIPT", m_dir / "input.txt");
        std::vector<std::string> argv = {Vt2h()};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<Child>(argv, m_dir.Path().string(), env, m_dir / "vt2h.out");
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(m_dir.Path() / name); }

    TempDir m_dir;
};

// Clicks the exit dialog's button once it is up; a screenshot before the click
// shows the dialog was there, a second one after it must never be taken.
const char kClickExit[] = "wait 1500\nshot before.png\nclick 399 319\nwait 4000\nshot after.png\nquit\n";

TEST_F(HubStartupTest, NoServerShowsTheBoxAndExitsWithOne) {
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + ClosedPort()});
    EXPECT_EQ(hub->Wait(), 1);
    EXPECT_NE(hub->Output().find("Error: Unable to establish connection to server."), std::string::npos)
        << hub->Output();
    EXPECT_FALSE(Exists("before.png"));
}

TEST_F(HubStartupTest, HandshakeCarriesTheBrandAndServerKillEndsThroughTheExitDialog) {
    test::WriteFile(m_dir / "registry", std::string("[SOFTWARE\\Corvane\\VTII32]\n\"Brand\"=\"Acme\"\n"));
    HubServer server(
        m_dir,
        "expect V\t47\nexpect Vb\tAcme\nsend V\t1\nexpect A\tmykey\nsend die\tGoodbye, pilot.\nsleep 3000\n");
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=mykey"}, kClickExit);
    EXPECT_EQ(hub->Wait(), 0) << hub->Output();
    EXPECT_EQ(server.Wait(), 0) << server.Output() << server.Log();
    EXPECT_TRUE(Exists("before.png")) << "the exit dialog was waiting for the click";
    EXPECT_FALSE(Exists("after.png")) << "the click on Exit ended the hub";
    // The process id is left for whoever watches the hub.
    EXPECT_EQ(test::ReadText(m_dir / "hubproc.dat"), std::to_string(hub->Pid()) + "\n");
}

TEST_F(HubStartupTest, LostServerEndsThroughTheExitDialogAndUnbrandedHubsSayNone) {
    HubServer server(m_dir, "expect V\t47\nexpect Vb\tnone\nsend V\t1\nclose\n");
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"}, kClickExit);
    EXPECT_EQ(hub->Wait(), 0) << hub->Output();
    EXPECT_EQ(server.Wait(), 0) << server.Output();
    EXPECT_TRUE(Exists("before.png"));
    EXPECT_FALSE(Exists("after.png"));
}

TEST_F(HubStartupTest, SideFileHostWinsAndCommandLineKeyWins) {
    HubServer server(
        m_dir,
        "expect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tfrom-command-line\nsend die\nsleep 3000\n");
    test::WriteFile(m_dir / "mphost.dat", "# sample\n/HOST=127.0.0.1  \n/PORT=" + server.Port() +
                                              "\n/KEY=from-side-file\nnot an option\n");
    auto hub = StartHub({"/HOST=192.0.2.1", "/PORT=1", "/KEY=from-command-line"}, kClickExit);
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
    auto hub = StartHub({"/H=127.0.0.1", "/P=" + server.Port(), "/K=k"},
                        "wait 7000\nshot before.png\nclick 399 319\nwait 4000\nshot after.png\nquit\n",
                        {{"VT2MP_SECONDS", "1"}});
    EXPECT_EQ(hub->Wait(30000), 0) << hub->Output();
    EXPECT_EQ(server.Wait(), 0) << server.Output() << server.Log();
    EXPECT_TRUE(Exists("before.png")) << "the display came back after the game";
    EXPECT_FALSE(Exists("after.png"));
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
