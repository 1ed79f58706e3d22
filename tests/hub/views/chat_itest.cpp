// The chat pane and the server's tab data lines in the hub, against a
// loopback server the test plays: chat and notices, lines in the server's
// styles, what their buttons, combo boxes and inputs send, help captions,
// pictures that arrive after their line, and the capture.

#include "hub/core/FileRegistry.h"
#include "hub/views/ChatOut.h"
#include "hub/views/TabDataLine.h"
#include "hub/views/TabLineItems.h"
#include "tests/framework/DrawingFixture.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

// A colour as it comes back from the 16-bit frame.
Colour Shown(Colour c) {
    // Passing a colour through the 16-bit format and back gives what a pixel drawn in that colour
    // reads as, so expectations lose the same low bits.
    return FromRgb565(ToRgb565(c));
}

class ChatTest : public test::HubScreenFixture {
protected:
    // Signs in (with a key: straight to the main screen) and waits for the pane.
    void SignIn(const std::string& key = "secret") {
        const std::string endpoint = m_server.Endpoint();
        // The port is the part of the endpoint after its last colon.
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), key);
        ASSERT_TRUE(m_server.Accept());
        m_server.Send("V\t1\n");
        // This waits only until the session leaves AwaitingVersion. Draining the server's lines
        // afterwards means Sent() later sees only what the test itself triggers.
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() != SessionState::AwaitingVersion; }));
        m_server.Lines();
    }
    ChatOut* Chat() const {
        // Chat() is null until the main screen holds a gadget with ChatOut's name and type; the
        // last test relies on that.
        return static_cast<ChatOut*>(Root()->FindGadget(ChatOut::kName, ChatOut::kTypeName));
    }
    // Sends the server's lines, then waits until the pane holds rows lines.
    void Serve(const std::string& lines, int rows) {
        m_server.Send(lines);
        ASSERT_TRUE(PumpUntil([&] { return Chat()->RowCount() == rows; })) << Chat()->RowCount() << " rows";
    }
    // Every row is cast to TabDataLine.
    TabDataLine* Row(int index) const { return static_cast<TabDataLine*>(Chat()->RowAt(index)); }
    Lines Texts() const {
        Lines texts;
        for (int i = 0; i < Chat()->RowCount(); ++i) {
            std::string text;
            Row(i)->ExportText(&text);
            texts.push_back(text);
        }
        return texts;
    }
    // The lines the hub sent, once at least one is there.
    Lines Sent() {
        Lines sent;
        // Sent() adds up lines across passes until at least one arrives. It ignores PumpUntil's
        // result, so if nothing comes within its limit it returns an empty list.
        PumpUntil([&] {
            const Lines more = m_server.Lines(10);
            sent.insert(sent.end(), more.begin(), more.end());
            return !sent.empty();
        });
        return sent;
    }
    void MoveTo(const Gadget* gadget) {
        // The pointer goes to the centre of the gadget's screen rect; for the pane's {253, 185,
        // 774, 475} that is (513, 330).
        const Rect& r = gadget->ScreenRect();
        Pointer(EventKind::MouseMove, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    }
    Colour Pixel(int x, int y) const { return m_hub->Offscreen()->GetColour(x, y); }

    test::LoopbackServer m_server;
};

