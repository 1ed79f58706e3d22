// The help pages on the options screen, in the default pictures and fonts:
// help tabs after the option tabs and matched to their topics by place, texts
// stacked in their fonts, sub-topic tabs, scrolling, what bad files still
// show, and every topic of the help file we ship.

#include "framework/Archive.h"
#include "framework/Font.h"
#include "framework/Resource.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/StaticText.h"
#include "gadgets/Style.h"
#include "gadgets/TabBar.h"
#include "hub/options/HelpDisplay.h"
#include "hub/options/OptionPage.h"
#include "hub/options/OptionsScreen.h"
#include "tests/framework/AppFixture.h"
#include "tests/framework/DrawingFixture.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sits at the root under every screen the tests open, and takes each memo that reaches it by
// recording its type name and returning true. The tests expect the list to stay empty, so that no
// help page sends a memo up to the hub.
class Host : public Gadget {
public:
    Host() : Gadget("host") {}
    bool HandleMemo(GadgetMemo& memo) override {
        memos.push_back(memo.TypeName());
        return true;
    }
    // Type names of the memos, in the order they arrived.
    std::vector<std::string> memos;
};

// The children of a gadget with a name, front to back: for items attached
// at the back one after the other, file order.
template <typename T>
std::vector<T*> Children(Gadget* parent, const char* name) {
    std::vector<T*> out;
    // A null parent gives an empty list, so a display whose Items() is null yields no children.
    // The cast trusts that a gadget's name tells its type.
    for (Gadget* g = parent != nullptr ? parent->FirstChild() : nullptr; g != nullptr; g = g->NextSibling()) {
        // Dead gadgets are skipped, so a page that is being replaced is not counted. The checks
        // for "one help page at a time" rest on this.
        if (std::string(g->Name()) == name && !g->IsDead()) {
            out.push_back(static_cast<T*>(g));
        }
    }
    return out;
}

class HelpDisplayTest : public test::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // The help pictures, the option screens and the fonts all come from these archives. The
        // ASSERT ends SetUp at the first archive that fails to open, and names that archive.
        for (const char* archive : {"vt2h.slb", "vtopt.slb", "fonts.slb"}) {
            ASSERT_GE(OpenArchive(std::string(VT2_DATA_DIR) + "/" + archive), 0) << archive;
        }
        app.SetSoftwarePointer(false);
        app.Initialise();
        // The host covers the whole 800 x 600 app, so screen rectangles in the tests are measured
        // from its top-left corner.
        host = test::Place<Host>(app.Root(), 0, 0, 800, 600);
        // The screen is given this file as its game.cfg path.
        test::WriteFile(m_dir / "game.cfg", std::string("Difficulty 3\n"));
        // The Video page the screen opens on reads the card database from the working directory.
        std::filesystem::copy_file(std::string(VT2_DATA_DIR) + "/vidcards.dat", m_dir / "vidcards.dat");
    }

    // A shown screen with a help file of that text.
    OptionsScreen* Open(const std::string& help) {
        // Every file-text test writes to the same help.txt in the working directory, then opens it
        // by its full path.
        test::WriteFile(m_help, help);
        return OpenFile(m_help);
    }
    OptionsScreen* OpenFile(const std::string& helpFile) {
        // The screen goes to the front of the host and is made visible. One app pass then runs
        // before the test reads its tabs and pages.
        auto* screen =
            new OptionsScreen("OptionsScreen", "options.jpg", helpFile.c_str(), true, m_dir / "game.cfg");
        host->AddChildFront(screen);
        screen->SetVisible(true);
        app.Pass();
        return screen;
    }
    void Click(int x, int y) {
        // A press and release of the left button at one point, after a move there. The manual
        // clock moves on by one before a single pass handles the three events.
        app.Push(EventKind::MouseMove, x, y, 0);
        app.Push(EventKind::MouseDown, x, y, kButtonLeft);
        app.Push(EventKind::MouseUp, x, y, kButtonLeft);
        clock.Advance(1);
        app.Pass();
    }
    void Click(Gadget* g) {
        const Rect& r = g->ScreenRect();
        // Clicks the middle of the gadget's rectangle, by integer division. A rectangle from 760
        // to 776 is clicked at x 768.
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void ClickTab(TabBar* bar, int index) {
        TabList* tabs = bar->Tabs();
        // The first tab starts at the list's left edge less its scroll offset. Each earlier tab's
        // width is added to reach tab index. With a left edge of 20, no offset and widths 60 and
        // 50, tab 2 starts at 130 and is clicked at 130 plus half its width, at the list's
        // vertical middle.
        int x = tabs->ScreenRect().left - tabs->ScrollOffset();
        for (int i = 0; i < index; ++i) {
            x += tabs->TabWidth(i);
        }
        Click(x + tabs->TabWidth(index) / 2, tabs->ScreenRect().top + tabs->Height() / 2);
    }
    static std::vector<std::string> TabNames(TabBar* bar) {
        std::vector<std::string> names;
        // Reads the text of each tab in bar order, from 0 up to TabCount.
        for (int i = 0; i < bar->TabCount(); ++i) {
            names.push_back(bar->Tabs()->TabText(i));
        }
        return names;
    }

    test::TempDir m_dir;
    // Members are built in declaration order. m_dir exists before it becomes the working directory
    // and before m_help is built from it, and the working directory is restored before the
    // directory goes away.
    test::ScopedCwd m_cwd{m_dir.Path()};
    std::string m_help = m_dir / "help.txt";
    test::ManualClock clock;
    test::TestApp app{800, 600};
    Host* host = nullptr;
};

