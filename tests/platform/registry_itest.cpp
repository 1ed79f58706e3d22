/*
 * RegistryKey keeps keys and values in a text file named by VT2_REGISTRY, written as "[key]" lines
 * followed by "\"name\"=value" lines, with strings in quotes and binary data as hex. Key paths and
 * value names match without regard to case, while the stored spelling is kept. Reads lay a machine
 * store beneath the user's, and every write goes to the user's store only. The tests cover the
 * C-style QueryValue size rules, loading a damaged file, parallel writers, and how both file paths
 * are chosen from the environment.
 */
#include "platform/Registry.h"
#include "tests/platform/PlatformTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

constexpr char kHubKey[] = "SOFTWARE\\Corvane\\VTII32";

class RegistryStoreTest : public ::testing::Test {
protected:
    test::TempDir m_dir;
    std::string m_file = m_dir / "config/corvane/registry";
    // Declared after m_file, which is built from m_dir, so the variable always names the fixture's
    // own store.
    test::ScopedEnv m_env{"VT2_REGISTRY", m_file};
};

TEST_F(RegistryStoreTest, ValuesWrittenByOneKeyAreReadByAnother) {
    RegistryKey key;
    // Opening a missing key reports NotFound and does not create the file; Create does.
    EXPECT_EQ(RegistryKey::Open(kHubKey, &key), RegistryStatus::NotFound);
    EXPECT_FALSE(fs::exists(m_file));
    ASSERT_EQ(RegistryKey::Create(kHubKey, &key), RegistryStatus::Ok);
    ASSERT_EQ(key.SetBinary("WindowHub", {'1'}), RegistryStatus::Ok);
    ASSERT_EQ(key.SetString("Brand", "acme"), RegistryStatus::Ok);
    ASSERT_EQ(key.SetBinary("Login", {0x00, 0xff, 0x10}), RegistryStatus::Ok);
    // Setting Login again replaces its first value, so the file holds only hex:42.
    ASSERT_EQ(key.SetBinary("Login", {0x42}), RegistryStatus::Ok);
    // The store is readable and writable by its owner alone.
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    RegistryKey other;
    // A differently cased path opens the same key, and Path gives back the stored spelling.
    ASSERT_EQ(RegistryKey::Open("software\\corvane\\vtii32", &other), RegistryStatus::Ok);
    EXPECT_EQ(other.Path(), kHubKey);
    const auto login = other.GetValue("LOGIN");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->type, RegistryType::Binary);
    EXPECT_EQ(login->data, std::vector<uint8_t>{0x42});
    EXPECT_FALSE(other.GetValue("PlanetMode"));

    const std::string text(reinterpret_cast<const char*>(test::ReadFile(m_file).data()),
                           fs::file_size(m_file));
    EXPECT_NE(
        text.find(
            "[SOFTWARE\\Corvane\\VTII32]\n\"WindowHub\"=hex:31\n\"Brand\"=\"acme\"\n\"Login\"=hex:42\n"),
        std::string::npos)
        << text;
}

TEST_F(RegistryStoreTest, QueryValueReportsTypeAndSizeLikeTheCInterface) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(kHubKey, &key), RegistryStatus::Ok);
    ASSERT_EQ(key.SetString("Brand", "acme"), RegistryStatus::Ok);
    ASSERT_EQ(key.SetBinary("WindowHub", {'0', '1'}), RegistryStatus::Ok);

    RegistryType type = RegistryType::Binary;
    uint32_t size = 0;
    // A null data pointer asks only for the type and size; "acme" takes 4 bytes plus its zero
    // byte, 5.
    ASSERT_EQ(key.QueryValue("Brand", &type, nullptr, &size), RegistryStatus::Ok);
    EXPECT_EQ(type, RegistryType::String);
    EXPECT_EQ(size, 5u) << "a string comes with its zero byte";
    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    // A 4-byte buffer is too small for 5 bytes: MoreData, the needed size is written back, and the
    // buffer is left untouched.
    EXPECT_EQ(key.QueryValue("Brand", &type, small, &size), RegistryStatus::MoreData);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small[0], 'x');
    char buffer[16];
    size = sizeof buffer;
    ASSERT_EQ(key.QueryValue("Brand", &type, buffer, &size), RegistryStatus::Ok);
    EXPECT_STREQ(buffer, "acme");

    uint8_t bytes[2] = {};
    size = sizeof bytes;
    ASSERT_EQ(key.QueryValue("WindowHub", &type, bytes, &size), RegistryStatus::Ok);
    EXPECT_EQ(type, RegistryType::Binary);
    // Binary data gets no zero byte: two bytes in, size 2.
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(bytes[1], '1');

    EXPECT_EQ(key.QueryValue("Missing", &type, buffer, &size), RegistryStatus::NotFound);
    // Deleting ignores case, and a second delete finds nothing.
    EXPECT_EQ(key.DeleteValue("brand"), RegistryStatus::Ok);
    EXPECT_EQ(key.DeleteValue("Brand"), RegistryStatus::NotFound);
    EXPECT_EQ(key.QueryValue("Brand", &type, nullptr, &size), RegistryStatus::NotFound);
    // One byte over kMaxRegistryValueSize is refused as Invalid.
    EXPECT_EQ(key.SetValue("Huge", RegistryType::Binary, buffer, kMaxRegistryValueSize + 1),
              RegistryStatus::Invalid);
    // A path ending in a backslash is refused as Invalid.
    EXPECT_EQ(RegistryKey::Create("bad\\", &key), RegistryStatus::Invalid);
}