TEST_F(ChatTest, ChatNoticesAndStyledLinesReachThePaneInOrder) {
    SignIn();
    ASSERT_NE(Chat(), nullptr);
    EXPECT_EQ(Chat()->ScreenRect(), (Rect{253, 185, 774, 475}));
    // Nine lines make only six rows. FS lines only define styles, and the CF line in the style
    // never defined adds nothing.
    Serve("C\tA\tAnn\thello there\n"
          "C\tS\tServer restarts soon\n"
          "C\tG\tBob\tgroup line\n"
          "C\tI\tPilots in the hub: Ann, Bob\n"
          "FS\talert\tlTY2\n"
          "CF\talert\tWelcome aboard\n"
          "CF\tnever defined\tnothing\n"
          "FS\tclanline\tLCY2\tlTW2\n"
          "CF\tclanline\tRed Lancers\tStrike first\n",
          6);
    EXPECT_EQ(Texts(), (Lines{"[Ann] hello there \n", " Server restarts soon \n", "[Bob] group line \n",
                              " Pilots in the hub: Ann, Bob \n", "Welcome aboard \n",
                              "[Red Lancers] Strike first \n"}));
    EXPECT_STREQ(Row(4)->Name(), "member");
    // The pane is 774 - 253 = 521 wide, and a styled row takes that less 16.
    EXPECT_EQ(Row(4)->Width(), 521 - 16);

    // A name asks for its player, a clan for its clan.
    Click(Row(0)->FirstChild());
    // A click on a row's first item sends an information request: U with the player's name here, C
    // with the clan's name below.
    EXPECT_EQ(Sent(), (Lines{"I\tR\tU\tAnn"}));
    Click(Row(5)->FirstChild());
    EXPECT_EQ(Sent(), (Lines{"I\tR\tC\tRed Lancers"}));
}

TEST_F(ChatTest, ButtonsCombosAndInputsOfServerLinesSendTheirMessages) {
    SignIn();
    // The combo's list "squads" is cleared and filled before the line that uses it. The CF fields
    // then give, in order, the button's label and message, the combo's message, list and shown
    // choice, and the input's name and empty text.
    Serve("CbC\tsquads\n"
          "CbA\tsquads\tRed Lancers\n"
          "CbA\tsquads\tBlue Wardens\n"
          "FS\tact\t-2lBW2\t1000lvW2\t1000lEW2\n"
          "CF\tact\tReview\tclanapps\tallies\tsquads\tRed Lancers\tmotto\t\n",
          1);
    // The three items are the row's first child, its next sibling, and its last child.
    const std::vector<Gadget*> items = {Row(0)->FirstChild(), Row(0)->FirstChild()->NextSibling(),
                                        Row(0)->LastChild()};
    ASSERT_TRUE(items[0]->IsA(TabLineButton::kTypeName));
    ASSERT_TRUE(items[1]->IsA(TabLineCombo::kTypeName));
    ASSERT_TRUE(items[2]->IsA(TabLineTextInput::kTypeName));
    // The input adds nothing to the row's text; the button and the combo each add a bracketed
    // label.
    EXPECT_EQ(Texts(), (Lines{"[Review] [Red Lancers] \n"}));

    Click(items[0]);
    EXPECT_EQ(Sent(), (Lines{"OB\tclanapps\tReview\t1"}));

    auto* combo = static_cast<TabLineCombo*>(items[1]);
    Click(combo);
    ASSERT_NE(combo->OpenList(), nullptr);
    ASSERT_EQ(combo->OpenList()->RowCount(), 2);
    // Blue Wardens, added second, is the list's row 0.
    Gadget* blue = combo->OpenList()->RowAt(0); // the list's own order
    ASSERT_EQ(static_cast<Button*>(blue)->Label(), "Blue Wardens");
    Click(blue);
    EXPECT_EQ(Sent(), (Lines{"CbCl\tallies\tBlue Wardens"}));
    // Choosing an entry also changes the line's text to the new choice.
    EXPECT_EQ(Texts(), (Lines{"[Review] [Blue Wardens] \n"}));

    Click(items[2]);
    Type("Fly low");
    Key(vk::kReturn);
    EXPECT_EQ(Sent(), (Lines{"EdCl\tmotto\tFly low"}));
}

