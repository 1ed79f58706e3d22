#include "tools/hubd/server/FileServer.h"

#include "tools/hubd/server/Clients.h"
#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <algorithm>

namespace vt2::hubd {

namespace {

// The client itself reports lines over 1024 bytes as errors.
constexpr size_t kMaxRequestLine = 1024;
// Data is queued in slices so one big transfer never crowds the queue.
constexpr size_t kSlice = 64u << 10;
constexpr size_t kLowWater = 256u << 10;
constexpr size_t kMaxClients = 64;

} // namespace

FileServer::FileServer(UniqueFd listener, FileSet& files, Log& log, uint32_t idleTimeoutMs,
                       size_t maxPerAddress)
    : m_listener(std::move(listener)), m_files(files), m_log(log), m_port(BoundPort(m_listener.Get())),
      m_idleTimeoutMs(idleTimeoutMs), m_maxPerAddress(maxPerAddress) {}

void FileServer::Collect(std::vector<PollEntry>& entries) {
    // Input waiting behind a transfer is not read further until then.
    CollectClients(this, m_listener, m_clients, entries, kMaxRequestLine);
}

void FileServer::OnReady(uint64_t token, short revents) {
    if (token == 0) {
        Accept();
        return;
    }
    Client* client = FindOpenClient(m_clients, token);
    if (client == nullptr) {
        return;
    }
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        client->conn->ReadAvailable(kMaxRequestLine + 1);
    }
    Serve(*client);
    if ((revents & POLLOUT) != 0) {
        client->conn->Flush();
    }
}

void FileServer::Accept() {
    AcceptClients(m_listener, m_clients, m_nextId, ClientLimits{kMaxClients, m_maxPerAddress}, m_log, "file",
                  "", [this](Client& client) {
                      Send(client, "OK\tvt2hubd file server");
                      client.conn->Flush();
                  });
}

void FileServer::Serve(Client& client) {
    Connection& conn = *client.conn;
    // Requests wait while a transfer runs: the client asks for one file at a time.
    while (!conn.IsClosed() && !client.data) {
        std::string line;
        const Connection::LineResult result = conn.NextLine(&line, kMaxRequestLine);
        if (result == Connection::LineResult::None) {
            break;
        }
        if (result == Connection::LineResult::TooLong) {
            m_log.Event("file", conn.Id(), "request line too long");
            conn.Close("request line too long");
            break;
        }
        m_log.Traffic("file", conn.Id(), '<', line);
        HandleLine(client, line);
    }
    Pump(client);
}

void FileServer::HandleLine(Client& client, const std::string& line) {
    const std::vector<std::string> fields = SplitFields(line);
    if (fields[0] == "?") {
        m_log.Event("file", client.conn->Id(),
                    "client reports error " + (fields.size() > 1 ? fields[1] : ""));
        return;
    }
    uint64_t size = 0;
    uint64_t checksum = 0;
    if (fields[0] != "D" || fields.size() != 4 || !ParseUnsigned(fields[2], &size) ||
        !ParseUnsigned(fields[3], &checksum)) {
        // Answering something else with NO would fail the client's current
        // download, so unknown lines are only noted.
        m_log.Event("file", client.conn->Id(), "ignored: not a request");
        return;
    }
    const std::string& name = fields[1];
    std::shared_ptr<const std::string> data;
    if (IsSafeFileName(name)) {
        data = m_files.Compressed(name);
    }
    if (!data) {
        Send(client, "NO\tNo such file: " + EscapeForLog(name));
        Send(client, "OK");
        return;
    }
    // Resume only inside the data: a complete partial copy that the client
    // asks for again could not be expanded, so it gets a fresh one.
    size_t start = 0;
    if (size > 0 && size < data->size() &&
        FileChecksum(reinterpret_cast<const uint8_t*>(data->data()), size) ==
            static_cast<uint32_t>(checksum) &&
        checksum <= 0xFFFFFFFFu) {
        start = static_cast<size_t>(size);
    }
    Send(client, "S\t" + std::to_string(start) + "\t" + std::to_string(data->size() - start));
    client.data = std::move(data);
    client.position = start;
}

void FileServer::Pump(Client& client) {
    Connection& conn = *client.conn;
    // Fill the queue and hand it to the socket until the socket is full (the
    // rest then goes out on POLLOUT) or the file is done.
    while (client.data && !conn.IsClosed() && conn.Queued() < kLowWater) {
        const size_t n = std::min(kSlice, client.data->size() - client.position);
        conn.Send(std::string_view(client.data->data() + client.position, n));
        client.position += n;
        if (client.position == client.data->size()) {
            m_log.Event("file", conn.Id(), "sent " + std::to_string(client.data->size()) + " bytes");
            client.data.reset();
            conn.Touch();
            Send(client, "OK");
            conn.Flush();
            // A request may already be waiting behind the transfer.
            Serve(client);
            return;
        }
        if (conn.Queued() >= kLowWater) {
            conn.Flush();
        }
    }
}

void FileServer::Send(Client& client, const std::string& line) {
    m_log.Traffic("file", client.conn->Id(), '>', line);
    client.conn->Send(line + "\n");
}

void FileServer::Tick(uint32_t now) {
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        Client& client = it->second;
        Connection& conn = *client.conn;
        if (!conn.IsClosed()) {
            Pump(client);
            conn.Flush();
            if (!client.data && !conn.WantsWrite() && now - conn.LastActivity() > m_idleTimeoutMs) {
                conn.Close("idle");
            }
        }
        if (conn.IsClosed()) {
            m_log.Event("file", it->first, conn.CloseReason());
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vt2::hubd
