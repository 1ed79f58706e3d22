#pragma once

// A listening socket on 127.0.0.1 that plays the hub server in tests: it
// accepts one client and reads and writes raw lines.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vt2::test {

class LoopbackServer {
public:
    LoopbackServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 4);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackServer() {
        if (m_client >= 0) {
            close(m_client);
        }
        close(m_listen);
    }

    std::string Endpoint() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }

    // Takes the next client; one accepted before is let go.
    bool Accept() {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 2000) != 1) {
            return false;
        }
        if (m_client >= 0) {
            close(m_client);
        }
        m_closed = false;
        m_pending.clear();
        m_client = accept(m_listen, nullptr, nullptr);
        return m_client >= 0;
    }

    void Send(const std::string& bytes) { ::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Every complete line received within the wait (without line feeds).
    std::vector<std::string> Lines(int waitMs = 200) {
        std::vector<std::string> lines;
        char buffer[65536];
        while (true) {
            pollfd p{m_client, POLLIN, 0};
            if (poll(&p, 1, waitMs) != 1) {
                break;
            }
            const ssize_t n = recv(m_client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                break;
            }
            m_pending.append(buffer, static_cast<size_t>(n));
            waitMs = 50;
        }
        size_t at;
        while ((at = m_pending.find('\n')) != std::string::npos) {
            lines.push_back(m_pending.substr(0, at));
            m_pending.erase(0, at + 1);
        }
        return lines;
    }

    // True once the client closed its end.
    bool PeerClosed() {
        Lines(200);
        return m_closed;
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    bool m_closed = false;
    std::string m_pending;
};

} // namespace vt2::test