TEST_F(ChatTest, AnInputWhoseNameEndsInPlusKeepsTheFocus) {
    SignIn();
    Serve("FS\tentry\tEW2\tEW2\n"
          "CF\tentry\tfirst\t\tsecond+\t\n",
          1);
    Gadget* first = Row(0)->FirstChild();
    Gadget* second = Row(0)->LastChild();
    // The '+' input is the second field pair, "second+", with the empty "first" input before it.
    EXPECT_TRUE(second->HasFocus()) << "a '+' input takes the focus when its line comes";
    Type("go");
    // Leaving the '+' input sends its text, as the next line shows.
    Key(vk::kTab); // to the first input, then the '+' input takes the focus back
    EXPECT_EQ(Sent(), (Lines{"EdCl\tsecond+\tgo"}));
    EXPECT_TRUE(second->HasFocus());
    Click(first);
    Type("x");
    Key(vk::kReturn);
    EXPECT_EQ(Sent(), (Lines{"EdCl\tfirst\tx"}));
    // The input without '+' keeps the focus after Return as well.
    EXPECT_TRUE(first->HasFocus());
}

TEST_F(ChatTest, AHelpPictureShowsItsTextOverThePointer) {
    SignIn();
    Serve("FS\thelp\t1040MY2\tlTW2\n"
          "CF\thelp\tnone.bmp\tgo\tJoin the training run\tClick the picture\n",
          1);
    // A missing picture is requested with FR as soon as its line arrives, before any pointer
    // reaches it.
    EXPECT_EQ(Sent(), (Lines{"FR\tnone.bmp"})) << "a picture not here is asked for";
    Gadget* picture = Row(0)->FirstChild();
    MoveTo(picture);
    EXPECT_EQ(m_hub->PointerCaption(), "Join the training run");
    MoveTo(Row(0)->LastChild());
    // Over the line's text item the caption is empty: only the picture carries one.
    EXPECT_EQ(m_hub->PointerCaption(), "");
    MoveTo(picture);
    Click(picture);
    // The picture's click sends OB with the message "go" and an empty label.
    EXPECT_EQ(Sent(), (Lines{"OB\tgo\t\t1"}));
    // A line that goes away under the pointer takes its caption along.
    Chat()->ClearChat();
    Pass();
    EXPECT_EQ(m_hub->PointerCaption(), "");
}

TEST_F(ChatTest, APictureThatArrivesLaterReplacesItsLoadingBox) {
    SignIn();
    // The picture is a 24x16 surface of one colour turned into a 24-bit BMP. Its field is built as
    // name*WxH, byte count, checksum.
    auto surface = Surface::Create(24, 16, PixelFormat::Rgb565);
    surface->Clear(ToRgb565({0, 160, 80}));
    const std::vector<uint8_t> bmp = test::Bmp24(*surface);
    const std::string field = "flag.bmp*24x16," + std::to_string(bmp.size()) + "," +
                              std::to_string(FileChecksum(bmp.data(), bmp.size()));
    Serve("FS\tpic\t1000b\tI\n"
          "CF\tpic\t" +
              field + "\tflagbtn\t" + field + "\n",
          1);
    // Two items naming the same file make a single request.
    EXPECT_EQ(Sent(), (Lines{"FR\tflag.bmp"})) << "asked for once, for both pictures";
    auto* button = static_cast<TabLineButton*>(Row(0)->FirstChild());
    auto* image = static_cast<TabLineImage*>(Row(0)->LastChild());
    ASSERT_TRUE(button->IsLoading());
    ASSERT_TRUE(image->IsLoading());
    // While loading, the box already has the size the field declares.
    EXPECT_EQ(button->Width(), 24);
    EXPECT_EQ(button->Height(), 16);
    const Rect box = button->ScreenRect();
    Pass();
    EXPECT_EQ(Pixel(box.left, box.top), (Colour{255, 255, 255})) << "the white outline";
    EXPECT_EQ(Pixel(box.left + 1, box.top + 1), (Colour{0, 0, 0}));

    // At most 1024 bytes a data line.
    const std::span<const uint8_t> bytes(bmp);
    // The BMP travels in two F lines, its first 1000 bytes and then the rest, each base64-encoded,
    // between FO and FC under the handle k1.
    m_server.Send("FO\tk1\tflag.bmp\t0\nF\tk1\t" + EncodeBase64(bytes.first(1000)) + "\nF\tk1\t" +
                  EncodeBase64(bytes.subspan(1000)) + "\nFC\tk1\n");
    ASSERT_TRUE(PumpUntil([&] { return !button->IsLoading() && !image->IsLoading(); }));
    Pass();
    // Once the file is complete, both the corner and the centre (12, 8) of each item show the
    // picture's colour.
    EXPECT_EQ(Pixel(box.left, box.top), Shown({0, 160, 80}));
    EXPECT_EQ(Pixel(box.left + 12, box.top + 8), Shown({0, 160, 80}));
    const Rect shown = image->ScreenRect();
    EXPECT_EQ(Pixel(shown.left + 12, shown.top + 8), Shown({0, 160, 80}));
    // No waits remain once the file has arrived.
    EXPECT_EQ(m_hub->Files().WaitCount(), 0u);
}

