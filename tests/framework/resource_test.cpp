/*
 * Exercises resource lookup over archive slots and directory slots. SetUp calls InitResources(4,
 * 4) and TearDown calls ShutdownResources around each test. Helpers write archives into a
 * temporary directory, either through WriteArchive or as raw bytes. Load returns a name's content,
 * or "<null code>" carrying ResourceError's code.
 */
#include "framework/Archive.h"
#include "framework/Resource.h"
#include "platform/Text.h"
#include "tests/framework/ArchiveBytes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::RawArchive;
using test::RawMember;

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitResources(4, 4)); }
    void TearDown() override { ShutdownResources(); }

    // Only each member's long name and bytes are set. It uses EXPECT rather than ASSERT because
    // the helper returns the path.
    std::string WriteArchiveFile(const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& members) {
        std::vector<ArchiveInput> inputs;
        for (const auto& [memberName, content] : members) {
            ArchiveInput in;
            in.longName = memberName;
            in.bytes = Bytes(content);
            inputs.push_back(std::move(in));
        }
        const std::string path = m_dir / name;
        std::string error;
        EXPECT_TRUE(WriteArchive(path, std::move(inputs), &error)) << error;
        return path;
    }

    std::string WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = m_dir / name;
        test::WriteFile(path, bytes);
        return path;
    }

    // The size starts at 12345 so that a size left unset would not match the bytes. Rendering null
    // with its code keeps a missing resource apart from an empty one.
    static std::string Load(const std::string& name) {
        uint32_t size = 12345;
        auto bytes = LoadResource(name, &size);
        if (!bytes) {
            return "<null " + std::to_string(ResourceError()) + ">";
        }
        EXPECT_EQ(size, bytes->size());
        return std::string(bytes->begin(), bytes->end());
    }

    test::TempDir m_dir;
};

TEST_F(ResourceTest, FindsMembersWithoutRegardToCaseAndKeepsArchiveUsableAfterClose) {
    const std::string path =
        WriteArchiveFile("a.slb", {{"helv11.fnt", "font"}, {"Dismissn.JPG", "picture"}, {"empty", ""}});
    ASSERT_EQ(OpenArchive(path), 0);

    EXPECT_EQ(Load("helv11.fnt"), "font");
    EXPECT_EQ(Load("HELV11.FNT"), "font");
    EXPECT_EQ(Load("dismissn.jpg"), "picture");
    EXPECT_EQ(Load("empty"), "");

    // The archive's own file comes back positioned at the member, and closing it
    // through CloseResource must leave it open for the next lookup.
    uint32_t size = 0;
    // The file belongs to the archive and is positioned at the member's first byte.
    std::FILE* file = OpenResource("DISMISSN.jpg", &size);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(size, 7u);
    // The buffer is zeroed and one byte longer than the member, so STREQ sees a terminated string.
    char buffer[8] = {};
    ASSERT_EQ(std::fread(buffer, 1, size, file), 7u);
    EXPECT_STREQ(buffer, "picture");
    CloseResource(file);
    EXPECT_EQ(Load("helv11.fnt"), "font");

    EXPECT_EQ(Load("helv12.fnt"), "<null -3>");
}

TEST_F(ResourceTest, LooseFileOverridesMemberAndMatchesWithoutRegardToCase) {
    const std::string path =
        WriteArchiveFile("a.slb", {{"HELV13.FNT", "archived"}, {"other.txt", "archived other"}});
    test::TempDir loose;
    test::WriteFile(loose / "helv13.fnt", std::string("loose"));
    test::ScopedCwd cwd(loose.Path());
    // The directory is added before the archive opens. Its helv13.fnt wins over the archive's
    // HELV13.FNT whichever case is asked for.
    ASSERT_EQ(AddCurrentDirectory(), 0);
    ASSERT_EQ(OpenArchive(path), 0);

    EXPECT_EQ(Load("HELV13.FNT"), "loose");
    EXPECT_EQ(Load("helv13.fnt"), "loose");
    EXPECT_EQ(Load("other.txt"), "archived other");

    // A file written after the directory was listed is still found by its exact name.
    test::WriteFile(loose / "late.dat", std::string("late"));
    EXPECT_EQ(Load("late.dat"), "late");
    // Later.dat asked for as later.dat is found only after RescanDirectory(0) relists directory
    // slot 0.
    test::WriteFile(loose / "Later.dat", std::string("later"));
    EXPECT_EQ(Load("later.dat"), "<null -3>");
    ASSERT_TRUE(RescanDirectory(0));
    EXPECT_EQ(Load("later.dat"), "later");
}

