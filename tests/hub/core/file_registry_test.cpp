// The local file registry on real files in a scratch game directory: checksums
// and their cache, the server's checks, pushed files and waits for files.

#include "framework/Resource.h"
#include "hub/core/FileRegistry.h"
#include "hub/protocol/GameProto.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

// Reference checksum that the fast path is checked against: each byte is XORed into the value
// after rotating it left by one bit. Tracing "abc" from 0 gives 0x61, then 0xC2^0x62 = 0xA0, then
// 0x140^0x63 = 0x123, the value the tests expect. Passing an earlier result as the start value
// continues the same sum.
uint32_t NaiveChecksum(const std::vector<uint8_t>& bytes, uint32_t value = 0) {
    for (uint8_t b : bytes) {
        value = ((value << 1) | (value >> 31)) ^ b;
    }
    return value;
}

// Copies the characters only, with no terminator, so "abc" becomes three bytes and an empty string
// becomes an empty vector.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(FileChecksumTest, KnownValuesAndEveryLengthAgreeWithTheByteByByteDefinition) {
    // With no bytes and the default start value the sum stays 0, just as the empty file reads back
    // later.
    EXPECT_EQ(FileChecksum(nullptr, 0), 0u);
    EXPECT_EQ(FileChecksum(Bytes("abc")), 0x123u);
    EXPECT_EQ(FileChecksum(Bytes("abc")), 291u);
    // The folded fast path must agree with the definition for every length
    // around its 32-byte blocks, from any start value, and chain.
    for (size_t length : {1u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 1000u, 4096u, 100003u}) {
        // The second argument to the pattern is the length itself, so each length is checked
        // against its own content.
        const std::vector<uint8_t> bytes = test::PatternBytes(length, static_cast<uint32_t>(length));
        for (uint32_t start : {0u, 1u, 0x80000001u, 0xDEADBEEFu}) {
            EXPECT_EQ(FileChecksum(bytes, start), NaiveChecksum(bytes, start)) << length << " " << start;
        }
        // Splitting at a third and feeding the first part's sum in as the start value must match
        // one pass over all bytes. For length 1 the cut is 0, so the first call covers no bytes.
        const size_t cut = length / 3;
        const uint32_t first = FileChecksum(bytes.data(), cut);
        EXPECT_EQ(FileChecksum(bytes.data() + cut, length - cut, first), NaiveChecksum(bytes)) << length;
    }
}

// Stands in for the registry's host. Each message is recorded as its name followed by
// tab-separated fields, for example "FR\ta.txt", and each rescan request is counted.
class RecordingHost : public FileRegistryHost {
public:
    void SendFileMessage(int name, std::span<const std::string_view> fields) override {
        std::string line = kMessageNames[name];
        for (std::string_view field : fields) {
            line += "\t" + std::string(field);
        }
        sent.push_back(line);
    }
    void RescanLooseFiles() override { ++rescans; }

    // Returns the recorded lines and clears them, so each check sees only what the last call sent.
    Lines Take() { return std::exchange(sent, {}); }

    Lines sent;
    int rescans = 0;
};

// Logs each arrival as "tag:file". Copies share the same log pointer, so a clone held by the
// registry writes into the test's vector.
class Arrivals : public FileArrivalCallback {
public:
    Arrivals(std::vector<std::string>* log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    void FileArrived(const std::string& fileName) override { m_log->push_back(m_tag + ":" + fileName); }
    // The registry stores clones, which is why a temporary or a local that goes out of scope can
    // be passed to a wait.
    std::unique_ptr<FileArrivalCallback> Clone() const override { return std::make_unique<Arrivals>(*this); }

private:
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// Members are built in declaration order. The scratch directory comes first, then the game
// directory inside it, then the working-directory switch into it, then the host, and last the
// registry that refers to the host. Because SetUp runs after all of them, the resource lookup is
// added for the game directory.
class FileRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A game directory is never empty (the resource lookup refuses an empty one).
        test::WriteFile(Game("game.cfg"), std::string("sound=1\n"));
        InitResources(4, 4);
        // Registers the current directory, already the game directory, with the resource lookup; a
        // negative result fails setup.
        ASSERT_GE(AddCurrentDirectory(), 0);
    }
    void TearDown() override { ShutdownResources(); }

