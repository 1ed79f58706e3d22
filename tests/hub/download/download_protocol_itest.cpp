// The download client's side of the file server protocol, byte for byte,
// against a loopback peer that sends exactly what each case needs: refused
// replies and their codes, data followed by more lines in the same read,
// streams cut anywhere, refusals, and data that does not expand.

#include "tests/hub/download/DownloadTesting.h"
#include "tests/hub/protocol/LoopbackServer.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace vt2 {
namespace {

using test::Lines;

// Checks the client's side of the file server protocol byte for byte against a LoopbackServer that
// sends exactly the bytes each case scripts. Exchange sends those bytes, polls the network until
// the client falls quiet, then returns the lines the client wrote back. Begin enqueues a file,
// accepts the connection and greets it, which yields the request line. Listen puts a new peer on a
// new endpoint for each reconnect. Gzip deflates at best compression inside a gzip header and
// trailer (windowBits 15 + 16), Text builds compressible lowercase letters, and Request builds the
// request line the client should send for a given partial copy.
std::string Gzip(const std::vector<uint8_t>& bytes) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound covers the worst case for the whole input in a single Z_FINISH call; the 64
    // bytes are extra room.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // One call has to finish the stream, and the room reserved above makes that possible.
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> Text(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // Letters only, stepping 7 through the alphabet with an extra step every 13 bytes: i = 0
        // gives 'a', i = 1 gives 'h', and i = 13 gives (91 + 1) % 26 = 14, 'o'.
        bytes[i] = static_cast<uint8_t>('a' + (i * 7 + i / 13) % 26);
    }
    return bytes;
}

std::string Request(const std::string& name, const std::string& partial) {
    return "D\t" + name + "\t" + std::to_string(partial.size()) + "\t" +
           std::to_string(FileChecksum(reinterpret_cast<const uint8_t*>(partial.data()), partial.size()));
}

class DownloadProtocolTest : public test::DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        Listen();
    }

    // A fresh peer for the next connection.
    void Listen() {
        m_server = std::make_unique<test::LoopbackServer>();
        m_client.SetEndpoint(m_server->Endpoint());
    }
    // Lets the client read what the peer sent, then returns what it answered.
    Lines Exchange(const std::string& bytes) {
        m_server->Send(bytes);
        Poll();
        return m_server->Lines(50);
    }
    void Poll() {
        // Each round waits up to 50 ms for activity and stops at the first quiet wait, so the loop
        // ends soon after the client stops reacting and never runs past 100 rounds.
        for (int i = 0; i < 100 && NetWaitForActivity(50) > 0; ++i) {
            NetPoll();
        }
    }
    // Enqueues and connects; the peer greets; returns the request line.
    std::string Begin(const std::string& name) {
        m_client.Enqueue(name, name);
        EXPECT_TRUE(m_server->Accept());
        EXPECT_EQ(m_client.State(), DownloadClient::kAwaitingGreeting);
        const Lines lines = Exchange("OK\tready\n");
        // Any other count becomes a marker such as "(2 lines)", so a failed comparison shows how
        // many lines came back.
        return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
    }
    std::string Partial(const std::string& name) const {
        const std::vector<uint8_t> bytes = test::ReadFile(Game("DL/" + name));
        return std::string(bytes.begin(), bytes.end());
    }

    std::unique_ptr<test::LoopbackServer> m_server;
};

