#pragma once

// The download client: fetches game files from the file server, one at a
// time over one connection, on the hub server's orders.
//
// The hub server names files with "DlF" (CheckDownloadFile answers whether
// the local copy matches) and orders downloads with "DlS" (Enqueue). The
// client keeps a first-in, first-out queue, connects when there is work,
// waits for the greeting ("OK"), asks for the first file with
//
//     D <TAB> request name <TAB> partial size <TAB> partial checksum <LF>
//
// and takes the reply: "S <TAB> start <TAB> length" followed by exactly that
// many bytes of the file's gzip form, which continue the partial copy
// "DL/<request name>" at start; or "NO [<TAB> reason]". After each file the
// server says "OK" again. A complete partial copy is expanded into the local
// file (under a temporary name first, put in place only when the whole stream
// expanded) and deleted; a partial copy stays for the next attempt, whose
// request carries its size and checksum so the server can resume.
//
// A reply the client refuses is answered with "?" <TAB> code: 1 "OK" with
// the wrong number of fields, 2 "S" malformed or out of turn, 3 an unknown
// reply, 4 a line over 1024 bytes (dropped whole).
//
// States: 0 idle (no connection), 1 connected and waiting for the greeting,
// 2 ready for a request, 3 request sent, 4 receiving file data, 5 file
// finished or refused, waiting for the server's next "OK".
//
// Outcomes go to a DownloadReporter (the pop-up); without one nothing is
// reported. Single-threaded: the socket is served by NetPoll.

#include "hub/download/DownloadReporter.h"
#include "net/NetConnection.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class FileRegistry;

class DownloadClient : public NetConnection {
public:
    enum : int {
        kIdle = 0,
        kAwaitingGreeting = 1,
        kReady = 2,
        kRequestSent = 3,
        kReceiving = 4,
        kFileFinished = 5,
    };
    // Reply lines longer than this are refused (code 4).
    static constexpr size_t kMaxReplyLine = 1024;
    // Sizes and offsets are 32-bit in the protocol; an "S" reaching beyond is refused.
    static constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;
    // The folder of partial copies, in the working directory.
    static constexpr const char kPartialFolder[] = "DL";

    explicit DownloadClient(FileRegistry& files);
    // Closes the connection; queued entries are dropped without reports.
    ~DownloadClient() override;

    // The file server, "tcp://HOST:PORT".
    void SetEndpoint(std::string endpoint) { m_endpoint = std::move(endpoint); }
    const std::string& Endpoint() const { return m_endpoint; }
    // Where outcomes go (may be null). Not owned.
    void SetReporter(DownloadReporter* reporter) { m_reporter = reporter; }
    DownloadReporter* Reporter() const { return m_reporter; }

    // Appends an entry and Pumps.
    void Enqueue(std::string_view localName, std::string_view requestName);
    // Moves things on: when paused, Close; idle with entries queued, connect
    // (a failure is reported with ConnectFailed); ready with entries queued,
    // request the first (an entry whose partial copy cannot be opened is
    // reported failed and the next one is tried); ready with none, Close.
    void Pump();
    // Closes the partial copy and the connection; the queue stays. State 0.
    void Close();
    // Pause closes the connection (the partial copy stays for a resume);
    // Resume reconnects and asks for the same file again.
    void Pause();
    void Resume();
    bool IsPaused() const { return m_paused; }
    // Reports every queued entry failed, in order, empties the queue, Close.
    void CancelAll();

    size_t QueueLength() const { return m_queue.size(); }
    const std::deque<DownloadEntry>& Queue() const { return m_queue; }
    // Write position / end offset of the current file; 0 when the end offset is 0.
    double Progress() const;
    // Bytes per second, measured over windows of a little more than 3 s.
    uint32_t Rate() const { return m_rate; }
    uint64_t EndOffset() const { return m_endOffset; }
    uint64_t WritePosition() const { return m_position; }
    int State() const { return m_state; }
    const std::string& Greeting() const { return m_greeting; }

    // The hub server's "DlF": "DlD" with the local size and checksum when
    // they match; otherwise (after a "?" "bad dl file ..." report when the
    // file exists but differs) the cached checksum is dropped and "DlN" asks
    // for a download.
    void CheckDownloadFile(std::string_view name, uint32_t size, uint32_t checksum);

    // Reads what the socket holds, up to a bound per call, and hands it to Receive.
    void OnRead() override;
    void OnClose() override;
    // Bytes from the file server, in order (the socket handler's input; tests
    // and fuzzing feed it directly).
    void Receive(const uint8_t* data, size_t size);

protected:
    // Opens the connection to the endpoint (NetConnection::Open). Tests and
    // fuzzing connect otherwise.
    virtual bool Connect();

private:
    bool SendFileRequest(const DownloadEntry& entry);
    void SendLine(std::string_view line);
    void SendCode(int code);
    void AppendToLine(const uint8_t* data, size_t size);
    void EndLine();
    int Route(std::span<const std::string_view> fields);
    int OnOk(std::span<const std::string_view> fields);
    int OnStart(std::span<const std::string_view> fields);
    int OnRefusal(std::span<const std::string_view> fields);
    size_t WriteChunk(const uint8_t* data, size_t size);
    void FinishFile();
    void ClosePartial();
    // Reports the entry through call and removes it from the queue if it is
    // still there.
    void ReportAndRemove(const DownloadEntry& entry, bool done);

    FileRegistry& m_files;
    int m_state = kIdle;
    std::string m_greeting;
    std::string m_endpoint;
    uint64_t m_endOffset = 0;
    uint32_t m_checksum = 0;
    uint64_t m_partialSize = 0;
    uint64_t m_position = 0;
    uint32_t m_transferStart = 0;
    uint32_t m_rateWindowStart = 0;
    uint64_t m_windowBytes = 0;
    uint32_t m_rate = 0;
    int m_partial = -1;
    std::string m_partialPath;
    std::string m_line;
    bool m_lineTooLong = false;
    std::deque<DownloadEntry> m_queue;
    uint64_t m_nextSerial = 1;
    DownloadReporter* m_reporter = nullptr;
    bool m_paused = false;
    std::vector<uint8_t> m_readBuffer;
};

// Expands the gzip data in partialPath (one or more complete members and
// nothing else) into localName, a plain name in the working directory. The
// new file replaces the old one only when everything expanded; otherwise the
// old file stays as it was. The partial file is left in place either way.
bool ExpandDownload(const std::string& partialPath, const std::string& localName);

} // namespace vt2