    // Static because it runs in a member initializer, before the fixture is fully built.
    static std::filesystem::path MakeGameDir(const test::TempDir& dir) {
        std::filesystem::create_directory(dir.Path() / "game");
        return dir.Path() / "game";
    }
    std::string Game(const std::string& name) const { return (m_dir.Path() / "game" / name).string(); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Game(name)); }
    std::string Read(const std::string& name) const {
        const std::vector<uint8_t> bytes = test::ReadFile(Game(name));
        return std::string(bytes.begin(), bytes.end());
    }
    // Everything in the game directory but its settings file.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path() / "game")) {
            if (entry.path().filename() != "game.cfg") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir m_dir;
    // Must come after m_dir and before m_cwd, so the directory exists before the working directory
    // changes into it.
    std::filesystem::path m_made = MakeGameDir(m_dir);
    test::ScopedCwd m_cwd{m_made};
    RecordingHost m_host;
    // Holds a reference to m_host, so it is declared after it and destroyed before it.
    FileRegistry m_files{m_host};
    std::vector<std::string> m_arrived;
};

TEST_F(FileRegistryTest, ChecksumsAreCachedUntilDroppedAndAMismatchDropsThem) {
    test::WriteFile(Game("a.txt"), std::string("abc"));
    uint32_t size = 0, sum = 0;
    // "abc" gives size 3 and the sum 0x123 traced in NaiveChecksum.
    ASSERT_TRUE(m_files.GetSizeAndChecksum("a.txt", &size, &sum));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(sum, 0x123u);

    // Changed on disk: the cached pair answers until it is dropped.
    test::WriteFile(Game("a.txt"), std::string("hello!"));
    // The file now has 6 bytes, but the cached size 3 is still returned.
    ASSERT_TRUE(m_files.GetSizeAndChecksum("a.txt", &size, &sum));
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(m_files.VerifyFile("a.txt", 3, 0x123));
    m_files.ForgetChecksum("a.txt");
    ASSERT_TRUE(m_files.GetSizeAndChecksum("a.txt", &size, &sum));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(sum, FileChecksum(Bytes("hello!")));

    // A mismatch drops the pair, so the next check reads the file again.
    test::WriteFile(Game("a.txt"), std::string("xy"));
    // The cache holds the pair for "hello!", not 3/0x123, so this fails and drops it. The next
    // check then reads "xy" from disk.
    EXPECT_FALSE(m_files.VerifyFile("a.txt", 3, 0x123));
    EXPECT_TRUE(m_files.VerifyFile("a.txt", 2, FileChecksum(Bytes("xy"))));

    test::WriteFile(Game("empty"), std::string());
    ASSERT_TRUE(m_files.GetSizeAndChecksum("empty", &size, &sum));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(sum, 0u);
    // A missing file reports failure instead of a zero size.
    EXPECT_FALSE(m_files.GetSizeAndChecksum("missing", &size, &sum));
}

TEST_F(FileRegistryTest, CheckAndReportAnswersTheServerAndNeverLooksOutsideTheGameDirectory) {
    test::WriteFile(Game("a.txt"), std::string("abc"));
    std::filesystem::create_directory(Game("sub"));
    test::WriteFile(Game("sub/b.txt"), std::string("abc"));
    test::WriteFile(m_dir / "outside.txt", std::string("abc"));
    struct Case {
        const char* name;
        uint32_t size;
        uint32_t checksum;
        const char* reply;
    };
    const std::string outside = (m_dir.Path() / "outside.txt").string();
    // Only a plain name in the game directory gets FOK, echoing name, size and checksum. Wrong
    // size or checksum, a missing file, a subdirectory, a parent path and an absolute path all get
    // FR, even where a file with matching content exists.
    for (const Case& c : std::vector<Case>{
             {"a.txt", 3, 291, "FOK\ta.txt\t3\t291"},
             {"a.txt", 3, 290, "FR\ta.txt"},
             {"a.txt", 4, 291, "FR\ta.txt"},
             {"missing.txt", 0, 0, "FR\tmissing.txt"},
             {"sub/b.txt", 3, 291, "FR\tsub/b.txt"},
             {"../outside.txt", 3, 291, "FR\t../outside.txt"},
             {outside.c_str(), 3, 291, nullptr},
         }) {
        m_files.CheckAndReport(c.name, c.size, c.checksum);
        // The absolute path depends on the scratch directory, so its reply is built here; nullptr
        // marks that case.
        const std::string expected = c.reply != nullptr ? c.reply : "FR\t" + outside;
        EXPECT_EQ(m_host.Take(), Lines{expected}) << c.name;
    }
}

