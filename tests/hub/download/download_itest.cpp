// The download client against vt2hubd's file server, serving the files of a
// scratch directory on loopback: fresh and resumed downloads, a stream that
// does not expand, refused names and files the server does not have.

#include "tests/hub/HubProcess.h"
#include "tests/hub/download/DownloadTesting.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace vt2 {
namespace {

using test::Lines;

// Runs the download client against a real vt2hubd that serves a scratch directory over loopback:
// fresh downloads, a paused and resumed download, a resumed stream that fails to expand, refused
// names, a file the server lacks and an unreachable server. SetUp starts the server with file port
// 0, reads back the port it reports and points the client at it. Serve puts files where the server
// reads them. DownloadPartly uses the reporter's pauseAt to stop a transfer midway. Requests and
// LogHas read hubd.log to see what went over the wire. Compressible repeats a 37-character
// literal, newline included, so i % 37 never reaches the terminating zero.
std::vector<uint8_t> Compressible(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>("Vantor 2 game data, line after line.\n"[i % 37]);
    }
    return bytes;
}

class DownloadServerTest : public test::DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        m_server = std::make_unique<test::HubServer>(
            m_root, std::string(),
            std::vector<std::string>{"--files", m_served.string(), "--file-port", "0"});
        // Stops the fixture with the server's output when no file port was reported, so no test
        // runs against a server that is not listening.
        ASSERT_FALSE(m_server->FilePort().empty()) << m_server->Output();
        m_client.SetEndpoint("tcp://127.0.0.1:" + m_server->FilePort());
    }
    void TearDown() override {
        // The fixture is torn down first; the server process is stopped only afterwards.
        DownloadFixture::TearDown();
        m_server.reset();
    }

    void Serve(const std::string& name, const std::vector<uint8_t>& bytes) {
        test::WriteFile((m_served / name).string(), bytes);
    }
    // The requests the file server received, in order (TABs as the log shows them: \t).
    Lines Requests() const {
        Lines requests;
        // The log writes TABs as the two characters backslash and t, hence the escaped marker; at
        // + 3 skips " < ", so "... < D\ttext.dat\t0\t0" yields "D\ttext.dat\t0\t0".
        for (const std::string& line : test::ReadLines(m_root / "hubd.log")) {
            const size_t at = line.find(" < D\\t");
            if (at != std::string::npos) {
                requests.push_back(line.substr(at + 3));
            }
        }
        return requests;
    }
    bool LogHas(const std::string& text) const {
        return test::ReadText(m_root / "hubd.log").find(text) != std::string::npos;
    }
    // Real TABs here, unlike the log: these lines are compared with what the host was given, as
    // tag, name, byte count and FileChecksum of the expanded file.
    static std::string Report(const char* tag, const std::string& name, const std::vector<uint8_t>& bytes) {
        return std::string(tag) + "\t" + name + "\t" + std::to_string(bytes.size()) + "\t" +
               std::to_string(FileChecksum(bytes));
    }
    // Pauses the download of name once pauseAt bytes of the compressed form
    // are in; returns the partial copy's size.
    uint64_t DownloadPartly(const std::string& name, uint64_t pauseAt) {
        // Set before Enqueue so that the reporter pauses during this transfer's progress, and
        // cleared before the resume so that the resumed transfer runs to its end.
        m_reporter.pauseAt = pauseAt;
        m_client.Enqueue(name, name);
        EXPECT_TRUE(RunUntil([&] { return m_client.IsPaused(); }));
        m_reporter.pauseAt = 0;
        EXPECT_EQ(m_client.State(), DownloadClient::kIdle);
        EXPECT_EQ(m_client.QueueLength(), 1u) << "the entry waits for the resume";
        // The partial copy lives under DL/ in the game directory, under the same name.
        return std::filesystem::file_size(Game("DL/" + name));
    }

    // Built when the fixture is constructed, from the base fixture's m_root, so SetUp can already
    // pass it to the server with --files.
    std::filesystem::path m_served = MakeDir(m_root, "served");
    std::unique_ptr<test::HubServer> m_server;
};

