/*
 * Runs the vt2mp program as a child process in a temporary working directory and checks the out
 * file it leaves there and its exit code. The fixture sets VT2_VIDEO to headless and VT2MP_SECONDS
 * to 0 through an Environment, which puts every variable it touched back when the fixture ends, so
 * each test may override them further. RunLikeTheHub quotes the program path, runs it at idle
 * priority, waits up to 30 s and returns its exit code. The tests cover both out-file names,
 * refused command lines, a stale file removed at start, ending on SIGTERM, window mode and a
 * failing write.
 */
#include "platform/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

std::string Vt2mp() {
    return test::BinDir() + "/vt2mp";
}

std::string Text(const std::string& path) {
    const auto bytes = test::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Environment variables for one test, restored afterwards.
class Environment {
public:
    // Only the first Set of a name saves its old value, so a later Set in a test body still
    // restores what the variable held before SetUp ran.
    void Set(const char* name, const std::optional<std::string>& value) {
        if (m_saved.find(name) == m_saved.end()) {
            const char* old = std::getenv(name);
            m_saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        Apply(name, value);
    }
    ~Environment() {
        for (const auto& [name, value] : m_saved) {
            Apply(name, value);
        }
    }

private:
    // An empty optional stands for an unset variable, which differs from one set to the empty
    // string.
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

class GameClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.Set("VT2_VIDEO", "headless");
        m_env.Set("VT2MP_SECONDS", "0");
        fs::create_directory(m_dir.Path() / "game");
        // Every test runs the program in this subdirectory, where it reads game.cfg and writes its
        // out file.
        m_work = m_dir / "game";
    }

    // Starts vt2mp the way the hub does: one command line with the program
    // path quoted, in the game's working directory, at idle priority.
    uint32_t RunLikeTheHub(const std::string& program, const std::string& arguments) {
        ProcessOptions options;
        options.workingDirectory = m_work;
        options.idlePriority = true;
        Process process;
        std::string error;
        EXPECT_TRUE(process.Start("\"" + program + "\" " + arguments, options, &error)) << error;
        EXPECT_TRUE(process.Wait(30000));
        // A process that has not ended within the 30 s wait reports kStillActive, as the
        // stale-file test checks, so the caller's comparison with 0 fails.
        uint32_t code = kStillActive;
        process.GetExitCode(&code);
        return code;
    }

    test::TempDir m_dir;
    std::string m_work;
    Environment m_env;
};

TEST_F(GameClientTest, EachCommandLineLeavesItsOutFile) {
    // The program under a path with blanks, as an installed game might be.
    const std::string program = m_dir / "Vantor 2/vt2mp";
    fs::create_directory(m_dir.Path() / "Vantor 2");
    // The copy sits under a directory with a blank in its name, which only works if the quotes in
    // RunLikeTheHub keep the path as one word.
    fs::copy_file(Vt2mp(), program);
    test::WriteFile(m_work + "/game.cfg", "Difficulty 4\nMusicOn 1\n");

    const struct {
        const char* arguments;
        const char* file;
        const char* text;
    } cases[] = {
        {"host 10.0.0.1 port 21130 city 3 key k ", "gamesout.cfg",
         "USERMSG=Left the battle in city 3\nSHUTDOWN=time\n"},
        {"host h port 1 city -1 key ~M:VT2 ", "gamesout.cfg",
         "USERMSG=Left the battle in city -1\nSHUTDOWN=time\n"},
        {"script terall22.vtx ", "GamesOut.cfg", "PRIMARY_END_GAME=terall22.vtx time\n"},
    };
    for (const auto& c : cases) {
        // Both names go before each case, so a file left by the previous case can neither satisfy
        // nor break this case's checks.
        fs::remove(m_work + "/gamesout.cfg");
        fs::remove(m_work + "/GamesOut.cfg");
        EXPECT_EQ(RunLikeTheHub(program, c.arguments), 0u) << c.arguments;
        ASSERT_TRUE(fs::exists(m_work + "/" + c.file)) << c.arguments;
        EXPECT_EQ(Text(m_work + "/" + c.file), c.text);
        // A host line must write only gamesout.cfg and a script line only GamesOut.cfg, never
        // both.
        const std::string other = std::string(c.file) == "gamesout.cfg" ? "GamesOut.cfg" : "gamesout.cfg";
        EXPECT_FALSE(fs::exists(m_work + "/" + other)) << c.arguments;
        // The out file must not leave its temporary .tmp file behind.
        EXPECT_FALSE(fs::exists(m_work + "/" + c.file + ".tmp"));
    }
}

TEST_F(GameClientTest, MalformedCommandLinesAreRefusedWithAMessage) {
    const char* const lines[] = {
        "",
        "host h port 21130 city 3",
        "host h port 21130 city 3 key k extra",
        "host h port x city 3 key k",
        "host h port 0 city 3 key k",
        "host h port 70000 city 3 key k",
        "host h port 21130 city 3x key k",
        "host h port 21130 city 99999999999 key k",
        "host h port 21130 city 3 key \"\"",
        "HOST h port 21130 city 3 key k",
        "key k host h port 21130 city 3",
        "script",
        "script a b",
    };
    // A file from an earlier game must survive every refused line unchanged.
    test::WriteFile(m_work + "/gamesout.cfg", "USERMSG=from an earlier game\n");
    for (const char* line : lines) {
        std::vector<std::string> argv = {Vt2mp()};
        // The line is split behind a throwaway first word "p", which the erase below then drops,
        // so argv holds the program path followed by the line's own words only; for the empty line
        // it holds the path alone.
        for (auto& word : SplitCommandLine(std::string("p ") + line)) {
            argv.push_back(word);
        }
        argv.erase(argv.begin() + 1);
        std::string output;
        // The program runs in the game directory, where it would write an out file if it accepted
        // the line.
        test::ScopedCwd cwd(m_work);
        EXPECT_EQ(test::RunProgram(argv, &output), 2) << line;
        EXPECT_NE(output.find("usage: vt2mp host HOST port PORT city N key KEY"), std::string::npos)
            << output;
    }
    // Nothing was touched.
    EXPECT_EQ(Text(m_work + "/gamesout.cfg"), "USERMSG=from an earlier game\n");
    EXPECT_FALSE(fs::exists(m_work + "/GamesOut.cfg"));
}

TEST_F(GameClientTest, AStaleOutFileGoesAtStartAndATerminationStillWritesOne) {
    m_env.Set("VT2MP_SECONDS", std::nullopt); // headless default: a few seconds
    test::WriteFile(m_work + "/gamesout.cfg", "SHUTDOWN=stale\n");
    ProcessOptions options;
    options.workingDirectory = m_work;
    Process process;
    ASSERT_TRUE(process.Start("\"" + Vt2mp() + "\" host h port 21130 city 7 key k ", options));
    // Polls for at most 200 × 10 ms = 2 s for the stale file to disappear.
    for (int i = 0; i < 200 && fs::exists(m_work + "/gamesout.cfg"); ++i) {
        process.Wait(10);
    }
    EXPECT_FALSE(fs::exists(m_work + "/gamesout.cfg"));
    uint32_t code = 0;
    ASSERT_TRUE(process.GetExitCode(&code));
    // The program is still running here, so the stale file was removed at start rather than
    // replaced at exit.
    ASSERT_EQ(code, kStillActive);
    // Ending by SIGTERM must still give exit code 0 and an out file with the reason "closed".
    kill(process.Id(), SIGTERM);
    ASSERT_TRUE(process.Wait(10000));
    ASSERT_TRUE(process.GetExitCode(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Text(m_work + "/gamesout.cfg"), "USERMSG=Left the battle in city 7\nSHUTDOWN=closed\n");
}

TEST_F(GameClientTest, TheWindowEndsOnTimeOrWhenTerminated) {
    // SDL's dummy video driver gives a real window surface without a display.
    m_env.Set("VT2_VIDEO", std::nullopt);
    m_env.Set("SDL_VIDEODRIVER", "dummy");
    m_env.Set("VT2MP_SECONDS", "0.3");
    {
        test::ScopedCwd cwd(m_work);
        std::string output;
        EXPECT_EQ(
            test::RunProgram({Vt2mp(), "host", "h", "port", "21130", "city", "12", "key", "k"}, &output), 0)
            << output;
        // Window mode with the dummy driver must neither fall back to headless output nor report a
        // font problem.
        EXPECT_EQ(output.find("headless"), std::string::npos) << output;
        EXPECT_EQ(output.find("font"), std::string::npos) << output;
        EXPECT_EQ(Text(m_work + "/gamesout.cfg"), "USERMSG=Left the battle in city 12\nSHUTDOWN=time\n");
    }

    m_env.Set("VT2MP_SECONDS", std::nullopt); // a window stays until it is closed
    ProcessOptions options;
    options.workingDirectory = m_work;
    Process process;
    ASSERT_TRUE(process.Start("\"" + Vt2mp() + "\" script terall22.vtx ", options));
    // Without VT2MP_SECONDS the window must still be open after 500 ms.
    EXPECT_FALSE(process.Wait(500));
    kill(process.Id(), SIGTERM);
    ASSERT_TRUE(process.Wait(10000));
    uint32_t code = 1;
    ASSERT_TRUE(process.GetExitCode(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Text(m_work + "/GamesOut.cfg"), "PRIMARY_END_GAME=terall22.vtx closed\n");
}

TEST_F(GameClientTest, AnOutFileThatCannotBeWrittenEndsWithCodeOne) {
    // A directory in the way of the temporary file makes the write fail even for root.
    fs::create_directory(m_work + "/gamesout.cfg.tmp");
    test::ScopedCwd cwd(m_work);
    std::string output;
    // A failed write of the out file gives exit code 1 and a message that names the file.
    EXPECT_EQ(test::RunProgram({Vt2mp(), "host", "h", "port", "21130", "city", "1", "key", "k"}, &output), 1);
    EXPECT_NE(output.find("gamesout.cfg"), std::string::npos) << output;
}

} // namespace
} // namespace vt2
