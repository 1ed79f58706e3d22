// "game.cfg": how its lines are read (from memory and from a file alike), the
// whole file written back in its fixed order, and writes that fail without
// harming the file that was there.

#include "hub/options/GameConfig.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

// Copies the file's bytes into a string unchanged, zero bytes included, so the test can compare
// them with the exact text that was written.
std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Sorts the names so that `ElementsAre` checks do not depend on the order the directory lists them
// in; the write tests use it to show that no temporary file is left beside "game.cfg".
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every line of a file of defaults, in the order the game client gets them.
const char kDefaults[] = "AutoHeadTracking 0\n"
                         "HiresTextures 0\n"
                         "Fog 1\n"
                         "8bitTextures 0\n"
                         "DynamicLighting 1\n"
                         "SkyDome 1\n"
                         "Direct3D 1\n"
                         "Filter 1\n"
                         "Glow 1\n"
                         "DetailMap 1\n"
                         "InfoBox 1\n"
                         "DirectSound 0\n"
                         "MusicOn 1\n"
                         "MusicVolume 127\n"
                         "SoundEffectsOn 1\n"
                         "SoundEffectsVolume 127\n"
                         "HubSoundEffectsOn 1\n"
                         "FullScreen 1\n"
                         "ChipSet 0\n"
                         "Device -1\n"
                         "Mode 2\n"
                         "JoyMode 0\n"
                         "Joy_ZTwist 0\n"
                         "Joy_TurnRev 0\n"
                         "Difficulty 3\n"
                         "JungleCanopy 1\n"
                         "VideoCard \n"
                         "Mouse_Enable 0\n"
                         "Mouse_ReverseY 0\n"
                         "Mouse_Sensitivity_X 5\n"
                         "Mouse_Sensitivity_Y 5\n"
                         "Mouse_ControlMode 3\n"
                         "Keyboard_ThrottleMode 0\n"
                         "NotchedHeadTurning 0\n"
                         "joy_PantherXL 0\n"
                         "Hub_Windowed 0\n";

class GameConfigTest : public ::testing::Test {
protected:
    // The settings a text gives, read from memory and from a file; both ways
    // must agree.
    GameSettings Read(const std::string& text) {
        // Each call overwrites the one file at `m_path`, so the file reader always sees the text
        // of this call. The disagreement check is `EXPECT` rather than `ASSERT`, so a mismatch is
        // reported and the file's result is still returned.
        GameSettings fromText;
        ParseGameConfig(text, fromText);
        test::WriteFile(m_path, text);
        GameSettings fromFile;
        EXPECT_TRUE(ReadGameConfig(m_path, fromFile));
        EXPECT_EQ(fromText, fromFile) << "memory and file readers disagree on: " << text;
        return fromFile;
    }

    test::TempDir m_dir;
    std::string m_path = m_dir / "game.cfg";
};

TEST_F(GameConfigTest, LinesAreKeysInAnyCaseWithNumberValuesAndTheLastLineWins) {
    struct Case {
        std::string text;
        // A lambda that changes nothing means the text must leave every default as it was.
        std::function<void(GameSettings&)> expect; // applied to the defaults
    };
    const std::string longName(300, 'x');
    // The line holds a zero byte. The string is built with `sizeof - 1` so the bytes after the
    // zero are kept; building it from the pointer alone would stop at the zero. The expected
    // `musicVolume` of 6 shows that the rest of that line is ignored, while the next line is still
    // read.
    static const char kZeroByteLine[] = "MusicVolume 6\0 7\nJoyMode 1\n";
    // These cases show that a value with no leading digits reads as 0 ("yes", "- 1", a missing
    // value). Digits stop at the first other character, so "0x1" gives 0 and "12abc" gives 12.
    // Out-of-range numbers clamp to `INT_MAX` or `INT_MIN`. A key with a leading space or a tab
    // separator is not recognised, and a "FullScreen 0" line leaves the defaults unchanged.
    const Case cases[] = {
        {"musicvolume=64\n", [](GameSettings& s) { s.musicVolume = 64; }},
        {"MusicOn yes\n", [](GameSettings& s) { s.musicOn = false; }},
        {"MusicOn 0\nMusicOn 1\nMUSICON=0\r\n", [](GameSettings& s) { s.musicOn = false; }},
        {"Difficulty = = 5\r\n\r\n\nJoyMode 2", [](GameSettings& s) { s.difficulty = 5, s.joyMode = 2; }},
        {"Difficulty\n", [](GameSettings& s) { s.difficulty = 0; }},
        {"Device -3\nMode +1\nJoyMode 12abc\n",
         [](GameSettings& s) { s.device = -3, s.mode = 1, s.joyMode = 12; }},
        {"Mode 99999999999\nDevice -99999999999\n",
         [](GameSettings& s) { s.mode = INT_MAX, s.device = INT_MIN; }},
        {"Fog - 1\nGlow 0x1\nSkyDome -1\n", [](GameSettings& s) { s.fog = false, s.glow = false; }},
        {"VideoCard 3Dfx Reference Card\n", [](GameSettings& s) { s.videoCard = "3Dfx Reference Card"; }},
        {"ChipSet 7\n", [](GameSettings& s) { s.chipSet = 7; }},
        {"FullScreen 0\nUnknown 5\n MusicVolume 5\nMusicVolume\t5\n", [](GameSettings&) {}},
        {std::string(kZeroByteLine, sizeof kZeroByteLine - 1),
         [](GameSettings& s) { s.musicVolume = 6, s.joyMode = 1; }},
        // The rest of an overlong line is dropped, not read as a line of its own.
        {"VideoCard " + longName + "MusicVolume 9\nDifficulty 1\n",
         [&](GameSettings& s) { s.videoCard = longName.substr(0, 245), s.difficulty = 1; }},
        {std::string(255, ' ') + "MusicVolume 9\n", [](GameSettings&) {}},
    };
    // The expected settings start from the defaults each time, so every case describes only what
    // its text changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameSettings expected;
        c.expect(expected);
        EXPECT_EQ(Read(c.text), expected);
    }
}

