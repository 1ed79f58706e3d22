// The installed layout as players and hosts get it: every file where the
// layout puts it, the desktop's data valid, the hub signing in and downloading
// from its own game directory against the installed server, and the menu
// entry opening a practice lobby or the server the player chose.
//
// The layout is the Debian package unpacked into the directory named by
// VT2_INSTALLED_ROOT (scripts/test.sh does that with the package it built),
// else `cmake --install` of this build into a scratch root.

#include "device/Codec.h"
#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

// Where the install puts things, relative to the root ("usr/games", ...).
std::string Under(const std::string& absolute) {
    return absolute.substr(absolute.find_first_not_of('/'));
}
const std::string kPrefix = Under(VT2_INSTALL_PREFIX);
const std::string kGames = kPrefix + "/" + VT2_INSTALL_GAMESDIR;
const std::string kBin = kPrefix + "/" + VT2_INSTALL_BINDIR;
const std::string kLibexec = kPrefix + "/" + VT2_INSTALL_LIBEXECDIR;
const std::string kShared = kPrefix + "/" + VT2_INSTALL_DATADIR;
const std::string kShare = kPrefix + "/share";
const std::string kEtc = Under(VT2_INSTALL_SYSCONFDIR);

// A program on the PATH, or empty.
std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::string Text(const fs::path& path) {
    return test::ReadText(path.string());
}

// Every file and link under a directory with its size, mode and modification
// time, and a checksum of its bytes: two snapshots differ when anything was
// added, removed or written.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        lstat(entry.path().c_str(), &st);
        std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            uint64_t sum = 1469598103934665603ull;
            for (uint8_t b : test::ReadFile(entry.path().string())) {
                sum = (sum ^ b) * 1099511628211ull;
            }
            state += " " + std::to_string(sum);
        }
        entries[fs::relative(entry.path(), dir).string()] = state;
    }
    return entries;
}

class InstalledLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* root = std::getenv("VT2_INSTALLED_ROOT"); root != nullptr && *root != '\0') {
            s_root = root;
            return;
        }
        s_staging = new test::TempDir();
        s_root = s_staging->Path() / "root";
        // The configured prefix under a scratch DESTDIR, as the package is made.
        test::ScopedEnv destdir("DESTDIR", s_root.string());
        std::string output;
        s_installStatus = test::RunProgram({VT2_CMAKE_COMMAND, "--install", test::BuildDir()}, &output);
        s_installOutput = output;
    }
    static void TearDownTestSuite() {
        delete s_staging;
        s_staging = nullptr;
    }
    void SetUp() override { ASSERT_EQ(s_installStatus, 0) << s_installOutput; }

    static fs::path Root() { return s_root; }
    static fs::path Installed(const std::string& relative) { return s_root / relative; }

    // Runs a validator on the PATH over files of the layout; skipped where the
    // tool is missing (scripts/bootstrap.sh installs it, and CI fails a skip).
    void Validate(const std::string& tool, std::vector<std::string> args) {
        const std::string program = FindTool(tool);
        if (program.empty()) {
            GTEST_SKIP() << tool << " is not installed";
        }
        args.insert(args.begin(), program);
        std::string output;
        EXPECT_EQ(test::RunProgram(args, &output), 0) << tool << ":\n" << output;
    }

    static inline test::TempDir* s_staging = nullptr;
    static inline fs::path s_root;
    static inline int s_installStatus = 0;
    static inline std::string s_installOutput;
};