TEST_F(DownloadProtocolTest, RefusedRepliesAreAnsweredWithTheirCodesAndTheDownloadGoesOn) {
    m_client.Enqueue("a.dat", "a.dat");
    ASSERT_TRUE(m_server->Accept());
    const std::string longLine(3000, 'x');
    // Waiting for the greeting.
    struct Step {
        std::string reply;
        Lines answer;
    };
    // Each bad reply gets "?" with a code and leaves the client still waiting for a greeting. An
    // OK with the wrong number of fields gets 1. An S reply gets 2. An unknown, empty or lowercase
    // line gets 3. The 3000-byte line gets 4, while a line of 1024 bytes is still read as a line
    // and gets 3.
    for (const Step& step : std::vector<Step>{
             {"OK\n", {"?\t1"}},
             {"S\t0\t5\n", {"?\t2"}},
             {"HELLO\n", {"?\t3"}},
             {"\n", {"?\t3"}},
             {"ok\tready\n", {"?\t3"}},
             {longLine + "\n", {"?\t4"}},
             {longLine.substr(0, 1024) + "\n", {"?\t3"}},
             {"OK\tready\textra\n", {"?\t1"}},
         }) {
        EXPECT_EQ(Exchange(step.reply), step.answer) << step.reply.substr(0, 20);
        EXPECT_EQ(m_client.State(), DownloadClient::kAwaitingGreeting);
    }
    // The first well-formed greeting, OK and one field, triggers the request; that field is kept
    // as the greeting text.
    EXPECT_EQ(Exchange("OK\tready\n"), (Lines{"D\ta.dat\t0\t0"}));
    EXPECT_EQ(m_client.Greeting(), "ready");
    // Request sent: starts that are not unsigned decimals within 32 bits, or
    // that leave a gap after the partial copy, are refused.
    for (const Step& step : std::vector<Step>{
             {"S\t-1\t5\n", {"?\t2"}},
             {"S\t+0\t5\n", {"?\t2"}},
             {"S\t0\t4294967296\n", {"?\t2"}},
             {"S\t4294967295\t1\n", {"?\t2"}},
             {"S\t1\t5\n", {"?\t2"}},
             {"S\t0\n", {"?\t2"}},
             {"S\t0\t5\t5\n", {"?\t2"}},
             {"OK\ta\tb\n", {"?\t1"}},
         }) {
        EXPECT_EQ(Exchange(step.reply), step.answer) << step.reply;
        EXPECT_EQ(m_client.State(), DownloadClient::kRequestSent);
    }
    const std::vector<uint8_t> data = Text(1000);
    const std::string gz = Gzip(data);
    // A valid reply writes the expanded file and draws no answer; the client then waits for the
    // server's next line.
    EXPECT_TRUE(Exchange("S\t0\t" + std::to_string(gz.size()) + "\n" + gz).empty());
    EXPECT_EQ(GameFile("a.dat"), data);
    EXPECT_EQ(m_client.State(), DownloadClient::kFileFinished);
    EXPECT_EQ(Exchange("S\t0\t5\n"), (Lines{"?\t2"})) << "no request is outstanding";
    // The server's OK with nothing left in the queue makes the client close the connection.
    Exchange("OK\n");
    EXPECT_EQ(m_client.State(), DownloadClient::kIdle) << "nothing more to fetch: the client hangs up";
    EXPECT_TRUE(m_server->PeerClosed());
}

TEST_F(DownloadProtocolTest, DataEndsWhereTheServerSaidAndWhatFollowsIsReadAsLines) {
    const std::vector<uint8_t> data = Text(20000);
    const std::string gz = Gzip(data);
    // A partial copy of all but the last 50 bytes: the request offers it and
    // the reply continues it.
    std::filesystem::create_directory(Game("DL"));
    // The stored copy is everything but the last 50 compressed bytes, so the request offers
    // exactly that length and its checksum.
    test::WriteFile(Game("DL/b.dat"), gz.substr(0, gz.size() - 50));
    EXPECT_EQ(Begin("b.dat"), Request("b.dat", gz.substr(0, gz.size() - 50)));
    // Everything in one read: the last 50 bytes, a line the client does not
    // know, and the server's next OK.
    const Lines answer =
        Exchange("S\t" + std::to_string(gz.size() - 50) + "\t50\n" + gz.substr(gz.size() - 50) + "XYZ\nOK\n");
    EXPECT_EQ(answer, (Lines{"?\t3"}));
    EXPECT_EQ(GameFile("b.dat"), data);
    EXPECT_FALSE(GameHas("DL/b.dat"));
    EXPECT_EQ(m_host.Take(), (Lines{"DlD\tb.dat\t20000\t" + std::to_string(FileChecksum(data))}));
    EXPECT_EQ(m_client.State(), DownloadClient::kIdle);
}

