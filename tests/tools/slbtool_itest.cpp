/*
 * Integration tests that run slbtool as a child process through RunSlbtool and judge it only by
 * exit status, captured output and the files it writes. One test builds an archive from an empty
 * file, a 300000-byte binary and 5000 small files, verifies it and extracts it byte for byte. The
 * others check the exact list format, the messages for bad arguments and damaged archives, and
 * refusal of a member name that climbs out of the target directory. Each test works inside its own
 * TempDir objects.
 */
#include "framework/Archive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vt2 {
namespace {

// Path of the built tool, found beside the other test binaries in test::BinDir().
std::string Slbtool() {
    return test::BinDir() + "/slbtool";
}

// Puts the tool path in front of args and returns the exit status. When output is null, the
// program's output is collected into a local string and dropped, so callers pass a buffer only
// when they check messages.
int RunSlbtool(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::vector<std::string> argv = {Slbtool()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string ignored;
    return test::RunProgram(argv, output != nullptr ? output : &ignored);
}

TEST(SlbtoolTest, RoundTripOfEmptyBinaryAndFiveThousandFiles) {
    test::TempDir in, out;
    std::vector<std::string> files;
    // An empty member and a binary with a zero byte and a newline at 10 and 11 check that empty
    // data and embedded NUL and newline bytes survive the round trip.
    test::WriteFile(in / "zero.bin", std::vector<uint8_t>());
    files.push_back(in / "zero.bin");
    std::vector<uint8_t> binary = test::PatternBytes(300000, 7);
    binary[10] = 0;
    binary[11] = '\n';
    test::WriteFile(in / "Binary.DAT", binary);
    files.push_back(in / "Binary.DAT");
    // Sizes run from 0 to 96 bytes (i % 97) with a different seed per file; with the two files
    // above that makes 5002 members.
    for (int i = 0; i < 5000; ++i) {
        const std::string name = in / ("gen" + std::to_string(i) + ".txt");
        test::WriteFile(name, test::PatternBytes(static_cast<size_t>(i % 97), static_cast<uint32_t>(i)));
        files.push_back(name);
    }

    std::vector<std::string> args = {"create", out / "all.slb"};
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_EQ(RunSlbtool(args), 0);
    std::string listing;
    // The verify output is printed only when the assertion fails.
    ASSERT_EQ(RunSlbtool({"verify", out / "all.slb"}, &listing), 0) << listing;

    std::filesystem::create_directory(out.Path() / "x");
    std::string log;
    ASSERT_EQ(RunSlbtool({"extract", out / "all.slb", "-C", out / "x"}, &log), 0) << log;
    size_t extracted = 0;
    for (const auto& source : files) {
        const std::string name = std::filesystem::path(source).filename().string();
        // Each file is looked up by its bare name under x, because extract writes members directly
        // into the -C directory.
        ASSERT_EQ(test::ReadFile(out / ("x/" + name)), test::ReadFile(source)) << name;
        ++extracted;
    }
    EXPECT_EQ(extracted, 5002u);
    // Counting the directory's entries as well catches any extra files, which the per-name loop
    // would not see.
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(out.Path() / "x"),
                                                std::filesystem::directory_iterator())),
              5002u);

    // Named extraction ignores case, and reports names that are not there.
    std::filesystem::create_directory(out.Path() / "y");
    // Asking for BINARY.dat must find the member stored as Binary.DAT, and the file is written
    // under the stored spelling.
    EXPECT_EQ(RunSlbtool({"extract", out / "all.slb", "BINARY.dat", "-C", out / "y"}), 0);
    EXPECT_EQ(test::ReadFile(out / "y/Binary.DAT"), binary);
    // An unknown name must fail, and the name must appear in the output.
    EXPECT_NE(RunSlbtool({"extract", out / "all.slb", "nothere", "-C", out / "y"}, &log), 0);
    EXPECT_NE(log.find("nothere"), std::string::npos);
}

