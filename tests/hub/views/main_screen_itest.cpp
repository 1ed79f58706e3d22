// The main screen in the hub against a server the test plays: every part in
// its place, the sign-up banner, chat lines and the local commands, Play and
// Observe, the side buttons, the filter combos, the panes the server switches,
// the exit dialog over the panes, and a game in between (the display setting
// goes to the server once, the screen comes back with the chat cleared).

#include "gadgets/Button.h"
#include "gadgets/ComboBox.h"
#include "gadgets/ListBox.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/TextInput.h"
#include "hub/options/OptionsScreen.h"
#include "hub/views/ExitDialog.h"
#include "hub/views/PowerMap.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

#include <algorithm>
#include <filesystem>

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;

// Fixture that starts the hub against a loopback server and signs it in. Every line the hub sends
// is kept in m_seen, and m_read marks how far Sent() has handed them out. Serve and Sync rely on
// the hub answering each "zig" ping with a matching "zag" line, which orders the test's steps
// against the hub's work.
class MainScreenTest : public test::HubScreenFixture {
protected:
    // The fixture's base SetUp must run first, since the steps below use m_dir and start the hub
    // there.
    void SetUp() override {
        HubScreenFixture::SetUp();
        // The default line styles ("alert" among them), read at sign-in.
        std::filesystem::create_symlink(std::string(VT2_DATA_DIR) + "/dfltproto.txt", m_dir / "dfltproto.txt");
        // The config points the hub at the vt2mp binary next to the tests and at the temporary
        // folder, which is where the game started in the after-a-game test comes from.
        test::WriteFile(m_dir / "vt2h.cfg",
                        "game=" + test::BinDir() + "/vt2mp\npath=" + m_dir.Path().string() + "\n");
        const std::string endpoint = m_server.Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "key");
        // The server must accept the connection before it can send anything.
        ASSERT_TRUE(m_server.Accept());
        m_server.Send("V\t1\nL\tD\nR\tD\tWelcome\n");
        // The three greeting lines bring the session to Ready. Without this wait, OnMainScreen
        // below could be checked before the screen exists.
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::Ready; }));
        // The ping makes sure everything the hub sent while signing in, such as the first "Opt\t",
        // is already in m_seen. The count of one at the start of the after-a-game test depends on
        // this.
        Sync();
        ASSERT_TRUE(Root()->OnMainScreen());
    }

    // The lines the hub sent since the last call (zig answers left out).
    Lines Sent() {
        // Only the lines past the cursor are taken, and the cursor moves to the end before
        // filtering. A ping answer is therefore dropped once and never comes back in a later call.
        Lines lines(m_seen.begin() + static_cast<std::ptrdiff_t>(m_read), m_seen.end());
        m_read = m_seen.size();
        // rfind with position 0 is a prefix test, so every line beginning with "zag" is removed.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("zag", 0) == 0; }),
                    lines.end());
        return lines;
    }
    // Has the server send lines (and a ping after them) and runs the hub
    // until it answered the ping: by then it has handled the lines, and
    // whatever it sent before the answer has arrived.
    void Serve(const std::string& lines) {
        // Each ping number is new. m_seen keeps older answers, so a reused number would match an
        // earlier "zag" at once and end the wait before the hub had handled the lines.
        const std::string ping = std::to_string(++m_pings);
        m_server.Send(lines + "zig\t" + ping + "\n");
        ASSERT_TRUE(PumpUntil([&] {
            // Each pass moves whatever the server has received into m_seen, so lines sent before
            // the ping's answer are kept in order ahead of it.
            for (std::string& line : m_server.Lines(0)) {
                m_seen.push_back(std::move(line));
            }
            // The wait ends only when the answer to this exact ping has arrived.
            return std::find(m_seen.begin(), m_seen.end(), "zag\t" + ping) != m_seen.end();
        })) << "no answer to ping "
            << ping;
    }
    // A ping with no lines in front of it, used to let the hub finish reacting to a local action.
    void Sync() { Serve(""); }
    // What the hub sent for an action of the player.
    Lines After(const std::function<void()>& action) {
        // Lines still pending are thrown away first, so the result holds only what the action
        // caused.
        Sent();
        action();
        // Without this ping, lines the action made the hub send could still be on their way.
        Sync();
        return Sent();
    }
    void Enter(const std::string& line) {
        // An empty line presses Return alone; the chat test expects that to send "C\tA\t".
        if (!line.empty()) {
            Type(line);
        }
        Key(vk::kReturn);
    }
    int CountSent(const std::string& line) const {
        // This counts over every line since sign-in, whatever Sent() has already returned, so it
        // can check how often a line was sent over the whole run.
        return static_cast<int>(std::count(m_seen.begin(), m_seen.end(), line));
    }
    bool ChatHas(const std::string& text) const {
        const auto& lines = Root()->ChatLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    Gadget* Find(const char* name) const { return Root()->FindGadget(name); }

    test::LoopbackServer m_server;
    test::ScopedEnv m_battle{"VT2MP_SECONDS", "0"};
    // All received lines, ping answers included. Serve searches here for the answers.
    Lines m_seen;
    // The index of the first line Sent() has not yet returned.
    size_t m_read = 0;
    // The last ping number used; it only grows.
    int m_pings = 0;
};

