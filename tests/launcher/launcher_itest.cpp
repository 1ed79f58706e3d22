// The launcher in this process on the headless display, against an update
// server played by the test over loopback, with a clock the test moves: the
// time-out, downloads, Cancel and closing, the status figures, and the
// replies and files it refuses.

#include "device/Display.h"
#include "launcher/app/Launcher.h"
#include "launcher/app/LauncherWindows.h"
#include "launcher/app/Versions.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/launcher/LauncherTestSupport.h"

#include <sys/stat.h>

namespace vt2 {
namespace {

using test::ScriptedServer;
using Stage = Launcher::Stage;
namespace fs = std::filesystem;

constexpr char kReceiveError[] = "Error receiving file.";

// Fixture for one launcher at a time. Members are built in declaration order, so m_world already
// exists when m_registry and m_cwd read its Registry() and Root(). The launcher's settings store
// and working folder then point into the temporary world. Opening a link runs /bin/true, so
// nothing outside the test is opened.
class LauncherTest : public ::testing::Test {
protected:
    LauncherTest()
        : m_registry("VT2_REGISTRY", m_world.Registry()), m_cwd(m_world.Root()),
          m_opener("VT2_OPEN_URL_COMMAND", "/bin/true") {
        // The launcher's clock reads m_now and nothing else, so time moves only by Advance.
        // Time-outs and throughput can then be tested to the millisecond, not waited for.
        SetTickSource([this] { return m_now.load(); });
        // Each box is recorded as "caption: text" and answered Ok at once, so no box blocks the
        // loop. Tests compare m_boxes as whole strings. The previous handler is kept so the
        // destructor can put it back.
        m_previousBox = SetMessageBoxHandler(
            [this](const std::string& text, const std::string& caption, MessageBoxButtons) {
                m_boxes.push_back(caption + ": " + text);
                return MessageBoxResult::Ok;
            });
    }
    ~LauncherTest() override {
        // The launcher is destroyed before the box handler and tick source are restored. Anything
        // it does while shutting down still sees the test's clock and handler.
        m_launcher.reset();
        SetMessageBoxHandler(std::move(m_previousBox));
        SetTickSource({});
    }

    // Starts the launcher on a launch file for the server; false when it
    // finished during start-up.
    bool Begin(int port, const std::string& extra = {}) {
        // The launch file is rewritten each time, with extra lines appended after the fixed ones.
        // Tests that loop over cases therefore get a fresh file and a fresh Launcher on every
        // round.
        const std::string launchFile = m_world.WriteLaunchFile(port, extra);
        // The old launcher goes away before the new one is made, so two launchers never exist side
        // by side in one test.
        m_launcher.reset();
        m_launcher = std::make_unique<Launcher>();
        m_launcher->UseDisplayBackend(CreateHeadlessDisplay());
        return m_launcher->Begin(m_world.Program(), {launchFile});
    }
    // Runs passes of the loop until the condition holds (or the launcher
    // finished); false when it does not come to that.
    bool RunUntil(const std::function<bool()>& condition) {
        // The condition is checked before each pass, so no extra pass runs once it holds. A
        // launcher that finished stops the polling but still counts as failure unless the
        // condition holds too. The overall limit is WaitUntil's ten seconds.
        return test::WaitUntil([&] {
                   if (!condition() && !m_launcher->Finished()) {
                       m_launcher->Pass(true);
                   }
                   return condition() || m_launcher->Finished();
               }) &&
               condition();
    }
    bool RunToEnd() {
        return RunUntil([this] { return m_launcher->Finished(); });
    }
    // Moves only the fake clock. The launcher notices on its next Pass, which is why tests follow
    // Advance with passes.
    void Advance(uint32_t ms) { m_now += ms; }
    void PushKey(int virtualKey, uint32_t modifiers) {
        InputEvent e;
        e.kind = EventKind::KeyDown;
        e.virtualKey = virtualKey;
        e.modifiers = modifiers;
        m_launcher->Display()->PushEvent(e);
    }
    // Move, press and release are pushed one at a time, each followed by Pass(false). The launcher
    // sees the pointer arrive before the button goes down, and the press before the release.
    void Click(int x, int y) {
        for (const EventKind kind : {EventKind::MouseMove, EventKind::MouseDown, EventKind::MouseUp}) {
            InputEvent e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            e.buttons = kind == EventKind::MouseMove ? 0 : kButtonLeft;
            m_launcher->Display()->PushEvent(e);
            m_launcher->Pass(false);
        }
    }
    std::string Program(const std::string& name) const { return m_world.Program() + "/" + name; }
    bool Shown(const std::string& box) const {
        return std::find(m_boxes.begin(), m_boxes.end(), box) != m_boxes.end();
    }