TEST_F(DownloadServerTest, FreshDownloadsEndByteExactOneAfterTheOther) {
    const std::vector<uint8_t> text = Compressible(300000);
    const std::vector<uint8_t> noise = test::PatternBytes(200000, 7);
    Serve("text.dat", text);
    Serve("noise.dat", noise);
    m_client.Enqueue("text.dat", "text.dat");
    m_client.Enqueue("noise.dat", "noise.dat");
    ASSERT_TRUE(RunUntilIdle()) << m_reporter.calls.size();

    EXPECT_EQ(GameFile("text.dat"), text);
    EXPECT_EQ(GameFile("noise.dat"), noise);
    // Size 0 and checksum 0 in a request mean there is no partial copy to continue from.
    EXPECT_EQ(Requests(), (Lines{"D\\ttext.dat\\t0\\t0", "D\\tnoise.dat\\t0\\t0"})) << "nothing to resume";
    EXPECT_EQ(m_host.Take(), (Lines{Report("DlD", "text.dat", text), Report("DlD", "noise.dat", noise)}));
    // DL itself stays after a download; only its contents are removed.
    EXPECT_EQ(Listing(), (Lines{"DL", "noise.dat", "text.dat"})) << "partial copies go once expanded";
    EXPECT_EQ(m_client.Greeting(), "vt2hubd file server");
    EXPECT_EQ(m_host.rescans, 2) << "the resource lookup learns of each file";
}

TEST_F(DownloadServerTest, PausedDownloadResumesWithThePartialSizeAndChecksum) {
    // Noise of 3 MiB barely compresses, so a pause after 1 MiB of the compressed stream leaves
    // well over half still to come.
    const std::vector<uint8_t> noise = test::PatternBytes(3u << 20, 11);
    Serve("maps.slb", noise);
    const uint64_t partial = DownloadPartly("maps.slb", 1u << 20);
    const std::vector<uint8_t> prefix = GameFile("DL/maps.slb");
    ASSERT_GT(partial, 0u);
    EXPECT_FALSE(GameHas("maps.slb"));

    m_client.Resume();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(GameFile("maps.slb"), noise);
    const std::string resume =
        "D\\tmaps.slb\\t" + std::to_string(partial) + "\\t" + std::to_string(FileChecksum(prefix));
    EXPECT_EQ(Requests(), (Lines{"D\\tmaps.slb\\t0\\t0", resume}));
    // The server's S reply starts at the partial copy's size, so only the remainder was sent.
    EXPECT_TRUE(LogHas("> S\\t" + std::to_string(partial) + "\\t")) << "the server resumed there";
    EXPECT_EQ(m_host.Take(), (Lines{Report("DlD", "maps.slb", noise)}));
}

