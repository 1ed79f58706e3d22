#pragma once

#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/Net.h"

#include <map>
#include <memory>
#include <string>

namespace vt2::hubd {

class FileSet;
class Log;

// The file server: greets with "OK<TAB>text"; answers "D<TAB>name<TAB>size<TAB>checksum"
// with "S<TAB>start<TAB>length" and that many bytes of the file's gzip form, or
// "NO<TAB>reason"; then "OK" for the next request. size and checksum describe
// the client's partial copy: when they match a prefix of the gzip form the
// transfer resumes after it, otherwise it starts over at 0.
class FileServer : public Service {
public:
    FileServer(UniqueFd listener, FileSet& files, Log& log, uint32_t idleTimeoutMs,
               size_t maxPerAddress = kDefaultConnectionsPerAddress);
    uint16_t Port() const { return m_port; }

    void Collect(std::vector<PollEntry>& entries) override;
    void OnReady(uint64_t token, short revents) override;
    void Tick(uint32_t now) override;

private:
    struct Client {
        std::unique_ptr<Connection> conn;
        std::shared_ptr<const std::string> data; // set while a transfer runs
        size_t position = 0;
    };
    void Accept();
    void Serve(Client& client);
    void HandleLine(Client& client, const std::string& line);
    void Pump(Client& client);
    void Send(Client& client, const std::string& line);

    UniqueFd m_listener;
    FileSet& m_files;
    Log& m_log;
    uint16_t m_port;
    uint32_t m_idleTimeoutMs;
    size_t m_maxPerAddress;
    uint32_t m_nextId = 1;
    std::map<uint32_t, Client> m_clients;
};

} // namespace vt2::hubd
