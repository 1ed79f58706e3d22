// The download pop-up in the hub, with the hub server and the file server
// played by the test on loopback: it appears on the first download order and
// counts the queue, shows what arrives, pauses and resumes a transfer (which
// then continues byte for byte from the partial copy), reports every file to
// the hub server, takes and gives back the chat, cancels, retries a file
// server that was not there, and hides and lets go of the file server when
// the last file is through.

#include "gadgets/Button.h"
#include "hub/download/DownloadClient.h"
#include "hub/views/DownloadPopup.h"
#include "platform/Clock.h"
#include "tests/framework/AppFixture.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

#include <zlib.h>

#include <chrono>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

std::string Gzip(const std::vector<uint8_t>& bytes) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Checksum(std::string_view bytes) {
    return std::to_string(FileChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

class DownloadPopupTest : public test::HubScreenFixture {
protected:
    void SetUp() override {
        HubScreenFixture::SetUp();
        // The hub's clock runs with the wall clock, but a test may move it on
        // (the transfer rate is measured over three seconds).
        SetTickSource([this] {
            using namespace std::chrono;
            const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
            return static_cast<uint32_t>(now) + m_skew;
        });
        const std::string endpoint = m_hubServer.Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "pilot");
        ASSERT_TRUE(m_hubServer.Accept());
        m_hubServer.Send("V\t1\n");
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::LoginSent; }));
        EXPECT_EQ(m_hubServer.Lines(), (Lines{"V\t47", "Vb\tnone", "Opt\t", "A\tpilot"}));
        m_hubServer.Send("L\tD\nR\tD\tWelcome\n");
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::Ready; }));
        Client().SetEndpoint(m_fileServer.Endpoint());
    }
    void TearDown() override {
        HubScreenFixture::TearDown();
        SetTickSource({});
    }

    DownloadClient& Client() { return m_views->Downloads(); }
    DownloadPopup* Popup() const { return Root() != nullptr ? DownloadPopup::Find(*Root()) : nullptr; }
    bool PopupShown() const { return Popup() != nullptr && Popup()->IsShown(); }
    std::string Caption() const { return Popup()->StartPause()->Label(); }
    Gadget* Button(const char* name) const { return Popup()->FindGadget(name); }

    // The hub server orders a download; the pop-up is there once the hub has read it.
    void Order(const std::string& name) {
        const size_t before = Client().QueueLength();
        m_hubServer.Send("DlS\t" + name + "\t" + name + "\n");
        ASSERT_TRUE(PumpUntil([&] { return Client().QueueLength() > before; }));
        ASSERT_NE(Popup(), nullptr);
    }
    // The file server takes the connection, greets and returns the request it gets.
    std::string Greet() {
        EXPECT_TRUE(m_fileServer.Accept());
        m_fileServer.Send("OK\tready\n");
        EXPECT_TRUE(PumpUntil([&] { return Client().State() == DownloadClient::kRequestSent; }));
        const Lines lines = m_fileServer.Lines();
        return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
    }
    // Sends bytes of the file's data and lets the hub write them.
    void Feed(std::string_view bytes) {
        const uint64_t target = Client().WritePosition() + bytes.size();
        m_fileServer.Send(std::string(bytes));
        ASSERT_TRUE(PumpUntil([&] { return Client().WritePosition() == target || !Client().IsOpen(); }));
    }
    // What the hub told its server, up to and including a line that ends it.
    Lines HubLinesUntil(const std::string& last) {
        Lines lines;
        for (int i = 0; i < 5 && (lines.empty() || lines.back() != last); ++i) {
            Pass();
            const Lines more = m_hubServer.Lines();
            lines.insert(lines.end(), more.begin(), more.end());
        }
        return lines;
    }
    Colour Pixel(int x, int y) const { return m_hub->Offscreen()->GetColour(x, y); }

    uint32_t m_skew = 0;
    test::LoopbackServer m_hubServer;
    test::LoopbackServer m_fileServer;
};

Colour Shown(Colour c) {
    return FromRgb565(ToRgb565(c));
}