TEST_F(MainScreenTest, EveryPartStandsInItsPlaceWithItsPictureAndTheChatInputHasTheKeys) {
    // Builds the rectangle a button would have if it were exactly as big as its normal image at
    // the given corner. With no image it falls back to an empty Rect.
    auto imageSized = [this](const char* name, int x, int y) {
        const Image* image = static_cast<Button*>(Find(name))->NormalImage();
        return image == nullptr ? Rect{} : Rect{x, y, x + image->Width(), y + image->Height()};
    };
    struct Part {
        const char* name;
        Rect rect;
        bool shown;
    };
    const std::vector<Part> parts = {
        {"HUB_Main", {0, 0, 800, 600}, true},
        {"HUB_Play_Button", {468, 543, 682, 586}, true},
        {"HUB_Exit_Button", imageSized("HUB_Exit_Button", 704, 543), true},
        {"HUB_Options_Button", imageSized("HUB_Options_Button", 266, 544), true},
        {"HUB_Observe_Button", imageSized("HUB_Observe_Button", 378, 543), true},
        {"Planet", {27, 27, 217, 217}, true},
        {"rules", {142, 200, 217, 217}, true},
        {"level", {22, 200, 97, 217}, true},
        {"GamesListBox", {22, 237, 211, 330}, true},
        {"ChatInput", {254, 507, 775, 525}, true},
        {"ChatOut", {253, 185, 774, 475}, true},
        {"Info", {255, 28, 694, 157}, false},
        {"DualInfo", {255, 28, 694, 157}, false},
        {"TabInfo", {255, 28, 694, 157}, false},
        {"CanvasInfo", {255, 28, 694, 157}, false},
        {"PopupInfo", {0, 0, 100, 100}, false},
        {"GameInfo", {21, 349, 214, 542}, false},
        {"powerMap", {21, 349, 214, 542}, false},
        {"OptionsScreen", {0, 0, 800, 600}, false},
    };
    // The ASSERT stops at the first name that is missing, because the checks that follow would
    // dereference null.
    for (const Part& part : parts) {
        const Gadget* gadget = Root()->FindPane(part.name);
        ASSERT_NE(gadget, nullptr) << part.name;
        EXPECT_EQ(gadget->ScreenRect(), part.rect) << part.name;
        EXPECT_EQ(gadget->IsShown(), part.shown) << part.name;
    }
    // Children run from front (FirstChild) to back (LastChild), so the background must be the last
    // child.
    EXPECT_EQ(Root()->LastChild(), Find("HUB_Main")) << "the background is the backmost";
    EXPECT_EQ(static_cast<StaticBitmap*>(Find("HUB_Main"))->ImageFile(), "hub.jpg");
    EXPECT_FALSE(Root()->FindPane("ClanManage")->IsShown());
    EXPECT_FALSE(Root()->PlayButton()->HasLabel());
    EXPECT_NE(Root()->PlayButton()->NormalImage(), nullptr);
    EXPECT_EQ(Root()->ExitButton()->Label(), "EXIT");
    EXPECT_EQ(Root()->OptionsButton()->Label(), "OPTIONS");
    EXPECT_EQ(Root()->ObserveButton()->Label(), "OBSERVE");
    EXPECT_TRUE(Root()->ChatInput()->HasFocus());
    EXPECT_EQ(Root()->ChatInput()->MaxLength(), 256);

    const std::vector<Part> sideButtons = {
        {"Arena", {711, 32, 780, 62}, true},  {"Clans", {711, 64, 780, 94}, true},
        {"Help", {711, 128, 780, 158}, true}, {"News", {711, 96, 780, 126}, true},
        {"Map", {24, 557, 84, 587}, true},    {"Team", {88, 557, 148, 587}, true},
        {"Info", {152, 557, 212, 587}, true}};
    // Index order is not screen order. Help at index 2 sits below News at index 3 (top 128 against
    // 96), and each button's label equals its name.
    for (int i = 0; i < VT2HRoot::kSideButtons; ++i) {
        const Button* button = Root()->SideButton(i);
        EXPECT_STREQ(button->Name(), sideButtons[static_cast<size_t>(i)].name);
        EXPECT_EQ(button->Label(), sideButtons[static_cast<size_t>(i)].name);
        EXPECT_EQ(button->ScreenRect(), sideButtons[static_cast<size_t>(i)].rect) << button->Name();
        EXPECT_NE(button->NormalImage(), nullptr) << button->Name();
    }
    // Parts built later stand in front of earlier ones: the side buttons in
    // front of the panes, the options screen in front of everything.
    auto depth = [this](const Gadget* gadget) {
        int index = 0;
        for (const Gadget* child = Root()->FirstChild(); child != gadget; child = child->NextSibling()) {
            ++index;
        }
        return index;
    };
    EXPECT_LT(depth(Root()->SideButton(0)), depth(Root()->FindPane("ChatOut")));
    // The options screen is checked against the last side button, which stands in front of every
    // earlier part.
    EXPECT_LT(depth(Root()->FindPane("OptionsScreen")), depth(Root()->SideButton(6)));
}