TEST_F(RegistryStoreTest, ADamagedFileStillLoadsAndTheNextWriteCleansIt) {
    fs::create_directories(fs::path(m_file).parent_path());
    std::vector<uint8_t> bytes = test::PatternBytes(65536, 3);
    const std::string good = "\n[SOFTWARE\\Corvane\\VTII32]\n\"Brand\"=\"kept\"\n";
    // A valid key block is buried 30000 bytes into 65536 bytes of filler; its leading newline
    // makes the header start a line of its own.
    bytes.insert(bytes.begin() + 30000, good.begin(), good.end());
    test::WriteFile(m_file, bytes);

    RegistryKey key;
    ASSERT_EQ(RegistryKey::Open(kHubKey, &key), RegistryStatus::Ok);
    ASSERT_TRUE(key.GetValue("Brand"));
    // Loading kept the readable key, and this write rewrites the whole file from what was loaded.
    ASSERT_EQ(key.SetBinary("PlanetMode", {'L'}), RegistryStatus::Ok);

    const auto after = test::ReadFile(m_file);
    int skipped = -1;
    // The parser reports through the pointer how many lines it skipped; starting at -1 shows
    // whether it wrote a count at all.
    const RegistryDocument document = ParseRegistryText(
        std::string_view(reinterpret_cast<const char*>(after.data()), after.size()), &skipped);
    EXPECT_EQ(skipped, 0);
    ASSERT_NE(document.FindKey(kHubKey), nullptr);
    EXPECT_EQ(document.FindKey(kHubKey)->values.size(), 2u);
    // The rewritten file holds only the two values, Brand and PlanetMode, so it shrinks from over
    // 64 KiB to under 200 bytes.
    EXPECT_LT(after.size(), 200u);
}

TEST_F(RegistryStoreTest, WritersInParallelLoseNothing) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(kHubKey, &key), RegistryStatus::Ok);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // Each thread opens its own key and writes 20 values of its own.
        writers.emplace_back([t] {
            RegistryKey own;
            ASSERT_EQ(RegistryKey::Open(kHubKey, &own), RegistryStatus::Ok);
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(own.SetString("v" + std::to_string(t) + "_" + std::to_string(i), "x"),
                          RegistryStatus::Ok);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    int found = 0;
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 20; ++i) {
            found += key.GetValue("v" + std::to_string(t) + "_" + std::to_string(i)) ? 1 : 0;
        }
    }
    // All 4 × 20 = 80 values survive, so no writer's save dropped values another thread had
    // written.
    EXPECT_EQ(found, 80);
    // No temporary files are left next to the store.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(m_file).parent_path())) {
        // The lock file stays beside the store, so it is not counted.
        entries += entry.path().filename() != "registry.lock" ? 1 : 0;
    }
    EXPECT_EQ(entries, 1);
}

