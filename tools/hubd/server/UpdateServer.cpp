/*
 * Answers launcher update checks over a line protocol and streams the update file back on the same
 * connection. LoadVersions builds the product table once; the event loop then calls Collect,
 * OnReady and Tick. OnReady accepts on the listener or reads a client's lines, and HandleLine
 * moves each client from a check, to an announced update waiting for READY, to an open file that
 * Pump sends in slices. Tick keeps transfers moving between reads, closes idle connections and
 * removes closed ones.
 */
#include "tools/hubd/server/UpdateServer.h"

#include "tools/hubd/server/Clients.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace vt2::hubd {

namespace {

// Longer lines close the connection; every request here is a handful of short words.
constexpr size_t kMaxLineLength = 512;
// Pump reads the file at most 64 KiB at a time into a stack buffer.
constexpr size_t kSlice = 64u << 10;
// Pump stops reading once 256 KiB waits in the connection's queue, so a slow client holds about
// that much plus one slice.
constexpr size_t kLowWater = 256u << 10;
constexpr size_t kMaxClients = 64;

// The launcher reads the size with "%d".
constexpr uint64_t kMaxUpdateSize = 0x7FFFFFFF;

// Splits on any run of whitespace, so "VO4334  CODE 1 2" and "VO4334 CODE 1 2" give the same four
// words.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// Accepts only plain digits up to 65535; a sign, blank or larger value fails.
bool ParseVersionNumber(const std::string& text, int* value) {
    uint64_t v = 0;
    if (!ParseUnsigned(text, &v) || v > 65535) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

} // namespace

// Stops at the first bad line, and entries read before it stay in *products. A code listed twice
// keeps its later line.
bool LoadVersions(const std::string& path, std::map<std::string, ProductVersion>* products,
                  std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // Relative FILE names are resolved against the versions file's own directory, not the working
    // directory.
    const std::filesystem::path base = std::filesystem::path(path).parent_path();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> words = Words(line);
        // Words are never empty, so words[0][0] is safe; a first word starting with '#' makes the
        // line a comment.
        if (words.empty() || words[0][0] == '#') {
            continue;
        }
        ProductVersion version;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (words.size() != 4 || !ParseVersionNumber(words[1], &version.major) ||
            !ParseVersionNumber(words[2], &version.last)) {
            *error = where + "expected CODE MAJOR LAST FILE";
            return false;
        }
        std::filesystem::path file(words[3]);
        version.path = (file.is_absolute() ? file : base / file).string();
        // The launcher stores the update under this bare name, so it must be one printable path
        // component even when FILE has directories.
        version.name = file.filename().string();
        if (!IsSafeFileName(version.name)) {
            *error = where + "the update file needs a plain name";
            return false;
        }
        struct stat st {};
        // Only a regular file no larger than kMaxUpdateSize is accepted, since the size is sent as
        // a number the launcher reads with "%d".
        if (::stat(version.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<uint64_t>(st.st_size) > kMaxUpdateSize) {
            *error = where + "cannot use " + version.path;
            return false;
        }
        (*products)[words[0]] = version;
    }
    return true;
}

// m_port is computed from m_listener, which works because m_listener is declared, and so
// initialised, before m_port.
UpdateServer::UpdateServer(UniqueFd listener, std::map<std::string, ProductVersion> products,
                           bool haveVersions, Log& log, uint32_t idleTimeoutMs, size_t maxPerAddress)
    : m_listener(std::move(listener)), m_products(std::move(products)), m_haveVersions(haveVersions),
      m_log(log), m_port(BoundPort(m_listener.Get())), m_idleTimeoutMs(idleTimeoutMs),
      m_maxPerAddress(maxPerAddress) {}

void UpdateServer::Collect(std::vector<PollEntry>& entries) {
    CollectClients(this, m_listener, m_clients, entries, kMaxLineLength);
}

void UpdateServer::OnReady(uint64_t token, short revents) {
    // Token 0 is the listening socket; every other token names a client.
    if (token == 0) {
        Accept();
        return;
    }
    Client* client = FindOpenClient(m_clients, token);
    if (client == nullptr) {
        return;
    }
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        client->conn->ReadAvailable(kMaxLineLength + 1);
    }
    // Runs even when no input arrived, so a POLLOUT wake-up also refills the send queue before
    // flushing.
    Serve(*client);
    if ((revents & POLLOUT) != 0) {
        client->conn->Flush();
    }
}

void UpdateServer::Accept() {
    AcceptClients(m_listener, m_clients, m_nextId, ClientLimits{kMaxClients, m_maxPerAddress}, m_log,
                  "update", "", [](Client&) {});
}