TEST_F(GameConfigTest, AMissingFileLeavesTheSettingsAsTheyWere) {
    GameSettings settings;
    settings.difficulty = 1;
    // A false return with the earlier difficulty of 1 untouched shows that a missing file changes
    // nothing.
    EXPECT_FALSE(ReadGameConfig(m_dir / "none.cfg", settings));
    EXPECT_EQ(settings.difficulty, 1);
}

TEST_F(GameConfigTest, TheWholeFileIsWrittenInItsOrderWithDefaultsForWhatWasMissing) {
    // Writing default settings must give exactly `kDefaults`: every key, in that order, with
    // "VideoCard " written even when its value is empty.
    ASSERT_TRUE(WriteGameConfig(m_path, GameSettings{}));
    EXPECT_EQ(ReadText(m_path), kDefaults);

    // An old file with a key of its own, a lower-case key and a full screen of 0.
    GameSettings settings = Read("Mouse_Enable 1\nOldKey 3\nFullScreen 0\nhub_windowed=1\n"
                                 "VideoCard Voodoo 3 3000\n");
    // The output drops "OldKey" and still has "FullScreen 1", since reading ignored "FullScreen
    // 0". The lower-case "hub_windowed=1" comes back as "Hub_Windowed 1".
    ASSERT_TRUE(WriteGameConfig(m_path, settings));
    std::string expected = kDefaults;
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"Mouse_Enable 0", "Mouse_Enable 1"},
                                                          {"Hub_Windowed 0", "Hub_Windowed 1"},
                                                          {"VideoCard \n", "VideoCard Voodoo 3 3000\n"}}) {
        // Each replacement changes the first match of its line within the defaults.
        expected.replace(expected.find(from), from.size(), to);
    }
    EXPECT_EQ(ReadText(m_path), expected);
    // Reading the written file back must give the same settings, so writing and reading agree.
    EXPECT_EQ(Read(ReadText(m_path)), settings) << "what is written reads back the same";
}

TEST_F(GameConfigTest, ACardNameIsWrittenAsItWillReadBack) {
    GameSettings settings;
    // The leading "=" and everything from the carriage return onward are dropped, so the name
    // cannot add a line of its own such as "MusicVolume 1".
    settings.videoCard = "= Rage Pro\r\nMusicVolume 1";
    std::string text = FormatGameConfig(settings);
    EXPECT_NE(text.find("VideoCard Rage Pro\n"), std::string::npos) << text;
    settings.videoCard = std::string(400, 'v');
    text = FormatGameConfig(settings);
    const size_t at = text.find("VideoCard ");
    // A 400-character name is cut so that the line, counted from the start of "VideoCard " to the
    // newline, is exactly `kGameConfigLineMax` long.
    EXPECT_EQ(text.find('\n', at) - at, kGameConfigLineMax);
    GameSettings back;
    ParseGameConfig(text, back);
    // Reading gives back `kGameConfigLineMax` minus the 10 characters of "VideoCard ". In the
    // overlong-line case above, the same sum is 10 + 245 = 255, which matches the 255 spaces that
    // cut off "MusicVolume 9" in the last case.
    EXPECT_EQ(back.videoCard, std::string(kGameConfigLineMax - 10, 'v'));
    EXPECT_EQ(back.mouseControlMode, 3) << "the line after it is read whole";
}