// The machine's store beneath the user's: a value the user's store lacks comes
// from the machine's, even in a key the user's store has (the hub writes its
// own values into the key the package names the install directory in); writes
// never reach the machine's store.
TEST_F(RegistryStoreTest, TheMachineStoreFillsInWhatTheUserStoreLacks) {
    // VT2_MACHINE_REGISTRY names the machine's store for this test.
    const std::string machineFile = m_dir / "etc/corvane/registry";
    test::ScopedEnv machine("VT2_MACHINE_REGISTRY", machineFile);
    fs::create_directories(fs::path(machineFile).parent_path());
    const std::string machineText =
        "[SOFTWARE\\Corvane\\VTII32]\n\"Directory\"=\"/usr/games\"\n"
        "\"Brand\"=\"machine\"\n[SOFTWARE\\Corvane\\Other]\n\"Directory\"=\"/opt/other\"\n";
    test::WriteFile(machineFile, machineText);
    const auto text = [](const std::optional<RegistryValue>& value) {
        return value ? std::string(value->data.begin(), value->data.end()) : std::string("<none>");
    };

    // Only the machine has the key.
    RegistryKey key;
    // A key only the machine's store has still opens, in any case.
    ASSERT_EQ(RegistryKey::Open("software\\corvane\\vtii32", &key), RegistryStatus::Ok);
    EXPECT_EQ(text(key.GetValue("Directory")), "/usr/games");
    // A key in neither store is not found.
    EXPECT_EQ(RegistryKey::Open("SOFTWARE\\Corvane\\Nothing", &key), RegistryStatus::NotFound);

    // The user's store gets the key and values of its own; the machine's values
    // beside them still show, and a user's value of the same name wins.
    ASSERT_EQ(RegistryKey::Create(kHubKey, &key), RegistryStatus::Ok);
    ASSERT_EQ(key.SetBinary("WindowHub", {'1'}), RegistryStatus::Ok);
    ASSERT_EQ(key.SetString("Brand", "mine"), RegistryStatus::Ok);
    RegistryKey reread;
    ASSERT_EQ(RegistryKey::Open(kHubKey, &reread), RegistryStatus::Ok);
    EXPECT_EQ(text(reread.GetValue("Directory")), "/usr/games");
    EXPECT_EQ(text(reread.GetValue("Brand")), "mine");
    EXPECT_EQ(text(reread.GetValue("WindowHub")), "1");
    uint32_t size = 0;
    RegistryType type = RegistryType::Binary;
    ASSERT_EQ(reread.QueryValue("Directory", &type, nullptr, &size), RegistryStatus::Ok);
    EXPECT_EQ(type, RegistryType::String);
    // GetValue gives the 10 characters of "/usr/games" without a zero byte, while QueryValue
    // counts the zero byte: 11.
    EXPECT_EQ(size, sizeof "/usr/games");

    // Deleting removes the user's value only, so the machine's shows again;
    // a value only the machine has cannot be deleted.
    EXPECT_EQ(reread.DeleteValue("Brand"), RegistryStatus::Ok);
    EXPECT_EQ(text(reread.GetValue("Brand")), "machine");
    EXPECT_EQ(reread.DeleteValue("Directory"), RegistryStatus::NotFound);
    EXPECT_EQ(text(reread.GetValue("Directory")), "/usr/games");
    const std::vector<uint8_t> after = test::ReadFile(machineFile);
    // The machine's file is byte for byte what was written at the start.
    EXPECT_EQ(std::string(after.begin(), after.end()), machineText);

    // Without a machine store (or with one that cannot be read) only the user's counts.
    test::ScopedEnv none("VT2_MACHINE_REGISTRY", m_dir / "nowhere/registry");
    // The key opened earlier no longer sees the machine's value, so the machine store is looked up
    // again on each read.
    EXPECT_EQ(text(reread.GetValue("Directory")), "<none>");
    EXPECT_EQ(RegistryKey::Open("SOFTWARE\\Corvane\\Other", &key), RegistryStatus::NotFound);
}

TEST(RegistryPathTest, TheMachineStoreIsSkippedForATestStoreUnlessNamed) {
    {
        test::ScopedEnv store("VT2_REGISTRY", "/tmp/some/registry");
        test::ScopedEnv machine("VT2_MACHINE_REGISTRY", std::nullopt);
        // With a store named by VT2_REGISTRY and no VT2_MACHINE_REGISTRY, there is no machine
        // store.
        EXPECT_EQ(MachineRegistryFilePath(), "");
    }
    test::ScopedEnv store("VT2_REGISTRY", "/tmp/some/registry");
    test::ScopedEnv machine("VT2_MACHINE_REGISTRY", "/tmp/machine");
    EXPECT_EQ(MachineRegistryFilePath(), "/tmp/machine");
}

TEST(RegistryPathTest, LocationFollowsTheEnvironment) {
    {
        test::ScopedEnv store("VT2_REGISTRY", std::nullopt);
        test::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        test::ScopedEnv home("HOME", "/home/pilot");
        // An absolute XDG_CONFIG_HOME holds "corvane/registry" directly.
        EXPECT_EQ(RegistryFilePath(), "/cfg/corvane/registry");
    }
    {
        test::ScopedEnv store("VT2_REGISTRY", std::nullopt);
        test::ScopedEnv config("XDG_CONFIG_HOME", "relative/ignored");
        test::ScopedEnv home("HOME", "/home/pilot");
        // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
        EXPECT_EQ(RegistryFilePath(), "/home/pilot/.config/corvane/registry");
    }
    test::ScopedEnv store("VT2_REGISTRY", "/proc/no-such-place/registry");
    RegistryKey key;
    // The store's directory cannot be created under /proc, so Create reports IoError and leaves
    // the key closed.
    EXPECT_EQ(RegistryKey::Create(kHubKey, &key), RegistryStatus::IoError);
    EXPECT_FALSE(key.IsOpen());
}

} // namespace
} // namespace vt2
