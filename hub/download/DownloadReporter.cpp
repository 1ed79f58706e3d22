/*
 * Turns download outcomes into hub-server messages and gives the plain reporter its behaviour. A
 * finished file is reported with its size and checksum read from disk, a failed one with a query
 * naming it, and status text is kept and traced.
 */
#include "hub/download/DownloadReporter.h"

#include "hub/core/FileRegistry.h"
#include "hub/protocol/GameProto.h"
#include "platform/Trace.h"

namespace vt2 {

void ReportDownloadDone(FileRegistry& files, const DownloadEntry& entry) {
    // Forgotten first so that GetSizeAndChecksum reads the file as it now stands, not a value kept
    // from before the download.
    files.ForgetChecksum(entry.localName);
    uint32_t size = 0;
    uint32_t checksum = 0;
    if (!files.GetSizeAndChecksum(entry.localName, &size, &checksum)) {
        files.SendToServer(kMsgDlQuery, {entry.localName});
        return;
    }
    const std::string sizeText = std::to_string(size);
    const std::string checksumText = std::to_string(checksum);
    files.SendToServer(kMsgDlD, {entry.localName, sizeText, checksumText});
}

void ReportDownloadFailed(FileRegistry& files, const DownloadEntry& entry) {
    files.SendToServer(kMsgDlQuery, {entry.localName});
}

void PlainDownloadReporter::SetStatus(std::string_view text) {
    m_status = std::string(text);
    Trace("Download status: %s\n", m_status.c_str());
}

// Both numbers are ignored; any progress only resets the status text to "Downloading", without a
// trace.
void PlainDownloadReporter::SetProgress(uint64_t /*position*/, uint64_t /*endOffset*/) {
    m_status = "Downloading";
}

void PlainDownloadReporter::ConnectFailed() {
    SetStatus("Failed to Connect.");
}

void PlainDownloadReporter::FileDone(const DownloadEntry& entry) {
    ReportDownloadDone(m_files, entry);
}

void PlainDownloadReporter::FileFailed(const DownloadEntry& entry) {
    ReportDownloadFailed(m_files, entry);
}

} // namespace vt2