TEST_F(FileRegistryTest, PushedFileReplacesTheTargetOnlyWhenClosed) {
    test::WriteFile(Game("map.slb"), std::string("old"));
    uint32_t size = 0, sum = 0;
    // Caches the old pair, so the size of 9 read after the close shows the cache was dropped.
    ASSERT_TRUE(m_files.GetSizeAndChecksum("map.slb", &size, &sum));

    m_files.OpenForWrite("map.slb", "k1");
    m_files.WriteData("k1", Bytes("new "));
    m_files.WriteData("k1", Bytes("bytes"));
    // Data for a key that was never opened is discarded; the final content has no "lost" in it.
    m_files.WriteData("other", Bytes("lost"));
    EXPECT_EQ(Read("map.slb"), "old") << "nobody sees a half-received file";
    EXPECT_TRUE(m_files.IsReceiving("map.slb"));
    // Closing the key swaps the received bytes in and asks the host for exactly one rescan.
    m_files.CloseFile("k1");
    EXPECT_EQ(Read("map.slb"), "new bytes");
    EXPECT_EQ(m_host.rescans, 1);
    EXPECT_FALSE(m_files.IsReceiving("map.slb"));
    // The old pair went with the old file.
    ASSERT_TRUE(m_files.GetSizeAndChecksum("map.slb", &size, &sum));
    EXPECT_EQ(size, 9u);
    // Closing the same key again does nothing: no second rescan.
    m_files.CloseFile("k1");
    EXPECT_EQ(m_host.rescans, 1) << "a closed key is closed";
    EXPECT_EQ(Listing(), (std::vector<std::string>{"map.slb"})) << "no temporary file is left";
}

