// The information panels and canvases in the hub against a server the test
// plays: every message of the I, D, S, V, MV and PuV families reaches its
// pane by name, and a tab the player picks goes back to the server.

#include "gadgets/ListBox.h"
#include "gadgets/TabBar.h"
#include "hub/views/CanvasInfo.h"
#include "hub/views/DualInfo.h"
#include "hub/views/KeyList.h"
#include "hub/views/TabDataLine.h"
#include "hub/views/TabInfo.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

#include <algorithm>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;
using Texts = std::vector<std::string>;

// Runs the hub against a loopback server that the test plays. The fixture starts the hub, sends
// the greeting and waits for the main screen; each test then has the server send message lines and
// checks the panes they reach. Serve ends every batch with a numbered ping and pumps the hub until
// the matching answer arrives, so the checks run only after the batch was handled. Everything the
// hub sends is kept in m_seen for WasSent, and ClickTab clicks a tab by its index.
class PanelsSessionTest : public test::HubScreenFixture {
protected:
    void SetUp() override {
        HubScreenFixture::SetUp();
        const std::string endpoint = m_server.Endpoint();
        // The hub is given only the port, which is the text after the last colon of the endpoint.
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "key");
        ASSERT_TRUE(m_server.Accept());
        // The FS line defines the style named text that the tests' lines use; nostyle is never
        // defined, so a line naming it is dropped.
        m_server.Send("V\t1\nL\tD\nR\tD\tWelcome\nFS\ttext\tlTW2\n");
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::Ready; }));
        Serve("");
        ASSERT_TRUE(Root()->OnMainScreen());
    }

    // Has the server send lines (and a ping after them) and runs the hub
    // until it answered the ping: by then it has handled the lines, and
    // whatever it sent before the answer has arrived.
    void Serve(const std::string& lines) {
        // Each ping gets a fresh number, so an answer left over from an earlier batch cannot end
        // this wait.
        const std::string ping = std::to_string(++m_pings);
        m_server.Send(lines + "zig\t" + ping + "\n");
        ASSERT_TRUE(PumpUntil([&] {
            // Lines move into m_seen so that WasSent can still find them after later batches.
            for (std::string& line : m_server.Lines(0)) {
                m_seen.push_back(std::move(line));
            }
            return std::find(m_seen.begin(), m_seen.end(), "zag\t" + ping) != m_seen.end();
        })) << "no answer to ping "
            << ping;
    }
    bool WasSent(const std::string& line) const {
        return std::find(m_seen.begin(), m_seen.end(), line) != m_seen.end();
    }

    template <typename T>
    T* Pane(const char* name) const {
        Gadget* pane = Root()->FindPane(name);
        EXPECT_NE(pane, nullptr) << name;
        EXPECT_TRUE(pane == nullptr || pane->IsA(T::kTypeName)) << name;
        return static_cast<T*>(pane);
    }
    static Texts TextsOf(const KeyList* list) {
        Texts out;
        for (int i = 0; list != nullptr && i < list->LineCount(); ++i) {
            std::string text;
            static_cast<const TabDataLine*>(list->List()->RowAt(i))->ExportText(&text);
            // Each exported row ends in two characters, a space and a newline, and these are cut
            // off.
            out.push_back(text.substr(0, text.size() - 2));
        }
        return out;
    }
    std::string ShownPanes() const {
        std::string shown;
        // Gives the shown pane names in kInformationPanes order, joined by single spaces, e.g.
        // "Info" when only that pane is up.
        for (const char* name : VT2HRoot::kInformationPanes) {
            shown += Root()->FindPane(name)->IsShown() ? std::string(shown.empty() ? "" : " ") + name : "";
        }
        return shown;
    }
    // Clicks the middle of tab index of a bar.
    void ClickTab(const TabBar* bar, int index) {
        const TabList* tabs = bar->Tabs();
        int x = tabs->ScreenRect().left;
        for (int i = 0; i < index; ++i) {
            x += tabs->TabWidth(i);
        }
        // The x is the list's left edge, plus the widths of the tabs before index, plus half of
        // this tab's own width.
        Click(x + tabs->TabWidth(index) / 2, (tabs->ScreenRect().top + tabs->ScreenRect().bottom) / 2);
    }

    test::LoopbackServer m_server;
    Lines m_seen;
    int m_pings = 0;
};

