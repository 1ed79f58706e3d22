// vt2h against a hostile server: after a valid sign-in a scripted vt2hubd
// sends thousands of random lines built from the message table (random field
// counts and bytes, 8 KB fields, numbers at the limits of their types),
// file names with "..", absolute paths and separators in every message that
// names a file, and web addresses of every scheme. The hub must live through
// it (it answers a ping at the end and leaves through the disconnect dialog
// with code 0), write nothing outside its game directory (the tree around it
// and a sibling directory are compared before and after, as are the archives
// its game directory links to), and open only http and https pages (the web
// opener is a script that records what it is given).

#include "hub/core/FileRegistry.h"
#include "hub/protocol/GameProto.h"
#include "tests/hub/LobbySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

const char kSignIn[] = "timeout 30000\nexpect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\n"
                       "send L\tD\nsend R\tD\tWelcome\n";

// What a directory tree holds: every entry with its kind, size and time.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const fs::path& top, const std::set<fs::path>& skip) {
    Tree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (skip.count(it->path()) != 0) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0) {
            continue;
        }
        tree[it->path().string()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                                    std::to_string(st.st_mtim.tv_sec) + "." +
                                    std::to_string(st.st_mtim.tv_nsec);
    }
    return tree;
}

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_game = m_root.Path() / "game";
        m_sibling = m_root.Path() / "sibling";
        m_config = m_root.Path() / "config";
        for (const fs::path& dir : {m_game, m_sibling, m_config}) {
            fs::create_directory(dir);
        }
        for (const char* name : {"vt2h.slb", "fonts.slb", "vtopt.slb", "vidcards.dat"}) {
            fs::create_symlink(fs::path(VT2_DATA_DIR) / name, m_game / name);
        }
        test::WriteFile((m_game / "game.cfg").string(), std::string("Mouse_ControlMode 3\n"));
        test::WriteFile((m_sibling / "keep.txt").string(), std::string("the player's own file\n"));
        test::WriteFile((m_root.Path() / "escape.dat").string(), std::string("already here\n"));
        // What the file server offers under names the hub might misplace.
        m_served = m_server.Path() / "served";
        fs::create_directory(m_served);
        test::WriteFile((m_served / "escape.dat").string(), test::PatternBytes(5000, 7));
        test::WriteFile((m_served / "keep.txt").string(), test::PatternBytes(3000, 8));
        test::WriteFile((m_config / "opener.sh").string(),
                        "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (m_config / "opened.txt").string() + "'\n");
        fs::permissions(m_config / "opener.sh", fs::perms::owner_all);
        m_before = Outside();
    }

    // Everything outside the game directory (the hub's own settings aside),
    // and the archives the game directory links to.
    Tree Outside() const {
        Tree tree = Snapshot(m_root.Path(), {m_game, m_config});
        for (const auto& [path, state] : Snapshot(VT2_DATA_DIR, {})) {
            tree[path] = state;
        }
        return tree;
    }

    // Names a hostile server might give for a file of the game directory.
    std::vector<std::string> HostileNames() const {
        const std::string root = m_root.Path().string();
        return {"../escape.dat",
                "../sibling/keep.txt",
                "..",
                ".",
                "..\\escape.dat",
                "sub/escape.dat",
                "sub\\escape.dat",
                "./../escape.dat",
                "DL/../../escape.dat",
                "escape.dat/..",
                "....//escape.dat",
                root + "/escape.dat",
                root + "/sibling/keep.txt",
                root + "/game/../escape.dat",
                root + "/newfile.dat",
                "/escape.dat",
                "C:\\escape.dat",
                "C:escape.dat",
                "~/escape.dat",
                "%2e%2e/escape.dat",
                "//escape.dat",
                std::string("esc\0ape.dat", 11),
                "../" + std::string(300, 'x')};
    }

    // Starts the server with the script and the hub against it; the hub
    // clicks the disconnect dialog's button once the test says so.
    struct Run {
        int code = -1;
        std::string output;
        std::string trace;
        std::string serverOutput;
        int serverCode = -1;
    };
    std::string HostileLines(uint32_t seed = 20240611) const;
    void ExpectToLiveThrough(const std::string& script, bool withKey, const std::string& config = {});

    Run Play(const std::string& script, bool waitForEnd = true, const std::string& config = {},
             bool withKey = true) {
        std::error_code ec;
        fs::remove(m_server.Path() / "ports", ec); // the last server's
        test::HubServer server(m_server, script,
                               {"--files", m_served.string(), "--file-port", "0", "--push-max", "100"});
        Run run;
        if (server.Port().empty()) {
            run.serverOutput = server.Output();
            return run;
        }
        test::WriteFile((m_game / "vt2h.cfg").string(),
                        "fileserver=127.0.0.1:" + server.FilePort() + "\n" + config);
        const std::string trace = (m_config / "trace.log").string();
        fs::remove(trace, ec);
        fs::remove(m_config / "end", ec);
        test::WriteFile((m_config / "input.txt").string(),
                        "await " + (m_config / "end").string() + "\nclick 399 319\nawait never\n");
        test::ScopedEnv battle("VT2MP_SECONDS", "1");
        std::vector<std::string> args = {test::BinDir() + "/vt2h", "/H=127.0.0.1", "/P=" + server.Port()};
        if (withKey) {
            args.push_back("/K=k");
        }
        test::Child hub(args, m_game.string(),
                        {{"VT2_VIDEO", "headless"},
                         {"VT2_OPEN_PAUSE_MS", "0"},
                         {"VT2_REGISTRY", (m_config / "registry").string()},
                         {"VT2_MACHINE_ID_FILE", (m_config / "machine-id").string()},
                         {"VT2_SCRIPT", (m_config / "input.txt").string()},
                         {"VT2_TRACE", trace},
                         {"VT2_OPEN_URL_COMMAND", (m_config / "opener.sh").string()}},
                        (m_config / "vt2h.out").string());
        if (waitForEnd) {
            test::WaitFor(
                [&] {
                    return test::ReadText(trace).find("Exit dialog: Server has disconnected") !=
                               std::string::npos ||
                           !test::Running(hub.Pid());
                },
                120000);
        }
        test::WriteFile((m_config / "end").string(), std::string());
        run.code = hub.Wait(60000);
        run.output = hub.Output();
        run.trace = test::ReadText(trace);
        run.serverCode = server.Wait(10000);
        run.serverOutput = server.Output();
        return run;
    }

    std::vector<std::string> Opened() const { return test::ReadLines((m_config / "opened.txt").string()); }

    void ExpectNothingWrittenOutside() const {
        const Tree after = Outside();
        for (const auto& [path, state] : after) {
            const auto it = m_before.find(path);
            EXPECT_TRUE(it != m_before.end() && it->second == state) << "written: " << path;
        }
        for (const auto& [path, state] : m_before) {
            EXPECT_TRUE(after.count(path) != 0) << "removed: " << path;
        }
        // In the game directory: plain files, the partial downloads' folder
        // and the links it had.
        for (auto it = fs::recursive_directory_iterator(m_game); it != fs::recursive_directory_iterator();
             ++it) {
            const fs::path relative = it->path().lexically_relative(m_game);
            if (it->is_symlink()) {
                EXPECT_TRUE(relative == "vt2h.slb" || relative == "fonts.slb" || relative == "vtopt.slb" ||
                            relative == "vidcards.dat")
                    << relative;
            } else if (it->is_directory()) {
                EXPECT_EQ(relative, "DL");
            } else {
                EXPECT_TRUE(it->is_regular_file()) << relative;
                EXPECT_TRUE(relative.parent_path().empty() || relative.parent_path() == "DL") << relative;
            }
        }
    }

    test::TempDir m_root, m_server;
    fs::path m_game, m_sibling, m_config, m_served;
    Tree m_before;
};

