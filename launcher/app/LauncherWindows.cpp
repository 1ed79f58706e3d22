/*
 * Builds and draws the launcher's two panels with the gadget toolkit. ProgressBar paints a sunken
 * strip filled with blocks up to its position. MnemonicButton removes the '&' marker from its
 * label, remembers the marked letter and underlines it when drawing. LauncherWindow creates its
 * parts as children and places them from the client area's edges, passing Cancel clicks to a
 * callback. LauncherRoot holds both panels, and ShowOnly lays out just the panel it shows, so a
 * hidden panel keeps its old layout until it is shown.
 */
#include "launcher/app/LauncherWindows.h"

#include "framework/Draw.h"
#include "framework/Memo.h"
#include "gadgets/Style.h"

#include <algorithm>
#include <cctype>

namespace vt2 {

namespace {

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kLight{223, 223, 223};
constexpr Colour kShadow{128, 128, 128};
constexpr Colour kDark{0, 0, 0};
constexpr Colour kBlocks{0, 0, 128};

// Block width and the gap after each block of the progress bar.
constexpr int kBlockWidth = 8;
constexpr int kBlockGap = 2;

// Where the parts sit, from the client area's edges.
constexpr int kTextLeft = 15;
constexpr int kTextTop = 20;
constexpr int kTextHeight = 75;
constexpr int kCancelLeft = 75;
constexpr int kCancelFromBottom = 35;
constexpr int kCancelWidth = 100;
constexpr int kCancelHeight = 25;
constexpr int kProgressLeft = 20;
constexpr int kProgressFromBottom = 130;
constexpr int kProgressHeight = 20;
constexpr int kStatusLeft = 15;
constexpr int kStatusFromBottom = 105;
constexpr int kStatusHeight = 65;

// Sizes are raised to at least 1, so a narrow area can't yield a negative size: for a width of 20,
// the text part gets 20 - 30 = -10, which becomes 1.
void Place(Gadget* gadget, int x, int y, int width, int height) {
    gadget->MoveTo(x, y);
    gadget->SetSize(std::max(1, width), std::max(1, height));
}

StaticText* MakeText(const char* name, const char* text) {
    auto* t = new StaticText(name, text);
    t->SetFont(kWindowFont);
    t->SetColor(kWindowText);
    t->SetAlignment(kAlignTopLeft);
    t->SetVisible(true);
    return t;
}

} // namespace

void ProgressBar::Draw(const Rect&) {
    const int w = Width(), h = Height();
    SetColor(kWindowFace);
    FillRect(0, 0, w, h);
    // A sunken edge one pixel deep.
    SetColor(kShadow);
    Line(0, 0, w - 1, 0);
    Line(0, 0, 0, h - 1);
    SetColor(kWhite);
    Line(1, h - 1, w - 1, h - 1);
    Line(w - 1, 1, w - 1, h - 1);
    const int inner = w - 4;
    // The fill is measured inside a two-pixel margin on each side. For w = 104 and position 37,
    // inner is 100 and filled is 37, so blocks start at x = 0, 10, 20 and 30, and the last one is
    // cut short at 37.
    const int filled = inner * m_position / 100;
    SetColor(kBlocks);
    for (int x = 0; x < filled; x += kBlockWidth + kBlockGap) {
        FillRect(2 + x, 2, 2 + std::min(x + kBlockWidth, filled), h - 2);
    }
}

void ProgressBar::SetPosition(int position) {
    // It repaints only when the clamped value changes, so repeated updates with the same
    // percentage cost nothing.
    position = std::clamp(position, 0, 100);
    if (position != m_position) {
        m_position = position;
        Invalidate(false);
    }
}

MnemonicButton::MnemonicButton(const char* name, const std::string& label) : Button(name, nullptr) {
    std::string shown;
    for (size_t i = 0; i < label.size(); ++i) {
        // "&&" yields a literal '&' and is not a marker, and a '&' at the very end is kept as it
        // is. Only the first marked letter counts: "A&&B" shows "A&B" with no mnemonic, and
        // "&Cancel" shows "Cancel" with 'C' at index 0.
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
            if (label[i] != '&' && m_mnemonic == 0) {
                m_mnemonic = static_cast<char>(std::toupper(static_cast<unsigned char>(label[i])));
                // The index is a position in the shown text, not in the label, because the
                // underline is measured on the shown text.
                m_mnemonicIndex = shown.size();
            }
        }
        shown += label[i];
    }
    SetLabel(shown.c_str());
    SetFont(kWindowFont);
    SetFaceColor(kWindowFace);
    SetLabelColor(kWindowText);
}

void MnemonicButton::DrawNormal(const Rect&) {
    DrawClassic(false);
}

void MnemonicButton::DrawPressed(const Rect&) {
    DrawClassic(true);
}

// Hover draws the same face as the normal state.
void MnemonicButton::DrawHover(const Rect&) {
    DrawClassic(false);
}