TEST_F(HelpDisplayTest, HelpTabsFollowTheOptionTabsAndShowTheirTopicByPlace) {
    // A topic named like an option page still shows as help from its own tab.
    OptionsScreen* screen = Open("Welcome\nTEXT\nhello\n.\n.\nVideo\nTEXT\nabout video\n.\n.\n.\n");
    // The five option tabs always come first, then one tab per top-level topic in file order. The
    // second "Video" here is the help topic, not the option page.
    EXPECT_THAT(TabNames(screen->Tabs()),
                ElementsAre("Video", "Game", "Joystick", "Keyboard/Mouse", "Sound", "Welcome", "Video"));
    ASSERT_EQ(screen->CurrentPage()->Kind(), OptionPageKind::Video);
    EXPECT_EQ(screen->CurrentHelp(), nullptr);

    // Tab 6 is the second help tab, so it shows topic At(1) by its place, even though its name
    // matches the Video option page.
    ClickTab(screen->Tabs(), 6);
    EXPECT_EQ(screen->CurrentPage(), nullptr);
    HelpDisplay* help = screen->CurrentHelp();
    ASSERT_NE(help, nullptr);
    // The help display takes the same page area an option page would.
    EXPECT_EQ(help->ScreenRect(), OptionsScreen::kPageArea);
    EXPECT_EQ(&help->Topic(), screen->HelpTopics().At(1));
    auto texts = Children<StaticText>(help->Items(), "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text(), "about video");
    EXPECT_EQ(screen->FindGadget("help"), help);

    ClickTab(screen->Tabs(), 5);
    ASSERT_NE(screen->CurrentHelp(), nullptr);
    EXPECT_EQ(screen->CurrentHelp()->Topic().name, "Welcome");
    // Choosing another topic replaces the display; the old one is either gone or dead.
    EXPECT_EQ(Children<HelpDisplay>(screen, "help").size(), 1u) << "one help page at a time";

    // Going back to an option tab removes the help display and brings back the option page.
    ClickTab(screen->Tabs(), 0);
    EXPECT_EQ(screen->CurrentHelp(), nullptr);
    EXPECT_THAT(Children<HelpDisplay>(screen, "help"), IsEmpty());
    ASSERT_NE(screen->CurrentPage(), nullptr);
    EXPECT_EQ(screen->CurrentPage()->Kind(), OptionPageKind::Video);

    // The main screen's Help button opens the first help tab.
    EXPECT_TRUE(screen->OpenHelpTab(0));
    // Help topic 0 sits after the five option tabs, at tab 5.
    EXPECT_EQ(screen->Tabs()->SelectedTab(), 5);
    EXPECT_EQ(screen->CurrentHelp()->Topic().name, "Welcome");
    EXPECT_EQ(screen->CurrentPage(), nullptr);
    // Only two topics were read, so index 2 and index -1 are refused and the shown topic stays.
    EXPECT_FALSE(screen->OpenHelpTab(2));
    EXPECT_FALSE(screen->OpenHelpTab(-1));
    EXPECT_EQ(screen->CurrentHelp()->Topic().name, "Welcome") << "no topic there, nothing changed";
    EXPECT_THAT(host->memos, IsEmpty());
}

TEST_F(HelpDisplayTest, TextsStackTenPixelsApartAtTheFullWidthInTheirFonts) {
    OptionsScreen* screen =
        Open("Page\n"
             "TEXT NORMAL\nThe first text.\n.\n"
             "TEXT BIG\nA heading\n.\n"
             "TEXT TABLE (0,0,0,0)\n/capture FILE   keep the chat\n/mu FILE        read a file\n.\n"
             "TEXT SMALL\nsmall print\n.\n"
             ".\n.\n");
    ASSERT_TRUE(screen->OpenHelpTab(0));
    HelpDisplay* help = screen->CurrentHelp();
    // The item area is the page area less a 16-pixel strip on the right, where the scroll bar sits
    // (760 to 776).
    const int width = OptionsScreen::kPageArea.Width() - 16;
    EXPECT_EQ(help->Items()->ScreenRect(), (Rect{20, 67, 20 + width, 534}));
    const auto texts = Children<StaticText>(help->Items(), "text");
    ASSERT_EQ(texts.size(), 4u);
    // The fonts of NORMAL, BIG, TABLE and SMALL, in the order the texts appear in the file.
    const char* fonts[] = {"helv17", "helv22", "fix6x12", "helv11"};
    // The TABLE text has two lines; each other text has one.
    const int lines[] = {1, 1, 2, 1};
    // The first text starts 10 pixels below the item area's top. Each next one starts 10 below the
    // bottom of the one before. A one-line helv17 text spans 10 to 10+h, and the BIG heading
    // starts at 10+h+10.
    int top = 10;
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(fonts[i]);
        EXPECT_EQ(texts[i]->FontName(), fonts[i]);
        EXPECT_EQ(texts[i]->ScreenRect(),
                  (Rect{20, 67 + top, 20 + width, 67 + top + lines[i] * FontHeightIn(fonts[i])}));
        top += lines[i] * FontHeightIn(fonts[i]) + 10;
    }
    // A TABLE text keeps its inner runs of spaces and joins its lines with a newline.
    EXPECT_EQ(texts[2]->Text(), "/capture FILE   keep the chat\n/mu FILE        read a file");
    // Lowest is the bottom of the last text, in item-area coordinates: the final top less the
    // 10-pixel gap the loop added after it.
    EXPECT_EQ(help->Lowest(), top - 10);
}

