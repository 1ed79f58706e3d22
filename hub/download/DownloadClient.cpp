/*
 * Runs a queue of downloads over one connection to a download server, keeping a partial copy of
 * each file so a transfer can resume. Enqueue and Resume call Pump, which connects when idle and,
 * once the greeting "OK" has made the state ready, sends a "D" request carrying the size and
 * checksum of any partial copy. OnRead passes socket bytes to Receive, which splits them into
 * tab-separated reply lines for OnOk, OnStart and OnRefusal, except while receiving, when the
 * bytes go into the partial copy through WriteChunk. When the announced range is complete,
 * FinishFile expands the gzip copy into the target, reports the entry and drops it; the next "OK"
 * makes the state ready again and Pump sends the next request.
 */
#include "hub/download/DownloadClient.h"

#include "hub/core/FileRegistry.h"
#include "hub/core/HubApplication.h"
#include "hub/core/ReplacementFile.h"
#include "hub/protocol/GameProto.h"
#include "net/Net.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace vt2 {

namespace {

// One read from the socket, and how much one call of OnRead takes at most
// before it lets the frame go on. Taking everything the socket holds (rather
// than one small read per frame) is what lets a paced main loop download at
// the speed of the line.
constexpr size_t kReadBlock = 256u << 10;
// 32 reads of kReadBlock per call; bytes beyond the budget stay in the socket for the next call.
constexpr size_t kReadBudget = 8u << 20;
// Blocks for reading a partial copy and for expanding it.
constexpr size_t kFileBlock = 256u << 10;

// Unsigned decimal digits only, at most kMaxFileSize.
bool ParseOffset(std::string_view text, uint64_t* value) {
    // Refusing more than ten digits before the loop keeps v far from overflowing 64 bits.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > DownloadClient::kMaxFileSize) {
        return false;
    }
    *value = v;
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write counts as a failure, so the loop cannot spin without progress.
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Size and checksum of an open file from its start; false on a read error.
bool ReadThrough(int fd, uint64_t* size, uint32_t* checksum) {
    std::vector<uint8_t> buffer(kFileBlock);
    uint64_t total = 0;
    uint32_t sum = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        // The running sum is passed into each FileChecksum call, one block after another.
        sum = FileChecksum(buffer.data(), static_cast<size_t>(n), sum);
        total += static_cast<uint64_t>(n);
    }
    *size = total;
    *checksum = sum;
    return true;
}

} // namespace

// Inflates the partial copy into a ReplacementFile, so the target changes only when every gzip
// member has been expanded and the commit succeeds. Success requires the input to end exactly
// after a complete member.
bool ExpandDownload(const std::string& partialPath, const std::string& localName) {
    const int in = ::open(partialPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    ReplacementFile output;
    if (!output.Open(localName)) {
        ::close(in);
        return false;
    }
    z_stream z{};
    // 16 + window bits: gzip members only; anything else is a data error.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        ::close(in);
        return false;
    }
    std::vector<uint8_t> input(kFileBlock);
    std::vector<uint8_t> expanded(kFileBlock);
    bool ok = true;
    bool memberEnded = false;
    for (;;) {
        // New input is read only after zlib has consumed the last block; end of input ends the
        // loop.
        if (z.avail_in == 0) {
            ssize_t n;
            do {
                n = ::read(in, input.data(), input.size());
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) {
                break;
            }
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(n);
        }
        // The reset runs only once more input is known to exist, so input that ends right after a
        // member leaves memberEnded true and the expansion succeeds.
        if (memberEnded) {
            // More data after a complete member must be another member.
            if (inflateReset(&z) != Z_OK) {
                ok = false;
                break;
            }
            memberEnded = false;
        }
        z.next_out = expanded.data();
        z.avail_out = static_cast<uInt>(expanded.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = expanded.size() - z.avail_out;
        // Output is written before rc is examined, so bytes produced by the call that returns
        // Z_STREAM_END are kept.
        if (produced > 0 && !output.Write(expanded.data(), produced)) {
            ok = false;
            break;
        }
        if (rc == Z_STREAM_END) {
            memberEnded = true;
        } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in == 0)) {
            ok = false;
            break;
        }
    }
    inflateEnd(&z);
    ::close(in);
    // A stream that stops inside a member is truncated.
    if (!ok || !memberEnded) {
        output.Discard();
        return false;
    }
    return output.Commit();
}