TEST_F(FileRegistryTest, NamesOutsideTheGameDirectoryAreNeverWritten) {
    // Parent references, subdirectories, absolute paths, "..", the empty name and a backslash are
    // all refused. Nothing is written, nothing is being received and no rescan is asked for.
    for (const std::string name : {"../evil.txt", "sub/evil.txt", "/tmp/evil.txt", "..", "", "a\\b"}) {
        m_files.OpenForWrite(name, "k");
        m_files.WriteData("k", Bytes("data"));
        m_files.CloseFile("k");
        EXPECT_FALSE(m_files.IsReceiving(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "evil.txt"));
    EXPECT_TRUE(Listing().empty());
    EXPECT_EQ(m_host.rescans, 0);
}

TEST_F(FileRegistryTest, OpeningAnOpenKeyCompletesTheFirstFile) {
    m_files.OpenForWrite("a.txt", "k");
    m_files.WriteData("k", Bytes("first"));
    // a.txt is already being received, so waiting for it sends no request to the server.
    m_files.WaitForFile("a.txt", Arrivals(&m_arrived, "w"));
    EXPECT_TRUE(m_host.Take().empty()) << "a.txt is on its way";
    // Reusing an open key first finishes the file open on it: a.txt is written and its waiter told
    // before b.txt starts.
    m_files.OpenForWrite("b.txt", "k");
    EXPECT_EQ(Read("a.txt"), "first");
    EXPECT_EQ(m_arrived, (std::vector<std::string>{"w:a.txt"}));
    m_files.WriteData("k", Bytes("second"));
    m_files.CloseFile("k");
    EXPECT_EQ(Read("b.txt"), "second");
    EXPECT_EQ(Read("a.txt"), "first");
}

TEST_F(FileRegistryTest, WaitsAskTheServerOnceAndAllAreToldInOrder) {
    int32_t first = 0, second = 0, other = 0;
    {
        // The registry keeps its own copies of the callbacks.
        Arrivals one(&m_arrived, "one");
        // The local is destroyed at the end of the block, yet "one:pic.jpg" is logged later, so
        // the registry uses its own copy.
        first = m_files.WaitForFile("pic.jpg", one);
    }
    second = m_files.WaitForFile("pic.jpg", Arrivals(&m_arrived, "two"));
    other = m_files.WaitForFile("other.jpg", Arrivals(&m_arrived, "other"));
    const int32_t cancelled = m_files.WaitForFile("pic.jpg", Arrivals(&m_arrived, "cancelled"));
    // One FR per name, in the order each name was first waited for; later waits for pic.jpg add
    // none.
    EXPECT_EQ(m_host.Take(), (Lines{"FR\tpic.jpg", "FR\tother.jpg"}));
    EXPECT_LT(first, second);
    // The cancelled wait is never called, so only "one" and "two" appear, in the order they were
    // registered.
    m_files.CancelWait(cancelled);

    m_files.OpenForWrite("pic.jpg", "p");
    m_files.CloseFile("p");
    EXPECT_EQ(m_arrived, (std::vector<std::string>{"one:pic.jpg", "two:pic.jpg"}));
    EXPECT_EQ(m_files.WaitCount(), 1u) << "only the wait for other.jpg is left";

    // Asked once per run: a new wait for the same name does not ask again.
    m_files.WaitForFile("pic.jpg", Arrivals(&m_arrived, "late"));
    EXPECT_TRUE(m_host.Take().empty());
    m_files.CancelWait(other);
}

TEST_F(FileRegistryTest, ACallbackMayCancelTheWaitsAfterIt) {
    class Canceller : public FileArrivalCallback {
    public:
        Canceller(FileRegistry* files, int32_t* victim, std::vector<std::string>* log)
            : m_files(files), m_victim(victim), m_log(log) {}
        void FileArrived(const std::string& name) override {
            m_log->push_back("canceller:" + name);
            // The id is read through the pointer at call time, so it sees the value assigned after
            // this callback was registered. The victim is removed before its turn and is never
            // called.
            m_files->CancelWait(*m_victim);
        }
        std::unique_ptr<FileArrivalCallback> Clone() const override {
            return std::make_unique<Canceller>(*this);
        }

    private:
        FileRegistry* m_files;
        int32_t* m_victim;
        std::vector<std::string>* m_log;
    };
    int32_t victim = 0;
    m_files.WaitForFile("x", Canceller(&m_files, &victim, &m_arrived));
    victim = m_files.WaitForFile("x", Arrivals(&m_arrived, "victim"));
    m_files.OpenForWrite("x", "k");
    m_files.CloseFile("k");
    EXPECT_EQ(m_arrived, (std::vector<std::string>{"canceller:x"}));
    EXPECT_EQ(m_files.WaitCount(), 0u);
}

TEST_F(FileRegistryTest, WaitIdsSkipZeroMinusOneAndIdsInUse) {
    m_files.SeedWaitIds(-2);
    EXPECT_EQ(m_files.WaitForFile("a", Arrivals(&m_arrived, "a")), -2);
    // After -2 comes 1: both -1 and 0 are skipped.
    EXPECT_EQ(m_files.WaitForFile("b", Arrivals(&m_arrived, "b")), 1);
    EXPECT_EQ(m_files.WaitForFile("c", Arrivals(&m_arrived, "c")), 2);
    // Back to ids still waiting: they are passed over.
    m_files.SeedWaitIds(-2);
    // Starting again from -2, the ids -2, 1 and 2 are still waiting and -1 and 0 are skipped, so 3
    // comes next.
    EXPECT_EQ(m_files.WaitForFile("d", Arrivals(&m_arrived, "d")), 3);
    m_files.SeedWaitIds(INT32_MAX);
    EXPECT_EQ(m_files.WaitForFile("e", Arrivals(&m_arrived, "e")), INT32_MAX);
    // The counter wraps from INT32_MAX to INT32_MIN.
    EXPECT_EQ(m_files.WaitForFile("f", Arrivals(&m_arrived, "f")), INT32_MIN);
    // A finished wait's id is not handed out again straight away.
    const int32_t done = m_files.WaitForFile("g", Arrivals(&m_arrived, "g"));
    m_files.CancelWait(done);
    // The cancelled id is free again, but the counter has moved past it, so it is not handed out
    // next.
    EXPECT_NE(m_files.WaitForFile("h", Arrivals(&m_arrived, "h")), done);
}

} // namespace
} // namespace vt2