TEST_F(HelpDisplayTest, ATabsTopicShowsItsSubTopicsAsTabsOverANestedDisplay) {
    OptionsScreen* screen = Open("Screens TABS\nMain\n.\nArenas\nTEXT\nabout arenas\n.\n.\n.\n.\n");
    // A TABS topic takes one screen tab, however many sub-topics it has.
    EXPECT_EQ(screen->Tabs()->TabCount(), 6) << "one tab for the topic";
    ClickTab(screen->Tabs(), 5);
    HelpDisplay* help = screen->CurrentHelp();
    ASSERT_NE(help, nullptr);
    TabBar* tabs = help->Tabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(help->FindGadget("tabs"), tabs);
    // A TABS topic shows a tab bar and a nested display instead of its own items.
    EXPECT_EQ(help->Items(), nullptr);
    // The sub-topic bar runs 22 pixels high across the page width. The nested display fills the
    // page from the bar's bottom down to 534.
    EXPECT_EQ(tabs->ScreenRect(), (Rect{20, 70, 776, 92}));
    EXPECT_THAT(TabNames(tabs), ElementsAre("Main", "Arenas"));
    EXPECT_EQ(tabs->SelectedTab(), 0);

    HelpDisplay* sub = help->SubHelp();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(help->FindGadget("subhelp", HelpDisplay::kTypeName), sub);
    EXPECT_EQ(sub->ScreenRect(), (Rect{20, 92, 776, 534}));
    EXPECT_EQ(sub->Topic().name, "Main");
    // "Main" has no items, so its page holds no texts.
    EXPECT_THAT(Children<StaticText>(sub->Items(), "text"), IsEmpty());

    ClickTab(tabs, 1);
    EXPECT_EQ(tabs->SelectedTab(), 1);
    ASSERT_NE(help->SubHelp(), nullptr);
    EXPECT_EQ(help->SubHelp()->Topic().name, "Arenas");
    // Choosing another sub-topic replaces the nested display rather than adding a second one.
    EXPECT_EQ(Children<HelpDisplay>(help, "subhelp").size(), 1u);
    const auto texts = Children<StaticText>(help->SubHelp()->Items(), "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text(), "about arenas");
    // Sub-topic tabs belong to the topic's own bar, and the screen's selected tab stays on the
    // topic.
    EXPECT_EQ(screen->Tabs()->SelectedTab(), 5) << "the screen's tabs are not the topic's";
    EXPECT_EQ(screen->CurrentHelp(), help);
    EXPECT_THAT(host->memos, IsEmpty());
}

TEST_F(HelpDisplayTest, ALongPageScrollsByItsBarAndAShortOneDoesNot) {
    std::string text = "Long\n";
    // Forty stacked one-line texts run far past the 467-pixel-high page.
    for (int i = 0; i < 40; ++i) {
        text += "TEXT\nline " + std::to_string(i) + "\n.\n";
    }
    text += ".\nShort\nTEXT\nshort\n.\n.\n.\n";
    OptionsScreen* screen = Open(text);

    ASSERT_TRUE(screen->OpenHelpTab(0));
    HelpDisplay* help = screen->CurrentHelp();
    ScrollBar* bar = help->Scroll();
    ASSERT_EQ(help->FindGadget("scroll", ScrollBar::kTypeName), bar);
    // The bar stands in the 16-pixel strip on the right, from the item area's top to 6 pixels
    // above the page bottom.
    EXPECT_EQ(bar->ScreenRect(), (Rect{760, 67, 776, 67 + 467 - 6}));
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_TRUE(bar->IsEnabled());
    // The maximum covers the content below the visible height plus a 10-pixel margin, and is at
    // most one step more. For Lowest 1200 and an item height of 467, it lies between 743 and 743 +
    // kScrollStep.
    EXPECT_GE(bar->Maximum(), help->Lowest() + 10 - help->Items()->Height());
    EXPECT_LT(bar->Maximum(), help->Lowest() + 10 - help->Items()->Height() + HelpDisplay::kScrollStep);

    const auto texts = Children<StaticText>(help->Items(), "text");
    ASSERT_EQ(texts.size(), 40u);
    const int firstTop = texts[0]->ScreenRect().top;
    // One click on the arrow moves the value by one step, and every text moves up by the same
    // number of pixels.
    Click(bar->FindGadget("Down"));
    EXPECT_EQ(bar->Value(), HelpDisplay::kScrollStep);
    EXPECT_EQ(texts[0]->ScreenRect().top, firstTop - HelpDisplay::kScrollStep);
    // A value far past the end is held at Maximum, and the last line then shows inside the item
    // area.
    help->ScrollTo(1 << 30);
    EXPECT_EQ(bar->Value(), bar->Maximum());
    EXPECT_LE(texts.back()->ScreenRect().bottom, help->Items()->ScreenRect().bottom) << "the last line shows";

    ASSERT_TRUE(screen->OpenHelpTab(1));
    // A page that fits has a disabled bar with a maximum of 0.
    EXPECT_FALSE(screen->CurrentHelp()->Scroll()->IsEnabled());
    EXPECT_EQ(screen->CurrentHelp()->Scroll()->Maximum(), 0);
}

TEST_F(HelpDisplayTest, ABadFileShowsWhatWasReadBeforeIt) {
    const std::string longLine(8192, 'w');
    // A picture that would load by its path: help pictures are resources, never paths.
    const auto picture = LoadResource("playup.jpg");
    ASSERT_TRUE(picture.has_value());
    // The file really exists at that path, so leaving it out of the page depends only on the path
    // not being a resource name.
    test::WriteFile(m_dir / "loose.jpg", *picture);
    // The "WHAT is this" line among Second's items stops the reading. Second keeps the text read
    // before it, and Third is never read.
    OptionsScreen* screen = Open("First\n"
                                 "IMAGE nosuchpicture.jpg (10,0,0,0)\n"
                                 "IMAGE " +
                                 m_dir / "loose.jpg" +
                                 "\n"
                                 "TEXT NORMAL (9000,9000,9100,9100)\nfar away\n.\n"
                                 "TEXT NORMAL (-300,-300,-100,-200)\nabove\n.\n"
                                 "TEXT\n" +
                                 longLine + "\n.\n" +
                                 "IMAGE playup.jpg\n"
                                 ".\n"
                                 "Second\nTEXT\nkept\n.\n"
                                 "WHAT is this\n"
                                 ".\n"
                                 "Third\n.\n.\n");
    EXPECT_THAT(TabNames(screen->Tabs()),
                ElementsAre("Video", "Game", "Joystick", "Keyboard/Mouse", "Sound", "First", "Second"));

    ASSERT_TRUE(screen->OpenHelpTab(0));
    HelpDisplay* help = screen->CurrentHelp();
    const auto images = Children<StaticBitmap>(help->Items(), "image");
    ASSERT_EQ(images.size(), 1u) << "missing pictures and paths are left out";
    EXPECT_EQ(images[0]->ImageFile(), "playup.jpg");
    const auto texts = Children<StaticText>(help->Items(), "text");
    ASSERT_EQ(texts.size(), 3u);
    // A given rectangle is measured from the item area's corner at 20,67, however far out it lies.
    EXPECT_EQ(texts[0]->ScreenRect(), (Rect{20 + 9000, 67 + 9000, 20 + 9100, 67 + 9100}));
    EXPECT_TRUE(texts[2]->Text() == longLine) << "the long line is the third text";
    // The long text has no rectangle, so it stacks 10 pixels under the lowest item so far. That is
    // the far text's bottom at 9100, not the top of the page.
    EXPECT_EQ(texts[2]->ScreenRect().top, 67 + 9100 + 10) << "stacked under the lowest item";
    // The picture stacks 10 pixels below the long text.
    EXPECT_EQ(images[0]->ScreenRect().top, texts[2]->ScreenRect().bottom + 10);
    // Content reaching down past 9100 needs the bar.
    EXPECT_TRUE(help->Scroll()->IsEnabled());
    // A further pass draws a page holding far-placed items, negative rectangles and an
    // 8192-character line.
    app.Pass(); // and it draws

    ASSERT_TRUE(screen->OpenHelpTab(1));
    const auto kept = Children<StaticText>(screen->CurrentHelp()->Items(), "text");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->Text(), "kept");
}