TEST_F(InstalledLayoutTest, EveryFileIsWhereTheLayoutPutsIt) {
    // The programs, and nothing else of the build (no tests, tools or stand-in
    // libraries) where programs go.
    const auto programsIn = [&](const std::string& dir) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Installed(dir))) {
            EXPECT_EQ(::access(entry.path().c_str(), X_OK), 0) << entry.path();
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    EXPECT_EQ(programsIn(kGames), (std::set<std::string>{"launcher", "vt2-hub", "vt2h"}));
    EXPECT_EQ(programsIn(kBin), (std::set<std::string>{"slbtool", "vt2hubd"}));
    EXPECT_EQ(programsIn(kLibexec), (std::set<std::string>{"vt2mp"}));
    EXPECT_FALSE(fs::exists(Installed(kPrefix + "/lib/libzticketc.so")));

    for (const char* name : {"vt2h.slb", "fonts.slb", "vtopt.slb", "dfltproto.txt", "help.txt",
                             "vidcards.dat", "vt2h.cfg", "mphost.dat", "local-demo.world", "help32.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(Installed(kShared + "/" + name))) << name;
    }
    // The installed settings name the installed game client.
    EXPECT_NE(Text(Installed(kShared + "/vt2h.cfg")).find("game=/" + kLibexec + "/vt2mp\n"),
              std::string::npos);
    // The launcher finds the hub through the machine's store.
    EXPECT_NE(Text(Installed(kEtc + "/corvane/registry"))
                  .find("[SOFTWARE\\Corvane\\VTII32]\n\"Directory\"=\"/" + kGames + "\"\n"),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(Installed(kEtc + "/vt2hubd/vt2hubd.conf")));
    EXPECT_TRUE(fs::is_regular_file(Installed(kPrefix + "/lib/systemd/system/vt2hubd.service")));

    // The icon theme gets a picture of each size.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::vector<uint8_t> png =
            test::ReadFile(Installed(kShare + "/icons/hicolor/" + dir + "/apps/vt2-hub.png"));
        ASSERT_GE(png.size(), 24u) << dir;
        const auto word = [&](size_t at) {
            return static_cast<int>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
        };
        EXPECT_EQ(word(16), size) << dir;
        EXPECT_EQ(word(20), size) << dir;
        EXPECT_EQ(png[25], 6) << dir << ": RGBA, with a transparent background";
    }
    for (const char* page : {"man6/vt2h.6.gz", "man6/vt2-hub.6.gz", "man6/launcher.6.gz", "man1/vt2hubd.1.gz",
                             "man1/slbtool.1.gz"}) {
        EXPECT_TRUE(fs::is_regular_file(Installed(kShare + "/man/" + page))) << page;
    }
}

TEST_F(InstalledLayoutTest, TheDesktopDataValidates) {
    const fs::path applications = Installed(kShare + "/applications");
    Validate("desktop-file-validate",
             {(applications / "vt2-hub.desktop").string(), (applications / "vt2-launcher.desktop").string()});
    Validate("appstreamcli", {"validate", "--no-net", "--pedantic",
                              Installed(kShare + "/metainfo/com.corvane.vt2hub.metainfo.xml").string()});

    // The file type compiles into a MIME database, and launch files are the
    // launcher's.
    const std::string update = FindTool("update-mime-database");
    if (update.empty()) {
        GTEST_SKIP() << "update-mime-database is not installed";
    }
    test::TempDir mime;
    fs::create_directories(mime.Path() / "packages");
    fs::copy_file(Installed(kShare + "/mime/packages/vt2-launch.xml"),
                  mime.Path() / "packages/vt2-launch.xml");
    std::string output;
    ASSERT_EQ(test::RunProgram({update, mime.Path().string()}, &output), 0) << output;
    EXPECT_NE(Text(mime.Path() / "globs2").find(":application/x-vt2-launch:*.vt2"), std::string::npos)
        << Text(mime.Path() / "globs2");
    const std::string launcher = Text(applications / "vt2-launcher.desktop");
    EXPECT_NE(launcher.find("\nMimeType=application/x-vt2-launch;\n"), std::string::npos);
    EXPECT_NE(launcher.find("\nExec=/" + kGames + "/launcher %f\n"), std::string::npos) << launcher;
}

// The server's unit runs the installed server as a user of its own, hardened:
// systemd's own offline assessment keeps its exposure in the "OK" band.
TEST_F(InstalledLayoutTest, TheServerUnitIsHardened) {
    const fs::path unit = Installed(kPrefix + "/lib/systemd/system/vt2hubd.service");
    const std::string text = Text(unit);
    for (const std::string& line :
         {"ExecStart=/" + kBin + "/vt2hubd $VT2HUBD_OPTIONS", std::string("DynamicUser=yes"),
          std::string("StateDirectory=vt2hubd vt2hubd/files"), std::string("ProtectSystem=strict"),
          std::string("NoNewPrivileges=yes"), "EnvironmentFile=-/" + kEtc + "/vt2hubd/vt2hubd.conf"}) {
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
    }
    Validate("systemd-analyze",
             {"security", "--offline=yes", "--threshold=40", "--root=" + Root().string(), unit.string()});
}

// A player's session with the installed programs: a home of its own in the
// scratch root, started in a directory it must leave alone.
class InstalledHubTest : public InstalledLayoutTest {
protected:
    void SetUp() override {
        InstalledLayoutTest::SetUp();
        fs::create_directories(m_home);
        fs::create_directories(m_elsewhere);
        fs::create_directories(m_run);
    }