TEST_F(DownloadProtocolTest, AStartBeforeTheEndOfThePartialCopyReplacesTheRest) {
    const std::vector<uint8_t> data = Text(5000);
    const std::string gz = Gzip(data);
    std::filesystem::create_directory(Game("DL"));
    // The old copy's tail belongs to another version: the server starts earlier.
    test::WriteFile(Game("DL/c.dat"), gz.substr(0, 100) + std::string(400, '!'));
    Begin("c.dat");
    Exchange("S\t100\t" + std::to_string(gz.size() - 100) + "\n" + gz.substr(100));
    EXPECT_EQ(GameFile("c.dat"), data);
}

TEST_F(DownloadProtocolTest, ConnectionsCutAtAnyByteResumeToAByteExactFile) {
    // Noise does not compress: the stream is longer than every cut.
    const std::vector<uint8_t> data = test::PatternBytes(60000, 3);
    const std::string gz = Gzip(data);
    m_client.Enqueue("d.dat", "d.dat");
    // Each connection delivers part of the reply and is cut: inside the S
    // line, right after it, inside the data.
    size_t have = 0;
    int connections = 0;
    // With have at 0 the small cuts fall inside or at the end of the S line. The later cuts land
    // in the data, and once have grows the S line gets longer.
    for (size_t cut : {0u, 1u, 4u, 7u, 8u, 9u, 10u, 1000u, 1001u, 2500u, 30000u}) {
        if (connections++ > 0) {
            Listen();
            // The client went idle after the last cut, so Pump has it connect again, now to the
            // new endpoint.
            m_client.Pump();
        }
        ASSERT_TRUE(m_server->Accept());
        const Lines request = Exchange("OK\tready\n");
        ASSERT_EQ(request, (Lines{Request("d.dat", gz.substr(0, have))})) << cut;
        const std::string reply =
            "S\t" + std::to_string(have) + "\t" + std::to_string(gz.size() - have) + "\n" + gz.substr(have);
        m_server->Send(reply.substr(0, cut));
        // Dropping the peer closes the connection in the middle of the reply.
        m_server.reset();
        ASSERT_TRUE(RunUntil([&] { return m_client.State() == DownloadClient::kIdle; })) << cut;
        const size_t header = reply.find('\n') + 1;
        // Only data bytes past the S line are kept: a cut of 1000 behind a header of h bytes adds
        // 1000 - h, and a cut inside the header adds nothing.
        have += cut > header ? cut - header : 0;
        EXPECT_EQ(Partial("d.dat"), gz.substr(0, have)) << cut;
        // A cut connection keeps the entry queued and never produces the final file.
        EXPECT_EQ(m_client.QueueLength(), 1u);
        EXPECT_FALSE(GameHas("d.dat"));
    }
    Listen();
    m_client.Pump();
    ASSERT_TRUE(m_server->Accept());
    ASSERT_EQ(Exchange("OK\tready\n"), (Lines{Request("d.dat", gz.substr(0, have))}));
    Exchange("S\t" + std::to_string(have) + "\t" + std::to_string(gz.size() - have) + "\n" + gz.substr(have));
    EXPECT_EQ(GameFile("d.dat"), data);
    EXPECT_TRUE(m_host.rescans > 0);
}

TEST_F(DownloadProtocolTest, RefusalFailsTheEntryShowsTheReasonAndTheNextFileFollows) {
    m_client.Enqueue("gone.dat", "gone.dat");
    m_client.Enqueue("also-gone.dat", "also-gone.dat");
    m_client.Enqueue("e.dat", "e.dat");
    ASSERT_TRUE(m_server->Accept());
    EXPECT_EQ(Exchange("OK\tready\n"), (Lines{"D\tgone.dat\t0\t0"}));
    // A refusal draws no answer; its reason goes to the status, the entry fails, and the next
    // request waits for the server's OK.
    EXPECT_TRUE(Exchange("NO\tNot on this server\n").empty());
    EXPECT_EQ(m_client.State(), DownloadClient::kFileFinished);
    EXPECT_EQ(Exchange("OK\n"), (Lines{"D\talso-gone.dat\t0\t0"}));
    // A refusal without a reason adds no status call, and the OK in the same read sends the next
    // request at once.
    EXPECT_EQ(Exchange("NO\nOK\n"), (Lines{"D\te.dat\t0\t0"}));
    EXPECT_EQ(m_host.Take(), (Lines{"Dl?\tgone.dat", "Dl?\talso-gone.dat"}));
    EXPECT_EQ(m_reporter.calls, (Lines{"progress:0/0", "status:Not on this server", "failed:gone.dat",
                                       "progress:0/0", "failed:also-gone.dat", "progress:0/0"}));
    // e.dat was requested but not answered, so it is still queued.
    EXPECT_EQ(m_client.QueueLength(), 1u);
}