TEST(SlbtoolTest, ListShowsNamesOffsetsAndSizes) {
    test::TempDir dir;
    test::WriteFile(dir / "b.txt", std::string("hello"));
    test::WriteFile(dir / "a long name.jpeg", std::string("xy"));
    ASSERT_EQ(RunSlbtool({"create", dir / "t.slb", dir / "b.txt", dir / "a long name.jpeg"}), 0);
    std::string listing;
    // Members are listed in name order even though b.txt was given first. The offsets trace as 12
    // + 2 * 29 + 23 = 93 for the 2 bytes of the first member, then 93 + 2 = 95 for the 5 bytes of
    // b.txt; tabs separate the columns.
    ASSERT_EQ(RunSlbtool({"list", dir / "t.slb"}, &listing), 0);
    // 12-byte header, two 29-byte entries, names "a long name.jpeg\0b.txt\0" = 23 bytes.
    EXPECT_EQ(listing, "a long name.jpeg\tALONGN~1.JPE\t93\t2\n"
                       "b.txt\tB.TXT\t95\t5\n");
}

TEST(SlbtoolTest, ErrorsAreReportedWithNonZeroExit) {
    test::TempDir dir;
    test::WriteFile(dir / "a.txt", std::string("a"));
    test::WriteFile(dir / "junk.slb", std::string("this is not an archive"));
    // Cutting the last byte off a valid one-member archive leaves a member whose data runs past
    // the end of the file.
    ASSERT_EQ(RunSlbtool({"create", dir / "ok.slb", dir / "a.txt"}), 0);
    std::vector<uint8_t> truncated = test::ReadFile(dir / "ok.slb");
    truncated.pop_back();
    test::WriteFile(dir / "cut.slb", truncated);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case pairs arguments with text the output must contain. The duplicate case shows that
    // names differing only in case clash.
    const std::vector<Case> cases = {
        {{}, "usage"},
        {{"frobnicate"}, "unknown command"},
        {{"create", dir / "x.slb"}, "usage"},
        {{"create", dir / "x.slb", dir / "missing"}, "cannot read"},
        {{"create", dir / "x.slb", dir / "a.txt", dir / "A.TXT"}, "duplicate"},
        {{"list", dir / "missing.slb"}, "cannot open"},
        {{"list", dir / "junk.slb"}, "not an SLB2 archive"},
        {{"verify", dir / "cut.slb"}, "runs past the end"},
        {{"extract", dir / "cut.slb", "-C", dir.Path().string()}, "runs past the end"},
        {{"extract"}, "usage"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_NE(RunSlbtool(c.args, &output), 0) << c.message;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    // None of the failing create calls may leave an x.slb behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.slb"));
}

TEST(SlbtoolTest, ExtractRefusesMemberNamesThatArePaths) {
    test::TempDir dir;
    // Hand-made archive whose one member is called "../evil".
    const std::string name = "../evil";
    // A 12-byte header plus one 29-byte entry, zero-filled. The name goes at 41 and the data at 41
    // + 7 + 1 = 49, after the name and its terminator.
    std::vector<uint8_t> bytes(12 + 29, 0);
    std::memcpy(bytes.data(), "SLB2", 4);
    bytes[4] = 1;
    const uint32_t nameAt = 41, dataAt = nameAt + static_cast<uint32_t>(name.size()) + 1;
    // Both offsets fit in one byte, so only the low byte of each field is set. Entry byte 21 gets
    // 1, to go with the single '!' byte of data appended below.
    bytes[12] = static_cast<uint8_t>(nameAt);
    bytes[12 + 17] = static_cast<uint8_t>(dataAt);
    bytes[12 + 21] = 1;
    for (char c : name) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    bytes.push_back(0);
    bytes.push_back('!');
    test::WriteFile(dir / "evil.slb", bytes);
    std::filesystem::create_directory(dir.Path() / "out");
    std::string output;
    EXPECT_NE(RunSlbtool({"extract", dir / "evil.slb", "-C", dir / "out"}, &output), 0);
    EXPECT_NE(output.find("not a plain file name"), std::string::npos) << output;
    // Nothing may appear one level up beside out, and verify must reject the same name.
    EXPECT_FALSE(std::filesystem::exists(dir / "evil"));
    EXPECT_NE(RunSlbtool({"verify", dir / "evil.slb"}), 0);
}

} // namespace
} // namespace vt2