    // The hub (or another installed program) with the script "await <done>,
    // quit" unless another is given.
    std::unique_ptr<test::Child> Start(const std::string& program, const std::vector<std::string>& options,
                                       const std::string& name,
                                       std::map<std::string, std::string> environment = {},
                                       const std::string& script = "") {
        test::WriteFile(m_dir / (name + ".script"),
                        script.empty() ? "await " + (m_dir / (name + ".done")) + "\nquit\n" : script);
        std::vector<std::string> args = {Installed(program).string()};
        args.insert(args.end(), options.begin(), options.end());
        environment.insert({{"HOME", m_home.string()},
                            {"XDG_DATA_HOME", (m_home / ".local/share").string()},
                            {"XDG_RUNTIME_DIR", m_run.string()},
                            {"VT2_REGISTRY", (m_home / "registry").string()},
                            {"VT2_VIDEO", "headless"},
                            {"VT2_OPEN_PAUSE_MS", "0"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"VT2_TRACE", m_dir / (name + ".trace")},
                            {"VT2_SCRIPT", m_dir / (name + ".script")}});
        return std::make_unique<test::Child>(args, m_elsewhere.string(), environment,
                                             m_dir / (name + ".out"));
    }
    // Lets the scripted program quit and returns its exit status.
    int Finish(test::Child& child, const std::string& name) {
        test::WriteFile(m_dir / (name + ".done"), std::string());
        return child.Wait(30000);
    }
    // The installed server on free ports ("hub", "file", "update" ... as its
    // port file names them), with its transcript.
    std::unique_ptr<test::Child> Serve(const std::string& name, std::vector<std::string> options,
                                       std::map<std::string, std::string>* ports) {
        std::vector<std::string> args = {Installed(kBin + "/vt2hubd").string(),
                                         "--port",
                                         "0",
                                         "--file-port",
                                         "0",
                                         "--udp-port",
                                         "0",
                                         "--update-port",
                                         "0",
                                         "--port-file",
                                         m_dir / (name + ".ports"),
                                         "--log",
                                         m_dir / (name + ".log")};
        args.insert(args.end(), options.begin(), options.end());
        auto server = std::make_unique<test::Child>(
            args, m_dir.Path().string(), std::map<std::string, std::string>{}, m_dir / (name + ".out"));
        EXPECT_TRUE(test::WaitFor([&] { return fs::exists(m_dir / (name + ".ports")); })) << server->Output();
        std::istringstream lines(test::ReadText(m_dir / (name + ".ports")));
        std::string service, number;
        while (lines >> service >> number) {
            (*ports)[service] = number;
        }
        return server;
    }
    std::string Log(const std::string& name) const { return test::ReadText(m_dir / (name + ".log")); }

    test::TempDir m_dir;
    fs::path m_home = m_dir.Path() / "home/pilot";
    fs::path m_game = m_home / ".local/share/corvane/vt2";
    fs::path m_elsewhere = m_dir.Path() / "elsewhere";
    fs::path m_run = m_dir.Path() / "run";
};