TEST_F(DownloadProtocolTest, DataThatDoesNotExpandFailsTheEntryAndKeepsTheOldFile) {
    const std::vector<uint8_t> data = Text(3000);
    const std::string gz = Gzip(data);
    std::string corrupt = gz;
    corrupt[gz.size() / 2] ^= 0x40;
    struct Case {
        const char* name;
        std::string stream;
        bool expands;
    };
    for (const Case& c : std::vector<Case>{
             {"plain text", "this is not gzip data at all", false},
             {"truncated", gz.substr(0, gz.size() - 9), false},
             {"corrupt", corrupt, false},
             {"trailing bytes", gz + "junk", false},
             {"empty member list", "", false},
             {"two members", gz + gz, true},
         }) {
        SCOPED_TRACE(c.name);
        // Each case begins with "old" in place and, after cleanup, no partial copy, so the request
        // asks for a fresh start.
        test::WriteFile(Game("f.dat"), std::string("old"));
        Listen();
        EXPECT_EQ(Begin("f.dat"), "D\tf.dat\t0\t0");
        // The OK follows the stream in the same read, so the client has settled and gone idle by
        // the time Exchange returns.
        Exchange("S\t0\t" + std::to_string(c.stream.size()) + "\n" + c.stream + "OK\n");
        ASSERT_EQ(m_client.State(), DownloadClient::kIdle);
        std::vector<uint8_t> expected = {'o', 'l', 'd'};
        if (c.expands) {
            expected = data;
            // Two gzip members expand one after the other, giving the 3000 bytes twice, 6000 in
            // all.
            expected.insert(expected.end(), data.begin(), data.end());
            EXPECT_EQ(m_host.Take(), (Lines{"DlD\tf.dat\t6000\t" + std::to_string(FileChecksum(expected))}));
            EXPECT_EQ(Listing(), (Lines{"DL", "f.dat"}));
        } else {
            EXPECT_EQ(m_host.Take(), (Lines{"Dl?\tf.dat"}));
            EXPECT_EQ(Partial("f.dat"), c.stream) << "kept for the next attempt";
            EXPECT_EQ(Listing(), (Lines{"DL", "DL/f.dat", "f.dat"}));
            // The kept copy is removed so that the next case's request offers nothing.
            std::filesystem::remove(Game("DL/f.dat"));
        }
        EXPECT_EQ(GameFile("f.dat"), expected);
    }
}