TEST_F(DownloadServerTest, StreamThatDoesNotExpandFailsKeepsTheOldFileAndIsOfferedAgain) {
    const std::vector<uint8_t> noise = test::PatternBytes(3u << 20, 5);
    Serve("maps.slb", noise);
    test::WriteFile(Game("maps.slb"), std::string("the old version"));
    const uint64_t partial = DownloadPartly("maps.slb", 1u << 20);

    // Two equal changes 32 bytes apart leave the size and the checksum as
    // they were: the server resumes after a prefix that is not its own.
    std::vector<uint8_t> spoiled = GameFile("DL/maps.slb");
    // Under a checksum that rotates 32 bits by one bit per byte, a change 32 bytes later lands on
    // the same bits after 32 more rotations, so two equal XORs cancel out; the assertion checks
    // that premise.
    spoiled[partial / 2] ^= 0x5A;
    spoiled[partial / 2 + 32] ^= 0x5A;
    ASSERT_EQ(FileChecksum(spoiled), FileChecksum(GameFile("DL/maps.slb")));
    test::WriteFile(Game("DL/maps.slb"), spoiled);

    m_client.Resume();
    ASSERT_TRUE(RunUntilIdle());
    // Failure reaches the host as "Dl?" with the name alone and no sums.
    EXPECT_EQ(m_host.Take(), (Lines{"Dl?\tmaps.slb"}));
    EXPECT_NE(std::find(m_reporter.calls.begin(), m_reporter.calls.end(), "failed:maps.slb"),
              m_reporter.calls.end());
    const std::vector<uint8_t> old = GameFile("maps.slb");
    EXPECT_EQ(std::string(old.begin(), old.end()), "the old version");
    EXPECT_GT(std::filesystem::file_size(Game("DL/maps.slb")), partial) << "the whole stream stays for later";
    EXPECT_EQ(Listing(), (Lines{"DL", "DL/maps.slb", "maps.slb"})) << "no temporary file is left";

    // Offered again, the complete but useless copy makes the server start over.
    const std::vector<uint8_t> whole = GameFile("DL/maps.slb");
    // The request now offers the complete, spoiled stream; the server's "S\t0" reply makes the
    // client start over, and the fresh stream expands to the served bytes.
    m_client.Enqueue("maps.slb", "maps.slb");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Requests().back(),
              "D\\tmaps.slb\\t" + std::to_string(whole.size()) + "\\t" + std::to_string(FileChecksum(whole)));
    EXPECT_TRUE(LogHas("> S\\t0\\t"));
    EXPECT_EQ(GameFile("maps.slb"), noise);
}

TEST_F(DownloadServerTest, RefusedNamesAndMissingFilesFailAndTheQueueMovesOn) {
    const std::vector<uint8_t> text = Compressible(5000);
    Serve("good.txt", text);
    // The host reports each failed entry under the first argument; none of the first four names is
    // sent to the server, while gone.txt is sent and refused.
    m_client.Enqueue("../evil.txt", "good.txt");
    m_client.Enqueue("good.txt", "../good.txt");
    m_client.Enqueue("/tmp/evil.txt", "/tmp/evil.txt");
    m_client.Enqueue("sub/x.txt", "x.txt");
    m_client.Enqueue("gone.txt", "gone.txt");
    m_client.Enqueue("good.txt", "good.txt");
    ASSERT_TRUE(RunUntilIdle());

    EXPECT_EQ(m_host.Take(), (Lines{"Dl?\t../evil.txt", "Dl?\tgood.txt", "Dl?\t/tmp/evil.txt",
                                    "Dl?\tsub/x.txt", "Dl?\tgone.txt", Report("DlD", "good.txt", text)}));
    EXPECT_EQ(Requests(), (Lines{"D\\tgone.txt\\t0\\t0", "D\\tgood.txt\\t0\\t0"}))
        << "refused names never go out";
    EXPECT_NE(
        std::find(m_reporter.calls.begin(), m_reporter.calls.end(), "status:Unable to open download file"),
        m_reporter.calls.end());
    EXPECT_NE(std::find(m_reporter.calls.begin(), m_reporter.calls.end(), "status:No such file: gone.txt"),
              m_reporter.calls.end());
    EXPECT_EQ(GameFile("good.txt"), text);
    EXPECT_FALSE(std::filesystem::exists(m_root / "evil.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil.txt"));
    // Only the (empty) partial copy of the file the server does not have is left.
    EXPECT_EQ(Listing(), (Lines{"DL", "DL/gone.txt", "good.txt"}));
}

TEST_F(DownloadServerTest, UnreachableServerKeepsTheQueueForARetry) {
    // With the server gone, Enqueue tries to connect at once and fails before returning, so the
    // reporter already holds the failure.
    m_server.reset();
    m_client.Enqueue("a.txt", "a.txt");
    EXPECT_EQ(m_reporter.calls, (Lines{"connect failed"}));
    EXPECT_EQ(m_client.QueueLength(), 1u);
    EXPECT_EQ(m_client.State(), DownloadClient::kIdle);
    EXPECT_TRUE(m_host.Take().empty()) << "nothing is reported to the hub server";
}

} // namespace
} // namespace vt2