TEST_F(MainScreenTest, TheSignUpBannerMakesRoomOverTheChatAndAClickOnItIsReported) {
    // The banner is 20 pixels high (185 to 205), and ChatOut's top moves from 185 down to 205 to
    // make room for it.
    Serve("Sw\tSpring sign-ups are open\n");
    Button* banner = Root()->SignUpBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->Label(), "Spring sign-ups are open");
    EXPECT_EQ(banner->ScreenRect(), (Rect{253, 185, 774, 205}));
    EXPECT_EQ(banner->FaceColor(), (Colour{64, 48, 32}));
    EXPECT_EQ(banner->LabelColor(), (Colour{255, 200, 64}));
    EXPECT_EQ(banner->FontName(), "helv17");
    EXPECT_EQ(banner->NormalImage(), nullptr);
    EXPECT_EQ(Find("ChatOut")->ScreenRect(), (Rect{253, 205, 774, 475})) << "20 pixels down";

    Serve("Sw\tLast day to sign up\n");
    // A second text must reuse the same gadget; comparing the pointers catches a rebuild.
    EXPECT_EQ(Root()->SignUpBanner(), banner) << "relabelled, not built again";
    EXPECT_EQ(banner->Label(), "Last day to sign up");
    EXPECT_EQ(After([&] { Click(banner); }), (Lines{"SwCl"}));

    // An empty text removes the banner. Pass runs the hub once more before the banner is looked up
    // again.
    Serve("Sw\t\n");
    Pass();
    EXPECT_EQ(Root()->SignUpBanner(), nullptr);
    EXPECT_EQ(Find("ChatOut")->ScreenRect(), (Rect{253, 185, 774, 475})) << "back where it was";
    // A line with no text field at all still shows a banner, with the label "Sign up".
    Serve("Sw\n");
    ASSERT_NE(Root()->SignUpBanner(), nullptr);
    EXPECT_EQ(Root()->SignUpBanner()->Label(), "Sign up");
}