TEST_F(InstalledHubTest, TheHubSignsInAndDownloadsIntoItsOwnGameDirectory) {
    const auto before = Snapshot(Root());

    // The first start makes the game directory and signs in with the shipped data.
    std::map<std::string, std::string> lobbyPorts;
    auto lobby = Serve("lobby", {}, &lobbyPorts);
    auto first = Start(kGames + "/vt2h", {"/H=127.0.0.1", "/P=" + lobbyPorts["hub"], "/K=pilot"}, "first");
    ASSERT_TRUE(test::WaitFor([&] { return Log("lobby").find("signed in as Guest") != std::string::npos; }))
        << Log("lobby") << first->Output();
    EXPECT_EQ(Finish(*first, "first"), 0) << first->Output();
    struct stat st {};
    ASSERT_EQ(stat(m_game.c_str(), &st), 0) << "the game directory was made";
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_regular_file(m_game / "hubproc.dat"));
    const std::string firstTrace = test::ReadText(m_dir / "first.trace");
    EXPECT_NE(firstTrace.find(
                  "archive vtopt.slb: " + (fs::canonical(Root()) / kShared / "vtopt.slb").string() + "\n"),
              std::string::npos)
        << firstTrace;

    // The server has its own vtopt.slb, larger than it pushes: it comes
    // through the file server into the game directory.
    const fs::path served = m_dir.Path() / "served";
    fs::create_directories(served);
    test::WriteFile((m_dir.Path() / "maps.bin").string(), test::PatternBytes(150000, 7));
    std::string output;
    ASSERT_EQ(test::RunProgram({Installed(kBin + "/slbtool").string(), "create",
                                (served / "vtopt.slb").string(), (m_dir.Path() / "maps.bin").string()},
                               &output),
              0)
        << output;
    const std::vector<uint8_t> replacement = test::ReadFile((served / "vtopt.slb").string());
    std::map<std::string, std::string> ports;
    auto files = Serve("files", {"--files", served.string(), "--push-max", "4096"}, &ports);
    const std::string port = ports["hub"];
    // The player's settings add the file server and keep the shipped lines.
    test::WriteFile((m_game / "vt2h.cfg").string(), "fileserver=127.0.0.1:" + ports["file"] + "\n");
    auto second = Start(kGames + "/vt2h", {"/H=127.0.0.1", "/P=" + port, "/K=pilot"}, "second");
    ASSERT_TRUE(test::WaitFor([&] {
        std::error_code ec;
        return fs::file_size(m_game / "vtopt.slb", ec) == replacement.size() &&
               !fs::exists(m_game / "DL/vtopt.slb");
    })) << Log("files")
        << second->Output();
    EXPECT_EQ(Finish(*second, "second"), 0) << second->Output();
    EXPECT_EQ(test::ReadFile((m_game / "vtopt.slb").string()), replacement);
    EXPECT_NE(Log("files").find("DlN\\tvtopt.slb"), std::string::npos)
        << "the shipped copy was not the server's";

    // The next start reuses the game directory: the downloaded archive is the
    // one opened and the one the server's check finds.
    test::WriteFile((m_game / "marker").string(), std::string("kept"));
    auto third = Start(kGames + "/vt2h", {"/H=127.0.0.1", "/P=" + port, "/K=pilot"}, "third");
    const auto count = [&](const std::string& what) {
        const std::string log = Log("files");
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    ASSERT_TRUE(test::WaitFor([&] { return count("DlD\\tvtopt.slb") >= 2; }))
        << Log("files") << third->Output();
    EXPECT_EQ(Finish(*third, "third"), 0) << third->Output();
    EXPECT_NE(test::ReadText(m_dir / "third.trace").find("archive vtopt.slb: vtopt.slb\n"), std::string::npos)
        << test::ReadText(m_dir / "third.trace");
    EXPECT_EQ(count("DlN\\tvtopt.slb"), 1) << "the third start asked for the file again:\n" << Log("files");
    EXPECT_EQ(Text(m_game / "marker"), "kept");

    // Nothing was written into the installed files, nor where the hub was started.
    EXPECT_EQ(Snapshot(Root()), before);
    EXPECT_TRUE(fs::is_empty(m_elsewhere));
}

TEST_F(InstalledHubTest, TheMenuEntryOpensAPracticeLobbyUntilAServerIsChosen) {
    // No server chosen: a practice lobby on this machine, whose welcome tells
    // how to choose one.
    auto practice = Start(kGames + "/vt2-hub", {}, "practice");
    fs::path practicePorts;
    ASSERT_TRUE(test::WaitFor([&] {
        for (const auto& entry : fs::directory_iterator(m_run)) {
            if (fs::exists(entry.path() / "ports")) {
                practicePorts = entry.path() / "ports";
            }
        }
        return !practicePorts.empty();
    })) << practice->Output();
    ASSERT_TRUE(test::WaitFor([&] {
        return test::ReadText(m_dir / "practice.trace").find("To play on a real server, open mphost.dat") !=
               std::string::npos;
    })) << practice->Output()
        << test::ReadText(m_dir / "practice.trace");
    EXPECT_EQ(Finish(*practice, "practice"), 0) << practice->Output();
    EXPECT_FALSE(fs::exists(practicePorts.parent_path())) << "the practice server ended with the hub";
    // The new game directory has the sample option file to write a server into.
    EXPECT_EQ(Text(m_game / "mphost.dat"), Text(Installed(kShared + "/mphost.dat")));

    // The player writes a server into it; the next start goes there.
    std::map<std::string, std::string> ports;
    auto chosen = Serve("chosen", {}, &ports);
    const std::string port = ports["hub"];
    test::WriteFile((m_game / "mphost.dat").string(),
                    Text(m_game / "mphost.dat") + "/HOST=127.0.0.1\n/PORT=" + port + "\n");
    auto hub = Start(kGames + "/vt2-hub", {"/K=pilot"}, "hub");
    ASSERT_TRUE(test::WaitFor([&] { return Log("chosen").find("signed in as Guest") != std::string::npos; }))
        << Log("chosen") << hub->Output();
    EXPECT_TRUE(fs::is_empty(m_run)) << "no practice server this time";
    EXPECT_EQ(Finish(*hub, "hub"), 0) << hub->Output();
}