    test::LauncherWorld m_world;
    test::ScopedEnv m_registry;
    test::ScopedCwd m_cwd;
    test::ScopedEnv m_opener;
    // The clock starts well above zero, so times measured from start-up are plain differences of
    // m_now.
    std::atomic<uint32_t> m_now{100000};
    std::vector<std::string> m_boxes;
    MessageBoxHandler m_previousBox;
    std::unique_ptr<Launcher> m_launcher;
};

// The opening lines, and the launcher's own check answered.
std::vector<ScriptedServer::Step> UpToProductCheck() {
    // Expect matches line prefixes and skips earlier lines, so the whole uid and version lines
    // need not be spelled out. After the VTII32 line the server has nothing more to send. What
    // follows is up to each test: silence, an UPDATE or another reply.
    return {ScriptedServer::Expect("-uid pilot-key"), ScriptedServer::Expect("VO4334 CORVAL32 2 0"),
            ScriptedServer::Send("CURRENT\n"), ScriptedServer::Expect("VO4334 VTII32 1 3")};
}

// steps is taken by value, so the vector returned by UpToProductCheck() is extended without
// touching any caller's copy.
std::vector<ScriptedServer::Step> With(std::vector<ScriptedServer::Step> steps,
                                       const std::vector<ScriptedServer::Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

TEST(LauncherVersionTest, VersionTextsComeFromTheEmbeddedRecord) {
    // The recorder carries 1.0.0.3.
    EXPECT_EQ(ReadLauncherVersion(VT2_RECORDER_OLD).value_or("none"), "1, 0, 0, 3");
    EXPECT_EQ(ReadProductVersion(VT2_RECORDER_OLD, false), "1, 0, 0, 3");
    EXPECT_EQ(ReadProductVersion(VT2_RECORDER_OLD, true), "1, 0, 0, 0") << "a VB program's second part";
    EXPECT_EQ(ReadProductVersion(VT2_RECORDER_NEW, false), "1, 0, 0, 4");
    // A program without a record counts as no version at all.
    EXPECT_EQ(ReadProductVersion("/bin/sh", false), "0, 0, 0, 0");
    EXPECT_FALSE(ReadLauncherVersion("/bin/sh"));
}

TEST_F(LauncherTest, ThirtySilentSecondsStartTheProduct) {
    ScriptedServer server(UpToProductCheck());
    ASSERT_TRUE(Begin(server.Port()));
    ASSERT_TRUE(RunUntil([&] { return server.Finished(); })) << "the product line was sent";
    ASSERT_TRUE(RunUntil([&] { return m_launcher->CurrentStage() == Stage::CheckingProduct; }));
    // The timer runs from the opening lines, not from the last reply.
    Advance(Launcher::kReplyTimeoutMs - 1);
    for (int i = 0; i < 20; ++i) {
        m_launcher->Pass(false);
    }
    EXPECT_FALSE(m_launcher->Finished());
    EXPECT_FALSE(m_world.ProductStarted());
    Advance(1);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_launcher->ExitCode(), 0);
    ASSERT_TRUE(m_world.WaitForProduct());
    EXPECT_EQ(test::LauncherWorld::Recorded(m_world.Install(), "vt2h"),
              (std::vector<std::string>{"cwd=" + m_world.Install(), "/H=127.0.0.1/P=21130/K=pilot-key"}));
    EXPECT_TRUE(m_boxes.empty());
}

// The gate holds back the installer's bytes after READY. While the gate is shut the test can check
// the download window and its frame size, and show that twice the reply time-out no longer ends
// anything. The installer runs from the program folder, where it leaves its mark, and the
// downloaded file is left with owner-only permissions. The product still carries its old version
// afterwards, so the launcher shows the "not properly updated" box and does not start it.
TEST_F(LauncherTest, AnUpdateStopsTheTimerAndAnUnchangedProductIsNotStarted) {
    // The installer only leaves a mark: the product's version stays as it was.
    const std::string installer = "#!/bin/sh\ntouch installer-ran\n";
    ScriptedServer server(
        With(UpToProductCheck(),
             {ScriptedServer::Send("UPDATE hubsetup.sh " + std::to_string(installer.size()) + "\n"),
              ScriptedServer::Expect("READY"), ScriptedServer::Gate(), ScriptedServer::Send(installer)}));
    ASSERT_TRUE(Begin(server.Port()));
    ASSERT_TRUE(RunUntil([&] { return m_launcher->CurrentStage() == Stage::Downloading; }));
    ASSERT_TRUE(RunUntil([&] { return server.Received("READY"); }));
    Advance(2 * Launcher::kReplyTimeoutMs);
    for (int i = 0; i < 20; ++i) {
        m_launcher->Pass(false);
    }
    EXPECT_EQ(m_launcher->CurrentStage(), Stage::Downloading) << "the time-out no longer applies";
    const LauncherWindow* window = m_launcher->Windows()->DownloadWindow();
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(m_launcher->Windows()->CheckWindow()->IsShown());
    EXPECT_EQ(m_launcher->Display()->FrameWidth(), Launcher::kDownloadWidth);
    EXPECT_EQ(m_launcher->Display()->FrameHeight(), Launcher::kDownloadHeight);
    EXPECT_EQ(
        window->Text()->Text(),
        "Downloading the latest version of Vantor 2.\n\nYou may stop this download by pressing Cancel but "
        "you will not be able to play until you complete the update download.");
    EXPECT_EQ(window->Status()->Text(), "Preparing for Download");

    server.OpenGate();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(fs::exists(m_world.Program() + "/installer-ran")) << "the update ran";
    EXPECT_EQ(fs::status(Program("hubsetup.sh")).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(m_boxes,
              (std::vector<std::string>{"ERROR: The application was not properly updated, please try "
                                        "again or contact Tech Support."}));
    EXPECT_FALSE(m_world.ProductStarted());
}

// Worked figures with K as 1000 bytes. After 2 s, 4000 bytes give 2000 bytes/sec and (2000000000 -
// 4000) / 2000 = 999998 s, which is 16666 min 38 s. After 10 s, 30000000 bytes give 3000000
// bytes/sec and 1970000000 / 3000000 = 656 s, which is 10 min 56 s. The percentage 30000000 * 100
// / 2000000000 rounds down to 1, and 30000000 * 100 already passes 32 bits.
TEST_F(LauncherTest, StatusFiguresFollowTheBytesAndTheClock) {
    // 30 MB of an announced 2 GB after ten seconds: products of the counts
    // that overflow 32 bits must still come out right.
    constexpr int64_t kAnnounced = 2000000000;
    constexpr size_t kFirst = 4000;
    constexpr size_t kMore = 30000000 - kFirst;
    ScriptedServer server(
        With(UpToProductCheck(), {ScriptedServer::Send("UPDATE big.bin " + std::to_string(kAnnounced) + "\n"),
                                  ScriptedServer::Expect("READY"), ScriptedServer::Gate(),
                                  ScriptedServer::Send(std::string(kFirst, 'a')), ScriptedServer::Gate(),
                                  ScriptedServer::Send(std::string(kMore, 'b'))}));
    ASSERT_TRUE(Begin(server.Port()));
    ASSERT_TRUE(RunUntil([&] { return server.Received("READY"); }));
    const LauncherWindow* window = m_launcher->Windows()->DownloadWindow();

    // The clock moves before the gate opens, so the first 4000 bytes are measured over the full
    // 2000 ms.
    Advance(2000);
    server.OpenGate();
    ASSERT_TRUE(RunUntil([&] { return m_launcher->Received() == static_cast<int64_t>(kFirst); }));
    EXPECT_EQ(window->Status()->Text(), "\nReceived : 4K of 2000000K (0%)\nThroughput : 2000 bytes/sec\n"
                                        "Time Remaining : 16666 min, 38 sec");

    Advance(8000);
    server.OpenGate();
    ASSERT_TRUE(RunUntil([&] { return m_launcher->Received() == 30000000; }));
    EXPECT_EQ(window->Status()->Text(),
              "\nReceived : 30000K of 2000000K (1%)\nThroughput : 3000000 bytes/sec\n"
              "Time Remaining : 10 min, 56 sec");
    EXPECT_EQ(window->Progress()->Position(), 1);
    EXPECT_EQ(fs::file_size(Program("big.bin")), 30000000u);
    // Cancel ends the launcher here instead of leaving it waiting for the rest of the announced 2
    // GB.
    m_launcher->Cancel();
}

TEST_F(LauncherTest, CancelDuringADownloadDeletesThePartialFileAndEndsWithTwo) {
    // The same cancel is reached two ways, by the Alt+C key and by a click. The click is placed at
    // a fixed x and a y measured up from the bottom of the download frame. The check-window test
    // uses the same offset.
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"Alt+C", [this] { PushKey('C', kModLeftAlt); }},
        {"the button", [this] { Click(125, Launcher::kDownloadHeight - 35 + 12); }},
    };
    for (const auto& [how, cancel] : ways) {
        ScriptedServer server(With(UpToProductCheck(), {ScriptedServer::Send("UPDATE hubsetup.sh 100000\n"),
                                                        ScriptedServer::Expect("READY"),
                                                        ScriptedServer::Send(std::string(5000, 'x'))}));
        ASSERT_TRUE(Begin(server.Port()));
        ASSERT_TRUE(RunUntil([&] { return m_launcher->Received() == 5000; })) << how;
        EXPECT_EQ(fs::file_size(Program("hubsetup.sh")), 5000u);
        cancel();
        // A single pass after the cancel must be enough: the launcher is finished, the partial
        // file is deleted and the window is closed.
        m_launcher->Pass(false);
        EXPECT_TRUE(m_launcher->Finished()) << how;
        EXPECT_EQ(m_launcher->ExitCode(), Launcher::kExitCancelled) << how;
        EXPECT_FALSE(fs::exists(Program("hubsetup.sh"))) << how;
        EXPECT_FALSE(m_launcher->Display()->IsWindowOpen()) << how;
        EXPECT_FALSE(m_world.ProductStarted());
    }
}

TEST_F(LauncherTest, CancelWhileCheckingEndsWithTwo) {
    ScriptedServer server(UpToProductCheck());
    ASSERT_TRUE(Begin(server.Port()));
    ASSERT_TRUE(RunUntil([&] { return m_launcher->CurrentStage() == Stage::CheckingProduct; }));
    EXPECT_EQ(m_launcher->Display()->FrameWidth(), Launcher::kCheckWidth);
    EXPECT_EQ(m_launcher->Display()->FrameHeight(), Launcher::kCheckHeight);
    EXPECT_EQ(
        m_launcher->Windows()->CheckWindow()->Text()->Text(),
        "Checking version of Vantor 2.\n\nYou may stop this download by pressing Cancel but you will not "
        "be able to play until you complete the update download.");
    Click(125, Launcher::kCheckHeight - 35 + 12);
    EXPECT_TRUE(m_launcher->Finished());
    EXPECT_EQ(m_launcher->ExitCode(), Launcher::kExitCancelled);
}

// Unlike Cancel, a close request ends with code 0. The 700 bytes already written stay on disk and
// no box is shown first.
TEST_F(LauncherTest, ClosingTheWindowKeepsThePartialFile) {
    ScriptedServer server(With(UpToProductCheck(), {ScriptedServer::Send("UPDATE hubsetup.sh 100000\n"),
                                                    ScriptedServer::Expect("READY"),
                                                    ScriptedServer::Send(std::string(700, 'x'))}));
    ASSERT_TRUE(Begin(server.Port()));
    ASSERT_TRUE(RunUntil([&] { return m_launcher->Received() == 700; }));
    InputEvent close;
    close.kind = EventKind::CloseRequest;
    m_launcher->Display()->PushEvent(close);
    m_launcher->Pass(false);
    EXPECT_TRUE(m_launcher->Finished());
    EXPECT_EQ(m_launcher->ExitCode(), 0);
    EXPECT_EQ(fs::file_size(Program("hubsetup.sh")), 700u);
    EXPECT_TRUE(m_boxes.empty()) << "no question before the window closes";
    EXPECT_FALSE(m_world.ProductStarted());
}

// The payload is exactly 1000 bytes: the script, then "#", then x's up to 998, then "\n". The
// extra 200 'z' bytes make the file overlong. The loop runs the case twice: once as the product's
// update, and once as the reply to the launcher's own check. In the second round lnchupdr stands
// ready to show if the file were passed on to it.
TEST_F(LauncherTest, AFileLongerThanAnnouncedIsNeverRun) {
    // 1000 bytes announced, 1200 sent: the first 1000 are an installer that
    // would leave a mark.
    std::string installer = "#!/bin/sh\ntouch installer-ran\n";
    installer += "#" + std::string(1000 - installer.size() - 2, 'x') + "\n";
    ASSERT_EQ(installer.size(), 1000u);
    const std::string sent = installer + std::string(200, 'z');
    for (const bool launcherUpdate : {false, true}) {
        test::WriteFile(Program("lnchupdr"), std::string("#!/bin/sh\ntouch updater-ran\n"));
        fs::permissions(Program("lnchupdr"), fs::perms::owner_all);
        ScriptedServer server(
            launcherUpdate
                ? std::vector<ScriptedServer::Step>{ScriptedServer::Expect("VO4334 CORVAL32"),
                                                    ScriptedServer::Send("UPDATE update.bin 1000\n"),
                                                    ScriptedServer::Expect("READY"),
                                                    ScriptedServer::Send(sent)}
                : With(UpToProductCheck(), {ScriptedServer::Send("UPDATE update.bin 1000\n"),
                                            ScriptedServer::Expect("READY"), ScriptedServer::Send(sent)}));
        m_boxes.clear();
        ASSERT_TRUE(Begin(server.Port()));
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(m_boxes, (std::vector<std::string>{std::string("Error: ") + kReceiveError}));
        EXPECT_EQ(m_launcher->ExitCode(), 0);
        // Only the announced 1000 bytes reach the disk, and the file gets no execute bit, so
        // neither the installer nor lnchupdr leaves its mark.
        EXPECT_EQ(test::ReadText(Program("update.bin")), installer) << "only the announced bytes are written";
        EXPECT_EQ(fs::status(Program("update.bin")).permissions() & fs::perms::owner_exec, fs::perms::none);
        EXPECT_FALSE(fs::exists(Program("installer-ran")));
        EXPECT_FALSE(fs::exists(Program("updater-ran"))) << "not handed on either (exit code 1 would say so)";
        EXPECT_FALSE(m_world.ProductStarted());
    }
}

// Each line is refused before READY is sent. The cases cover a name leading up, an absolute name,
// a subfolder, the dot names, a backslash, a missing size, a negative size and a size too large.
// Every one ends with the receive-error box and no product.
TEST_F(LauncherTest, UpdateNamesOutsideTheLauncherFolderAreRefused) {
    const std::vector<std::string> lines = {"UPDATE ../escaped.sh 10",
                                            "UPDATE /tmp/vt2-absolute.sh 10",
                                            "UPDATE sub/inner.sh 10",
                                            "UPDATE .. 10",
                                            "UPDATE . 10",
                                            "UPDATE back\\slash 10",
                                            "UPDATE noSize",
                                            "UPDATE",
                                            "UPDATE name -5",
                                            "UPDATE name 99999999999"};
    // The subfolder exists, so "sub/inner.sh" could only be refused by its name, not by a failed
    // create. It must still be empty afterwards.
    fs::create_directories(Program("sub"));
    for (const std::string& line : lines) {
        ScriptedServer server(With(UpToProductCheck(), {ScriptedServer::Send(line + "\n")}));
        m_boxes.clear();
        ASSERT_TRUE(Begin(server.Port()));
        ASSERT_TRUE(RunToEnd()) << line;
        EXPECT_EQ(m_boxes, (std::vector<std::string>{std::string("Error: ") + kReceiveError})) << line;
        EXPECT_FALSE(server.Received("READY")) << line;
        EXPECT_FALSE(m_world.ProductStarted()) << line;
    }
    EXPECT_FALSE(fs::exists(m_world.Root() + "/escaped.sh"));
    EXPECT_FALSE(fs::exists("/tmp/vt2-absolute.sh"));
    EXPECT_TRUE(fs::is_empty(Program("sub")));
    EXPECT_FALSE(fs::exists(Program("back\\slash")));
}

TEST_F(LauncherTest, AnUpdateThatCannotBeCreatedIsRefused) {
    // A link left under the update's name is not followed.
    fs::create_symlink(m_world.Root() + "/elsewhere", Program("hubsetup.sh"));
    ScriptedServer server(With(UpToProductCheck(), {ScriptedServer::Send("UPDATE hubsetup.sh 10\n")}));
    ASSERT_TRUE(Begin(server.Port()));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_boxes, (std::vector<std::string>{std::string("Error: ") + kReceiveError}));
    EXPECT_FALSE(server.Received("READY"));
    EXPECT_FALSE(fs::exists(m_world.Root() + "/elsewhere"));
}