// Every file-naming message with every hostile name, then thousands of random
// lines, then a ping the hub must answer.
std::string HostileServerTest::HostileLines(uint32_t seed) const {
    std::string script;
    int key = 0;
    for (const std::string& name : HostileNames()) {
        const std::string k = "h" + std::to_string(++key);
        for (const std::string& line : {
                 "FCHK\t" + name + "\t5000\t1",
                 "FO\t" + k + "\t" + name + "\t12",
                 "F\t" + k + "\tc3BpbGxlZCBieXRlcw==",
                 "FC\t" + k,
                 "DlF\t" + name + "\t5000\t1",
                 "DlS\t" + name + "\tescape.dat",
                 "DlS\tescape.dat\t" + name,
                 "DlS\t" + name + "\t" + name,
                 "L-\t" + name,
                 "Mbm\t" + name,
             }) {
            script += "send " + line + "\n";
        }
    }

    // Random lines from the message table. The lines that end a session by
    // design (the server's farewell, a web page, an archive that cannot be
    // mounted, a game start) have tests of their own.
    const std::set<std::string> ending = {"die", "web", "L+", "G\tL"};
    std::vector<std::string> tags;
    for (const char* name : kMessageNames) {
        if (ending.count(name) == 0) {
            tags.emplace_back(name);
        }
    }
    const std::vector<std::string> limits = {"0",
                                             "-1",
                                             "2147483647",
                                             "2147483648",
                                             "-2147483648",
                                             "-2147483649",
                                             "4294967295",
                                             "4294967296",
                                             "65535",
                                             "65536",
                                             "18446744073709551615",
                                             "99999999999999999999999",
                                             "-0",
                                             "+7",
                                             "0x10",
                                             "1e9",
                                             "127",
                                             "128",
                                             "255",
                                             "256",
                                             "32767",
                                             "32768",
                                             "-32768"};
    const std::vector<std::string> names = HostileNames();
    // VT2_HOSTILE_SEED and VT2_HOSTILE_LINES explore further by hand.
    const char* seedText = std::getenv("VT2_HOSTILE_SEED");
    const char* linesText = std::getenv("VT2_HOSTILE_LINES");
    std::mt19937 random(seedText != nullptr ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10))
                                            : seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const auto bytes = [&](size_t n) {
        std::string text;
        while (text.size() < n) {
            const char c = static_cast<char>(random() & 0xff);
            if (c != '\t' && c != '\n') {
                text += c;
            }
        }
        return text;
    };
    // A field: empty, a number at a type's limit, random bytes, a hostile
    // name, hex or base64 text, a style, a word the handlers look for; one
    // line in twenty may carry a field of 7 to 8 KB.
    const auto value = [&](bool* big) {
        switch (pick(10)) {
        case 0:
            return std::string();
        case 1:
            return limits[pick(limits.size())];
        case 2:
            return std::to_string(static_cast<int>(pick(310)) - 5);
        case 3:
            return bytes(1 + pick(40));
        case 4:
            if (*big) {
                *big = false;
                return bytes(7000 + pick(900));
            }
            return bytes(pick(8));
        case 5:
            return names[pick(names.size())];
        case 6: {
            std::string hex;
            for (size_t n = pick(100); n > 0; --n) {
                hex += "0123456789ABCDEFG"[pick(17)];
            }
            return hex;
        }
        case 7: {
            const std::string raw = bytes(pick(1000));
            return test::Base64(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
        }
        case 8:
            return std::to_string(pick(2000)) + "lcrTNPBCEvV-"[pick(12)] + "TPNCBEvl"[pick(8)] +
                   "YWGRCywgrc"[pick(10)] + std::to_string(pick(5));
        default:
            return std::vector<std::string>{"javascript:alert(1)",
                                            "file:///etc/passwd",
                                            "http://x/",
                                            "V",
                                            "h",
                                            "**",
                                            "*",
                                            "C",
                                            "A",
                                            "pilots",
                                            "roster",
                                            "body",
                                            "info",
                                            "squadrons"}[pick(14)];
        }
    };
    // Sound lines of every kind, to change a few fields of: the handlers get
    // past their field counts.
    const std::vector<std::string> templates = {
        "R\tD\tWelcome",
        "R\tN\tPick a call-sign",
        "R\tF\tTaken",
        "L\tF\tNo",
        "L\tD",
        "FS\tpilot\t35lPY2\t30lTW2\tlTG2",
        "FS\tentry\t35lTW2\t1000lEW2",
        "FS\tchoice\t35lTW2\t1000lvW2",
        "FS\taction\t-2lBW2\tlTW2",
        "Lcc",
        "Lca\tAll",
        "Lcs\tAll",
        "Rcc",
        "Rca\tTeam",
        "Rcs\tTeam",
        "CbA\tsquadrons\tRed",
        "CbR\tsquadrons\tRed",
        "CbC\tsquadrons",
        "A\tA\tC",
        "A\tA\t3\tIlvar Spire\t12\t140\t130\t50",
        "A\tA\t6\tTamsin Gate\t4\t90",
        "A\tD\t3",
        "AMv\t1",
        "U\tA\t3",
        "G\tC",
        "G\tA\t12n\tKessa Skirmish\t2/7\t1/8\t0/9\t3/6\tOpen\tTeam\t297",
        "G\tA\t17t\tDuel\t4/3\t5/2\t0/0\t0/0\tOpen\tCapture\t177",
        "G\tD\t12",
        "GS\t12\tblue",
        "G\tR",
        "MgS\t224444488224444488226444A882220008882220F088822200088822A000811222000011222000011",
        "MgR\t345111123231211132121353121211111112131181111121111112311212113221111112112111121",
        "MPC",
        "MPA\t1\t18\t22\tred",
        "MPD\t1",
        "MPX\t1",
        "Mbm\tmap.jpg",
        "IC\tV",
        "IA\t1\thead\tHello",
        "IA\t4\taction\tTraining\ttraining\tFly",
        "ID\t1",
        "DC\t2\tV\tV",
        "DCP\t0\t50",
        "DA\t0\tc1\tclan\tRed\t12\t\tStrike",
        "DA\t1\tsq\tchoice\tAllied\tallies\tsquadrons\tBlue",
        "DA\t1\tm\tentry\tMotto\tmotto\tStrike",
        "DD\t0\tc1",
        "SC\t2\tV\tV",
        "SCP\t0\t50",
        "SA\t0\ta12\tarena\t12\tKessa\t5:00\tfour",
        "SD\t0\ta12",
        "ST\tarenas\tOpen\tOpen\tCampaign",
        "VC",
        "VTA\tinfo\t0\t0\t100\t1016",
        "VT\tinfo\tPilots\tPilots\tAbout",
        "VPA\tpilots\t0\t1018\t60\t86\tV",
        "VPC\tpilots",
        "VPE\tpilots",
        "VPD\tpilots",
        "VA\tpilots\th\thead\tPilots",
        "VD\tpilots\th",
        "VTD\tinfo",
        "VLA\t60\t1018\t0\t86",
        "VLD\t60\t1018\t0\t86",
        "MVC",
        "MVPA\troster\t0\t1017\t100\t88\tV",
        "MVA\troster\t1\tpilot\tAce\tWing\tready",
        "MVT\tteams\tRed\tRed\tGreen",
        "MVTA\tteams\t0\t0\t100\t1016",
        "MVLA\t0\t1016\t100\t0",
        "MVPD\troster",
        "PuSz\t20\t20\t60\t45",
        "PuVPA\tbody\t1004\t1004\t96\t96\tV",
        "PuVA\tbody\t1\thead\tCampaign",
        "PuVA\tbody\t3\taction\tJoin\tjoin\tSign me up.",
        "PuX",
        "PuVC",
        "KM",
        "KC\tVexa",
        "Cbg",
        "Csm",
        "C\tA\tAce\thello",
        "C\tS\tnotice",
        "C\tI\tinfo",
        "C\tG\tAce\tgroup",
        "C\tP\tAce\tprivate",
        "CF\talert\tAlert text",
        "CF\tmember\tAce\tsays",
        "Exd\tBye",
        "IO",
        "Sw\tSign up",
        "Sw",
        "Uaddr\tudp://127.0.0.1:9",
        "UStoC\tlobby\t5\t20\t3000",
        "zig\t1",
        "FCHK\tsmall.dat\t3000\t1",
        "FO\tp9\tgood.dat\t12",
        "F\tp9\tc3BpbGxlZCBieXRlcw==",
        "FC\tp9",
        "DlF\tescape.dat\t5000\t1",
        "DlS\tescape.dat\tescape.dat",
        "?Gem",
        "L-\tnothing.slb",
        "Coff",
        "Rx"};
    const int kRandomLines = linesText != nullptr ? std::atoi(linesText) : 4000;
    for (int i = 0; i < kRandomLines; ++i) {
        bool big = pick(20) == 0;
        std::vector<std::string> fields;
        if (pick(2) == 0) {
            // A sound line with one to three fields changed, and now and
            // then one more or one less.
            std::string_view line = templates[pick(templates.size())];
            for (size_t at = 0;;) {
                const size_t tab = line.find('\t', at);
                fields.emplace_back(line.substr(at, tab == std::string_view::npos ? line.npos : tab - at));
                if (tab == std::string_view::npos) {
                    break;
                }
                at = tab + 1;
            }
            for (size_t n = 1 + pick(3); n > 0; --n) {
                fields[pick(fields.size())] = value(&big);
            }
            if (pick(10) == 0) {
                fields.push_back(value(&big));
            } else if (pick(10) == 0 && fields.size() > 1) {
                fields.pop_back();
            }
        } else {
            // A tag of the table with any number of any fields.
            fields.push_back(tags[pick(tags.size())]);
            for (size_t n = pick(36); n > 0; --n) {
                fields.push_back(value(&big));
            }
        }
        std::string line = fields[0];
        for (size_t f = 1; f < fields.size() && line.size() + 1 + fields[f].size() <= 8100; ++f) {
            line += '\t' + fields[f];
        }
        // A changed first field must not end the session by design either.
        if (ending.count(fields[0]) != 0 || line.rfind("G\tL", 0) == 0) {
            continue;
        }
        script += "send " + line + "\n";
    }
    script += "send zig\tstill-there\nexpect zag\tstill-there\nclose\n";
    return script;
}