class GameConfigWriteTest : public GameConfigTest {
protected:
    // Runs f with the test directory's permissions set to dirPerms and, when
    // the tests run as root, with the file access checks of an ordinary user
    // and group (so "others" to the directory), so that permissions hold.
    bool AsOrdinaryUserIn(fs::perms dirPerms, const std::function<bool()>& f) {
        // The directory gets `dirPerms` before `f` runs. A root user skips permission checks, so
        // only the filesystem ids are changed, to 65534, which makes the "others" bits the ones
        // that apply.
        fs::permissions(m_dir.Path(), dirPerms);
        const bool root = geteuid() == 0;
        if (root) {
            // The group id is dropped before the user id and restored after it, the reverse order.
            setfsgid(65534);
            setfsuid(65534);
        }
        const bool result = f();
        if (root) {
            setfsuid(0);
            setfsgid(0);
        }
        // Owner access is given back to the directory and the file, so the next case can rewrite
        // the old file and the temporary directory can be removed.
        fs::permissions(m_dir.Path(), fs::perms::owner_all);
        if (fs::exists(m_path)) {
            fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write);
        }
        return result;
    }
};

TEST_F(GameConfigWriteTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    const std::string old = "Difficulty 1\nMusicVolume 3\n";
    GameSettings settings;
    settings.difficulty = 5;
    struct Case {
        const char* what;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"the disk fills up half way",
         [&] {
             size_t written = 0;
             // The writer behaves like `write(2)`: it returns a byte count, or -1 with `errno`
             // set. Here the calls pass 100 bytes in total and then report a full disk.
             return WriteGameConfig(m_path, settings, [&](int fd, const void* data, size_t size) -> ssize_t {
                 if (written >= 100) {
                     errno = ENOSPC;
                     return -1;
                 }
                 const ssize_t n = ::write(fd, data, std::min<size_t>(size, 100 - written));
                 written += static_cast<size_t>(n);
                 return n;
             });
         }},
        {"the disk takes nothing",
         [&] {
             // Every call reports 0 bytes written, and `WriteGameConfig` must return false instead
             // of calling it again forever.
             return WriteGameConfig(m_path, settings, [](int, const void*, size_t) -> ssize_t { return 0; });
         }},
        {"the directory refuses new files",
         [&] {
             const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec;
             // The file itself stays writable by others while its directory is read-only. Failure
             // here means the write needs to create a new file in the directory, not just rewrite
             // the old one.
             fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                                         fs::perms::others_write);
             return AsOrdinaryUserIn(readOnly, [&] { return WriteGameConfig(m_path, settings); });
         }},
        {"the file is read-only",
         [&] {
             // Here the directory is open to all but the file is read-only, and the write must
             // still fail.
             fs::permissions(m_path, fs::perms::owner_read | fs::perms::others_read);
             return AsOrdinaryUserIn(fs::perms::owner_all | fs::perms::others_all,
                                     [&] { return WriteGameConfig(m_path, settings); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same old text, which must survive unchanged.
        test::WriteFile(m_path, old);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(ReadText(m_path), old);
        // Only "game.cfg" may remain, so a failed write must remove any file it created.
        EXPECT_THAT(Entries(m_dir.Path()), ::testing::ElementsAre("game.cfg"));
    }
}

TEST_F(GameConfigTest, AWriteInSmallPiecesReplacesTheFileAndKeepsItsPermissions) {
    test::WriteFile(m_path, std::string("Difficulty 1\n"));
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    GameSettings settings;
    settings.difficulty = 4;
    ASSERT_TRUE(WriteGameConfig(m_path, settings, [](int fd, const void* data, size_t size) -> ssize_t {
        // Only one byte is taken per call, so `WriteGameConfig` must keep calling until the whole
        // text is written.
        return size > 0 ? ::write(fd, data, 1) : 0;
    }));
    EXPECT_EQ(ReadText(m_path), FormatGameConfig(settings));
    // After the file is replaced, it keeps its owner read-write, group-read permissions (0640).
    EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_THAT(Entries(m_dir.Path()), ::testing::ElementsAre("game.cfg"));

    // A new file is readable by all, like any file the hub makes.
    fs::remove(m_path);
    // With no earlier file, the new one also gets others-read, 0644 in all.
    ASSERT_TRUE(WriteGameConfig(m_path, settings));
    EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

} // namespace
} // namespace vt2
