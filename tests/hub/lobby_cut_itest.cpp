// A whole lobby session, vt2h against a scripted vt2hubd, cut after every
// line the server sends. The session signs in through the dialog, picks a
// call-sign, receives the lobby (styles, filters, cities, games, power map,
// panes), gets one file pushed over the hub connection and one from the file
// server, chats, picks a city, opens the clans pane and decides an
// application, opens the info canvas, plays a game with the stand-in client,
// and saves the options. Each cut must end the designed way: the exit dialog
// "Server has disconnected" (or, while the game client runs, the message box
// after it), its button ends the hub with code 0, no sanitizer report, and
// "game.cfg", the remembered sign-in and the files are each either as before
// or whole.
//
// The cuts run one process pair each; they are spread over a few tests
// (shards) so that CTest can run them side by side.

#include "hub/core/FileRegistry.h"
#include "hub/core/HubApplication.h"
#include "hub/core/LoginRecord.h"
#include "tests/hub/LobbySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace vt2 {
namespace {

using test::LobbyItem;
using Kind = LobbyItem::Kind;

constexpr int kShards = 4;
const char kMachineId[] = "3f9c1a7e52d84b06a1e7c3925b0d6f48";
const std::string kOriginalConfig = "Mouse_ControlMode 3\n";

struct Served {
    std::vector<uint8_t> small = test::PatternBytes(3000, 41); // pushed over the hub connection
    std::vector<uint8_t> big = test::PatternBytes(200000, 42); // from the file server
};

std::vector<LobbyItem> Session(const Served& files) {
    std::vector<LobbyItem> items;
    const auto send = [&](const std::string& line) { items.push_back({Kind::Send, line}); };
    const auto expect = [&](const std::string& line) { items.push_back({Kind::Expect, line}); };
    const auto player = [&](const std::string& script, bool last = false) {
        items.push_back({Kind::Player, script, last});
    };
    items.push_back({Kind::Raw, "timeout 30000"});
    expect("V\t47");
    expect("Vb\tnone");
    send("V\t1");
    player("type pilot7\nkey Tab\ntype secret77\nkey Return\n");
    expect("A\tpilot7\tsecret77");
    send("L\tD");
    send("R\tN\tWelcome, new pilot. Please enter your pilot call-sign.");
    player("type Ace\nkey Return\n");
    expect("R\tN\tAce");
    for (const char* line : {
             "R\tD\tWelcome to the hub, Ace.",
             "FS\thead\tlTY3",
             "FS\ttext\tlTW2",
             "FS\tpilot\t35lPY2\t30lTW2\tlTG2",
             "FS\tclan\t35lCC2\t15rNW2\t5lTW2\tlTw2",
             "FS\taction\t-2lBW2\tlTW2",
             "Lcc",
             "Lca\tAll",
             "Lca\tRookie",
             "Lcs\tAll",
             "Rcc",
             "Rca\tAll",
             "Rca\tTeam",
             "Rcs\tAll",
             "CbC\tsquadrons",
             "CbA\tsquadrons\tRed Lancers",
             "A\tA\tC",
             "A\tA\t1\tKessa Port\t6\t100\t10\t70",
             "A\tA\t2\tDunmarrow\t0\t80\t60\t95",
             "A\tA\t6\tTamsin Gate\t4\t90",
             "A\tA\t7\tPolar Relay\t1\t20\t0\t180",
             "AMv\t1",
             "U\tA\t1",
             "G\tC",
             "G\tA\t12n\tKessa Skirmish\t2/7\t1/8\t0/9\t3/6\tOpen\tTeam\t297",
             "G\tA\t17t\tDunmarrow Duel\t4/3\t5/2\t0/0\t0/0\tOpen\tCapture\t177",
             "MgS\t224444488224444488226444A882220008882220F088822200088822A000811222000011222000011",
             "MgR\t345111123231211132121353121211111112131181111121111112311212113221111112112111121",
             "MPC",
             "MPA\t1\t18\t22\tred",
             "MPX\t1",
             "IC\tV",
             "IA\t1\thead\tWelcome to the Vantor 2 Hub, Ace",
             "IA\t4\taction\tTraining\ttraining\tFly the training mission on your own.",
             "Sw\tSpring campaign sign-ups are open - click here",
             "Exd\tThanks for flying with us, Ace.",
             "C\tS\tWelcome to the hub, Ace. Say hello in the chat!",
             "CF\talert\tThis lobby is served by vt2hubd.",
         }) {
        send(line);
    }
    // A push over the hub connection, in lines of 1024 bytes.
    send("FCHK\tsmall.dat\t" + std::to_string(files.small.size()) + "\t" +
         std::to_string(FileChecksum(files.small)));
    expect("FR\tsmall.dat");
    send("FO\tp1\tsmall.dat\t" + std::to_string(files.small.size()));
    for (size_t at = 0; at < files.small.size(); at += 1024) {
        send("F\tp1\t" +
             test::Base64(files.small.data() + at, std::min<size_t>(1024, files.small.size() - at)));
    }
    send("FC\tp1");
    // A download from the file server.
    send("DlF\tbig.dat\t" + std::to_string(files.big.size()) + "\t" +
         std::to_string(FileChecksum(files.big)));
    expect("DlN\tbig.dat");
    send("DlS\tbig.dat\tbig.dat");
    expect("DlD\tbig.dat\t**");
    send("C\tS\tYour files are up to date.");
    // Chat.
    player("type hello everyone\nkey Return\n");
    expect("C\tA\thello everyone");
    send("C\tA\tAce\thello everyone");
    // The city at the globe's top.
    player("click 121 36\n");
    expect("Av\t7");
    send("U\tA\t7");
    send("IC\tV");
    send("IA\t1\thead\tCity 7");
    // The clans pane and a clan leader's decision.
    player("click 745 79\n");
    expect("IB\tClans");
    send("DC\t2\tV\tV");
    send("DA\t0\th\thead\tClans");
    send("DA\t0\tc1\tclan\tRed Lancers\t12\t\tStrike first");
    send("DA\t1\tapps\taction\tReview\tclanapps\tThree pilots want to join.");
    send("KM");
    send("KC\tVexa");
    send("KC\tOrtolan");
    player("click 670 198\nclick 713 426\n"); // accept the first, okay
    expect("KD");
    // The info canvas.
    player("click 182 572\n");
    expect("IB\tInfo");
    send("VC");
    send("VTA\tinfo\t0\t0\t100\t1016");
    send("VT\tinfo\tPilots\tPilots\tAbout");
    send("VPA\tpilots\t0\t1018\t60\t86\tV");
    send("VA\tpilots\th\thead\tPilots in the hub");
    send("VA\tpilots\tAce\tpilot\tAce\t\tin the lobby");
    // A game: arena 12, no team, Play.
    player("click 110 253\nclick 575 564\n");
    expect("P\t12\tnone");
    send("GS\t12\tblue");
    send("G\tL\t127.0.0.1\t21130\tbattle key\t1");
    expect("DoA");
    send("G\tR");
    expect("C\tR");
    send("C\tS\tWelcome back, Ace.");
    // The options: open them and go back, which saves "game.cfg".
    player("click 300 565\nwait 200\nclick 738 564\n");
    expect("Opt\t");
    // The player leaves: EXIT, then "Exit Anyway".
    player("click 746 564\nwait 200\nclick 201 319\n", true);
    items.push_back({Kind::Raw, "sleep 600000"});
    return items;
}

size_t SendCount(const std::vector<LobbyItem>& items) {
    return static_cast<size_t>(
        std::count_if(items.begin(), items.end(), [](const LobbyItem& i) { return i.kind == Kind::Send; }));
}

struct Outcome {
    int code = -1;
    bool dialog = false;     // the exit dialog "Server has disconnected"
    bool messageBox = false; // the message box after a game
    std::string gameConfig;
    std::optional<SignInTexts> login;
    std::string serverLog;
    size_t linesReceived = 0;
    bool filesArrived = false;
    std::string notes; // what went wrong, for the failure message
};

class LobbyCutTest : public ::testing::TestWithParam<int> {
protected:
    // Runs the session; cut < 0 plays it whole and lets the player leave,
    // else the server closes the connection after its cut-th line (once the
    // hub answered what it expects before the next one).
    Outcome Run(int cut, bool eager = false) {
        test::TempDir game, server;
        test::LinkDefaultData(game, VT2_DATA_DIR);
        const std::filesystem::path served = server.Path() / "served";
        std::filesystem::create_directory(served);
        test::WriteFile((served / "small.dat").string(), m_files.small);
        test::WriteFile((served / "big.dat").string(), m_files.big);
        test::WriteFile(server / "machine-id", std::string(kMachineId) + "\n");
        std::filesystem::create_directory(server.Path() / "steps");

        const std::vector<LobbyItem> items = Session(m_files);
        std::string script, input;
        std::vector<size_t> needs; // server lines each player step waits for
        size_t sent = 0;
        for (const LobbyItem& item : items) {
            if (cut >= 0 && sent == static_cast<size_t>(cut) && (item.kind == Kind::Send || eager)) {
                break;
            }
            if (item.last && cut >= 0) {
                break;
            }
            if (item.kind == Kind::Raw && cut >= 0) {
                if (item.text.rfind("sleep", 0) == 0) {
                    break;
                }
            }
            switch (item.kind) {
            case Kind::Send:
                script += "send " + item.text + "\n";
                ++sent;
                break;
            case Kind::Expect:
                script += "expect " + item.text + "\n";
                break;
            case Kind::Raw:
                script += item.text + "\n";
                break;
            case Kind::Player:
                input += "await " + (server / "steps/") + std::to_string(needs.size()) + "\n" + item.text;
                needs.push_back(sent);
                break;
            }
        }
        if (cut >= 0) {
            script += "close\n";
            input += "await " + (server / "steps/end") + "\nclick 399 319\n";
        }
        input += "await never\n";
        test::WriteFile(server / "input.txt", input);

        test::HubServer hubd(server, script, {"--files", served.string(), "--file-port", "0"});
        Outcome out;
        if (hubd.Port().empty() || hubd.FilePort().empty()) {
            out.notes = "vt2hubd did not start: " + hubd.Output();
            return out;
        }
        test::WriteFile(game / "vt2h.cfg", "game=" + test::BinDir() + "/vt2mp\npath=" + game.Path().string() +
                                               "\nfileserver=127.0.0.1:" + hubd.FilePort() + "\n");
        const std::string trace = server / "trace.log";
        test::Child hub({test::BinDir() + "/vt2h", "/H=127.0.0.1", "/P=" + hubd.Port()}, game.Path().string(),
                        {{"VT2_VIDEO", "headless"},
                         {"VT2_OPEN_PAUSE_MS", "0"},
                         {"VT2_REGISTRY", server / "registry"},
                         {"VT2_MACHINE_ID_FILE", server / "machine-id"},
                         {"VT2_SCRIPT", server / "input.txt"},
                         {"VT2_TRACE", trace},
                         {"VT2MP_SECONDS", "0.2"}},
                        server / "vt2h.out");
        const auto ended = [&] {
            const std::string text = test::ReadText(trace);
            out.dialog = text.find("Exit dialog: Server has disconnected\n") != std::string::npos;
            out.messageBox = hub.Output().find("Disconnect: Server has disconnected") != std::string::npos;
            return out.dialog || out.messageBox || !test::Running(hub.Pid());
        };
        for (size_t step = 0; step < needs.size(); ++step) {
            const bool reached = test::WaitFor([&] {
                return test::CountOf(test::ReadText(trace), "ServerSentLine: ") >= needs[step] || ended();
            });
            if (!reached) {
                out.notes += "step " + std::to_string(step) + " never came; ";
            }
            test::WriteFile(server / ("steps/" + std::to_string(step)), std::string());
        }
        if (cut >= 0) {
            if (!test::WaitFor(ended)) {
                out.notes += "no sign of the cut; ";
            }
            test::WriteFile(server / "steps/end", std::string());
        }
        out.code = hub.Wait(30000);
        ended();
        out.linesReceived = test::CountOf(test::ReadText(trace), "ServerSentLine: ");
        const std::string output = hub.Output();
        for (const char* report : {"Sanitizer", "runtime error:", "Fatal", "game appears hung"}) {
            if (output.find(report) != std::string::npos) {
                out.notes += std::string("output has '") + report + "'; ";
            }
        }
        if (out.code != 0) {
            out.notes += "output: " + output + "\ntrace tail: " + Tail(test::ReadText(trace)) +
                         "\nserver: " + hubd.Output() + "\n";
        }

        // What the hub left behind.
        out.serverLog = hubd.Log();
        out.filesArrived = std::filesystem::exists(game.Path() / "small.dat") &&
                           std::filesystem::exists(game.Path() / "big.dat") &&
                           test::ReadFile(game / "small.dat") == m_files.small &&
                           test::ReadFile(game / "big.dat") == m_files.big;
        out.gameConfig = test::ReadText(game / "game.cfg");
        {
            test::ScopedEnv registry("VT2_REGISTRY", server / "registry");
            if (const auto value = HubApplication::ReadHubValue(LoginRecord::kValueName)) {
                out.login = LoginRecord::Decode(*value, kMachineId);
            }
        }
        for (const auto& [name, bytes] :
             {std::pair{"small.dat", &m_files.small}, {"big.dat", &m_files.big}}) {
            if (std::filesystem::exists(game.Path() / name) && test::ReadFile(game / name) != *bytes) {
                out.notes += std::string(name) + " is there but not whole; ";
            }
        }
        const std::set<std::string> expected = {"vt2h.slb", "fonts.slb",    "vtopt.slb",    "game.cfg",
                                                "vt2h.cfg", "hubproc.dat",  "small.dat",    "big.dat",
                                                "DL",       "gamesout.cfg", "GamesOut.cfg", "vidcards.dat"};
        for (const auto& entry : std::filesystem::directory_iterator(game.Path())) {
            if (expected.count(entry.path().filename().string()) == 0) {
                out.notes += "left behind: " + entry.path().filename().string() + "; ";
            }
        }
        return out;
    }

