/*
 * Runs the gadget gallery. GalleryApp sets up resources and sound, builds one screen of test
 * tiles, four feature pages and a status bar, and writes every event it receives to the event log.
 * The single GalleryApp registers itself in g_app, so App() lets any gadget reach Log. BuildScreen
 * puts a Backdrop under everything, then adds six coloured TestGadget tiles, an overlapping pair
 * with a pointer-transparent label, a tile that destroys itself, the pages, and a status bar
 * holding the page tabs. Each tick rewrites the status bar with the pointer position, the hovered
 * and capturing gadgets and, optionally, the frame time.
 */
#include "Gallery.h"
#include "ChecksPage.h"
#include "CombosPage.h"
#include "ListsPage.h"
#include "WidgetsPage.h"

#include "framework/Draw.h"
#include "framework/Resource.h"
#include "framework/Sound.h"
#include "gadgets/Button.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdlib>

namespace vt2::gallery {

namespace {

constexpr Colour kBackdrop{20, 32, 56};
constexpr Colour kAmber{255, 200, 64};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kCyan{120, 220, 230};

// Scales each channel by percent and caps the result at 255. At 160 a channel of 170 gives 272,
// which is capped to 255; at 50 it gives 85.
Colour Scale(Colour c, int percent) {
    auto ch = [percent](uint8_t v) { return static_cast<uint8_t>(std::min(255, v * percent / 100)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

void Fill(Colour colour, const Rect& rect) {
    SetColor(colour);
    FillRect(rect.left, rect.top, rect.right, rect.bottom);
}

// The dark console every other gadget sits on.
class Backdrop : public Gadget {
public:
    Backdrop() : Gadget("Backdrop") {}
    void Draw(const Rect&) override {
        Fill(kBackdrop, {0, 0, Width(), Height()});
        Label("helv22", kAmber, 20, 12, "Gadget gallery");
        Label("helv13", kCyan, 220, 20, "Click a tile to focus it, then type. Ctrl+F2 shows the frame rate.");
    }
};

class TestGadget;
// Lets a newly focused tile find the previous one and redraw it without its focus frame. The
// tile's destructor clears it.
TestGadget* g_focused = nullptr; // the tile drawn with the focus frame

// A coloured tile that logs every event it gets and shows the last one, and
// the text typed into it while it has the focus.
class TestGadget : public Gadget {
public:
    TestGadget(const char* name, Colour colour) : Gadget(name), m_colour(colour) {}
    ~TestGadget() override {
        if (g_focused == this) {
            g_focused = nullptr;
        }
    }

    void Draw(const Rect&) override {
        const Rect all{0, 0, Width(), Height()};
        const bool over = HasFlag(kPointerOver);
        // The tile is drawn lighter while the pointer is over it, with a bevel at 160% and 50% of
        // its colour.
        Fill(over ? Scale(m_colour, 120) : m_colour, all);
        Bevel(0, 0, Width(), Height(), Scale(m_colour, 160), Scale(m_colour, 50), 2);
        if (HasFocus()) {
            SetColor(kWhite);
            FrameRect(3, 3, Width() - 3, Height() - 3);
        }
        Label("helv15", kWhite, 8, 6, Name());
        Label("helv13", kWhite, 8, 30, "last: " + m_last);
        if (!m_text.empty()) {
            Label("helv13", kWhite, 8, 48, "text: " + m_text);
        }
    }

    // Logs the press and remembers it for MouseUp. If Focus() succeeds, the previous holder is
    // invalidated and g_focused moves here. The memo goes to the parent in either case.
    void MouseDown(int x, int y, int buttons) override {
        Note("mouse-down " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons));
        m_pressed = true;
        if (Focus()) {
            App()->Log(std::string(Name()) + " focus");
            if (g_focused != nullptr && g_focused != this) {
                g_focused->Invalidate(true); // its focus frame goes
            }
            g_focused = this;
        }
        MouseDownMemo memo(this, buttons, x, y);
        ReportToParent(memo);
    }

    void MouseUp(int x, int y, int buttons) override {
        Note("mouse-up " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons));
        // x and y are relative to the tile, so inside means 0 <= x < Width and 0 <= y < Height. A
        // press that is released elsewhere gives no click.
        const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
        if (m_pressed && inside) {
            App()->Log(std::string(Name()) + " click");
            ClickMemo memo(this, buttons);
            ReportToParent(memo);
        }
        // Cleared on every release, so a later release without a press on this tile cannot make a
        // click.
        m_pressed = false;
    }

    void MouseEnter() override {
        Gadget::MouseEnter();
        Note("enter");
    }

    void MouseLeave() override {
        Gadget::MouseLeave();
        Note("leave");
    }

    void KeyDown(const KeyEvent& key) override {
        std::string line = "key-down " + std::to_string(key.virtualKey);
        // Characters 32 and above, except 127, are shown and appended, up to 24 in total.
        // Character 8 removes the last one, and any other key is only logged.
        if (key.character >= 32 && key.character != 127) {
            line += " '" + std::string(1, static_cast<char>(key.character)) + "'";
            if (m_text.size() < 24) {
                m_text += static_cast<char>(key.character);
            }
        } else if (key.character == 8 && !m_text.empty()) {
            m_text.pop_back();
        }
        Note(line);
    }

    void KeyUp(const KeyEvent& key) override {
        App()->Log(std::string(Name()) + " key-up " + std::to_string(key.virtualKey));
    }

private:
    // Every event passes through here: it is logged with the tile's name, kept as the "last" line,
    // and the tile is redrawn.
    void Note(const std::string& what) {
        App()->Log(std::string(Name()) + " " + what);
        m_last = what;
        Invalidate(true);
    }

    Colour m_colour;
    std::string m_last = "-";
    std::string m_text;
    bool m_pressed = false;
};

// A label that lets the pointer through to the gadget beneath it.
class PassiveLabel : public Gadget {
public:
    // Pointer input is disabled, so presses on the label reach the Front tile beneath it.
    PassiveLabel() : Gadget("Passive") { SetPointerEnabled(false); }
    void Draw(const Rect&) override {
        Fill({30, 30, 30}, {0, 0, Width(), Height()});
        Label("helv11", kCyan, 4, 2, "pointer passes through");
    }
};

// Destroys itself when clicked: the object lives on until the next tick.
class SelfDestroyer : public TestGadget {
public:
    SelfDestroyer() : TestGadget("Destroy me", {150, 60, 60}) {}
    // Runs the tile's own release handling first, so a click is still logged. It then destroys
    // itself on any release, inside the tile or not.
    void MouseUp(int x, int y, int buttons) override {
        TestGadget::MouseUp(x, y, buttons);
        App()->Log("Destroy me destroyed");
        Destroy();
    }
};

} // namespace

// Defined outside the anonymous namespace because Gallery.h declares m_status as a pointer to
// vt2::gallery::StatusBar. A class in the anonymous namespace would be a different type.
class StatusBar : public Gadget {
public:
    StatusBar() : Gadget("Status") {}
    void Draw(const Rect&) override {
        Fill({12, 20, 36}, {0, 0, Width(), Height()});
        SetColor(60, 90, 130);
        Line(0, 0, Width() - 1, 0);
        Label("helv13", kCyan, 10, 8, m_text);
    }
    // Tick sets the text on every frame, so the bar is redrawn only when the text actually
    // changes.
    void SetText(const std::string& text) {
        if (text != m_text) {
            m_text = text;
            Invalidate(true);
        }
    }

private:
    std::string m_text;
};

namespace {

GalleryApp* g_app = nullptr;

} // namespace

void Label(const char* fontName, Colour colour, int x, int y, const std::string& text) {
    SetFont(fontName);
    SetColor(colour);
    DrawText(x, y, text);
}

// Null before a GalleryApp is constructed and after it is destroyed.
GalleryApp* App() {
    return g_app;
}

GalleryApp::GalleryApp() {
    g_app = this;
    m_width = 800;
    m_height = 600;
    m_depth = 16;
    m_windowed = true;
    m_title = "Vantor 2 Gadget Gallery";
}

// Closes the log only when it is a file that Log opened, never stdout. Sound and resources are
// then shut down, and g_app is cleared.
GalleryApp::~GalleryApp() {
    if (m_log != nullptr && m_log != stdout) {
        std::fclose(m_log);
    }
    SoundShutdown();
    ShutdownResources();
    g_app = nullptr;
}

void GalleryApp::HandleOption(const char* name, const char* value) {
    // The name is compared without case. A missing or empty value falls through to the base
    // class's handling.
    if (EqualsNoCase(name, "/LOG") && value != nullptr && *value != '\0') {
        m_logPath = value;
    } else {
        GameApplication::HandleOption(name, value);
    }
}

// The log opens on first use: stdout when no /LOG path was given, otherwise the named file, opened
// for writing so any old contents are truncated. If the open fails, a message goes to stderr and
// logging falls back to stdout. Each line is flushed as soon as it is written.
void GalleryApp::Log(const std::string& line) {
    if (m_log == nullptr) {
        m_log = m_logPath.empty() ? stdout : std::fopen(m_logPath.c_str(), "w");
        if (m_log == nullptr) {
            std::fprintf(stderr, "gallery: cannot write the event log '%s'\n", m_logPath.c_str());
            m_log = stdout;
        }
    }
    std::fprintf(m_log, "%s\n", line.c_str());
    std::fflush(m_log);
}

void GalleryApp::Initialise() {
    InitResources(4, 4);
    AddCurrentDirectory();
    // An unset or empty environment variable falls back to the build's default directory.
    const char* fontDir = std::getenv("VT2_FONT_DIR");
    AddDirectory(fontDir != nullptr && *fontDir != '\0' ? fontDir : VT2_DEFAULT_FONT_DIR);
    // The hub's pictures and sounds for the widgets page.
    const char* dataDir = std::getenv("VT2_DATA_DIR");
    OpenArchive(std::string(dataDir != nullptr && *dataDir != '\0' ? dataDir : VT2_DEFAULT_DATA_DIR) +
                "/vt2h.slb");
    // Sounds as the hub sets them up; without a device everything stays silent.
    SoundStartup(true, false, false);
    SetDefaultButtonSounds("butup.wav", "butdn.wav");
    SetEffectsEnabled(true);
    Sound().SetServiceEnabled(true);
    Sound().SetMusicAvailable(true);
    Sound().SetMusicEnabled(false); // until the music button turns it on
    for (const char* track : {"track00.wav", "track01.wav", "track02.wav", "track03.wav"}) {
        Sound().AddTrack(track);
    }
    // The base initialisation runs after resources and sound are set up, and BuildScreen runs
    // last.
    GameApplication::Initialise();
    BuildScreen();
}

void GalleryApp::BuildScreen() {
    auto* backdrop = new Backdrop;
    backdrop->SetSize(800, 600);
    backdrop->SetVisible(true);
    Root()->AddChildBack(backdrop);

    struct Tile {
        const char* name;
        Colour colour;
    };
    // Tile i goes in column i % 3 and row i / 3, at x = 40 + 250 * column and y = 60 + 150 * row.
    // Violet, at index 5, lands at 540, 210.
    static constexpr Tile kTiles[] = {
        {"Red", {170, 40, 40}},    {"Green", {40, 130, 60}}, {"Blue", {40, 70, 170}},
        {"Amber", {190, 140, 30}}, {"Cyan", {30, 140, 150}}, {"Violet", {110, 60, 150}},
    };
    for (int i = 0; i < 6; ++i) {
        auto* tile = new TestGadget(kTiles[i].name, kTiles[i].colour);
        tile->MoveTo(40 + (i % 3) * 250, 60 + (i / 3) * 150);
        tile->SetSize(220, 130);
        tile->SetVisible(true);
        backdrop->AddChildBack(tile);
    }

    // Two tiles on top of each other: the front one hides part of the back one.
    auto* back = new TestGadget("Back", {70, 80, 100});
    // Back spans 40..300 by 370..500 and Front spans 190..440 by 420..550. Front is added in front
    // of the backdrop's children, so it covers their shared corner.
    back->MoveTo(40, 370);
    back->SetSize(260, 130);
    back->SetVisible(true);
    backdrop->AddChildBack(back);
    auto* front = new TestGadget("Front", {90, 110, 80});
    front->MoveTo(190, 420);
    front->SetSize(250, 130);
    front->SetVisible(true);
    backdrop->AddChildFront(front);
    auto* label = new PassiveLabel;
    label->MoveTo(8, 96);
    label->SetSize(150, 18);
    label->SetVisible(true);
    // The label is a child of Front, placed at 8, 96 inside it.
    front->AddChildFront(label);

    auto* destroyer = new SelfDestroyer;
    destroyer->MoveTo(540, 400);
    destroyer->SetSize(220, 80);
    destroyer->SetVisible(true);
    backdrop->AddChildBack(destroyer);

    // Each page builder adds its page in front of the backdrop's children.
    Gadget* widgets = BuildWidgetsPage(backdrop);
    Gadget* lists = BuildListsPage(backdrop);
    Gadget* combos = BuildCombosPage(backdrop);
    Gadget* checks = BuildChecksPage(backdrop);

    // Added after the pages and in front, so the bar lies over them along the bottom 30 pixels.
    m_status = new StatusBar;
    m_status->MoveTo(0, 570);
    m_status->SetSize(800, 30);
    m_status->SetVisible(true);
    backdrop->AddChildFront(m_status);
    auto* pages = new PageTabs;
    // The tabs fill the status bar from x 316 to 790.
    pages->MoveTo(316, 3);
    pages->SetSize(474, 24);
    pages->SetVisible(true);
    m_status->AddChildFront(pages);
    pages->AddPage("Checks", "Check boxes, radio boxes and two-state buttons", checks);
    pages->AddPage("Combos", "Combo boxes, tab bars and the message box", combos);
    pages->AddPage("Lists", "Text fields, scroll bars and lists", lists);
    // The Tiles tab has no page gadget; it passes nullptr.
    pages->AddPage("Tiles", "The plain gadgets of the tree", nullptr);
    pages->AddPage("Widgets", "Buttons, texts, pictures, frames and help tags", widgets);
    Log("gallery ready");
}

void GalleryApp::Tick(uint32_t elapsedMs) {
    GameApplication::Tick(elapsedMs);
    // Builds text such as "Pointer 312, 45   over: Red". The capture part is added only while some
    // gadget holds the capture, and the frame time only while ShowFrameRate is on.
    if (m_status != nullptr) {
        const Gadget* hover = HoverGadget();
        const Gadget* capture = CaptureGadget();
        std::string text = std::string("Pointer ") + std::to_string(PointerX()) + ", " +
                           std::to_string(PointerY()) +
                           "   over: " + (hover != nullptr ? hover->Name() : "-");
        if (capture != nullptr) {
            text += "   capture: " + std::string(capture->Name());
        }
        text += ShowFrameRate() ? "   frame " + std::to_string(FrameMs()) + " ms" : "";
        m_status->SetText(text);
    }
}

} // namespace vt2::gallery