void MnemonicButton::DrawClassic(bool pressed) {
    const int w = Width(), h = Height();
    SetColor(kWindowFace);
    FillRect(0, 0, w, h);
    // A pressed button has a black outer frame and a grey inner frame instead of the raised rings,
    // and its text moves one pixel down and right.
    if (pressed) {
        SetColor(kDark);
        FrameRect(0, 0, w, h);
        SetColor(kShadow);
        FrameRect(1, 1, w - 1, h - 1);
    } else {
        // Two rings: white and light grey above and left, black and grey below and right.
        SetColor(kWhite);
        Line(0, 0, w - 2, 0);
        Line(0, 0, 0, h - 2);
        SetColor(kDark);
        Line(0, h - 1, w - 1, h - 1);
        Line(w - 1, 0, w - 1, h - 1);
        SetColor(kLight);
        Line(1, 1, w - 3, 1);
        Line(1, 1, 1, h - 3);
        SetColor(kShadow);
        Line(1, h - 2, w - 2, h - 2);
        Line(w - 2, 1, w - 2, h - 2);
    }
    const std::string& label = Label();
    vt2::SetFont(FontName().c_str()); // the drawing font, not the button's setting
    SetColor(kWindowText);
    const int shift = pressed ? 1 : 0;
    const Point at = AlignedOrigin(Rect{0, 0, w, h}, TextWidth(label), FontHeight(), kAlignCentre);
    DrawText(at.x + shift, at.y + shift, label);
    if (m_mnemonic != 0) {
        // The underline starts after the width of the label's first m_mnemonicIndex characters. It
        // sits one pixel above the font's bottom and stops two pixels short of the letter's width.
        const int x = at.x + shift + TextWidthN(label, static_cast<int>(m_mnemonicIndex));
        const int width = CharWidth(label[m_mnemonicIndex]);
        const int y = at.y + shift + FontHeight() - 1;
        Line(x, y, x + width - 2, y);
    }
}

// Children are added in this order. The check window never creates m_progress or m_status, so they
// stay null and Layout skips them.
LauncherWindow::LauncherWindow(const char* name, bool download, std::function<void()> onCancel)
    : Frame(name), m_onCancel(std::move(onCancel)) {
    SetFillColor(kWindowFace);
    if (download) {
        m_progress = new ProgressBar("Progress");
        m_progress->SetVisible(true);
        AddChildBack(m_progress);
    }
    m_text = MakeText("Text", "");
    AddChildBack(m_text);
    if (download) {
        m_status = MakeText("Status", "Preparing for Download");
        AddChildBack(m_status);
    }
    m_cancel = new MnemonicButton("Cancel", "&Cancel");
    m_cancel->SetVisible(true);
    AddChildBack(m_cancel);
}

bool LauncherWindow::HandleMemo(GadgetMemo& memo) {
    // A Cancel click is consumed even when no callback was given. Every other memo goes to Frame.
    if (memo.IsA(ClickMemo::kTypeName) && memo.Source() == m_cancel) {
        if (m_onCancel) {
            m_onCancel();
        }
        return true;
    }
    return Frame::HandleMemo(memo);
}

// Text is placed from the top and the other parts from the bottom. For a height of 200, Cancel
// sits at y 165, the progress bar at y 70 and the status text at y 95.
void LauncherWindow::Layout(int width, int height) {
    Place(this, 0, 0, width, height);
    Place(m_text, kTextLeft, kTextTop, width - 2 * kTextLeft, kTextHeight);
    Place(m_cancel, kCancelLeft, height - kCancelFromBottom, kCancelWidth, kCancelHeight);
    if (m_progress != nullptr) {
        Place(m_progress, kProgressLeft, height - kProgressFromBottom, width - 2 * kProgressLeft,
              kProgressHeight);
    }
    if (m_status != nullptr) {
        Place(m_status, kStatusLeft, height - kStatusFromBottom, width - 2 * kStatusLeft, kStatusHeight);
    }
}

LauncherRoot::LauncherRoot(int width, int height, std::function<void()> onCancel)
    : RootGadget(width, height) {
    // Each panel gets its own copy of the callback, and the check panel is the one shown first.
    m_check = new LauncherWindow(kCheckWindow, false, onCancel);
    m_download = new LauncherWindow(kDownloadWindow, true, onCancel);
    AddChildBack(m_check);
    AddChildBack(m_download);
    ShowOnly(m_check, width, height);
}

// Only the panel being shown is laid out, and every other panel is hidden.
void LauncherRoot::ShowOnly(LauncherWindow* window, int width, int height) {
    SetSize(width, height);
    for (LauncherWindow* w : {m_check, m_download}) {
        if (w == window) {
            w->Layout(width, height);
        }
        w->SetVisible(w == window);
    }
}

} // namespace vt2
