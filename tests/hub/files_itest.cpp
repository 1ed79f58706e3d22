// vt2h as a whole program getting its game files from vt2hubd: the server's
// checks at sign-in are answered file by file, small files come pushed over
// the hub connection, large ones through the file server, and every file
// ends up byte for byte as the server has it.

#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

uint32_t Checksum(const std::vector<uint8_t>& bytes) {
    uint32_t value = 0;
    for (uint8_t b : bytes) {
        value = ((value << 1) | (value >> 31)) ^ b;
    }
    return value;
}

std::string Sums(const std::vector<uint8_t>& bytes) {
    // Escaped TAB, as the server's log writes it.
    return std::to_string(bytes.size()) + "\\t" + std::to_string(Checksum(bytes));
}

TEST(HubFilesTest, MissingAndStaleFilesArriveAndCurrentOnesAreConfirmed) {
    test::TempDir root;
    const std::filesystem::path game = root.Path() / "game";
    const std::filesystem::path served = root.Path() / "served";
    std::filesystem::create_directory(game);
    std::filesystem::create_directory(served);

    const std::vector<uint8_t> current = test::PatternBytes(1000, 1);
    const std::vector<uint8_t> stale = test::PatternBytes(1500, 2);
    const std::vector<uint8_t> fresh = test::PatternBytes(3000, 3);
    const std::vector<uint8_t> big = test::PatternBytes(600000, 4);
    const std::vector<uint8_t> bigSame = test::PatternBytes(9000, 5);
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::vector<uint8_t>>>{{"current.txt", current},
                                                                   {"stale.txt", stale},
                                                                   {"new.txt", fresh},
                                                                   {"big.bin", big},
                                                                   {"same.bin", bigSame}}) {
        test::WriteFile((served / name).string(), bytes);
    }
    test::WriteFile((game / "current.txt").string(), current);
    test::WriteFile((game / "same.bin").string(), bigSame);
    // stale.txt differs from the served copy in content and in size, which lets the wait below
    // tell when it has been replaced.
    test::WriteFile((game / "stale.txt").string(), std::string("an older version"));

    // Files over 4 KiB go through the file server.
    test::HubServer server(root, std::string(),
                           {"--files", served.string(), "--file-port", "0", "--push-max", "4096"});
    ASSERT_FALSE(server.FilePort().empty()) << server.Output();
    // Tells vt2h where the file server listens.
    test::WriteFile((game / "vt2h.cfg").string(), "fileserver=127.0.0.1:" + server.FilePort() + "\n");
    for (const char* name : {"vt2h.slb", "fonts.slb", "vtopt.slb", "vidcards.dat"}) {
        std::filesystem::create_symlink(std::string(VT2_DATA_DIR) + "/" + name, game / name);
    }
    // The input script only waits, which keeps the hub running while the files arrive.
    test::WriteFile((game / "input.txt").string(), std::string("wait 60000\n"));
    test::Child hub({test::BinDir() + "/vt2h", "/H=127.0.0.1", "/P=" + server.Port(), "/K=pilot"},
                    game.string(),
                    {{"VT2_VIDEO", "headless"},
                     {"VT2_OPEN_PAUSE_MS", "0"},
                     {"VT2_REGISTRY", (root.Path() / "registry").string()},
                     {"VT2_SCRIPT", (game / "input.txt").string()}},
                    (root.Path() / "vt2h.out").string());

    // The hub's file messages, as the server's transcript shows them.
    const auto fileMessages = [&] {
        Lines lines;
        for (const std::string& line : test::ReadLines((root.Path() / "hubd.log").string())) {
            for (const char* tag : {"FOK", "FR", "DlD", "DlN", "Dl?"}) {
                const std::string marker = std::string(" < ") + tag + "\\t";
                const size_t at = line.find(marker);
                // Only lines that carry " hub#" come from the hub's connection; at + 3 drops the "
                // < " before the tag.
                if (at != std::string::npos && line.find(" hub#") != std::string::npos) {
                    lines.push_back(line.substr(at + 3));
                }
            }
        }
        // Sorted, so the comparison does not depend on the order in which the files were handled.
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // big.bin is first reported missing (DlN) and then done (DlD). same.bin already matches.
    // current.txt is confirmed with FOK, and the two small files that need replacing are asked for
    // with FR.
    const Lines expected = {
        "DlD\\tbig.bin\\t" + Sums(big),
        "DlD\\tsame.bin\\t" + Sums(bigSame),
        "DlN\\tbig.bin",
        "FOK\\tcurrent.txt\\t" + Sums(current),
        "FR\\tnew.txt",
        "FR\\tstale.txt",
    };
    const auto arrived = [&] {
        // The error code turns a file that does not exist yet into a failed comparison instead of
        // an exception.
        std::error_code ec;
        return fileMessages().size() >= expected.size() &&
               std::filesystem::file_size(game / "new.txt", ec) == fresh.size() &&
               std::filesystem::file_size(game / "stale.txt", ec) == stale.size();
    };
    // Polls for at most 600 rounds of 50 ms, 30 seconds in all.
    for (int i = 0; i < 600 && !arrived(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(fileMessages(), expected) << server.Log();
    EXPECT_EQ(test::ReadFile((game / "new.txt").string()), fresh);
    EXPECT_EQ(test::ReadFile((game / "stale.txt").string()), stale);
    EXPECT_EQ(test::ReadFile((game / "big.bin").string()), big);
    EXPECT_EQ(test::ReadFile((game / "current.txt").string()), current);
    EXPECT_FALSE(std::filesystem::exists(game / "DL" / "big.bin")) << "the partial copy went once expanded";
}

} // namespace
} // namespace vt2