TEST_F(ResourceTest, NamesWithSeparatorsArePathsNeverMembers) {
    const std::string path = WriteArchiveFile("a.slb", {{"x.txt", "member"}});
    ASSERT_EQ(OpenArchive(path), 0);
    test::TempDir other;
    std::filesystem::create_directory(other.Path() / "sub");
    test::WriteFile(other / "sub/y.txt", std::string("path file"));
    test::ScopedCwd cwd(other.Path());

    // x.txt is a member, yet sub/x.txt and ./x.txt are not found. Slash, backslash and absolute
    // paths all reach the file on disk.
    EXPECT_EQ(Load("sub/x.txt"), "<null -3>");
    EXPECT_EQ(Load("./x.txt"), "<null -3>");
    EXPECT_EQ(Load("sub/y.txt"), "path file");
    EXPECT_EQ(Load("sub\\y.txt"), "path file");
    EXPECT_EQ(Load(other / "sub/y.txt"), "path file");
}

TEST_F(ResourceTest, SlotRules) {
    const std::string a = WriteArchiveFile("a.slb", {{"a", "1"}});
    ASSERT_EQ(OpenArchive(a), 0);
    // Reopening an open path gives -14 and leaves the slot taken, even when the file name is in
    // another case.
    EXPECT_EQ(OpenArchive(a), -1);
    EXPECT_EQ(ResourceError(), -14);
    std::string upper = a;
    upper.replace(upper.size() - 5, 5, "A.SLB");
    EXPECT_EQ(OpenArchive(upper), -1) << "same path without regard to case";
    EXPECT_EQ(ResourceError(), -14);
    EXPECT_TRUE(CloseArchive(0));
    EXPECT_EQ(OpenArchive(a), 0) << "a closed archive opens again";

    // Closing an empty slot gives -13, as does slot 99. Slot -1 is refused as well.
    EXPECT_FALSE(CloseArchive(3));
    EXPECT_EQ(ResourceError(), -13);
    EXPECT_FALSE(CloseArchive(-1));
    EXPECT_FALSE(CloseArchive(99));
    EXPECT_EQ(ResourceError(), -13);

    EXPECT_EQ(OpenArchive(m_dir / "missing.slb"), -1);
    EXPECT_EQ(ResourceError(), -10);

    // Slots 1 to 3 fill in order. A fifth archive finds no free slot and gets -6.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(OpenArchive(WriteArchiveFile("f" + std::to_string(i) + ".slb", {{"a", "1"}})), i);
    }
    EXPECT_EQ(OpenArchive(WriteArchiveFile("g.slb", {{"a", "1"}})), -1);
    EXPECT_EQ(ResourceError(), -6);
}

TEST_F(ResourceTest, DirectoryRules) {
    test::TempDir d1, d2, empty;
    test::WriteFile(d1 / "x", std::string("x"));
    test::WriteFile(d2 / "y", std::string("y"));
    ASSERT_EQ(AddDirectory(d1.Path().string()), 0);
    // An added directory gives -15. One with no files gives -8 and takes no slot, which is why d2
    // gets slot 1.
    EXPECT_EQ(AddDirectory(d1.Path().string()), -1);
    EXPECT_EQ(ResourceError(), -15);
    EXPECT_EQ(AddDirectory(empty.Path().string()), -1);
    EXPECT_EQ(ResourceError(), -8);
    ASSERT_EQ(AddDirectory(d2.Path().string()), 1);
    // Directory lookups ignore case. Once slot 0 closes, its file is gone, and closing it again
    // fails.
    EXPECT_EQ(Load("X"), "x");
    EXPECT_EQ(Load("y"), "y");
    EXPECT_TRUE(CloseDirectory(0));
    EXPECT_EQ(Load("x"), "<null -3>");
    EXPECT_FALSE(CloseDirectory(0));

    // With a single directory slot, d1 takes slot 0 and adding d2 fails with -7.
    ASSERT_TRUE(InitResources(1, 1));
    ASSERT_EQ(AddDirectory(d1.Path().string()), 0);
    EXPECT_EQ(AddDirectory(d2.Path().string()), -1);
    EXPECT_EQ(ResourceError(), -7);
}

TEST_F(ResourceTest, ZeroMembersOpensAndFindsNothing) {
    ASSERT_EQ(OpenArchive(WriteArchiveFile("z.slb", {})), 0);
    EXPECT_EQ(Load("anything"), "<null -3>");
}

