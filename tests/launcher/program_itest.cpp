// The launcher as a whole program, headless, against vt2hubd's update server:
// the hub started with the launch file's values, updates of the launcher and
// of the product, one launcher at a time, its folder, and its start-up
// failures.

#include "tests/launcher/LauncherTestSupport.h"

#include <sstream>

namespace vt2 {
namespace {

using test::Child;
using test::LauncherWorld;
namespace fs = std::filesystem;

// vt2hubd with only its update server (and the hub port it cannot do without).
class UpdateServer {
public:
    // Starts vt2hubd with its file and UDP servers off and its hub and update servers on port 0.
    // The ports in use are then read back from the ports file. Versions, when given, go into a
    // file passed with --versions; without them the flag is left out.
    explicit UpdateServer(const LauncherWorld& world, const std::string& versions = {}) {
        std::vector<std::string> args = {test::BinDir() + "/vt2hubd",
                                         "--port",
                                         "0",
                                         "--file-port",
                                         "off",
                                         "--udp-port",
                                         "off",
                                         "--update-port",
                                         "0",
                                         "--port-file",
                                         world / "ports",
                                         "--log",
                                         world / "hubd.log"};
        if (!versions.empty()) {
            test::WriteFile(world / "versions", versions);
            args.push_back("--versions");
            args.push_back(world / "versions");
        }
        // The old ports file goes first, so the wait below can only see the one this server writes
        // and never takes a port from an earlier server in the same world.
        fs::remove(world / "ports");
        m_child = std::make_unique<Child>(args, world.Root(), std::map<std::string, std::string>{},
                                          world / "hubd.out");
        // The ports file holds whitespace-separated service and port pairs. The wait ends once an
        // "update" pair has set a nonzero port.
        test::WaitUntil([&] {
            if (!fs::exists(world / "ports")) {
                return false;
            }
            std::istringstream ports(test::ReadText(world / "ports"));
            std::string service, port;
            while (ports >> service >> port) {
                if (service == "update") {
                    m_port = std::stoi(port);
                }
            }
            return m_port != 0;
        });
        m_log = world / "hubd.log";
    }
    // Stops the hub when the server leaves scope. Inside the product-update loop, this means each
    // pass's server is gone before the next pass starts one.
    ~UpdateServer() {
        m_child->Signal(SIGTERM);
        m_child->Wait(5000);
    }
    int Port() const { return m_port; }
    std::string Log() const { return test::ReadText(m_log); }

private:
    std::unique_ptr<Child> m_child;
    // Stays 0 until the ports file names the update service.
    int m_port = 0;
    std::string m_log;
};

class LauncherProgramTest : public ::testing::Test {
protected:
    // The opener script writes each argument it gets on its own line to opened.txt. Passed as
    // VT2_OPEN_URL_COMMAND, it shows which file the launcher tried to open, such as help32.txt.
    // owner_all lets it be executed.
    LauncherProgramTest() {
        test::WriteFile(m_world / "opener",
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + (m_world / "opened.txt") + "\n");
        fs::permissions(m_world / "opener", fs::perms::owner_all);
    }

    // Runs a launcher program (by default prog/launcher) headless in the world.
    std::unique_ptr<Child> Start(const std::vector<std::string>& args, std::string program = {}) {
        std::vector<std::string> argv = {program.empty() ? m_world.Program() + "/launcher" : program};
        argv.insert(argv.end(), args.begin(), args.end());
        // Headless video, an empty script, and the registry and runtime directory all point into
        // the world.
        const std::map<std::string, std::string> env = {{"VT2_VIDEO", "headless"},
                                                        {"VT2_SCRIPT", ""},
                                                        {"VT2_REGISTRY", m_world.Registry()},
                                                        {"XDG_RUNTIME_DIR", m_world.Root()},
                                                        {"VT2_OPEN_URL_COMMAND", m_world / "opener"}};
        // Each run writes to its own numbered output file, so a later run's Output() holds nothing
        // from an earlier one.
        return std::make_unique<Child>(argv, m_world.Root(), env,
                                       m_world / ("launcher" + std::to_string(++m_runs) + ".out"));
    }
    std::string Program(const std::string& name) const { return m_world.Program() + "/" + name; }
    // The line headless mode prints for a message box answered with Ok, compared against the
    // launcher's output.
    static std::string Box(const std::string& caption, const std::string& text) {
        return "[message box] " + caption + ": " + text + " -> Ok";
    }

