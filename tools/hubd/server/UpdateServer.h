#pragma once

#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/Net.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace vt2::hubd {

class Log;

// Versions file: one product a line, "CODE MAJOR LAST FILE" ('#' starts a
// comment). CODE is the product code the launcher sends (CORVAL32 for the
// launcher itself), MAJOR and LAST the first and last parts of the current
// version, FILE the update to send (relative to the versions file).
struct ProductVersion {
    int major = 0;
    int last = 0;
    std::string path; // the update file
    std::string name; // the name the launcher stores it under
};

bool LoadVersions(const std::string& path, std::map<std::string, ProductVersion>* products,
                  std::string* error);

// The launcher's update server. The launcher sends "-uid KEY" and then
// "VO4334 CODE MAJOR LAST" for itself and for the product; each gets
// "CURRENT", "BAD GAME", or "UPDATE name size" followed by the file once the
// launcher answers "READY". Without a versions file everything is current.
class UpdateServer : public Service {
public:
    UpdateServer(UniqueFd listener, std::map<std::string, ProductVersion> products, bool haveVersions,
                 Log& log, uint32_t idleTimeoutMs, size_t maxPerAddress = kDefaultConnectionsPerAddress);
    uint16_t Port() const { return m_port; }

    void Collect(std::vector<PollEntry>& entries) override;
    void OnReady(uint64_t token, short revents) override;
    void Tick(uint32_t now) override;

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    struct Client {
        std::unique_ptr<Connection> conn;
        std::unique_ptr<std::FILE, FileCloser> file; // the update being sent, after READY
        std::string pending;                         // the update announced, waiting for READY
        uint64_t left = 0;
    };
    void Accept();
    void Serve(Client& client);
    void HandleLine(Client& client, const std::string& line);
    void Pump(Client& client);
    void Send(Client& client, const std::string& line);

    UniqueFd m_listener;
    std::map<std::string, ProductVersion> m_products;
    bool m_haveVersions;
    Log& m_log;
    uint16_t m_port;
    uint32_t m_idleTimeoutMs;
    size_t m_maxPerAddress;
    uint32_t m_nextId = 1;
    std::map<uint32_t, Client> m_clients;
};

} // namespace vt2::hubd
