/*
 * Shows the download client's queue in a framed pane with a status line, a progress bar, an
 * activity square, text rows and three buttons. The popup installs itself as the client's reporter
 * and restores the previous reporter when destroyed. The client's reports set the status, pass
 * finished or failed files on, and light the square, whose time runs down in Tick. The start/pause
 * button toggles the client's pause state, Cancel cancels the queue, and No Chat hides the chat
 * pane until the last file is reported.
 */
#include "hub/views/DownloadPopup.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Button.h"
#include "hub/core/HubApplication.h"
#include "hub/download/DownloadClient.h"
#include "hub/protocol/GameProto.h"

#include <algorithm>
#include <cstdio>

namespace vt2 {

namespace {

constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 19;
constexpr int kButtonTop = 126;
constexpr const char kTextFont[] = "helv11.fnt";
constexpr Colour kBackground{20, 30, 56};
constexpr Colour kFrameColour{255, 255, 255};
constexpr Colour kStatusColour{255, 200, 64};
constexpr Colour kTextColour{200, 220, 240};
constexpr Colour kBarOutline{127, 127, 127};
constexpr Colour kBarFill{127, 0, 0};
constexpr Colour kActive{0, 255, 0};
constexpr Colour kIdle{255, 0, 0};
constexpr Colour kButtonFace{48, 64, 100};
// The progress bar: below the status line, across the width less 26
// pixels; the activity square sits in the room left at its right end.
constexpr int kBarLeft = 5;
constexpr int kBarTop = 20;
constexpr int kBarHeight = 10;
constexpr int kBarWidth = DownloadPopup::kWidth - 26;
// The bar spans x 5 to kWidth - 21, so the square spans kWidth - 16 to kWidth - 6.
constexpr int kSquareLeft = kBarLeft + kBarWidth + 5;
constexpr int kRowsTop = kBarTop + kBarHeight + 6;

Button* AddButton(Gadget* parent, const char* name, const char* caption, int x) {
    auto* button = new Button(name, caption);
    parent->AddChildBack(button);
    button->MoveTo(x, kButtonTop);
    button->SetSize(kButtonWidth, kButtonHeight);
    button->SetFaceColor(kButtonFace);
    button->SetLabelColor(kStatusColour);
    button->SetVisible(true);
    return button;
}

} // namespace

// Below 1024 the size is whole bytes, below 1024000 it is kilobytes with one decimal, and
// otherwise megabytes of 1048576 with two decimals; 2048 prints "2.0K bytes" and 1024000 prints
// "0.98 Meg".
std::string FormatSize(uint64_t bytes) {
    char text[64];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%d bytes", static_cast<int>(bytes));
    } else if (bytes < 1024000) {
        std::snprintf(text, sizeof text, "%.1fK bytes", static_cast<double>(bytes) / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.2f Meg", static_cast<double>(bytes) / 1048576.0);
    }
    return text;
}

DownloadPopup::DownloadPopup(DownloadClient& client, FileRegistry& files)
    : Gadget(kName), m_client(&client), m_files(files), m_previousReporter(client.Reporter()) {
    client.SetReporter(this);
    MoveTo(kX, kY);
    SetSize(kWidth, kHeight);
    m_noChat = AddButton(this, "noChat", "No Chat", 10);
    m_cancel = AddButton(this, "cancel", "Cancel", 69);
    m_startPause = AddButton(this, "startPause", "Pause", 128);
    // Called once the buttons exist, to match the client's current pause state; this also calls
    // Resume or Pause on the client.
    SetButtonState(client.IsPaused() ? kPaused : kRunning);
}

DownloadPopup::~DownloadPopup() {
    // Deleted with the whole screen at the end of the program: the client
    // (if still there) reports to whoever it reported to before.
    if (m_client != nullptr && m_client->Reporter() == this) {
        m_client->SetReporter(m_previousReporter);
    }
}

DownloadPopup* DownloadPopup::Find(Gadget& screen) {
    return static_cast<DownloadPopup*>(screen.FindGadget(kName, kTypeName));
}

DownloadPopup* DownloadPopup::AddDownload(Gadget& screen, DownloadClient& client, FileRegistry& files,
                                          std::string_view localName, std::string_view requestName) {
    // One popup per screen: a later download reuses the one found by name and type and only
    // enqueues the file.
    DownloadPopup* popup = Find(screen);
    if (popup == nullptr) {
        popup = new DownloadPopup(client, files);
        screen.AddChildFront(popup);
        popup->SetVisible(true);
    }
    client.Enqueue(localName, requestName);
    popup->SetVisible(true);
    popup->Redraw();
    return popup;
}

void DownloadPopup::Destroy() {
    // A second Destroy does nothing.
    if (IsDead()) {
        return;
    }
    if (m_client != nullptr) {
        // Cancelling comes before the reporter is restored, so any report CancelAll makes still
        // reaches this popup.
        m_client->CancelAll();
        if (m_client->Reporter() == this) {
            m_client->SetReporter(m_previousReporter);
        }
        m_client = nullptr;
    }
    Gadget::Destroy();
}

void DownloadPopup::ReleaseClient() {
    m_client = nullptr;
}

void DownloadPopup::Redraw() {
    // Not once per tick: a change made by a click may come after the frame
    // that painted this tick's progress.
    Invalidate(false);
}

void DownloadPopup::SetButtonState(int state) {
    // Texts first: the client's action may report at once (a failed connect
    // sets the failed state from inside Resume), and that report must stand.
    m_buttonState = state;
    switch (state) {
    case kFailed:
        m_startPause->SetLabel("Retry");
        break;
    case kPaused:
        m_status = "Paused";
        m_startPause->SetLabel("Start");
        break;
    default:
        m_buttonState = kRunning;
        m_status = "Connecting";
        m_startPause->SetLabel("Pause");
        break;
    }
    Redraw();
    if (m_client == nullptr) {
        return;
    }
    // The failed state pauses the client just as the paused state does.
    if (m_buttonState == kRunning) {
        m_client->Resume();
    } else {
        m_client->Pause();
    }
}

bool DownloadPopup::HandleMemo(GadgetMemo& memo) {
    if (!memo.IsA(ClickMemo::kTypeName)) {
        return false;
    }
    const Gadget* source = memo.Source();
    if (source == m_startPause) {
        // "Retry" starts again like "Start".
        const bool paused = m_client == nullptr || m_client->IsPaused();
        SetButtonState(paused ? kRunning : kPaused);
    } else if (source == m_cancel) {
        if (m_client != nullptr) {
            m_client->CancelAll();
        }
    } else if (source == m_noChat) {
        HideChat();
        if (HubApplication* hub = HubApplication::Hub()) {
            if (HubSession* session = hub->Session()) {
                session->SendMessage(kMsgCoff);
            }
        }
    } else {
        return false;
    }
    return true;
}

void DownloadPopup::HideChat() {
    Gadget* screen = Parent();
    Gadget* chat = screen != nullptr ? screen->FindGadget("ChatOut") : nullptr;
    // Only a chat pane that is shown is hidden and marked as taken, so GiveChatBack never shows a
    // chat that was already hidden.
    if (chat != nullptr && chat->IsShown()) {
        chat->SetVisible(false);
        m_chatTaken = true;
    }
}

void DownloadPopup::GiveChatBack() {
    if (!m_chatTaken) {
        return;
    }
    m_chatTaken = false;
    Gadget* screen = Parent();
    if (Gadget* chat = screen != nullptr ? screen->FindGadget("ChatOut") : nullptr) {
        chat->SetVisible(true);
    }
}

void DownloadPopup::SetStatus(std::string_view text) {
    m_status = std::string(text);
    Redraw();
}

// The positions are ignored: Draw reads progress from the client, and m_indicator restarts at
// kIndicatorMs to light the square green.
void DownloadPopup::SetProgress(uint64_t /*position*/, uint64_t /*endOffset*/) {
    m_status = "Downloading";
    m_indicator = kIndicatorMs;
    // Many chunks may come in one tick; one repaint shows the last.
    Invalidate(true);
}

void DownloadPopup::ConnectFailed() {
    // The status is set first; SetButtonState(kFailed) keeps it, because only the paused and
    // running cases rewrite m_status.
    m_status = "Failed to Connect.";
    SetButtonState(kFailed);
}

void DownloadPopup::FileDone(const DownloadEntry& entry) {
    ReportDownloadDone(m_files, entry);
    HideIfLast();
    Redraw();
}

void DownloadPopup::FileFailed(const DownloadEntry& entry) {
    ReportDownloadFailed(m_files, entry);
    HideIfLast();
    Redraw();
}

void DownloadPopup::HideIfLast() {
    // The file being reported is still queued.
    if (m_client == nullptr || m_client->QueueLength() >= 2) {
        return;
    }
    SetVisible(false);
    GiveChatBack();
    m_client->Close();
}

void DownloadPopup::Tick(uint32_t elapsedMs) {
    if (m_indicator > 0) {
        // Subtracting at most what is left keeps the unsigned time from wrapping; each lit tick
        // repaints, so the square turns red once it reaches zero.
        m_indicator -= std::min(m_indicator, elapsedMs);
        Invalidate(true);
    }
}

std::string DownloadPopup::QueueText() const {
    const size_t count = m_client != nullptr ? m_client->QueueLength() : 0;
    char text[64];
    // Only exactly one file drops the plural: "0 files", "1 file", "2 files".
    std::snprintf(text, sizeof text, "%d file%s to download", static_cast<int>(count), count == 1 ? "" : "s");
    return text;
}

std::string DownloadPopup::SizeText() const {
    return "File Size: " + FormatSize(m_client != nullptr ? m_client->EndOffset() : 0);
}

std::string DownloadPopup::DownloadedText() const {
    return "Downloaded: " + FormatSize(m_client != nullptr ? m_client->WritePosition() : 0);
}

std::string DownloadPopup::RateText() const {
    const uint32_t rate = m_client != nullptr ? m_client->Rate() : 0;
    if (rate == 0) {
        return std::string();
    }
    return "Transfering " + FormatSize(rate) + " per second.";
}

void DownloadPopup::Draw(const Rect& clip) {
    SetColor(kBackground);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(kFrameColour);
    FrameRect(0, 0, Width(), Height());

    Font font(kTextFont);
    font.Use();
    const int lineHeight = FontHeight();
    SetColor(kStatusColour);
    DrawText(5, 3, m_status);

    SetColor(kBarOutline);
    FrameRect(kBarLeft, kBarTop, kBarLeft + kBarWidth, kBarTop + kBarHeight);
    // Clamping keeps the fill inside the bar, and inner leaves out the two outline pixels;
    // progress 0.5 with an inner width of 200 fills 100 pixels.
    const double progress = m_client != nullptr ? std::clamp(m_client->Progress(), 0.0, 1.0) : 0.0;
    const int inner = kBarWidth - 2;
    const int filled = static_cast<int>(progress * inner);
    if (filled > 0) {
        SetColor(kBarFill);
        FillRect(kBarLeft + 1, kBarTop + 1, kBarLeft + 1 + filled, kBarTop + kBarHeight - 1);
    }
    SetColor(m_indicator > 0 ? kActive : kIdle);
    FillRect(kSquareLeft, kBarTop, kSquareLeft + kBarHeight, kBarTop + kBarHeight);

    SetColor(kTextColour);
    int y = kRowsTop;
    for (const std::string& row :
         {QueueText(), std::string("File Download Information:"), SizeText(), DownloadedText(), RateText()}) {
        // Every row advances by one line height, even when it is blank (a zero rate), so each row
        // keeps a fixed position.
        if (!row.empty()) {
            DrawText(5, y, row);
        }
        y += lineHeight;
    }
}

} // namespace vt2