TEST_F(ChatTest, PicturesWaitOnlyForPlainNamesAndStopWaitingWhenTheirLineGoes) {
    SignIn();
    // Each of the three names contains a path part. None of them is requested or waited for, and
    // the second has no size part at all.
    Serve("FS\tpic\tb\n"
          "CF\tpic\t../outside.bmp*8x8,10,10\tone\n"
          "CF\tpic\t/etc/outside.bmp\ttwo\n"
          "CF\tpic\tsub/outside.bmp*8x8,10,10\tthree\n",
          3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(static_cast<TabLineButton*>(Row(i)->FirstChild())->IsLoading()) << i;
    }
    EXPECT_EQ(m_hub->Files().WaitCount(), 0u);
    m_server.Send("CF\tpic\tlater.bmp*8x8,10,10\tfour\n");
    EXPECT_EQ(Sent(), (Lines{"FR\tlater.bmp"})) << "and nothing for the names above";
    EXPECT_EQ(m_hub->Files().WaitCount(), 1u);
    // The chat empties when a game ends; the wait goes with its line.
    Session()->ClearChat();
    Pass();
    EXPECT_EQ(Chat()->RowCount(), 0);
    EXPECT_EQ(m_hub->Files().WaitCount(), 0u);
}

TEST_F(ChatTest, CaptureWritesServerLinesAsTheyRead) {
    SignIn();
    // A CF line with an empty first field gives a button without a label, which the capture writes
    // as [BUTTON].
    Serve("C\tA\tAnn\thi\n"
          "FS\tbtn\tBW2\tlTW2\n"
          "CF\tbtn\t\tnolabel\tafter the button\n",
          2);
    EXPECT_TRUE(Chat()->CaptureChat("captured.txt"));
    const std::vector<uint8_t> bytes = test::ReadFile("captured.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[Ann] hi \n[BUTTON] after the button \n");
    // The capture adds its own report row, so the pane now holds three rows.
    ASSERT_EQ(Chat()->RowCount(), 3);
    EXPECT_EQ(Texts().back(), " 2 lines captured. \n");
}

TEST_F(ChatTest, ChatBeforeTheMainScreenIsDroppedHarmlessly) {
    SignIn(""); // no key: the sign-in dialog comes first
    // With an empty key the sign-in dialog comes first, and there is no chat pane yet.
    ASSERT_TRUE(PumpUntil([&] { return Root()->FindSignInDialog() != nullptr; }));
    EXPECT_EQ(Chat(), nullptr);
    Session()->ClearChat();
    // These lines come before the main screen exists; the checks show that no pane appears and
    // nothing fails.
    m_server.Send("C\tS\tbefore\nFS\talert\tlTY2\nCF\talert\tearly\n");
    Pass();
    Pass();
    EXPECT_EQ(Chat(), nullptr);
    // Signed in, the pane starts empty and the style defined meanwhile works.
    m_server.Send("L\tD\nCF\talert\tnow\n");
    ASSERT_TRUE(PumpUntil([&] { return Chat() != nullptr && Chat()->RowCount() == 1; }));
    EXPECT_EQ(Texts(), (Lines{"now \n"}));
}

} // namespace
} // namespace vt2
