#pragma once

// How the download client reports to whoever shows the downloads (the
// download pop-up), and the reports the hub server expects for each file.

#include <cstdint>
#include <string>
#include <string_view>

namespace vt2 {

class FileRegistry;

// One wanted file: where the finished file goes (a plain name in the game
// directory) and the name the file server is asked for (also the name of the
// partial copy in the "DL" folder).
struct DownloadEntry {
    std::string localName;
    std::string requestName;
    // Told apart entries of the same names (the client numbers them).
    uint64_t serial = 0;
};

// Implemented by the download pop-up. Every call is made from the client's
// own operations (its socket handler, Pump, CancelAll); a call may close or
// pause the client, but must not destroy it.
class DownloadReporter {
public:
    virtual ~DownloadReporter() = default;

    // A status line for the player: "Unable to open download file",
    // "Error writing download file", or the file server's reason for a
    // refusal.
    virtual void SetStatus(std::string_view text) = 0;
    // The current file's write position and end offset after every chunk
    // written; (0, 0) when the file server is ready for the next request.
    virtual void SetProgress(uint64_t position, uint64_t endOffset) = 0;
    // The file server could not be reached ("Failed to Connect."). The
    // entries stay queued for a retry.
    virtual void ConnectFailed() = 0;
    // The entry's file is complete and in place. The entry is still at the
    // front of the client's queue during the call and is removed after it.
    // The hub server must be told: ReportDownloadDone.
    virtual void FileDone(const DownloadEntry& entry) = 0;
    // The entry failed (refused, not expandable, cancelled, or its partial
    // file cannot be opened); it is removed after the call (for CancelAll,
    // before the next entry is reported). The hub server must be told:
    // ReportDownloadFailed.
    virtual void FileFailed(const DownloadEntry& entry) = 0;
};

// The hub server's report for a finished file: its size and checksum read
// afresh ("DlD"), or "Dl?" when it cannot be read.
void ReportDownloadDone(FileRegistry& files, const DownloadEntry& entry);
// The hub server's report for a failed file: "Dl?" with the local name.
void ReportDownloadFailed(FileRegistry& files, const DownloadEntry& entry);

// The reporter while the hub has no download pop-up: it makes the reports to
// the hub server and keeps the last status text.
class PlainDownloadReporter : public DownloadReporter {
public:
    explicit PlainDownloadReporter(FileRegistry& files) : m_files(files) {}

    void SetStatus(std::string_view text) override;
    void SetProgress(uint64_t position, uint64_t endOffset) override;
    void ConnectFailed() override;
    void FileDone(const DownloadEntry& entry) override;
    void FileFailed(const DownloadEntry& entry) override;

    const std::string& Status() const { return m_status; }

private:
    FileRegistry& m_files;
    std::string m_status;
};

} // namespace vt2