TEST_F(LauncherTest, TheServerGoingAwayMidDownloadLeavesNoPartialFile) {
    // Close ends the connection normally; Reset closes with a zero linger, so the launcher reads a
    // connection reset instead. Either way the 3000 partial bytes must be deleted.
    for (const bool reset : {false, true}) {
        ScriptedServer server(
            With(UpToProductCheck(),
                 {ScriptedServer::Send("UPDATE hubsetup.sh 100000\n"), ScriptedServer::Expect("READY"),
                  ScriptedServer::Send(std::string(3000, 'x')),
                  reset ? ScriptedServer::Reset() : ScriptedServer::Close()}));
        m_boxes.clear();
        ASSERT_TRUE(Begin(server.Port()));
        ASSERT_TRUE(RunToEnd());
        EXPECT_FALSE(fs::exists(Program("hubsetup.sh"))) << reset;
        ASSERT_EQ(m_boxes.size(), 1u);
        if (reset) {
            // The box ends with a line figure taken from inside the launcher, so only its prefix
            // is compared.
            EXPECT_EQ(m_boxes[0].rfind("Sockets: WinSock Error: Connection reset by peer : Line=", 0), 0u)
                << m_boxes[0];
        } else {
            EXPECT_EQ(m_boxes[0], std::string("Error: ") + kReceiveError);
        }
        EXPECT_FALSE(m_world.ProductStarted());
    }
}