TEST_F(DownloadPopupTest, PausedTransferResumesByteExactAndTheLastFileHidesThePopup) {
    const std::vector<uint8_t> original = test::PatternBytes(200000, 3);
    const std::string data = Gzip(original);
    const size_t half = data.size() / 2;

    EXPECT_EQ(Popup(), nullptr) << "no pop-up before the first order";
    Order("maps.slb");
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->ScreenRect(), (Rect{21, 388, 214, 538}));
    EXPECT_EQ(Popup()->Status(), "Connecting");
    EXPECT_EQ(Caption(), "Pause");
    EXPECT_EQ(Popup()->QueueText(), "1 file to download");

    EXPECT_EQ(Greet(), "D\tmaps.slb\t0\t0");
    EXPECT_EQ(Popup()->Status(), "Downloading");
    m_fileServer.Send("S\t0\t" + std::to_string(data.size()) + "\n");
    Feed(std::string_view(data).substr(0, half));
    EXPECT_EQ(Popup()->SizeText(), "File Size: " + FormatSize(data.size()));
    EXPECT_EQ(Popup()->DownloadedText(), "Downloaded: " + FormatSize(half));

    Click(Button("startPause"));
    EXPECT_EQ(Popup()->Status(), "Paused");
    EXPECT_EQ(Caption(), "Start");
    EXPECT_TRUE(Client().IsPaused());
    EXPECT_TRUE(m_fileServer.PeerClosed()) << "pausing closes the connection";
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->QueueText(), "1 file to download");

    Click(Button("startPause"));
    EXPECT_EQ(Popup()->Status(), "Connecting");
    EXPECT_EQ(Caption(), "Pause");
    EXPECT_EQ(Greet(), "D\tmaps.slb\t" + std::to_string(half) + "\t" + Checksum(data.substr(0, half)))
        << "the request carries the partial copy";
    m_fileServer.Send("S\t" + std::to_string(half) + "\t" + std::to_string(data.size() - half) + "\n");
    Feed(std::string_view(data).substr(half));
    m_fileServer.Send("OK\n");

    EXPECT_EQ(test::ReadFile(m_dir / "maps.slb"), original);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "DL" / "maps.slb"));
    EXPECT_EQ(HubLinesUntil("DlD\tmaps.slb\t200000\t" + std::to_string(FileChecksum(original))),
              (Lines{"DlD\tmaps.slb\t200000\t" + std::to_string(FileChecksum(original))}));
    EXPECT_FALSE(PopupShown()) << "the last file hides the pop-up";
    EXPECT_EQ(Client().State(), DownloadClient::kIdle);
    EXPECT_TRUE(m_fileServer.PeerClosed()) << "and closes the file server connection";
    EXPECT_EQ(Client().Reporter(), Popup()) << "the pop-up is kept for the next order";
}

TEST_F(DownloadPopupTest, QueueRateAndProgressAreShownAsTheyChange) {
    const std::vector<uint8_t> first = test::PatternBytes(50000, 4);
    const std::string data = Gzip(first);
    Order("one.dat");
    Order("two.dat");
    EXPECT_EQ(Popup()->QueueText(), "2 files to download");
    EXPECT_EQ(Greet(), "D\tone.dat\t0\t0");
    m_fileServer.Send("S\t0\t" + std::to_string(data.size()) + "\n");
    Feed(std::string_view(data).substr(0, 30719));
    EXPECT_EQ(Popup()->RateText(), "") << "no rate before a whole window";
    EXPECT_EQ(Popup()->Indicator(), DownloadPopup::kIndicatorMs);

    // The bar is dark red as far as the data came; the activity square is
    // green while its counter runs and red once it ran out.
    const int bar = 21 + 5 + 1; // screen x of the bar's inside
    const int barY = 388 + 25;
    const int filled = static_cast<int>(30719.0 / static_cast<double>(data.size()) * 165);
    EXPECT_EQ(Pixel(bar, barY), Shown({127, 0, 0}));
    EXPECT_EQ(Pixel(bar + filled - 1, barY), Shown({127, 0, 0}));
    EXPECT_EQ(Pixel(bar + filled + 1, barY), Shown({20, 30, 56}));
    EXPECT_EQ(Pixel(21 + 180, barY), Shown({0, 255, 0}));
    Popup()->Tick(100);
    EXPECT_EQ(Popup()->Indicator(), 50u);
    m_skew += 200;
    Pass();
    EXPECT_EQ(Popup()->Indicator(), 0u);
    EXPECT_EQ(Pixel(21 + 180, barY), Shown({255, 0, 0}));

    // Three seconds on, the next chunk closes the rate window: 30720 bytes in
    // it make 10240 a second.
    m_skew += 3001;
    Feed(std::string_view(data).substr(30719, 1));
    EXPECT_EQ(Popup()->RateText(), "Transfering 10.0K bytes per second.");
    Feed(std::string_view(data).substr(30720));
    m_fileServer.Send("OK\n");
    // The queue shrinks before the next request goes out: wait for the request
    // itself, or the server may look before the hub has written it.
    EXPECT_TRUE(PumpUntil(
        [&] { return Client().QueueLength() == 1 && Client().State() == DownloadClient::kRequestSent; }));
    EXPECT_EQ(Popup()->QueueText(), "1 file to download");
    EXPECT_TRUE(PopupShown()) << "one file is still to come";
    EXPECT_EQ(m_fileServer.Lines(), (Lines{"D\ttwo.dat\t0\t0"}));
}