TEST_F(HelpDisplayTest, WithoutAHelpFileThereAreNoHelpTabs) {
    // A name that does not exist and an empty name both mean no help.
    for (const std::string& file : {m_dir / "none.txt", std::string()}) {
        OptionsScreen* screen = OpenFile(file);
        EXPECT_EQ(screen->Tabs()->TabCount(), 5);
        EXPECT_FALSE(screen->HasHelp());
        EXPECT_FALSE(screen->OpenHelpTab(0));
        EXPECT_EQ(screen->CurrentPage()->Kind(), OptionPageKind::Video);
        // Each screen is destroyed and a pass is run before the next one opens on the same host.
        screen->Destroy();
        app.Pass();
    }
}

TEST_F(HelpDisplayTest, TheHelpFileIsFoundLikeEveryDataFileTheGameDirectoryFirst) {
    // The game directory and the shipped data, registered in that order.
    test::TempDir game, shipped;
    test::WriteFile(shipped / "help.txt", std::string("Shipped\n.\n.\n"));
    test::WriteFile(game / "game.cfg", std::string("Difficulty 3\n")); // a directory lists something
    // The slot is kept so this directory can be rescanned later.
    const int gameSlot = AddDirectory(game.Path().string());
    ASSERT_GE(gameSlot, 0);
    ASSERT_GE(AddDirectory(shipped.Path().string()), 0);
    // A bare name is given, and this test writes no help.txt into the working directory, so the
    // file found is one in a registered directory.
    OptionsScreen* screen = OpenFile("help.txt");
    EXPECT_EQ(screen->Tabs()->Tabs()->TabText(5), "Shipped");
    screen->Destroy();
    app.Pass();

    // A file of the same name in the game directory (a download, say) wins.
    test::WriteFile(game / "help.txt", std::string("Downloaded\n.\n.\n"));
    // Without a rescan the game directory's listing would not hold the new file.
    ASSERT_TRUE(RescanDirectory(gameSlot));
    screen = OpenFile("help.txt");
    EXPECT_THAT(TabNames(screen->Tabs()),
                ElementsAre("Video", "Game", "Joystick", "Keyboard/Mouse", "Sound", "Downloaded"));
}