TEST_F(LauncherTest, RepliesEndTheCheckOrStartTheProduct) {
    // BAD GAME ends without the product; a server closing before it answers
    // is as good as a silent one.
    {
        ScriptedServer server(With(UpToProductCheck(), {ScriptedServer::Send("BAD GAME\n")}));
        ASSERT_TRUE(Begin(server.Port()));
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(m_boxes,
                  (std::vector<std::string>{"ERROR: The product you are trying to start doesn't exist or "
                                            "there is no 32-bit version available."}));
        EXPECT_EQ(m_launcher->ExitCode(), 0);
        EXPECT_FALSE(m_world.ProductStarted());
    }
    {
        // This script answers the launcher's check in two pieces held apart by a gate, and ends
        // the reply with CRLF. It closes after the product line without answering it.
        ScriptedServer server({ScriptedServer::Expect("VO4334 CORVAL32"), ScriptedServer::Send("CURR"),
                               ScriptedServer::Gate(), ScriptedServer::Send("ENT\r\n"),
                               ScriptedServer::Expect("VO4334 VTII32"), ScriptedServer::Close()});
        m_boxes.clear();
        ASSERT_TRUE(Begin(server.Port()));
        ASSERT_TRUE(RunUntil([&] { return m_launcher->CurrentStage() == Stage::CheckingLauncher; }));
        for (int i = 0; i < 20; ++i) {
            m_launcher->Pass(false);
        }
        // With only "CURR" received, twenty passes leave the launcher in CheckingLauncher; the
        // reply counts only once its line is complete.
        EXPECT_EQ(m_launcher->CurrentStage(), Stage::CheckingLauncher) << "half a reply is not a reply";
        server.OpenGate();
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_TRUE(m_world.WaitForProduct());
    }
}