// A web page's launch file: the installed launcher finds the hub through the
// machine's settings and starts it, and the hub plays from the game directory.
TEST_F(InstalledHubTest, TheLauncherStartsTheInstalledHubFoundInTheMachinesSettings) {
    std::map<std::string, std::string> ports;
    auto server = Serve("web", {}, &ports);
    // The shipped machine store names the install directory as installed; here
    // the layout lies under the scratch root.
    std::string machine = Text(Installed(kEtc + "/corvane/registry"));
    const std::string installed = "\"/" + kGames + "\"";
    ASSERT_NE(machine.find(installed), std::string::npos) << machine;
    machine.replace(machine.find(installed), installed.size(),
                    "\"" + (fs::canonical(Root()) / kGames).string() + "\"");
    test::WriteFile(m_dir / "machine-registry", machine);
    test::WriteFile(m_dir / "game.vt2",
                    "UPPORT=" + ports["update"] +
                        "\nFULLGAMENAME=Vantor 2\nGAME=VTII\nGAMEFILE=vt2h\nGAMEHOST=127.0.0.1\n"
                        "GAMEPORT=" +
                        ports["hub"] + "\nKEY=pilot\n");

    auto launcher = Start(kGames + "/launcher", {m_dir / "game.vt2"}, "launch",
                          {{"VT2_MACHINE_REGISTRY", m_dir / "machine-registry"}});
    EXPECT_EQ(launcher->Wait(30000), 0) << launcher->Output();
    ASSERT_TRUE(test::WaitFor([&] { return Log("web").find("signed in as Guest") != std::string::npos; }))
        << Log("web") << test::ReadText(m_dir / "launch.trace");
    // The hub the launcher started works in the game directory, not where it was started.
    const std::string pid = Text(m_game / "hubproc.dat");
    ASSERT_FALSE(pid.empty());
    test::WriteFile(m_dir / "launch.done", std::string());
    // It is not the test's child: it has ended once it is gone or a zombie.
    const std::string stat = "/proc/" + std::to_string(std::stol(pid)) + "/stat";
    EXPECT_TRUE(test::WaitFor([&] {
        const std::string text = test::ReadText(stat);
        const size_t paren = text.rfind(')');
        return paren == std::string::npos || text.compare(paren + 2, 1, "Z") == 0;
    }));
    EXPECT_FALSE(fs::exists(Installed(kGames + "/hubproc.dat")));
}

// Installed, the launcher draws its texts with the fonts shipped beside the
// hub's data (the build's fonts are out of its reach here).
TEST_F(InstalledHubTest, TheInstalledLauncherDrawsItsTextsWithTheShippedFonts) {
    // An update server that takes the connection and never answers keeps the
    // check window up.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    test::WriteFile(m_dir / "slow.vt2",
                    "UPPORT=" + std::to_string(ntohs(address.sin_port)) +
                        "\nFULLGAMENAME=Vantor 2\nGAME=VTII\nGAMEFILE=vt2h\nGAMEHOST=127.0.0.1\nKEY=pilot\n");
    fs::create_directories(m_dir.Path() / "no-fonts");
    const std::string shot = m_dir / "check.png";
    auto launcher =
        Start(kGames + "/launcher", {m_dir / "slow.vt2"}, "check", {{"VT2_FONT_DIR", m_dir / "no-fonts"}},
              "await " + (m_dir / "check.go") + "\nwait 100\nshot " + shot + "\nquit\n");
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 30000), 1) << launcher->Output();
    const int connection = ::accept(listener, nullptr, nullptr);
    test::WriteFile(m_dir / "check.go", std::string());
    launcher->Wait(30000);
    ::close(connection);
    ::close(listener);

    RgbImage picture;
    ASSERT_TRUE(ReadPng(shot, &picture)) << launcher->Output();
    int ink = 0;
    for (int y = 0; y < std::min(picture.height, 100); ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Colour c = picture.At(x, y);
            ink += c.r < 80 && c.g < 80 && c.b < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 300) << "the text \"Checking version of Vantor 2.\" and the rest are drawn";
}

} // namespace
} // namespace vt2