// Opens every sub-topic of a display in turn and checks each page of items:
// it has text, every picture it names is there, nothing sticks out right.
void CheckEveryPage(HelpDisplay* help, const std::string& path, int& pages) {
    // Recurses through TABS topics by showing each sub-topic in turn and checking the nested
    // display it puts up. Only topics with items count as pages. A failed ASSERT here leaves only
    // this call, so the caller keeps going.
    const HelpTopic& topic = help->Topic();
    if (topic.hasTabs) {
        ASSERT_NE(help->Tabs(), nullptr) << path;
        ASSERT_FALSE(topic.order.empty()) << path << " has no sub-topics";
        for (size_t i = 0; i < topic.order.size(); ++i) {
            ASSERT_TRUE(help->ShowSubTopic(static_cast<int>(i)));
            CheckEveryPage(help->SubHelp(), path + "/" + topic.order[i], pages);
        }
        return;
    }
    SCOPED_TRACE(path);
    ++pages;
    // Counts the IMAGE items the topic asks for, so that a picture left out for not loading makes
    // the counts differ.
    size_t pictures = 0;
    for (const HelpItem& item : topic.items) {
        pictures += item.kind == HelpItem::Kind::Image ? 1 : 0;
    }
    const auto texts = Children<StaticText>(help->Items(), "text");
    EXPECT_FALSE(texts.empty());
    for (StaticText* text : texts) {
        EXPECT_FALSE(text->Text().empty());
        EXPECT_GT(text->Height(), 0);
        // A text's right edge past the item area would be cut off by the page.
        EXPECT_LE(text->ScreenRect().right, help->Items()->ScreenRect().right) << text->Text();
    }
    const auto images = Children<StaticBitmap>(help->Items(), "image");
    EXPECT_EQ(images.size(), pictures) << "every picture loads";
    for (StaticBitmap* image : images) {
        EXPECT_LE(image->ScreenRect().right, help->Items()->ScreenRect().right) << image->ImageFile();
    }
}