void UpdateServer::Serve(Client& client) {
    Connection& conn = *client.conn;
    // No lines are read while a file is being sent, so anything the launcher writes meanwhile
    // waits until the transfer ends.
    while (!conn.IsClosed() && !client.file) {
        std::string line;
        const Connection::LineResult result = conn.NextLine(&line, kMaxLineLength);
        if (result == Connection::LineResult::None) {
            break;
        }
        if (result == Connection::LineResult::TooLong) {
            conn.Close("line too long");
            break;
        }
        m_log.Traffic("update", conn.Id(), '<', line);
        HandleLine(client, line);
    }
    Pump(client);
}

void UpdateServer::HandleLine(Client& client, const std::string& line) {
    const std::vector<std::string> words = Words(line);
    if (words.empty()) {
        return;
    }
    if (words[0] == "-uid") {
        return; // who is asking; noted in the transcript only
    }
    // READY only counts after an UPDATE announcement; a stray READY falls through and is ignored
    // as not VO4334.
    if (words[0] == "READY" && !client.pending.empty()) {
        const ProductVersion& version = m_products.at(client.pending);
        client.pending.clear();
        client.file.reset(std::fopen(version.path.c_str(), "rb"));
        if (!client.file) {
            m_log.Event("update", client.conn->Id(), "cannot open " + version.path);
            client.conn->Close("update file vanished");
            return;
        }
        return;
    }
    // While an update is announced and READY has not come, further checks are ignored so the
    // announced size stays correct.
    if (words[0] != "VO4334" || words.size() != 4 || !client.pending.empty()) {
        m_log.Event("update", client.conn->Id(), "ignored");
        return;
    }
    if (!m_haveVersions) {
        Send(client, "CURRENT");
        return;
    }
    // CODE is looked up case-sensitively, as written in the versions file.
    auto it = m_products.find(words[1]);
    if (it == m_products.end()) {
        Send(client, "BAD GAME");
        client.conn->CloseWhenFlushed();
        return;
    }
    // The launcher sends the first and last parts of its version as "%d".
    const long long major = ParseNumber(words[2]);
    const long long last = ParseNumber(words[3]);
    const ProductVersion& version = it->second;
    // Versions compare as (MAJOR, LAST) pairs. With 2 5 on file: a launcher at 2 5 or 3 0 gets
    // CURRENT, one at 2 4 or 1 9 gets the update. Unparsable numbers read as 0.
    if (major > version.major || (major == version.major && last >= version.last)) {
        Send(client, "CURRENT");
        return;
    }
    struct stat st {};
    // The size is taken afresh here rather than at load, so a file replaced on disk is announced
    // with its current length.
    if (::stat(version.path.c_str(), &st) != 0) {
        client.conn->Close("update file vanished");
        return;
    }
    client.left = static_cast<uint64_t>(st.st_size);
    client.pending = it->first;
    Send(client, "UPDATE " + version.name + " " + std::to_string(client.left));
}

void UpdateServer::Pump(Client& client) {
    Connection& conn = *client.conn;
    char buffer[kSlice];
    // Each pass reads min(64 KiB, left) bytes. A 100 KiB file goes as 64 KiB then 36 KiB, after
    // which left is 0 and the file is released.
    while (client.file && !conn.IsClosed() && conn.Queued() < kLowWater) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, client.left));
        const size_t n = want > 0 ? std::fread(buffer, 1, want, client.file.get()) : 0;
        // The announced size is a promise; a short read means the file changed, and the connection
        // closes rather than sending fewer bytes.
        if (want > 0 && n == 0) {
            conn.Close("update file shrank while sending");
            return;
        }
        conn.Send(std::string_view(buffer, n));
        client.left -= n;
        if (conn.Queued() >= kLowWater) {
            conn.Flush();
        }
        if (client.left == 0) {
            client.file.reset();
            // Restarts the idle clock so the timeout counts from the end of the transfer, not from
            // READY.
            conn.Touch();
            m_log.Event("update", conn.Id(), "update sent");
            // The launcher closes once it has the whole file.
            return;
        }
    }
}

void UpdateServer::Send(Client& client, const std::string& line) {
    m_log.Traffic("update", client.conn->Id(), '>', line);
    client.conn->Send(line + "\n");
}

void UpdateServer::Tick(uint32_t now) {
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        Connection& conn = *it->second.conn;
        if (!conn.IsClosed()) {
            Pump(it->second);
            conn.Flush();
            // A client is only idle-closed when no file is open and nothing is queued, so a slow
            // transfer is never cut off as idle.
            if (!it->second.file && !conn.WantsWrite() && now - conn.LastActivity() > m_idleTimeoutMs) {
                conn.Close("idle");
            }
        }
        // Closed clients are logged with their reason and erased here, which is the only place
        // clients leave m_clients.
        if (conn.IsClosed()) {
            m_log.Event("update", it->first, conn.CloseReason());
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vt2::hubd