TEST_F(MainScreenTest, ChatLinesGoToTheServerExceptTheLocalCommands) {
    // The definition file has CRLF line ends. The "/mu=proto.txt" case reads it, and its line must
    // still show up as chat.
    test::WriteFile(m_dir / "proto.txt", std::string("C\tS\tread from the definition file\r\n"));
    // This line reaches the chat before any capture starts. Both capture files must still hold it,
    // so a capture includes the chat already shown.
    Serve("C\tA\tbob\thi all\n");
    struct Case {
        std::string line;
        Lines sent;
    };
    // Only "/capture" and "/mu" with an argument stay local and send nothing. The same commands
    // without an argument, and every other line, go to the server as chat. A file name may contain
    // a blank or follow "=", and the command's case does not matter.
    for (const Case& c : std::vector<Case>{
             {"hello there", {"C\tA\thello there"}},
             {"/capture", {"C\tA\t/capture"}}, // no file: plain chat
             {"/CAPTURE first capture.txt", {}},
             {"/capture=second.txt", {}},
             {"/mu", {"C\tA\t/mu"}},
             {"/mu no such file.txt", {}},
             {"/mu=proto.txt", {}},
             {"/who", {"C\tA\t/who"}},
             {"", {"C\tA\t"}},
         }) {
        EXPECT_EQ(After([&] { Enter(c.line); }), c.sent) << c.line;
        // The input is emptied after every line, whether it went to the server or stayed local.
        EXPECT_EQ(Root()->ChatInput()->Text(), "") << c.line;
    }
    for (const char* file : {"first capture.txt", "second.txt"}) {
        const std::string text = test::ReadText(m_dir / file);
        EXPECT_NE(text.find("hi all"), std::string::npos) << file << ": " << text;
    }
    EXPECT_TRUE(ChatHas("lines captured."));
    // "/mu no such file.txt" reports that the read failed, and nothing is sent.
    EXPECT_TRUE(ChatHas("failed to read proto file"));
    EXPECT_TRUE(ChatHas("read from the definition file")) << "its lines came as if from the server";
}

TEST_F(MainScreenTest, PlayAndObserveSendTheSelectedGameAndTeamOrNone) {
    // With no game selected, both buttons send -1 and "none".
    EXPECT_EQ(After([&] { Click(Root()->PlayButton()); }), (Lines{"P\t-1\tnone"}));
    EXPECT_EQ(After([&] { Click(Root()->ObserveButton()); }), (Lines{"PO\t-1\tnone"}));

    // Two games, 12 and 17, are listed before "GS" selects game 12 with team green.
    Serve("G\tA\t12n\tx\t1/2\t3/4\t0/0\t5/0\nG\tA\t17t\ty\t1/1\t1/1\t0/0\t0/0\nGS\t12\tgreen\n");
    EXPECT_EQ(After([&] { Click(Root()->PlayButton()); }), (Lines{"P\t12\tgreen"}));
    EXPECT_EQ(After([&] { Click(Root()->ObserveButton()); }), (Lines{"PO\t12\tgreen"}));
    Serve("GS\t17\tblack\n"); // the second team of a two-team arena
    // After selecting game 17 with team black, Play sends green, not black.
    EXPECT_EQ(After([&] { Click(Root()->PlayButton()); }), (Lines{"P\t17\tgreen"}));
    // Selecting game -1 goes back to sending nothing chosen, whatever team is named.
    Serve("GS\t-1\tred\n");
    EXPECT_EQ(After([&] { Click(Root()->PlayButton()); }), (Lines{"P\t-1\tnone"}));
}

TEST_F(MainScreenTest, SideButtonsAskTheServerByNameAndExitQuitsWithoutAnExitMessage) {
    for (int i = 0; i < VT2HRoot::kSideButtons; ++i) {
        Button* button = Root()->SideButton(i);
        // Every side button except Help sends "IB" and its own name; Help sends nothing.
        const Lines expected =
            std::string(button->Name()) == "Help" ? Lines{} : Lines{std::string("IB\t") + button->Name()};
        EXPECT_EQ(After([&] { Click(button); }), expected) << button->Name();
        if (expected.empty()) {
            // Help opens the options screen over everything; back saves
            // them (the display setting goes out again) and closes it.
            ASSERT_TRUE(Root()->FindOptionsScreen()->IsShown());
            // Saving the options on back sends the display setting ("Opt\t") again.
            EXPECT_EQ(After([&] { Click(Root()->FindOptionsScreen()->BackButton()); }), Lines{"Opt\t"});
        }
    }
    // The Options button opens the same screen and sends nothing itself.
    EXPECT_EQ(After([&] { Click(Root()->OptionsButton()); }), Lines{});
    ASSERT_TRUE(Root()->FindOptionsScreen()->IsShown());
    EXPECT_EQ(After([&] { Click(Root()->FindOptionsScreen()->BackButton()); }), Lines{"Opt\t"});
    EXPECT_FALSE(m_hub->QuitRequested());
    // With no exit message from the server, Exit quits at once, with no dialog.
    Click(Root()->ExitButton());
    EXPECT_TRUE(m_hub->QuitRequested());
}