TEST_F(PanelsSessionTest, TheInformationPanesFillFromTheirMessages) {
    // Key 1 comes twice, so its second text replaces the first. ID 3 removes third, ID none
    // matches no key, and the keyless heading sits above the sorted keys.
    Serve("IC\th50\n"
          "IA\t2\ttext\tsecond\n"
          "IA\t1\ttext\tfirst\n"
          "IA\t3\ttext\tthird\n"
          "IA\t\ttext\theading\n"
          "IA\t1\ttext\tfirst again\n"
          "ID\t3\n"
          "ID\tnone\n"
          "IA\t4\tnostyle\tignored\n");
    EXPECT_EQ(ShownPanes(), "Info");
    auto* info = Pane<KeyList>("Info");
    EXPECT_EQ(TextsOf(info), (Texts{"heading", "first again", "second"}));
    EXPECT_EQ(info->LineWidthPercentage(), 50);
    // V+ gives 999, the width in which the view follows the newest line; IC also clears the list
    // and brings back the loading text.
    Serve("IC\tV+\n");
    EXPECT_EQ(info->LineCount(), 0);
    EXPECT_TRUE(info->IsLoading());
    EXPECT_EQ(info->LineWidthPercentage(), 999);

    // One column: the left list takes the panel.
    Serve("DC\t1\tV\th20\n"
          "DA\t0\ta\ttext\talpha\n"
          "DA\t1\tb\ttext\tbeta\n"
          "DA\t1\tc\ttext\tgamma\n"
          "DA\t7\tx\ttext\tnowhere\n"
          "DD\t1\tb\n");
    EXPECT_EQ(ShownPanes(), "DualInfo");
    auto* dual = Pane<DualInfo>("DualInfo");
    EXPECT_EQ(dual->Split(), 100);
    EXPECT_EQ(TextsOf(dual->List(0)), (Texts{"alpha"}));
    EXPECT_EQ(TextsOf(dual->List(1)), (Texts{"gamma"}));
    EXPECT_EQ(dual->List(1)->LineWidthPercentage(), 20);
    Serve("DCP\t1\tV+\nDCP\t0\tbad\n");
    EXPECT_EQ(dual->List(1)->LineCount(), 0);
    EXPECT_EQ(dual->List(1)->LineWidthPercentage(), 999);
    EXPECT_EQ(dual->List(0)->LineCount(), 0);
    EXPECT_EQ(dual->List(0)->LineWidthPercentage(), 0) << "a level that does not decode builds whole lines";
    Serve("DC\t2\tV\tV\n");
    EXPECT_EQ(dual->Split(), 50);

    // The third field, campaign, picks the selected tab among the texts after it, case aside. SD 1
    // k removes two, while list 0 keeps its own k.
    Serve("SC\t2\tV\tV\n"
          "ST\ttabs\tcampaign\tNews\tCampaign\tServer\n"
          "SA\t0\tk\ttext\tone\n"
          "SA\t1\tk\ttext\ttwo\n"
          "SA\t1\tl\ttext\tthree\n"
          "SD\t1\tk\n");
    EXPECT_EQ(ShownPanes(), "TabInfo");
    auto* tabs = Pane<TabInfo>("TabInfo");
    EXPECT_EQ(tabs->Bar()->TabCount(), 3);
    EXPECT_EQ(tabs->SelectedTab(), 1) << "the selected text matches without regard to case";
    EXPECT_EQ(TextsOf(tabs->List(0)), (Texts{"one"}));
    EXPECT_EQ(TextsOf(tabs->List(1)), (Texts{"three"}));
    // A one-column SC gives list 0 the whole height and list 1 none.
    Serve("SCP\t0\th30\nSC\t1\tV\tV\n");
    EXPECT_EQ(tabs->List(0)->LineCount(), 0);
    EXPECT_EQ(tabs->Split(), 100);
    EXPECT_EQ(tabs->List(1)->Height(), 0);
    EXPECT_EQ(tabs->Bar()->TabCount(), 3) << "clearing the lists keeps the tabs";
}