TEST_F(HelpDisplayTest, EveryTopicOfTheShippedHelpFileOpensAndShowsText) {
    const std::string shipped = std::string(VT2_DATA_DIR) + "/help.txt";
    const HelpParseResult parsed = ReadHelpFile(shipped);
    // The shipped file must read to its end; on failure the line where reading stopped is printed.
    EXPECT_TRUE(parsed.valid) << "stopped at line " << parsed.errorLine;
    OptionsScreen* screen = OpenFile(shipped);
    ASSERT_TRUE(screen->HasHelp());
    // One screen tab per top-level topic, after the five option tabs.
    EXPECT_EQ(screen->Tabs()->TabCount(), 5 + static_cast<int>(parsed.top.order.size()));
    int pages = 0;
    for (size_t i = 0; i < screen->HelpTopics().order.size(); ++i) {
        ASSERT_TRUE(screen->OpenHelpTab(static_cast<int>(i)));
        // Each topic is drawn once before its pages are checked.
        app.Pass();
        CheckEveryPage(screen->CurrentHelp(), screen->HelpTopics().order[i], pages);
    }
    // At least eight leaf pages are expected across all topics.
    EXPECT_GE(pages, 8);
    // All tabs fit the bar, so none hides behind its arrows.
    EXPECT_LE(screen->Tabs()->Tabs()->TotalWidth(), screen->Tabs()->Width());
}

} // namespace
} // namespace vt2