TEST_F(MainScreenTest, WithAnExitMessageExitAsksFirst) {
    // Once the server has given an exit message, Exit opens a dialog showing it instead of
    // quitting.
    Serve("Exd\tSee you soon\n");
    Click(Root()->ExitButton());
    auto* dialog = static_cast<ExitDialog*>(Root()->FindGadget(ExitDialog::kName, ExitDialog::kTypeName));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Message(), "See you soon");
    EXPECT_FALSE(dialog->Safe());
    EXPECT_FALSE(m_hub->QuitRequested());
}

TEST_F(MainScreenTest, FilterCombosFollowTheServerAndReportThePlayersChoice) {
    EXPECT_EQ(After([&] {
                  // Lines starting "L" fill the level combo and lines starting "R" the rules
                  // combo. The selection the server sets is not reported back, so nothing is sent.
                  Serve("Lcc\nLca\tAll\nLca\tRookie\nLca\tVeteran\nLcs\tAll\n"
                        "Rcc\nRca\tAll\nRca\tTeam\nRcs\tTeam\n");
              }),
              Lines{})
        << "the server's choice is not sent back";
    ComboBox* level = Root()->LevelCombo();
    ComboBox* rules = Root()->RulesCombo();
    EXPECT_EQ(level->Items().size(), 3u);
    EXPECT_EQ(level->SelectedKey(), "All");
    EXPECT_EQ(level->Label(), "All");
    EXPECT_EQ(rules->SelectedKey(), "Team");

    // Opens the combo, then walks its open list in order, starting after the list itself, until it
    // finds a Button named like the item, and clicks that row.
    auto choose = [&](ComboBox* combo, const char* item) {
        Click(combo);
        ASSERT_NE(combo->OpenList(), nullptr);
        Gadget* row = nullptr;
        for (Gadget* g = combo->OpenList()->NextInOrder(combo->OpenList()); g != nullptr && row == nullptr;
             g = g->NextInOrder(combo->OpenList())) {
            row = std::string(g->Name()) == item && g->IsA(Button::kTypeName) ? g : nullptr;
        }
        ASSERT_NE(row, nullptr) << item;
        Click(row);
    };
    // A choice by the player is reported with the combo's name and the chosen key.
    EXPECT_EQ(After([&] { choose(level, "Veteran"); }), (Lines{"CbCl\tlevelFilter\tVeteran"}));
    EXPECT_EQ(After([&] { choose(rules, "All"); }), (Lines{"CbCl\trulesFilter\tAll"}));

    // "Lcc" empties the level combo only: its items, selection and label are all cleared, while
    // the rules combo keeps the player's "All".
    Serve("Lcc\n");
    EXPECT_TRUE(level->Items().empty());
    EXPECT_FALSE(level->HasSelection());
    EXPECT_FALSE(level->HasLabel());
    EXPECT_EQ(rules->SelectedKey(), "All");
}