TEST_F(PanelsSessionTest, TheCanvasFamiliesFillTheirOwnPanes) {
    // Values from 1000 up are pixels plus 1000; the others are percents of the canvas, which here
    // is 439 by 129 at (255, 28). So pilots starts 18 pixels down, is 263 wide (60% of 439) and
    // 110 high (86% of 129), both truncated.
    Serve("VC\n"
          "VTA\tinfo\t0\t0\t100\t1016\n"
          "VT\tinfo\tAbout\tPilots\tAbout\n"
          "VPA\tpilots\t0\t1018\t60\t86\tV\n"
          "VA\tpilots\tAnn\ttext\tAnn\n"
          "VA\tpilots\tBo\ttext\tBo\n"
          "VD\tpilots\tAnn\n"
          "VPA\tabout\t61\t1018\t39\t86\th50\n"
          "VPE\tabout\n"
          "VLA\t60\t1018\t0\t86\n"
          "VLA\t0\t0\t100\t100\n"
          "VLD\t0\t0\t100\t100\n");
    EXPECT_EQ(ShownPanes(), "CanvasInfo");
    auto* canvas = Pane<CanvasInfo>("CanvasInfo");
    ASSERT_NE(canvas->Pane("pilots"), nullptr);
    EXPECT_EQ(canvas->Pane("pilots")->ScreenRect(), (Rect{255, 28 + 18, 255 + 263, 28 + 18 + 110}));
    EXPECT_EQ(TextsOf(canvas->Pane("pilots")), (Texts{"Bo"}));
    EXPECT_FALSE(canvas->Pane("about")->IsLoading());
    EXPECT_EQ(canvas->Pane("about")->LineWidthPercentage(), 50);
    EXPECT_EQ(canvas->Bar("info")->TabCount(), 2);
    EXPECT_EQ(canvas->Bar("info")->SelectedTab(), 1);
    // Lines keep canvas coordinates, with the width and height added to x and y, so the remaining
    // line is 263, 18 to 263, 128.
    EXPECT_EQ(canvas->Lines(), (std::vector<Rect>{{263, 18, 263, 128}}));
    Serve("VPC\tpilots\nVPD\tabout\nVTD\tinfo\n");
    // VPC empties pilots and restarts its loading text; VPD and VTD remove about and the bar.
    EXPECT_TRUE(canvas->Pane("pilots")->IsLoading());
    EXPECT_EQ(canvas->Pane("about"), nullptr);
    EXPECT_EQ(canvas->Bar("info"), nullptr);
    Serve("VC\n");
    EXPECT_EQ(canvas->PaneCount(), 0u) << "showing the canvas clears it";
    EXPECT_TRUE(canvas->Lines().empty());

    // The game information square, beside the planet.
    Serve("MVC\n"
          "MVTA\tteams\t0\t0\t100\t1016\n"
          "MVT\tteams\tred\tRed\tGreen\n"
          "MVPA\troster\t0\t1017\t100\t88\tV\n"
          "MVA\troster\t1\ttext\tVexa\n"
          "MVLA\t0\t1016\t100\t0\n"
          "MVPE\troster\n");
    auto* game = Pane<CanvasInfo>("GameInfo");
    EXPECT_TRUE(game->IsShown());
    EXPECT_FALSE(Root()->FindGadget("powerMap")->IsShown());
    EXPECT_EQ(TextsOf(game->Pane("roster")), (Texts{"Vexa"}));
    // GameInfo is 193 pixels square at (21, 349): roster starts 17 pixels down, and 88% of 193
    // truncates to 169.
    EXPECT_EQ(game->Pane("roster")->ScreenRect(), (Rect{21, 349 + 17, 21 + 193, 349 + 17 + 169}));
    EXPECT_EQ(game->Bar("teams")->SelectedTab(), 0);
    EXPECT_EQ(game->Lines().size(), 1u);
    Serve("MVD\troster\t1\nMVPC\troster\nMVPD\troster\nMVTD\tteams\nMVLD\t0\t1016\t100\t0\n");
    EXPECT_EQ(game->PaneCount(), 0u);
    EXPECT_EQ(game->BarCount(), 0u);
    EXPECT_TRUE(game->Lines().empty());

    // The pop-up: placed, filled, hidden and emptied.
    Serve("PuSz\t20\t20\t60\t45\n"
          "PuVPA\tbody\t1004\t1004\t96\t96\tV\n"
          "PuVA\tbody\t1\ttext\tThe spring campaign\n"
          "PuVTA\tbar\t0\t0\t50\t1010\n"
          "PuVT\tbar\tx\tOne\n"
          "PuVLA\t0\t0\t100\t0\n");
    auto* popup = Pane<CanvasInfo>("PopupInfo");
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->ScreenRect(), (Rect{160, 120, 640, 390}));
    // The body starts 4 pixels in, then 96% of 480 gives 460 and 96% of 270 gives 259, truncated.
    EXPECT_EQ(popup->Pane("body")->ScreenRect(), (Rect{164, 124, 164 + 460, 124 + 259}));
    EXPECT_EQ(TextsOf(popup->Pane("body")), (Texts{"The spring campaign"}));
    EXPECT_EQ(popup->Bar("bar")->SelectedTab(), -1);
    Serve("PuVD\tbody\t1\nPuVPE\tbody\nPuVPC\tbody\nPuMVPD\tbody\nPuVTD\tbar\nPuVLD\t0\t0\t100\t0\n");
    EXPECT_EQ(popup->PaneCount(), 0u);
    EXPECT_EQ(popup->BarCount(), 0u);
    EXPECT_TRUE(popup->Lines().empty());
    Serve("PuVPA\tbody\t0\t0\t100\t100\tV\nPuX\n");
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(popup->PaneCount(), 0u) << "hiding the pop-up empties it";
    Serve("PuVC\n");
    EXPECT_TRUE(popup->IsShown());
    // The negative left and the huge width and height are clamped to the screen.
    Serve("PuSz\t-50\t20\t999999\t2147483647\n");
    EXPECT_EQ(popup->ScreenRect(), (Rect{0, 120, 800, 600})) << "kept on the screen";
}