TEST_F(DownloadPopupTest, CancelReportsEveryQueuedFileAndClosesTheConnection) {
    Order("a.dat");
    Order("b.dat");
    Order("c.dat");
    EXPECT_EQ(Greet(), "D\ta.dat\t0\t0");
    m_fileServer.Send("S\t0\t100\n");
    Feed(std::string(40, 'x'));
    Click(Button("cancel"));
    EXPECT_EQ(HubLinesUntil("Dl?\tc.dat"), (Lines{"Dl?\ta.dat", "Dl?\tb.dat", "Dl?\tc.dat"}));
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Client().QueueLength(), 0u);
    EXPECT_TRUE(m_fileServer.PeerClosed());
    EXPECT_EQ(test::ReadFile((m_dir.Path() / "DL" / "a.dat").string()).size(), 40u)
        << "the partial copy stays";

    // The next order shows the same pop-up again.
    DownloadPopup* popup = Popup();
    Order("d.dat");
    EXPECT_EQ(Popup(), popup);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->QueueText(), "1 file to download");
}

TEST_F(DownloadPopupTest, NoChatSendsCoffAndTakesTheChatUntilTheDownloadsEnd) {
    Gadget* chat = Root()->FindGadget("ChatOut");
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->IsShown());
    Order("a.dat");
    Click(Button("noChat"));
    EXPECT_FALSE(chat->IsShown());
    EXPECT_EQ(HubLinesUntil("Coff"), (Lines{"Coff"}));
    EXPECT_TRUE(PopupShown()) << "the download goes on";

    EXPECT_EQ(Greet(), "D\ta.dat\t0\t0");
    m_fileServer.Send("NO\tNo such file: a.dat\nOK\n");
    EXPECT_TRUE(PumpUntil([&] { return !PopupShown(); }));
    EXPECT_EQ(Popup()->Status(), "No such file: a.dat");
    EXPECT_TRUE(chat->IsShown()) << "the chat comes back with the pop-up gone";
    EXPECT_EQ(HubLinesUntil("Dl?\ta.dat"), (Lines{"Dl?\ta.dat"}));
}

TEST_F(DownloadPopupTest, UnreachableFileServerOffersRetry) {
    std::string closedPort;
    {
        test::LoopbackServer gone;
        closedPort = gone.Endpoint();
    }
    Client().SetEndpoint(closedPort);
    Order("a.dat");
    EXPECT_EQ(Popup()->Status(), "Failed to Connect.");
    EXPECT_EQ(Caption(), "Retry");
    EXPECT_TRUE(Client().IsPaused());
    EXPECT_EQ(Client().QueueLength(), 1u) << "the file waits for a retry";

    Client().SetEndpoint(m_fileServer.Endpoint());
    Click(Button("startPause"));
    EXPECT_EQ(Popup()->Status(), "Connecting");
    EXPECT_EQ(Caption(), "Pause");
    EXPECT_EQ(Greet(), "D\ta.dat\t0\t0");
}

TEST_F(DownloadPopupTest, StartsPausedForAPausedClientAndCancelsWhenDestroyed) {
    Client().Pause();
    Order("a.dat");
    Order("b.dat");
    EXPECT_EQ(Popup()->Status(), "Paused");
    EXPECT_EQ(Caption(), "Start");
    EXPECT_EQ(Client().State(), DownloadClient::kIdle) << "nothing connects while paused";

    Popup()->Destroy();
    EXPECT_EQ(HubLinesUntil("Dl?\tb.dat"), (Lines{"Dl?\ta.dat", "Dl?\tb.dat"}));
    EXPECT_EQ(Client().QueueLength(), 0u);
    EXPECT_NE(Client().Reporter(), nullptr);
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(DownloadPopupTest, TheProgramEndsWithTheScreenOutlivingTheDownloadClient) {
    Order("a.dat");
    ASSERT_EQ(Greet(), "D\ta.dat\t0\t0");
    // As the program ends: the screens' objects (the download client among
    // them) go first, the application with its screen after them.
    m_views.reset();
    m_hub.reset();
    EXPECT_TRUE(m_fileServer.PeerClosed());
}

} // namespace
} // namespace vt2