    static std::string Tail(const std::string& text) {
        return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
    }

    // The session played whole, once per process: what a saved "game.cfg"
    // holds.
    const Outcome& Whole() {
        static std::optional<Outcome> whole;
        if (!whole) {
            whole = Run(-1);
        }
        return *whole;
    }

    Served m_files;
};

TEST_F(LobbyCutTest, TheWholeSessionEndsByThePlayersHand) {
    const Outcome& whole = Whole();
    EXPECT_EQ(whole.code, 0) << whole.notes;
    EXPECT_FALSE(whole.dialog);
    EXPECT_FALSE(whole.messageBox);
    EXPECT_NE(whole.gameConfig, kOriginalConfig) << "the options were saved";
    ASSERT_TRUE(whole.login.has_value());
    EXPECT_EQ(*whole.login, (SignInTexts{"pilot7", "secret77"}));
    EXPECT_TRUE(whole.notes.empty()) << whole.notes;
    EXPECT_TRUE(whole.filesArrived);
    size_t at = 0;
    for (const char* line :
         {"< A\\tpilot7\\tsecret77", "< R\\tN\\tAce", "< FR\\tsmall.dat", "< DlD\\tbig.dat",
          "< C\\tA\\thello everyone", "< Av\\t7", "< IB\\tClans", "< KA\\tVexa", "< KD", "< IB\\tInfo",
          "< P\\t12\\tnone", "< Gem\\t", "< DoA", "< C\\tR", "< Opt\\t"}) {
        at = whole.serverLog.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << whole.serverLog;
    }
}

TEST_P(LobbyCutTest, EveryCutEndsThroughTheDisconnectDialog) {
    const Outcome& whole = Whole();
    ASSERT_EQ(whole.code, 0) << whole.notes;
    const size_t lines = SendCount(Session(m_files));
    for (size_t cut = static_cast<size_t>(GetParam()); cut <= lines; cut += kShards) {
        SCOPED_TRACE("cut after server line " + std::to_string(cut));
        const Outcome out = Run(static_cast<int>(cut));
        EXPECT_EQ(out.code, 0) << out.notes;
        EXPECT_EQ(out.linesReceived, cut) << "every line before the cut was handled";
        EXPECT_TRUE(out.dialog || out.messageBox) << out.notes;
        EXPECT_TRUE(out.notes.empty()) << out.notes;
        EXPECT_TRUE(out.gameConfig == kOriginalConfig || out.gameConfig == whole.gameConfig)
            << out.gameConfig;
        if (out.login) {
            EXPECT_EQ(*out.login, (SignInTexts{"pilot7", "secret77"}));
        }
    }
}

// The server goes while the game client runs: the hub tells the player
// once the client has ended, in a message box (the display is away).
TEST_F(LobbyCutTest, ACutDuringTheGameIsToldAfterIt) {
    const std::vector<LobbyItem> items = Session(m_files);
    size_t launch = 0;
    for (const LobbyItem& item : items) {
        if (item.kind == Kind::Send) {
            ++launch;
            if (item.text.rfind("G\tL\t", 0) == 0) {
                break;
            }
        }
    }
    const Outcome out = Run(static_cast<int>(launch), true);
    EXPECT_EQ(out.code, 0) << out.notes;
    EXPECT_TRUE(out.messageBox) << out.notes;
    EXPECT_FALSE(out.dialog);
    EXPECT_TRUE(out.notes.empty()) << out.notes;
    EXPECT_TRUE(out.filesArrived);
}

INSTANTIATE_TEST_SUITE_P(Shards, LobbyCutTest, ::testing::Range(0, kShards));

} // namespace
} // namespace vt2