    LauncherWorld m_world;
    int m_runs = 0;
};

// For each launch file the launcher asks the update server about itself and then about the product
// code. It then starts vt2h in the install folder with that product's arguments, split at blanks.
TEST_F(LauncherProgramTest, TheHubStartsWithTheLaunchFilesValuesAfterTwoCurrents) {
    UpdateServer server(m_world);
    const std::string port = std::to_string(server.Port());
    struct Case {
        std::string launchFile;
        std::string code;                   // the product code the update server is asked about
        std::vector<std::string> arguments; // what the product is started with
    };
    const Case cases[] = {
        // Short keys in lower case; a value containing '=' keeps what is before it.
        {"up=" + port + "\nfgn=Vantor 2\ngm=VTII\ngf=vt2h\ngh=127.0.0.1\ngp=21130\nky=abc=def\n",
         "VTII32",
         {"/H=127.0.0.1/P=21130/K=abc"}},
        // A product without a form of its own.
        {"UPPORT=" + port + "\nGAME=ZZ\nGAMEFILE=vt2h\nGAMEHOST=127.0.0.1\nGAMEPORT=7\nKEY=k\n",
         "ZZ32",
         {"/H127.0.0.1/P7/Kk"}},
        // Blanks in the values make more words, as on the product's old command line.
        {"UP=" + port + "\nGM=TEAK\nGF=vt2h\nGH=127.0.0.1\nGP=1\nKY=a b\nBTU=bbs\n",
         "TEAK32",
         {"/H127.0.0.1/P1/Ka", "b/Bbbs"}},
    };
    // ZZ32 and TEAK32 get an install directory recorded too, so their runs start vt2h from the
    // same Install() folder as VTII32.
    m_world.RecordInstallDirectory("ZZ32");
    m_world.RecordInstallDirectory("TEAK32");
    for (const Case& c : cases) {
        // Removing the previous args file makes WaitForProduct and Recorded reflect this run only.
        fs::remove(m_world.Install() + "/vt2h.args");
        test::WriteFile(Program("game.vt2"), c.launchFile);
        auto launcher = Start({Program("game.vt2")});
        EXPECT_EQ(launcher->Wait(), 0) << launcher->Output();
        ASSERT_TRUE(m_world.WaitForProduct()) << c.launchFile;
        std::vector<std::string> expected = {"cwd=" + m_world.Install()};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(LauncherWorld::Recorded(m_world.Install(), "vt2h"), expected) << c.launchFile;
        EXPECT_NE(server.Log().find("< VO4334 " + c.code + " 1 3"), std::string::npos) << server.Log();
    }
    const std::string log = server.Log();
    // Each run sends "-uid" with the key as read after the cut at '=': "abc=def" arrives as "abc",
    // and "a b" stays one line with its blank.
    for (const char* line : {"< -uid abc", "< VO4334 CORVAL32 2 0", "< -uid k", "< -uid a b"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

// The server offers a newer launcher (9 0) as lnch.bin. The launcher downloads its 150000 pattern
// bytes into the program folder and runs lnchupdr from there with the launch file and "lnch.bin".
// It then exits 1 without starting the product. The old recorder stands in as lnchupdr to capture
// those arguments.
TEST_F(LauncherProgramTest, ALauncherUpdateIsHandedToTheUpdater) {
    const std::vector<uint8_t> update = test::PatternBytes(150000, 7);
    test::WriteFile(m_world / "lnch.bin", update);
    UpdateServer server(m_world, "CORVAL32 9 0 lnch.bin\nVTII32 1 3 lnch.bin\n");
    fs::copy_file(VT2_RECORDER_OLD, Program("lnchupdr"));
    const std::string launchFile = m_world.WriteLaunchFile(server.Port());
    auto launcher = Start({launchFile});
    EXPECT_EQ(launcher->Wait(), 1) << launcher->Output();
    ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(Program("lnchupdr.args")); }));
    EXPECT_EQ(LauncherWorld::Recorded(m_world.Program(), "lnchupdr"),
              (std::vector<std::string>{"cwd=" + m_world.Program(), launchFile, "lnch.bin"}));
    EXPECT_EQ(test::ReadFile(Program("lnch.bin")), update);
    EXPECT_FALSE(m_world.ProductStarted());

    // Without the updater: the box and the help text.
    fs::remove(Program("lnchupdr"));
    // Once the updater is gone, the launcher shows the error box, hands help32.txt from its folder
    // to the opener and exits 0.
    fs::copy_file(test::BinDir() + "/help32.txt", Program("help32.txt"));
    launcher = Start({launchFile});
    EXPECT_EQ(launcher->Wait(), 0);
    EXPECT_NE(launcher->Output().find(Box("Error", "Unable to run Launcher/Updater!")), std::string::npos)
        << launcher->Output();
    EXPECT_EQ(test::ReadLines(m_world / "opened.txt"), (std::vector<std::string>{Program("help32.txt")}));
}

// In the first pass hubsetup.sh copies the newer recorder over vt2h, so the product's version
// differs after the update. The product starts, the script is deleted and no box appears. In the
// second pass nochange.sh runs in the program folder but leaves vt2h as it was, so the launcher
// reports the box and does not start the product.
TEST_F(LauncherProgramTest, AProductUpdateIsRunAndTheProductStartedWhenItsVersionChanged) {
    // The update replaces the product with a build of a later version; a
    // second update that changes nothing is reported.
    test::WriteFile(m_world / "hubsetup.sh", "#!/bin/sh\ncp '" + std::string(VT2_RECORDER_NEW) + "' '" +
                                                 m_world.Install() + "/vt2h'\n");
    test::WriteFile(m_world / "nochange.sh", std::string("#!/bin/sh\ntouch nochange-ran\n"));
    for (const bool changes : {true, false}) {
        // vt2h is put back to the old build at the start of each pass, because the first pass
        // overwrote it.
        m_world.InstallProduct(VT2_RECORDER_OLD);
        fs::remove(m_world.Install() + "/vt2h.args");
        // The launcher itself (2.0.0.0) is current.
        UpdateServer server(m_world, std::string("CORVAL32 2 0 nochange.sh\n") +
                                         (changes ? "VTII32 1 4 hubsetup.sh\n" : "VTII32 1 4 nochange.sh\n"));
        auto launcher = Start({m_world.WriteLaunchFile(server.Port())});
        EXPECT_EQ(launcher->Wait(), 0) << launcher->Output();
        // Both passes, changed or not, leave a READY line in the hub's log.
        EXPECT_NE(server.Log().find("< READY"), std::string::npos) << server.Log();
        if (changes) {
            ASSERT_TRUE(m_world.WaitForProduct()) << launcher->Output();
            EXPECT_FALSE(fs::exists(Program("hubsetup.sh")))
                << "the update is deleted once the product starts";
            EXPECT_EQ(launcher->Output().find("[message box]"), std::string::npos) << launcher->Output();
        } else {
            EXPECT_TRUE(fs::exists(Program("nochange-ran")));
            EXPECT_NE(
                launcher->Output().find(Box("ERROR", "The application was not properly updated, please try "
                                                     "again or contact Tech Support.")),
                std::string::npos)
                << launcher->Output();
            EXPECT_FALSE(m_world.ProductStarted());
        }
    }
}

// The scripted server expects the launcher's own version request and then answers nothing, which
// keeps the first launcher waiting. Once that request has arrived, a second launcher exits 3 with
// only the box, and its closed port is never reached.
TEST_F(LauncherProgramTest, OnlyOneLauncherRunsAtATime) {
    test::ScriptedServer silent({test::ScriptedServer::Expect("VO4334 CORVAL32")});
    auto first = Start({m_world.WriteLaunchFile(silent.Port())});
    ASSERT_TRUE(test::WaitUntil([&] { return silent.Finished(); })) << "the first launcher is checking";
    auto second = Start({m_world.WriteLaunchFile(test::ClosedPort(), {}, "other.vt2")});
    EXPECT_EQ(second->Wait(), 3);
    EXPECT_EQ(second->Output(), Box("ERROR", "Launcher Update Utility already running.") + "\n");
    EXPECT_FALSE(m_world.ProductStarted());

    // SIGKILL leaves the first launcher no chance to clean up, yet the third run below still
    // proceeds.
    first->Signal(SIGKILL);
    first->Wait();
    // Whatever way the first one ended, the next one runs.
    auto third = Start({Program("other.vt2")});
    // other.vt2 points at a closed port, so an unreachable update server still lets the product
    // start with exit 0.
    EXPECT_EQ(third->Wait(), 0) << third->Output();
    EXPECT_TRUE(m_world.WaitForProduct());
}

// Run through a symlink in Program/Release, the launcher takes Program as its folder. The relative
// game.vt2 is resolved there, and the closed port still ends in the product starting.
TEST_F(LauncherProgramTest, AReleaseFolderMeansItsParent) {
    fs::create_directories(Program("Release"));
    fs::create_symlink(test::BinDir() + "/launcher", Program("Release/launcher"));
    m_world.WriteLaunchFile(test::ClosedPort());
    // A relative launch file is found in the program folder, which is current.
    auto launcher = Start({"game.vt2"}, Program("Release/launcher"));
    EXPECT_EQ(launcher->Wait(), 0) << launcher->Output();
    EXPECT_TRUE(m_world.WaitForProduct()) << launcher->Output();

    // The version is read from the launcher in the parent: without it, the box
    // and the help text from there.
    fs::remove(Program("launcher"));
    // After the box, the help text opened is the one in the parent folder, not in Release.
    fs::copy_file(test::BinDir() + "/help32.txt", Program("help32.txt"));
    launcher = Start({"game.vt2"}, Program("Release/launcher"));
    EXPECT_EQ(launcher->Wait(), 0);
    EXPECT_EQ(launcher->Output(), Box("Error", "Can not locate Launcher executable.") + "\n");
    EXPECT_EQ(test::ReadLines(m_world / "opened.txt"), (std::vector<std::string>{Program("help32.txt")}));
}

// Both failures exit with status 255, which is -1 as an 8-bit exit code. Without arguments the
// launcher shows a box; a launch file that cannot be read ends the run with no output at all.
TEST_F(LauncherProgramTest, StartUpFailuresEndWithMinusOne) {
    auto launcher = Start({});
    EXPECT_EQ(launcher->Wait(), 255);
    EXPECT_EQ(launcher->Output(), Box("Error", "This program can only be started by a web browser.") + "\n");
    launcher = Start({Program("missing.vt2")});
    EXPECT_EQ(launcher->Wait(), 255);
    EXPECT_EQ(launcher->Output(), "") << "a launch file that cannot be read ends it quietly";
    EXPECT_FALSE(m_world.ProductStarted());
}

} // namespace
} // namespace vt2