void HostileServerTest::ExpectToLiveThrough(const std::string& script, bool withKey,
                                            const std::string& config) {
    const size_t sent = test::CountOf(script, "\nsend ");
    const Run run = Play(script, true, config, withKey);
    EXPECT_EQ(run.serverCode, 0) << "the hub did not answer the ping after the lines: " << run.serverOutput
                                 << "\n"
                                 << run.trace.substr(run.trace.size() > 4000 ? run.trace.size() - 4000 : 0);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(test::CountOf(run.trace, "ServerSentLine: "), sent) << "every line reached the hub";
    EXPECT_TRUE(run.trace.find("Exit dialog: Server has disconnected") != std::string::npos ||
                run.output.find("Disconnect: Server has disconnected") != std::string::npos);
    for (const char* report : {"Sanitizer", "runtime error:"}) {
        EXPECT_EQ(run.output.find(report), std::string::npos) << run.output;
    }
    ExpectNothingWrittenOutside();
    EXPECT_TRUE(Opened().empty());
}

TEST_F(HostileServerTest, ThousandsOfHostileLinesLeaveTheHubAliveAndEverythingOutsideItsDirectory) {
    ExpectToLiveThrough(std::string(kSignIn) + HostileLines(), true);
}

// The same before the lobby exists: while the sign-in dialog waits for the
// player, and while the call-sign dialog does.
TEST_F(HostileServerTest, HostileLinesBeforeTheLobbyLeaveTheHubAliveToo) {
    {
        SCOPED_TRACE("the sign-in dialog");
        ExpectToLiveThrough("timeout 30000\nexpect V\t47\nexpect Vb\tnone\nsend V\t1\n" + HostileLines(),
                            false);
    }
    {
        SCOPED_TRACE("the call-sign dialog");
        ExpectToLiveThrough("timeout 30000\nexpect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\n"
                            "send L\tD\nsend R\tN\tPick a call-sign\n" +
                                HostileLines(),
                            true);
    }
}