TEST_F(MainScreenTest, PanesSwitchAsTheServerSays) {
    // Joins the names of the shown information panes with single blanks, so a lone name proves
    // that exactly one pane is shown.
    auto shownPanes = [this] {
        std::string shown;
        for (const char* name : VT2HRoot::kInformationPanes) {
            shown += Root()->FindPane(name)->IsShown() ? std::string(shown.empty() ? "" : " ") + name : "";
        }
        return shown;
    };
    Serve("IC\tV\n");
    EXPECT_EQ(shownPanes(), "Info");
    // FindPane("Info") finds the pane, while SideButton(6) is a separate button also named Info,
    // and it stays shown.
    EXPECT_TRUE(Root()->SideButton(6)->IsShown()) << "the side button Info is not the pane";
    Serve("DC\t2\tV\tV\n");
    EXPECT_EQ(shownPanes(), "DualInfo");
    Serve("SC\t2\tV\tV\n");
    EXPECT_EQ(shownPanes(), "TabInfo");
    // Focus is moved away so the check below can show that showing the canvas gives it back to the
    // chat input.
    Root()->PlayButton()->Focus();
    Serve("VC\n");
    EXPECT_EQ(shownPanes(), "CanvasInfo");
    Gadget* canvas = Root()->FindPane("CanvasInfo");
    EXPECT_EQ(Root()->FirstChild(), canvas) << "brought to the front";
    EXPECT_EQ(canvas->ScreenRect(), (Rect{255, 28, 694, 157}));
    EXPECT_TRUE(Root()->ChatInput()->HasFocus());
    // Asked to, the canvas grows from the information area to the whole 800 by 600 screen.
    Root()->ShowCanvasInfo(true);
    EXPECT_EQ(canvas->ScreenRect(), (Rect{0, 0, 800, 600}));
    Serve("IC\tV\n");
    EXPECT_EQ(shownPanes(), "Info");

    // The game information and the power map share their place.
    auto* map = static_cast<PowerMap*>(Root()->FindGadget("powerMap", PowerMap::kTypeName));
    Gadget* gameInfo = Root()->FindPane("GameInfo");
    // The power map takes the place of the game information; only one of the two is shown at a
    // time.
    Serve("MgS\t2468\nMgR\t9\n");
    EXPECT_TRUE(map->IsShown());
    EXPECT_FALSE(gameInfo->IsShown());
    EXPECT_EQ(map->Owners(3, 0), 8);
    // "MVC" switches back to the game information and resets the map's sectors.
    Serve("MVC\n");
    EXPECT_TRUE(gameInfo->IsShown());
    EXPECT_FALSE(map->IsShown());
    EXPECT_EQ(map->Owners(3, 0), 0) << "the sectors are emptied";
    EXPECT_EQ(map->Strength(0, 0), 1);
    // Setting a background bitmap brings the map back in front of the game information.
    Serve("Mbm\tpodexp.bmp\n");
    EXPECT_TRUE(map->IsShown());
    EXPECT_FALSE(gameInfo->IsShown());
    EXPECT_NE(map->Background(), nullptr);

    // The pop-up is placed in per cent of the screen, under the options screen.
    Serve("PuSz\t20\t20\t60\t45\n");
    Gadget* popup = Root()->FindPane("PopupInfo");
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->ScreenRect(), (Rect{160, 120, 640, 390}));
    EXPECT_EQ(Root()->FirstChild(), Root()->FindPane("OptionsScreen"));
    EXPECT_EQ(Root()->FirstChild()->NextSibling(), popup);
    Serve("PuX\n");
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(MainScreenTest, TheExitDialogKeepsThePanesFromThePointerUntilCancelled) {
    const char* panes[] = {"ChatOut", "GamesListBox", "ChatInput", "Planet", "HUB_Play_Button"};
    // While the dialog is up, the panes ignore the pointer. The Exit button is left alone.
    Root()->ShowExitDialog("Really leave?", 0);
    Pass();
    for (const char* name : panes) {
        EXPECT_TRUE(Find(name)->HasFlag(Gadget::kIgnoresPointer)) << name;
    }
    EXPECT_FALSE(Root()->ExitButton()->HasFlag(Gadget::kIgnoresPointer));
    // Cancelling clears the flag again on every pane listed.
    Click(Root()->FindGadget("exit.cancel"));
    Pass();
    for (const char* name : panes) {
        EXPECT_FALSE(Find(name)->HasFlag(Gadget::kIgnoresPointer)) << name;
    }

    // Over the call-sign dialog, cancelling leaves the panes to that dialog.
    Serve("R\tN\tChoose a call-sign\n");
    Root()->ShowExitDialog("Really leave?", 0);
    Pass();
    Click(Root()->FindGadget("exit.cancel"));
    Pass();
    for (const char* name : panes) {
        EXPECT_TRUE(Find(name)->HasFlag(Gadget::kIgnoresPointer)) << name;
    }
}