TEST_F(LauncherTest, NoServerShowsTheBoxAndStartsTheProduct) {
    // Begin returns false when the launcher already finished during start-up, as it may when the
    // connection is refused at once. RunToEnd is only needed otherwise.
    if (Begin(test::ClosedPort())) {
        ASSERT_TRUE(RunToEnd());
    }
    EXPECT_EQ(m_boxes,
              (std::vector<std::string>{
                  "Connection Error: Unable to connect to server.  Ether the server is down, or your AOL "
                  "Parental Control settings are set to Web Restricted.\n\nIf you are using AOL, you need "
                  "to make sure that web access is unrestricted."}));
    // Even with no server at all, the product is started after the box.
    EXPECT_TRUE(m_world.WaitForProduct());
}

TEST_F(LauncherTest, AProgramNameWithAPathIsNotStarted) {
    // The launch file comes from a web page: its program name may not lead
    // out of the install folder.
    test::WriteFile(m_world.Root() + "/evil", std::string("#!/bin/sh\ntouch \"$0.ran\"\n"));
    fs::permissions(m_world.Root() + "/evil", fs::perms::owner_all);
    // The launch file already names vt2h, and the extra GAMEFILE line follows it. The script would
    // create evil.ran beside itself if it were ever run.
    if (Begin(test::ClosedPort(), "GAMEFILE=../evil\n")) {
        ASSERT_TRUE(RunToEnd());
    }
    // The first box is the connection error, from the closed port; the second is the refusal of
    // the program name.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1],
              "ERROR: The application was not installed properly, please try again or contact Tech "
              "Support.");
    EXPECT_FALSE(fs::exists(m_world.Root() + "/evil.ran"));
}

} // namespace
} // namespace vt2