DownloadClient::DownloadClient(FileRegistry& files) : m_files(files) {}

DownloadClient::~DownloadClient() {
    Close();
}

bool DownloadClient::Connect() {
    return Open(m_endpoint);
}

void DownloadClient::Enqueue(std::string_view localName, std::string_view requestName) {
    // The serial tells apart entries with equal names, so ReportAndRemove pops only the entry it
    // was given.
    m_queue.push_back(DownloadEntry{std::string(localName), std::string(requestName), m_nextSerial++});
    Pump();
}

void DownloadClient::Pump() {
    // While paused, even a transfer in progress is closed; its partial copy stays on disk.
    if (m_paused) {
        Close();
        return;
    }
    if (m_state == kIdle) {
        if (m_queue.empty()) {
            return;
        }
        if (!Connect()) {
            if (m_reporter != nullptr) {
                m_reporter->ConnectFailed();
            }
            return;
        }
        m_line.clear();
        m_lineTooLong = false;
        m_state = kAwaitingGreeting;
        return;
    }
    if (m_state != kReady) {
        return;
    }
    while (m_state == kReady && !m_queue.empty()) {
        const DownloadEntry entry = m_queue.front();
        // At most one request is outstanding, since a successful send leaves the state
        // kRequestSent.
        if (SendFileRequest(entry)) {
            return;
        }
        // No request can go out for this entry: it fails, and the queue
        // moves on rather than stalling behind it.
        if (m_reporter != nullptr) {
            m_reporter->SetStatus("Unable to open download file");
        }
        ReportAndRemove(entry, false);
    }
    // An empty queue in the ready state closes the connection rather than keeping it open.
    if (m_state == kReady && m_queue.empty()) {
        Close();
    }
}

void DownloadClient::Close() {
    if (m_state == kRequestSent || m_state == kReceiving) {
        ClosePartial();
    }
    if (m_state != kIdle) {
        NetConnection::Close();
    }
    m_state = kIdle;
    // A half-received reply line belongs to the closed connection and is dropped.
    m_line.clear();
    m_lineTooLong = false;
}

void DownloadClient::Pause() {
    m_paused = true;
    Close();
}

void DownloadClient::Resume() {
    m_paused = false;
    Pump();
}

void DownloadClient::CancelAll() {
    while (!m_queue.empty()) {
        const DownloadEntry entry = m_queue.front();
        ReportAndRemove(entry, false);
    }
    Close();
}

double DownloadClient::Progress() const {
    // Zero before any size is known. Example: "S" with start 1000 and length 3000 gives 1000 /
    // 4000 = 0.25 at once.
    if (m_endOffset == 0) {
        return 0.0;
    }
    return static_cast<double>(m_position) / static_cast<double>(m_endOffset);
}

void DownloadClient::CheckDownloadFile(std::string_view name, uint32_t size, uint32_t checksum) {
    uint32_t localSize = 0;
    uint32_t localChecksum = 0;
    const bool found = m_files.GetSizeAndChecksum(name, &localSize, &localChecksum);
    // A matching local copy is confirmed with kMsgDlD and its local size and checksum; in every
    // other case the checksum is forgotten and kMsgDlN is sent.
    if (found && localSize == size && localChecksum == checksum) {
        const std::string sizeText = std::to_string(localSize);
        const std::string checksumText = std::to_string(localChecksum);
        m_files.SendToServer(kMsgDlD, {name, sizeText, checksumText});
        return;
    }
    if (found) {
        char text[1400];
        // %.1024s caps the name so the whole text fits into the 1400-byte buffer.
        std::snprintf(text, sizeof text, "bad dl file %.1024s size=%lu/%lu checksum=%lu/%lu",
                      std::string(name).c_str(), static_cast<unsigned long>(localSize),
                      static_cast<unsigned long>(size), static_cast<unsigned long>(localChecksum),
                      static_cast<unsigned long>(checksum));
        m_files.SendToServer(kMsgQuery, {text});
    }
    m_files.ForgetChecksum(name);
    m_files.SendToServer(kMsgDlN, {name});
}