TEST_F(PanelsSessionTest, APickedTabGoesToTheServer) {
    Serve("SC\t2\tV\tV\nST\tnews\tNews\tNews\tCampaign\tServer\n");
    auto* tabs = Pane<TabInfo>("TabInfo");
    // The empty Serve after a click waits until the hub's message has reached the server.
    ClickTab(tabs->Bar(), 1);
    Serve("");
    EXPECT_TRUE(WasSent("STC\t1\tCampaign"));
    EXPECT_EQ(tabs->SelectedTab(), 1);

    Serve("VC\nVTA\tinfo\t0\t0\t100\t1016\nVT\tinfo\tPilots\tPilots\tAbout\n");
    auto* canvas = Pane<CanvasInfo>("CanvasInfo");
    ClickTab(canvas->Bar("info"), 1);
    Serve("");
    EXPECT_TRUE(WasSent("VTC\tinfo\t1\tAbout"));

    Serve("MVC\nMVTA\tteams\t0\t0\t100\t1016\nMVT\tteams\tRed\tRed\tGreen\n");
    ClickTab(Pane<CanvasInfo>("GameInfo")->Bar("teams"), 1);
    Serve("");
    // The game square reports its tab with the same VTC message as the canvas: bar name, index and
    // text.
    EXPECT_TRUE(WasSent("VTC\tteams\t1\tGreen"));
}

} // namespace
} // namespace vt2