TEST_F(DownloadProtocolTest, PauseClosesAndResumeAsksAgainCancelReportsEveryEntry) {
    m_client.Enqueue("g.dat", "g.dat");
    m_client.Enqueue("h.dat", "h.dat");
    ASSERT_TRUE(m_server->Accept());
    ASSERT_EQ(Exchange("OK\tready\n"), (Lines{"D\tg.dat\t0\t0"}));
    const std::string gz = Gzip(test::PatternBytes(4000, 9));
    // Only 700 of the compressed bytes arrive before the pause.
    Exchange("S\t0\t" + std::to_string(gz.size()) + "\n" + gz.substr(0, 700));
    m_client.Pause();
    EXPECT_TRUE(m_server->PeerClosed());
    EXPECT_EQ(m_client.State(), DownloadClient::kIdle);
    m_client.Enqueue("i.dat", "i.dat");
    // While paused, a new entry is queued without connecting.
    EXPECT_EQ(m_client.State(), DownloadClient::kIdle) << "paused: nothing connects";

    Listen();
    m_client.Resume();
    ASSERT_TRUE(m_server->Accept());
    // After the resume, the request offers the 700 bytes kept from before the pause.
    EXPECT_EQ(Exchange("OK\tready\n"), (Lines{Request("g.dat", gz.substr(0, 700))}));
    m_client.CancelAll();
    EXPECT_TRUE(m_server->PeerClosed());
    // CancelAll reports every queued entry as failed, in queue order, including the one added
    // while paused.
    EXPECT_EQ(m_host.Take(), (Lines{"Dl?\tg.dat", "Dl?\th.dat", "Dl?\ti.dat"}));
    EXPECT_EQ(m_client.QueueLength(), 0u);
    EXPECT_EQ(Partial("g.dat"), gz.substr(0, 700)) << "the partial copy stays for another time";
}

TEST_F(DownloadProtocolTest, AReporterThatHangsUpAfterTheLastFileLeavesTheClientReadyForMore) {
    // The pop-up closes the client when its last file is reported.
    class HangUp : public test::RecordingReporter {
    public:
        using RecordingReporter::RecordingReporter;
        void FileDone(const DownloadEntry& entry) override {
            RecordingReporter::FileDone(entry);
            // The client is closed from inside its own FileDone callback; the test expects it to
            // end idle with the connection closed.
            client->Close();
        }
        DownloadClient* client = nullptr;
    };
    // Built from the fixture's file store and client in the same way as the fixture's own
    // reporter.
    HangUp reporter(m_files, m_client);
    reporter.client = &m_client;
    m_client.SetReporter(&reporter);
    const std::vector<uint8_t> data = Text(2000);
    const std::string gz = Gzip(data);
    EXPECT_EQ(Begin("j.dat"), "D\tj.dat\t0\t0");
    m_server->Send("S\t0\t" + std::to_string(gz.size()) + "\n" + gz);
    Poll();
    EXPECT_EQ(GameFile("j.dat"), data);
    EXPECT_EQ(m_client.State(), DownloadClient::kIdle);
    EXPECT_TRUE(m_server->PeerClosed());
    // The next order connects again.
    Listen();
    EXPECT_EQ(Begin("k.dat"), "D\tk.dat\t0\t0");
    // The client points back at the fixture's reporter before the local HangUp goes out of scope.
    m_client.SetReporter(&m_reporter);
}

TEST_F(DownloadProtocolTest, CheckDownloadFileAnswersDlDOrAsksForADownload) {
    test::WriteFile(Game("have.slb"), std::string("abc"));
    m_client.CheckDownloadFile("have.slb", 3, 291);
    m_client.CheckDownloadFile("have.slb", 4, 290);
    m_client.CheckDownloadFile("missing.slb", 10, 20);
    m_client.CheckDownloadFile("../have.slb", 3, 291);
    // A matching file answers DlD. A size or checksum mismatch adds a "?" line naming both pairs,
    // then DlN. A missing file and a "../" name both answer DlN.
    EXPECT_EQ(m_host.Take(),
              (Lines{"DlD\thave.slb\t3\t291", "?\tbad dl file have.slb size=3/4 checksum=291/290",
                     "DlN\thave.slb", "DlN\tmissing.slb", "DlN\t../have.slb"}));
    // The mismatch dropped the cached pair: a changed file is read again.
    test::WriteFile(Game("have.slb"), std::string("abcd"));
    // The checksum rotates left by one bit and XORs each byte: "abc" gives ((97 << 1) ^ 98) << 1 ^
    // 99 = 291 = 0x123, and appending 'd' gives 291 << 1 ^ 100.
    const uint32_t abcd = (0x123u << 1) ^ 'd';
    m_client.CheckDownloadFile("have.slb", 4, abcd);
    EXPECT_EQ(m_host.Take(), (Lines{"DlD\thave.slb\t4\t" + std::to_string(abcd)}));
}

} // namespace
} // namespace vt2
