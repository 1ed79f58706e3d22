// A session in the lobby as a player has it: vt2h as a whole program against
// vt2hubd's demo world, driven by a script of clicks and keys. The pilot signs
// in with a new account, picks a call-sign, chats, chooses a city and a game,
// plays (the stand-in game client runs), comes back to a cleared chat and
// leaves through the exit dialog. The script holds at each step until the
// test has seen the hub reach it (in its trace), and takes a picture there;
// the pictures stay in the build tree's artifacts folder.

#include "device/Codec.h"
#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vt2 {
namespace {

// Where a step's picture goes.
std::string Shot(const std::string& name) {
    return std::string(VT2_ARTIFACT_DIR) + "/main_screen_e2e/" + name;
}

// Pixels of the chat area (below the sign-up banner) lit like chat text.
int ChatTextPixels(const RgbImage& picture) {
    int lit = 0;
    for (int y = 210; y < 470; ++y) {
        for (int x = 258; x < 770; ++x) {
            const Colour c = picture.At(x, y);
            lit += c.r > 150 && c.g > 150 ? 1 : 0;
        }
    }
    return lit;
}

class MainScreenSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::LinkDefaultData(m_dir, VT2_DATA_DIR);
        std::filesystem::create_directories(Shot(""));
        for (const auto& entry : std::filesystem::directory_iterator(Shot(""))) {
            std::filesystem::remove(entry.path());
        }
    }

    size_t Count(const std::string& text) const {
        const std::string trace = test::ReadText(m_dir / "trace.log");
        size_t count = 0;
        for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // Waits until the hub's trace holds text (count times), then lets the
    // script go on past "await name".
    void Step(const std::string& name, const std::string& text, size_t count = 1) {
        ASSERT_TRUE(test::WaitFor([&] { return Count(text) >= count; }, 60000))
            << name << ": no '" << text << "' in the trace\n"
            << test::ReadText(m_dir / "trace.log");
        test::WriteFile(m_dir / name, std::string());
    }

    test::TempDir m_dir;
};

TEST_F(MainScreenSessionTest, SignInChatChooseACityPlayComeBackAndLeave) {
    test::WriteFile(m_dir / "vt2h.cfg",
                    "game=" + test::BinDir() + "/vt2mp\npath=" + m_dir.Path().string() + "\n");
    test::HubServer server(m_dir, {}, {"--accounts", m_dir / "pilots.txt", "--open-registration"});
    ASSERT_FALSE(server.Port().empty()) << server.Output();

    const std::string script = "await signin\n"
                               "shot " +
                               Shot("01-sign-in.png") +
                               "\n"
                               "type pilot7\nkey Tab\ntype secret77\nkey Return\n"
                               "await callsign\n"
                               "shot " +
                               Shot("02-call-sign.png") +
                               "\n"
                               "type Ace\nkey Return\n"
                               "await lobby\n"
                               "shot " +
                               Shot("03-lobby.png") +
                               "\n"
                               "type hello everyone\nkey Return\n"
                               "await chat\n"
                               "shot " +
                               Shot("04-chat.png") +
                               "\n"
                               "click 121 36\n" // the city at the globe's top
                               "await city\n"
                               "shot " +
                               Shot("05-city.png") +
                               "\n"
                               "click 110 253\n" // arena 12 beside its picture: the game, no team
                               "shot " +
                               Shot("06-game.png") +
                               "\n"
                               "click 575 564\n" // Play
                               "await back\n"
                               "shot " +
                               Shot("07-back.png") +
                               "\n"
                               "click 746 564\n" // EXIT
                               "shot " +
                               Shot("08-exit.png") +
                               "\n"
                               "click 201 319\n" // Exit Anyway
                               "await never\n";
    test::WriteFile(m_dir / "input.txt", script);
    test::Child hub({test::BinDir() + "/vt2h", "/H=127.0.0.1", "/P=" + server.Port()}, m_dir.Path().string(),
                    {{"VT2_VIDEO", "headless"},
                     {"VT2_OPEN_PAUSE_MS", "0"},
                     {"VT2_REGISTRY", m_dir / "registry"},
                     {"VT2_SCRIPT", m_dir / "input.txt"},
                     {"VT2_TRACE", m_dir / "trace.log"},
                     {"VT2MP_SECONDS", "1"}},
                    m_dir / "vt2h.out");

    Step("signin", "ServerSentLine: V\t47\n");
    Step("callsign", "ServerSentLine: R\tN\t");
    Step("lobby", "ServerSentLine: C\tS\tWelcome to the hub, Ace.");
    Step("chat", "ServerSentLine: C\tA\tAce\thello everyone\n");
    Step("city", "ServerSentLine: U\tA\t", 2); // the lobby's own selection came first
    Step("back", "ServerSentLine: Exd\t", 2);
    EXPECT_EQ(hub.Wait(60000), 0) << hub.Output();
    EXPECT_GE(Count("Chat Cleared\n"), 1u);

    const std::string log = server.Log();
    size_t at = 0;
    for (const char* line :
         {"hub#1 < A\\tpilot7", "hub#1 < R\\tN\\tAce", "hub#1 < C\\tA\\thello everyone", "hub#1 < Av\\t7",
          "hub#1 < P\\t12\\tnone", "hub#1 > G\\tL\\t", "hub#1 < DoA", "hub#1 < C\\tR"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << log;
    }
    size_t options = 0;
    for (size_t o = log.find("hub#1 < Opt"); o != std::string::npos; o = log.find("hub#1 < Opt", o + 1)) {
        ++options;
    }
    EXPECT_EQ(options, 1u) << "the display setting goes once per run, not again after the game";

    RgbImage chat, back, exit;
    ASSERT_TRUE(ReadPng(Shot("04-chat.png"), &chat));
    ASSERT_TRUE(ReadPng(Shot("07-back.png"), &back));
    ASSERT_TRUE(ReadPng(Shot("08-exit.png"), &exit));
    EXPECT_GT(ChatTextPixels(chat), 200) << "the chat shows the lines";
    EXPECT_LT(ChatTextPixels(back), 20) << "the chat was cleared after the game";
    for (const auto& [x, y] : {std::pair{150, 150}, {449, 150}, {150, 329}}) {
        EXPECT_EQ(exit.At(x, y), (Colour{255, 255, 255})) << "the exit dialog's frame at " << x << "," << y;
    }
    for (const char* name :
         {"01-sign-in.png", "02-call-sign.png", "03-lobby.png", "05-city.png", "06-game.png"}) {
        EXPECT_TRUE(std::filesystem::exists(Shot(name))) << name;
    }
}

} // namespace
} // namespace vt2
