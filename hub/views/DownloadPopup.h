#pragma once

// The download pop-up: a small panel over the lower left of the main screen
// that shows the download client's queue (the status, a progress bar with an
// activity square that glows green for a moment after every chunk, the number
// of files to go, the current file's size, what of it has arrived and the
// rate) and offers pause/resume, "No Chat" and "Cancel".
//
// It is the download client's reporter while it exists: it turns each
// finished or failed file into the hub server's report ("DlD" or "Dl?") and
// hides itself, closing the file server connection, when the last queued
// file is through. The screen makes it on the first download order and keeps
// it; destroying it cancels whatever is still queued.

#include "framework/Gadget.h"
#include "hub/download/DownloadReporter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vt2 {

class Button;
class DownloadClient;
class FileRegistry;

// A byte count for the player: "%d bytes" below 1024, "%.1fK bytes" of
// kilobytes below 1024000, else "%.2f Meg" of megabytes (1048576 bytes). The
// step to megabytes comes at 1024000, so 1040000 bytes read as 0.99 Meg.
std::string FormatSize(uint64_t bytes);

class DownloadPopup : public Gadget, public DownloadReporter {
public:
    static constexpr const char kTypeName[] = "DownloadPopup";
    static constexpr const char kName[] = "download";
    // Its place on the main screen.
    static constexpr int kX = 21;
    static constexpr int kY = 388;
    static constexpr int kWidth = 193;
    static constexpr int kHeight = 150;
    // How long the activity square stays green after a chunk.
    static constexpr uint32_t kIndicatorMs = 150;

    // What the pause/resume button offers.
    enum : int {
        kFailed = 0,  // "Retry": the file server could not be reached; the client is paused
        kPaused = 1,  // "Start"
        kRunning = 2, // "Pause"
    };

    // Takes over the client's reports (the reporter it had gets them back
    // when the pop-up goes). Starts paused when the client is paused, else
    // running. Hidden until shown.
    DownloadPopup(DownloadClient& client, FileRegistry& files);
    ~DownloadPopup() override;

    // The screen's download order: makes the pop-up (in front, at its place)
    // when the screen has none, queues the file and shows the pop-up.
    static DownloadPopup* AddDownload(Gadget& screen, DownloadClient& client, FileRegistry& files,
                                      std::string_view localName, std::string_view requestName);
    // The screen's pop-up, or null.
    static DownloadPopup* Find(Gadget& screen);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    // Cancels every queued file (each reported failed) before it goes.
    void Destroy() override;
    bool HandleMemo(GadgetMemo& memo) override;
    void Draw(const Rect& clip) override;
    void Tick(uint32_t elapsedMs) override;

    // DownloadReporter.
    void SetStatus(std::string_view text) override;
    void SetProgress(uint64_t position, uint64_t endOffset) override;
    void ConnectFailed() override;
    void FileDone(const DownloadEntry& entry) override;
    void FileFailed(const DownloadEntry& entry) override;

    // Sets the status and caption of a state and has the client pause or resume.
    void SetButtonState(int state);
    // When the file being reported is the last one queued: hides the pop-up
    // (giving the chat back if "No Chat" took it) and closes the client.
    void HideIfLast();
    // The client is going away before the pop-up (the end of the program):
    // the pop-up lets go of it and does nothing more with it.
    void ReleaseClient();

    const std::string& Status() const { return m_status; }
    int ButtonState() const { return m_buttonState; }
    uint32_t Indicator() const { return m_indicator; }
    Button* StartPause() const { return m_startPause; }
    // The texts of the information rows, top to bottom, as drawn now.
    std::string QueueText() const;
    std::string SizeText() const;
    std::string DownloadedText() const;
    // Empty while there is no rate to show.
    std::string RateText() const;

private:
    void HideChat();
    void GiveChatBack();
    void Redraw();

    DownloadClient* m_client;
    FileRegistry& m_files;
    DownloadReporter* m_previousReporter;
    std::string m_status;
    uint32_t m_indicator = 0;
    int m_buttonState = kRunning;
    bool m_chatTaken = false;
    Button* m_startPause = nullptr;
    Button* m_noChat = nullptr;
    Button* m_cancel = nullptr;
};

} // namespace vt2