// Damaged archives fail to open with the right code, never occupy a slot and
// never make the reader allocate more than the file holds.
TEST_F(ResourceTest, DamagedArchivesAreRefused) {
    // Each case below is either hand-made bytes or a copy of good with one field changed.
    const RawArchive good = RawArchive::Make({{"alpha", Bytes("AAAA")}, {"beta", Bytes("BB")}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int code;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, int code, auto mutate) {
        RawArchive a = good;
        mutate(a);
        cases.push_back({what, a.bytes, code});
    };
    // Cases that run out of bytes expect -2, including counts and offsets that point past the end.
    // Layouts that are present but inconsistent expect -11.
    cases.push_back({"empty file", {}, -2});
    cases.push_back({"three bytes", Bytes("SLB"), -2});
    cases.push_back({"wrong magic", Bytes("SLB1\0\0\0\0\0\0\0\0"), -11});
    cases.push_back({"magic only", Bytes("SLB2"), -2});
    with("count larger than the file", -2, [](RawArchive& a) { a.SetCount(0x7fffffff); });
    with("count one too many", -2, [](RawArchive& a) { a.SetCount(3); });
    with("directory cut short", -2, [](RawArchive& a) { a.bytes.resize(12 + 29 + 10); });
    with("names block cut short", -2, [](RawArchive& a) { a.bytes.resize(a.namesStart + 3); });
    with("huge names block", -2, [](RawArchive& a) { a.SetDataOffset(0, 0xfffffff0u); });
    with("data before names", -11, [](RawArchive& a) { a.SetDataOffset(0, 4); });
    with("name offset past the block", -11,
         [](RawArchive& a) { a.SetNameOffset(1, static_cast<uint32_t>(a.dataStart + 2)); });
    with("name offset before the block", -11, [](RawArchive& a) { a.SetNameOffset(1, 5); });
    with("names without a final zero", -11, [](RawArchive& a) { a.bytes[a.dataStart - 1] = 'x'; });

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteRaw("bad.slb", c.bytes);
        EXPECT_EQ(OpenArchive(path), -1);
        EXPECT_EQ(ResourceError(), c.code);
        // The slot stayed free: the same path opens once it is made good.
        test::WriteFile(path, good.bytes);
        ASSERT_EQ(OpenArchive(path), 0);
        EXPECT_EQ(Load("beta"), "BB");
        // Closing frees slot 0, so each case starts with every archive slot empty.
        ASSERT_TRUE(CloseArchive(0));
    }
}

TEST_F(ResourceTest, MemberRunningPastTheEndIsAShortRead) {
    RawArchive a = RawArchive::Make({{"alpha", Bytes("AAAA")}, {"beta", Bytes("BB")}});
    // With beta's size far past the file, the archive still opens. Only reading beta fails, with
    // -2, and alpha still loads.
    a.SetSize(1, 0xfffffff0u);
    ASSERT_EQ(OpenArchive(WriteRaw("short.slb", a.bytes)), 0);
    EXPECT_EQ(Load("beta"), "<null -2>");
    EXPECT_EQ(Load("alpha"), "AAAA");
    a.SetDataOffset(1, 0xffffff00u);
    a.SetSize(1, 2);
    // short.slb still holds slot 0, so far.slb takes slot 1. Closing slot 0 makes the lookup of
    // beta reach far.slb, whose data offset lies past its file.
    ASSERT_EQ(OpenArchive(WriteRaw("far.slb", a.bytes)), 1);
    ASSERT_TRUE(CloseArchive(0));
    EXPECT_EQ(Load("beta"), "<null -2>");
}

TEST_F(ResourceTest, UnsortedDirectoryIsSortedOnOpen) {
    RawArchive a = RawArchive::Make({{"zeta", Bytes("z")}, {"Alpha", Bytes("a")}, {"mu", Bytes("m")}});
    // The members are written out of order and in mixed case, yet each is found by a name in any
    // case.
    ASSERT_EQ(OpenArchive(WriteRaw("u.slb", a.bytes)), 0);
    EXPECT_EQ(Load("ALPHA"), "a");
    EXPECT_EQ(Load("Mu"), "m");
    EXPECT_EQ(Load("zeta"), "z");
}

TEST(ArchiveWriterTest, ShortNamesAreUniqueUpperCaseEightThree) {
    const std::vector<std::string> names = {
        "helv11.fnt", "HELV11.FNT.bak", "a very long name.jpeg", "a very long name.jpg", "noext", "x.y.z",
        ".hidden",    "playup.jpg"};
    // Only three results are fixed exactly. For every name the loop checks at most 8 characters
    // before the first dot, at most 3 after it, and upper case, and the sorted copy checks that no
    // two repeat.
    const auto shorts = MakeShortNames(names);
    ASSERT_EQ(shorts.size(), names.size());
    EXPECT_EQ(shorts[0], "HELV11.FNT");
    EXPECT_EQ(shorts[4], "NOEXT");
    EXPECT_EQ(shorts[7], "PLAYUP.JPG");
    std::vector<std::string> sorted = shorts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "short names repeat";
    for (const auto& s : shorts) {
        const size_t dot = s.find('.');
        EXPECT_LE(s.substr(0, dot).size(), 8u) << s;
        if (dot != std::string::npos) {
            EXPECT_LE(s.size() - dot - 1, 3u) << s;
        }
        EXPECT_EQ(s, ToUpperAscii(s));
    }
}

TEST(ArchiveWriterTest, RefusesDuplicatesAndPaths) {
    test::TempDir dir;
    std::string error;
    // Names that differ only in case count as duplicates, and the error text says so.
    std::vector<ArchiveInput> dup(2);
    dup[0].longName = "same.txt";
    dup[1].longName = "SAME.TXT";
    EXPECT_FALSE(WriteArchive(dir / "d.slb", dup, &error));
    EXPECT_NE(error.find("duplicate"), std::string::npos);
    std::vector<ArchiveInput> path(1);
    // A long name with a separator is refused before any file is written.
    path[0].longName = "a/b";
    EXPECT_FALSE(WriteArchive(dir / "p.slb", path, &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "p.slb"));
}

} // namespace
} // namespace vt2
