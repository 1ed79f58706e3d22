// The installed hub's files: the shipped data found from the program's place,
// the player's game directory, and the game directory's files winning over
// the shipped ones for loose files, archives and settings alike.

#include "framework/Resource.h"
#include "hub/core/GameDirectory.h"
#include "hub/core/HubApplication.h"
#include "platform/InstallLayout.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

std::string LoadText(const std::string& name) {
    const auto bytes = LoadResource(name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

TEST(GameDirectoryTest, TheShippedDataIsFoundFromTheProgramsPlace) {
    test::TempDir root;
    fs::create_directories(root.Path() / "usr/games");
    fs::create_directories(root.Path() / "usr/share/vt2");
    fs::create_directories(root.Path() / "build/bin");
    test::WriteFile(root / "usr/games/vt2h", std::string("program"));

    EXPECT_EQ(InstalledDataDirectoryFor(root / "usr/games/vt2h"), (root.Path() / "usr/share/vt2").string());
    EXPECT_EQ(InstalledDataDirectoryFor(root / "build/bin/vt2h"), "") << "a build tree is not installed";
    EXPECT_EQ(InstalledDataDirectoryFor("vt2h"), "");
    // A file where the directory belongs is not shipped data.
    fs::create_directories(root.Path() / "other/games");
    fs::create_directories(root.Path() / "other/share");
    test::WriteFile(root / "other/share/vt2", std::string("not a directory"));
    EXPECT_EQ(InstalledDataDirectoryFor(root / "other/games/vt2h"), "");
    // This test program runs from the build tree.
    EXPECT_EQ(InstalledDataDirectory(), "");
}

TEST(GameDirectoryTest, ThePathFollowsTheDataHomeThenTheHome) {
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data", "/home/pilot", "/data/corvane/vt2"},
        {std::nullopt, "/home/pilot", "/home/pilot/.local/share/corvane/vt2"},
        {"", "/home/pilot", "/home/pilot/.local/share/corvane/vt2"},
        // A relative data home is not one (as the base directory rules say).
        {"relative/data", "/home/pilot", "/home/pilot/.local/share/corvane/vt2"},
    };
    for (const Case& c : cases) {
        test::ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(GameDirectoryPath(), c.expected) << c.dataHome.value_or("<unset>");
    }
}

TEST(GameDirectoryTest, TheDirectoryIsMadeOnceForThisUserAndEnteredAfter) {
    test::TempDir root;
    test::ScopedCwd cwd(root.Path());
    const std::string game = root / "home/.local/share/corvane/vt2";
    std::string error;

    ASSERT_TRUE(EnterGameDirectory(game, &error)) << error;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), game));
    struct stat st {};
    ASSERT_EQ(stat(game.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    test::WriteFile(game + "/game.cfg", std::string("kept"));

    fs::current_path(root.Path());
    ASSERT_TRUE(EnterGameDirectory(game, &error)) << error;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), game));
    EXPECT_EQ(test::ReadFile("game.cfg"), std::vector<uint8_t>({'k', 'e', 'p', 't'}));

    // A file in the way, or no home at all, is a clear failure.
    test::WriteFile(root / "blocked", std::string("a file"));
    EXPECT_FALSE(EnterGameDirectory(root / "blocked/corvane/vt2", &error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;
    EXPECT_FALSE(EnterGameDirectory("", &error));
}

// The hub's own lookups in an installed layout: game directory first, shipped
// data second, whether it is a loose file, an archive or a settings line.
class InstalledHubFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_shared);
        fs::create_directories(m_game);
        m_cwd = std::make_unique<test::ScopedCwd>(m_game);
        ASSERT_TRUE(InitResources(20, 20));
        m_hub.SetSharedDataDirectory(m_shared.string());
    }
    void TearDown() override { ShutdownResources(); }

    test::TempDir m_root;
    fs::path m_shared = m_root.Path() / "share/vt2";
    fs::path m_game = m_root.Path() / "game";
    std::unique_ptr<test::ScopedCwd> m_cwd;
    test::ScopedEnv m_registry{"VT2_REGISTRY", m_root / "registry"};
    HubApplication m_hub;
};

TEST_F(InstalledHubFilesTest, AFileInTheGameDirectoryWinsOverTheShippedOne) {
    test::WriteFile((m_shared / "help.txt").string(), std::string("shipped help"));
    test::WriteFile((m_shared / "dfltproto.txt").string(), std::string("shipped protocol"));
    // The game directory is still empty when the hub starts.
    m_hub.RescanLooseFiles();
    EXPECT_EQ(LoadText("help.txt"), "shipped help");

    // A download arrives; the registry rescans.
    test::WriteFile((m_game / "HELP.TXT").string(), std::string("downloaded help"));
    m_hub.RescanLooseFiles();
    EXPECT_EQ(LoadText("help.txt"), "downloaded help");
    EXPECT_EQ(LoadText("dfltproto.txt"), "shipped protocol");

    EXPECT_EQ(GameFilePath("vt2h.slb", m_shared.string()), "vt2h.slb") << "nothing is anywhere";
    test::WriteFile((m_shared / "vt2h.slb").string(), std::string("shipped"));
    EXPECT_EQ(GameFilePath("vt2h.slb", m_shared.string()), (m_shared / "vt2h.slb").string());
    test::WriteFile((m_game / "vt2h.slb").string(), std::string("downloaded"));
    EXPECT_EQ(GameFilePath("vt2h.slb", m_shared.string()), "vt2h.slb");
    EXPECT_EQ(GameFilePath("vt2h.slb", ""), "vt2h.slb") << "not installed: the working directory only";
}

TEST_F(InstalledHubFilesTest, SettingsComeLineByLineFromTheGameDirectoryThenTheShippedFile) {
    test::WriteFile((m_shared / "vt2h.cfg").string(),
                    std::string("game=/usr/libexec/vt2/vt2mp\npath=.\nfileserver=shipped:3333\n"));
    EXPECT_EQ(m_hub.LookupSetting("game", "vt2mp.fun"), "/usr/libexec/vt2/vt2mp");

    test::WriteFile((m_game / "vt2h.cfg").string(), std::string("FILESERVER=lan:4000\n"));
    EXPECT_EQ(m_hub.LookupSetting("fileserver", ""), "lan:4000");
    EXPECT_EQ(m_hub.LookupSetting("game", "vt2mp.fun"), "/usr/libexec/vt2/vt2mp");
    EXPECT_EQ(m_hub.LookupSetting("missing", "default"), "default");

    // Not installed, the working directory's file alone counts.
    m_hub.SetSharedDataDirectory("");
    EXPECT_EQ(m_hub.LookupSetting("game", "vt2mp.fun"), "vt2mp.fun");
}

} // namespace
} // namespace vt2
