// Signing in at vt2hubd --files when two game files are missing: the server
// checks them, the hub asks for both, the download pop-up shows the queue,
// both files arrive from the file server byte for byte, the hub server hears
// of each, and the pop-up hides and lets go of the file server.

#include "hub/download/DownloadClient.h"
#include "hub/views/DownloadPopup.h"
#include "tests/hub/views/HubScreenFixture.h"

#include <algorithm>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

class DownloadsTest : public test::HubScreenFixture {
protected:
    DownloadPopup* Popup() const { return Root() != nullptr ? DownloadPopup::Find(*Root()) : nullptr; }
    // The hub's download reports in the server's transcript (TABs as "\t").
    Lines Reports() const {
        Lines reports;
        for (const std::string& line : test::ReadLines(m_dir / "hubd.log")) {
            for (const char* tag : {" < DlD\\t", " < Dl?\\t", " < DlN\\t"}) {
                const size_t at = line.find(tag);
                if (at != std::string::npos) {
                    reports.push_back(line.substr(at + 3));
                }
            }
        }
        std::sort(reports.begin(), reports.end());
        return reports;
    }
};

TEST_F(DownloadsTest, TwoMissingFilesShowThePopupArriveAndHideIt) {
    const std::filesystem::path served = m_dir.Path() / "served";
    std::filesystem::create_directory(served);
    const std::vector<uint8_t> maps = test::PatternBytes(400000, 21);
    const std::vector<uint8_t> sounds = test::PatternBytes(250000, 22);
    test::WriteFile((served / "maps.slb").string(), maps);
    test::WriteFile((served / "sounds.slb").string(), sounds);
    // Both are too large to be pushed over the hub connection.
    test::HubServer server(m_dir, {}, {"--files", served.string(), "--file-port", "0", "--push-max", "4096"});
    ASSERT_FALSE(server.FilePort().empty()) << server.Output();
    test::WriteFile(m_dir / "vt2h.cfg", "fileserver=127.0.0.1:" + server.FilePort() + "\n");

    StartHub(server.Port(), "pilot");
    bool sawBoth = false;
    ASSERT_TRUE(PumpUntil([&] {
        DownloadPopup* popup = Popup();
        if (popup != nullptr && popup->IsShown() && popup->QueueText() == "2 files to download") {
            sawBoth = true;
        }
        return sawBoth && popup != nullptr && !popup->IsShown();
    })) << server.Log();
    EXPECT_EQ(test::ReadFile(m_dir / "maps.slb"), maps);
    EXPECT_EQ(test::ReadFile(m_dir / "sounds.slb"), sounds);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "DL" / "maps.slb"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "DL" / "sounds.slb"));
    EXPECT_EQ(m_views->Downloads().State(), DownloadClient::kIdle) << "the file server is let go";

    const auto sums = [](const std::vector<uint8_t>& bytes) {
        return std::to_string(bytes.size()) + "\\t" + std::to_string(FileChecksum(bytes));
    };
    const Lines expected = {"DlD\\tmaps.slb\\t" + sums(maps), "DlD\\tsounds.slb\\t" + sums(sounds),
                            "DlN\\tmaps.slb", "DlN\\tsounds.slb"};
    ASSERT_TRUE(PumpUntil([&] { return Reports().size() >= expected.size(); })) << server.Log();
    EXPECT_EQ(Reports(), expected);
}

} // namespace
} // namespace vt2