bool DownloadClient::SendFileRequest(const DownloadEntry& entry) {
    // Both names end up as files of the game directory: a path from the
    // server is refused like a partial copy that cannot be opened.
    if (!IsPlainFileName(entry.requestName) || !IsPlainFileName(entry.localName)) {
        Trace("Refusing download '%s' -> '%s'\n", entry.requestName.c_str(), entry.localName.c_str());
        return false;
    }
    // A mkdir failure other than EEXIST is only traced; the open below then fails and is reported.
    if (::mkdir(kPartialFolder, 0777) != 0 && errno != EEXIST) {
        Trace("mkdir %s: %s\n", kPartialFolder, std::strerror(errno));
    }
    const std::string path = std::string(kPartialFolder) + "/" + entry.requestName;
    uint64_t size = 0;
    uint32_t checksum = 0;
    // O_NOFOLLOW refuses a symbolic link at the partial path; an existing copy is read through for
    // its size and checksum.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        if (!ReadThrough(fd, &size, &checksum)) {
            ::close(fd);
            return false;
        }
        if (size > kMaxFileSize) {
            // Nothing the protocol can resume: start over.
            if (::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return false;
            }
            size = 0;
            checksum = 0;
        }
    } else if (errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    }
    if (fd < 0) {
        Trace("Unable to open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    m_partial = fd;
    m_partialPath = path;
    m_partialSize = size;
    // m_endOffset holds the partial size until OnStart sets the real end.
    m_endOffset = size;
    m_checksum = checksum;
    m_position = 0;
    m_state = kRequestSent;
    // The request is "D", the name, the partial size and its checksum, separated by tabs, e.g.
    // 1000 for a 1000-byte partial copy.
    const std::string line =
        "D\t" + entry.requestName + "\t" + std::to_string(size) + "\t" + std::to_string(checksum) + "\n";
    Trace("Sending: %s", line.c_str());
    SendLine(line);
    return true;
}

void DownloadClient::SendLine(std::string_view line) {
    size_t sent = 0;
    // send may take only part of the line; a failure closes the connection, which also closes the
    // partial copy during a transfer.
    while (sent < line.size() && IsOpen()) {
        const ssize_t n = NetSend(Handle(), line.data() + sent, line.size() - sent);
        if (n <= 0) {
            NetReportError("send");
            Close();
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void DownloadClient::SendCode(int code) {
    // Codes sent here: 1 for a malformed OK, 2 for a malformed or unexpected S, 3 for an empty or
    // unknown reply, 4 for an overlong line.
    SendLine("?\t" + std::to_string(code) + "\n");
}

void DownloadClient::OnRead() {
    if (m_readBuffer.size() != kReadBlock) {
        m_readBuffer.resize(kReadBlock);
    }
    size_t taken = 0;
    while (IsOpen() && taken < kReadBudget) {
        // MSG_DONTWAIT lets EAGAIN end the loop quietly once the socket is empty; a zero read
        // means the peer closed.
        const ssize_t n = ::recv(Handle(), m_readBuffer.data(), m_readBuffer.size(), MSG_DONTWAIT);
        if (n == 0) {
            Close();
            return;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                NetReportError("recv");
            }
            return;
        }
        Receive(m_readBuffer.data(), static_cast<size_t>(n));
        taken += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < m_readBuffer.size()) {
            // The socket is drained for now.
            return;
        }
    }
}

void DownloadClient::OnClose() {
    Close();
}

void DownloadClient::Receive(const uint8_t* data, size_t size) {
    while (size > 0 && IsOpen()) {
        // WriteChunk takes only what the announced range still needs, and it may end the transfer,
        // so the state is checked again on every pass and leftover bytes (e.g. the next OK line)
        // go to line parsing.
        if (m_state == kReceiving) {
            const size_t used = WriteChunk(data, size);
            data += used;
            size -= used;
            continue;
        }
        const auto* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
        const size_t take = end != nullptr ? static_cast<size_t>(end - data) : size;
        AppendToLine(data, take);
        data += take;
        size -= take;
        if (end != nullptr) {
            ++data;
            --size;
            EndLine();
        }
    }
}

void DownloadClient::AppendToLine(const uint8_t* data, size_t size) {
    if (m_lineTooLong) {
        return;
    }
    // When the appended bytes would exceed kMaxReplyLine, code 4 is sent once; the rest of the
    // line is dropped up to its line feed, and EndLine then skips the line.
    const size_t room = kMaxReplyLine - m_line.size();
    if (size <= room) {
        m_line.append(reinterpret_cast<const char*>(data), size);
        return;
    }
    // Reported once; the rest of the line, up to its line feed, is dropped
    // rather than kept growing.
    m_line.clear();
    m_lineTooLong = true;
    SendCode(4);
}

void DownloadClient::EndLine() {
    if (m_lineTooLong) {
        m_lineTooLong = false;
        return;
    }
    const std::string line = std::move(m_line);
    // A moved-from string's contents are unspecified, so it is cleared explicitly.
    m_line.clear();
    Trace("DlServer Sent: %s\n", line.c_str());
    std::array<std::string_view, kMaxFields> fields;
    const int count = SplitFields(line, fields);
    const int code = Route(std::span<const std::string_view>(fields.data(), static_cast<size_t>(count)));
    if (code != 0) {
        SendCode(code);
    }
}

int DownloadClient::Route(std::span<const std::string_view> fields) {
    if (fields.empty()) {
        return 3;
    }
    if (fields[0] == "OK") {
        return OnOk(fields);
    }
    if (fields[0] == "S") {
        return OnStart(fields);
    }
    if (fields[0] == "NO") {
        return OnRefusal(fields);
    }
    return 3;
}

int DownloadClient::OnOk(std::span<const std::string_view> fields) {
    // The greeting must be exactly "OK" plus one field; elsewhere one or two fields are accepted,
    // and states other than greeting or finished change nothing.
    if (fields.size() > 2 || (m_state == kAwaitingGreeting && fields.size() != 2)) {
        return 1;
    }
    if (fields.size() == 2) {
        m_greeting = std::string(fields[1]);
    }
    if (m_state == kAwaitingGreeting || m_state == kFileFinished) {
        m_state = kReady;
        Pump();
        if (m_reporter != nullptr) {
            m_reporter->SetProgress(0, 0);
        }
    }
    return 0;
}

int DownloadClient::OnStart(std::span<const std::string_view> fields) {
    // Valid only as the answer to a request: "S", start, length.
    if (fields.size() != 3 || m_state != kRequestSent) {
        return 2;
    }
    uint64_t start = 0;
    uint64_t length = 0;
    // The data must continue the partial copy (or replace part of it) and
    // stay within what the protocol can express.
    if (!ParseOffset(fields[1], &start) || !ParseOffset(fields[2], &length) ||
        start + length > kMaxFileSize || start > m_partialSize) {
        return 2;
    }
    // Whatever the partial copy holds past the start belongs to another
    // version of the file.
    if (::ftruncate(m_partial, static_cast<off_t>(start)) != 0 ||
        ::lseek(m_partial, static_cast<off_t>(start), SEEK_SET) < 0) {
        if (m_reporter != nullptr) {
            m_reporter->SetStatus("Error writing download file");
        }
        Close();
        // The connection is already closed, so 0 keeps EndLine from sending a code over it.
        return 0;
    }
    m_endOffset = start + length;
    m_position = start;
    m_state = kReceiving;
    m_transferStart = GetTickCount();
    m_rateWindowStart = m_transferStart;
    m_windowBytes = 0;
    // No data will arrive to trigger WriteChunk's completion check, so an empty range finishes at
    // once.
    if (length == 0) {
        FinishFile();
    }
    return 0;
}

int DownloadClient::OnRefusal(std::span<const std::string_view> fields) {
    // A refusal with more than two fields changes nothing; any other fails the front entry,
    // whatever the state.
    if (fields.size() > 2) {
        Trace("DlServer: ignored refusal with %zu fields\n", fields.size());
        return 0;
    }
    if (fields.size() == 2 && m_reporter != nullptr) {
        m_reporter->SetStatus(fields[1]);
    }
    ClosePartial();
    if (!m_queue.empty()) {
        const DownloadEntry entry = m_queue.front();
        ReportAndRemove(entry, false);
    }
    // The reporter may have closed the connection meanwhile.
    if (m_state != kIdle) {
        m_state = kFileFinished;
    }
    return 0;
}

size_t DownloadClient::WriteChunk(const uint8_t* data, size_t size) {
    // Example: 4000 bytes still due and 10000 received: 4000 are written and 4000 returned, so
    // Receive parses the other 6000 as lines.
    const size_t take = static_cast<size_t>(std::min<uint64_t>(size, m_endOffset - m_position));
    if (!WriteAll(m_partial, data, take)) {
        if (m_reporter != nullptr) {
            m_reporter->SetStatus("Error writing download file");
        }
        Close();
        // Returning the whole size makes Receive drop the rest; Close has already run.
        return size;
    }
    m_position += take;
    if (m_reporter != nullptr) {
        m_reporter->SetProgress(m_position, m_endOffset);
    }
    m_windowBytes += take;
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays correct across a wrap of the tick count; the window's bytes
    // divided by 3 are stored as the rate.
    if (now - m_rateWindowStart > 3000) {
        m_rate = static_cast<uint32_t>(std::min<uint64_t>(m_windowBytes / 3, UINT32_MAX));
        m_rateWindowStart = now;
        m_windowBytes = 0;
    }
    // A reporter call may have closed the connection, so the file is finished only while still
    // receiving.
    if (m_state == kReceiving && m_position == m_endOffset) {
        FinishFile();
    }
    return take;
}

void DownloadClient::FinishFile() {
    ClosePartial();
    if (m_queue.empty()) {
        m_state = kFileFinished;
        return;
    }
    const DownloadEntry entry = m_queue.front();
    const bool expanded = ExpandDownload(m_partialPath, entry.localName);
    if (expanded) {
        ::unlink(m_partialPath.c_str());
        m_files.FileReplaced(entry.localName);
    } else {
        Trace("Unable to expand %s into %s\n", m_partialPath.c_str(), entry.localName.c_str());
    }
    ReportAndRemove(entry, expanded);
    // The state moves to kFileFinished only if still receiving; the next OK then makes it ready
    // again.
    if (m_state == kReceiving) {
        m_state = kFileFinished;
    }
}

void DownloadClient::ClosePartial() {
    if (m_partial >= 0) {
        ::close(m_partial);
        // -1 marks no open file, so calling again does nothing.
        m_partial = -1;
    }
}

void DownloadClient::ReportAndRemove(const DownloadEntry& entry, bool done) {
    if (m_reporter != nullptr) {
        if (done) {
            m_reporter->FileDone(entry);
        } else {
            m_reporter->FileFailed(entry);
        }
    }
    // The reporter may change the queue, so the front is popped only while it still carries this
    // entry's serial.
    if (!m_queue.empty() && m_queue.front().serial == entry.serial) {
        m_queue.pop_front();
    }
}

} // namespace vt2