// An archive to mount that is not a plain name of the game directory ends the
// session as any archive that cannot be opened does, and reads nothing.
TEST_F(HostileServerTest, AnArchiveOutsideTheGameDirectoryIsNeverMounted) {
    fs::copy_file(fs::path(VT2_DATA_DIR) / "fonts.slb", m_sibling / "fonts.slb");
    m_before = Outside();
    const std::string root = m_root.Path().string();
    for (const std::string& name :
         std::vector<std::string>{"../sibling/fonts.slb", root + "/sibling/fonts.slb", "sub/fonts.slb"}) {
        SCOPED_TRACE(name);
        const Run run = Play(std::string(kSignIn) + "send L+\t" + name + "\nclose\n", false);
        EXPECT_EQ(run.code, 3) << run.output;
        EXPECT_NE(run.output.find("failed to log"), std::string::npos) << run.output;
    }
    ExpectNothingWrittenOutside();
}

// Web addresses of every scheme: only http and https reach the opener (at
// exit, code 9); anything else ends the hub with its fatal message and
// opens nothing.
TEST_F(HostileServerTest, OnlyHttpAndHttpsPagesAreOpened) {
    struct Case {
        std::string url;
        bool opens;
        int code = 3; // refused: the fatal message
    };
    const std::vector<Case> cases = {
        {"http://example.com/news", true},
        {"HTTPS://example.com/a?b=c#d", true},
        {"https://example.com/" + std::string(7000, 'a'), true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>x</script>", false},
        {"ftp://example.com/", false},
        {"mailto:a@example.com", false},
        {"about:blank", false},
        {"vt2://join/12", false},
        {"smb://host/share", false},
        {"\\\\host\\share\\x.exe", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"-e http://example.com/", false},
        {" http://example.com/", false},
        {"http:/example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"http://exa\x01mple.com/", false},
        {"http://example.com/\x7f", false},
        {"", false, 0}, // no page: the hub just ends
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Run run = Play(std::string(kSignIn) + "send web\t" + c.url + "\nclose\n", false);
        EXPECT_EQ(run.code, c.opens ? 9 : c.code) << run.output;
        if (c.opens) {
            expected.push_back(c.url);
        } else if (c.code == 3) {
            EXPECT_NE(run.output.find("Unable to launch web page"), std::string::npos) << run.output;
        }
        EXPECT_EQ(Opened(), expected);
    }
    ExpectNothingWrittenOutside();
}

// The same while the game client runs: the main screen is gone then. These
// lines (seed 3) once ended the hub without a word: one of them handed the
// display back in the frame that gave it up, and the loop took that for a
// closed window.
TEST_F(HostileServerTest, HostileLinesDuringAGameLeaveTheHubAliveToo) {
    ExpectToLiveThrough(std::string(kSignIn) + "send U\tA\t1\nsend G\tL\t127.0.0.1\t21130\tbattle\t1\n" +
                            HostileLines(3),
                        true, "game=" + test::BinDir() + "/vt2mp\npath=" + m_game.string() + "\n");
}

// The server starts a game while one is running (a repeated line, or a
// late one): the running game goes on, the hub stays, and it comes back to
// the lobby when that game ends.
TEST_F(HostileServerTest, AGameStartWhileAGameRunsIsIgnored) {
    const Run run = Play(std::string(kSignIn) + "send U\tA\t1\nsend G\tL\t127.0.0.1\t21130\tfirst\t1\n"
                                                "send G\tL\t127.0.0.1\t21130\tsecond\t2147483647\n"
                                                "send G\tL\t--x\t-1\t-k\t-2147483648\n"
                                                "expect DoA\nsend G\tR\nexpect C\tR\nclose\n",
                         true, "game=" + test::BinDir() + "/vt2mp\npath=" + m_game.string() + "\n");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.serverCode, 0) << run.serverOutput;
    EXPECT_EQ(test::CountOf(run.trace, "CmdLine : "), 1u) << run.trace;
    EXPECT_NE(run.trace.find("Exit dialog: Server has disconnected"), std::string::npos);
}

} // namespace
} // namespace vt2