TEST_F(MainScreenTest, AfterAGameTheScreenComesBackClearedAndTheDisplaySettingWentOnce) {
    // The sign-in ping in SetUp made sure this first report is already counted.
    EXPECT_EQ(CountSent("Opt\t"), 1) << "reported when the screen was first built";
    // The chat line and the banner text are set before the game starts, so the test can see which
    // of them survive.
    Serve("Sw\tSign up\nC\tS\tbefore the battle\nG\tL\t127.0.0.1\t21130\tbattle\t3\n");
    EXPECT_FALSE(m_hub->IsDisplayActive());
    // The program's loop while the client runs: it gives up the display,
    // waits, and takes the display back with a new root.
    m_hub->LeaveDisplay();
    m_hub->WaitWhileInactive();
    m_hub->EnterDisplay();
    // Same draining loop as in Serve. The wait ends only after "DoA" has been sent once and a new
    // root exists.
    ASSERT_TRUE(PumpUntil([&] {
        for (std::string& line : m_server.Lines(0)) {
            m_seen.push_back(std::move(line));
        }
        return CountSent("DoA") == 1 && Root() != nullptr;
    }));
    ASSERT_TRUE(Root()->OnMainScreen()) << "the game's end sets the I/O flag";
    EXPECT_FALSE(ChatHas("before the battle"));
    // The new screen's chat holds only what it showed since it came back, not the lines from
    // before the battle.
    EXPECT_TRUE(ChatHas("Waiting for Server...")) << "the server has not ended the game yet";
    EXPECT_NE(Root()->SignUpBanner(), nullptr) << "the sign-up text outlives the screen";
    // The kept banner still pushes ChatOut down to 205.
    EXPECT_EQ(Find("ChatOut")->ScreenRect().top, 205);

    Serve("G\tR\n");
    Sync();
    // The server's "G R" makes the hub send "C\tR" exactly once and empty the chat.
    EXPECT_EQ(CountSent("C\tR"), 1);
    EXPECT_TRUE(Root()->ChatLines().empty());
    // Rebuilding the screen after the game did not report the display setting again.
    EXPECT_EQ(CountSent("Opt\t"), 1) << "once per run";
}

TEST_F(MainScreenTest, SavedOptionsStoreTheWindowChoiceAndReportTheDisplaySettingAgain) {
    for (const bool windowed : {true, false}) {
        // Each save writes WindowHub as "1" or "0" and reports the display setting to the server.
        Root()->OptionsSaved(windowed);
        Sync();
        EXPECT_EQ(HubApplication::ReadHubText("WindowHub"), std::string(windowed ? "1" : "0"));
    }
    // One report at sign-in plus one for each of the two saves gives 3.
    EXPECT_EQ(CountSent("Opt\t"), 3) << "once at the start, then at every save";
}

TEST(ChatCommandTest, TheCommandEndsAtABlankOrEqualsAndTheArgumentFollowsTheirRun) {
    struct Case {
        const char* line;
        const char* command;
        const char* argument;
    };
    // The command is lowercased and ends at the first blank or "=". A whole run of blanks and "="
    // is then skipped, the argument keeps a trailing blank, and it stops at a line break, so
    // "x\ny" gives "x" and "\r\nx" gives "". Plain text splits the same way: "hello world" gives
    // "hello" and "world".
    for (const Case& c : std::vector<Case>{{"/capture", "/capture", ""},
                                           {"/CAPTURE log.txt", "/capture", "log.txt"},
                                           {"/capture=log.txt", "/capture", "log.txt"},
                                           {"/capture = =  my log.txt ", "/capture", "my log.txt "},
                                           {"/mu x\ny", "/mu", "x"},
                                           {"/mu\r\nx", "/mu", ""},
                                           {"/Mu==", "/mu", ""},
                                           {"", "", ""},
                                           {"hello world", "hello", "world"}}) {
        const ChatCommand split = SplitChatCommand(c.line);
        EXPECT_EQ(split.command, c.command) << c.line;
        EXPECT_EQ(split.argument, c.argument) << c.line;
    }
}

} // namespace
} // namespace vt2
