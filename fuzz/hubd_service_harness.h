#pragma once

// A fake client for the server's TCP services: real loopback connections to a
// service driven round by round the way the event loop drives it, on a clock
// the input moves.
//
// An input is one configuration byte (the service's own meaning) and then
// chunks separated by 0xFF bytes. A chunk's first byte says what happens
// around it, the rest is sent as it is:
//   bits 0-1  which client sends it (a client that hung up connects anew)
//   bit 2     the client then resets the connection (an abrupt hang-up)
//   bit 3     the client then closes its sending side (an orderly hang-up)
//   bits 4-5  the clock then moves on: 0, 1 s, 31 s or 250 s
// Between chunks the service runs until nothing moves. At the end every client
// closes its sending side, and the service must close each connection within
// a bounded number of rounds. Everything each connection received is then
// handed to the service's own check of what it may send.

#include "platform/Clock.h"
#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vt2::fuzz {

// Reports a broken promise of the server and stops the run as a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "hubd service fuzz: %s\n", what);
    std::abort();
}

inline uint32_t& FakeNow() {
    static uint32_t now = 0;
    return now;
}

// The services' clock for one input; made before the service, which reads it
// as it starts. It starts just before the 32-bit tick counter wraps, as on a
// machine that has been up for seven weeks.
class FakeClock {
public:
    FakeClock() {
        FakeNow() = 0xFFFFF000u;
        SetTickSource([] { return FakeNow(); });
    }
    ~FakeClock() { SetTickSource({}); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
};

class ServiceDriver {
public:
    static constexpr int kClients = 3;
    // A sound service is quiet after a few rounds; this many means it spins.
    static constexpr int kMaxRounds = 20000;

    ServiceDriver(hubd::Service& service, uint16_t port) : m_service(service), m_port(port) {}
    ~ServiceDriver() {
        for (Peer& peer : m_peers) {
            if (peer.fd >= 0) {
                ::close(peer.fd);
            }
        }
    }
    ServiceDriver(const ServiceDriver&) = delete;
    ServiceDriver& operator=(const ServiceDriver&) = delete;

    // Runs the whole input after its configuration byte; returns what every
    // connection received, in the order they connected.
    std::vector<std::string> Run(const uint8_t* data, size_t size) {
        Settle();
        size_t start = 0;
        while (start < size) {
            size_t end = start;
            while (end < size && data[end] != 0xFF) {
                ++end;
            }
            if (end > start) {
                const uint8_t head = data[start];
                const std::string_view bytes(reinterpret_cast<const char*>(data) + start + 1,
                                             end - start - 1);
                Chunk(head, bytes);
            }
            start = end + 1;
        }
        for (int i = 0; i < kClients; ++i) {
            Peer* peer = Current(i);
            if (peer != nullptr && peer->fd >= 0 && !peer->writeClosed) {
                ::shutdown(peer->fd, SHUT_WR);
                peer->writeClosed = true;
            }
        }
        // Every connection must be closed by the service once its client is done.
        for (int round = 0;; ++round) {
            bool open = false;
            for (Peer& peer : m_peers) {
                open = open || peer.fd >= 0;
            }
            if (!open) {
                break;
            }
            if (round > kMaxRounds) {
                Fail("a connection stays open after its client hung up");
            }
            Round();
        }
        std::vector<std::string> received;
        for (Peer& peer : m_peers) {
            received.push_back(std::move(peer.received));
        }
        return received;
    }

private:
    struct Peer {
        int slot = 0;
        int fd = -1;
        bool eof = false;         // the service closed its side (and we then ours)
        bool writeClosed = false; // we closed ours
        bool gone = false;        // reset or closed by us: a new chunk connects anew
        std::string received;
    };

    Peer* Current(int slot) {
        for (auto it = m_peers.rbegin(); it != m_peers.rend(); ++it) {
            if (it->slot == slot) {
                return it->gone || it->eof ? nullptr : &*it;
            }
        }
        return nullptr;
    }

    Peer& Connect(int slot) {
        Peer peer;
        peer.slot = slot;
        peer.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (peer.fd < 0 || ::connect(peer.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Fail("cannot connect to the service");
        }
        m_peers.push_back(std::move(peer));
        Settle();
        return m_peers.back();
    }

    void Chunk(uint8_t head, std::string_view bytes) {
        const int slot = (head & 3) % kClients;
        Peer* peer = Current(slot);
        if (peer == nullptr) {
            peer = &Connect(slot);
        }
        const size_t index = static_cast<size_t>(peer - m_peers.data());
        size_t sent = 0;
        for (int round = 0; sent < bytes.size() && m_peers[index].fd >= 0; ++round) {
            if (round > kMaxRounds) {
                Fail("the service stopped reading");
            }
            const ssize_t n = ::send(m_peers[index].fd, bytes.data() + sent, bytes.size() - sent,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                break; // the service reset the connection
            }
            Round();
        }
        Settle();
        Peer& p = m_peers[index];
        if (p.fd < 0) {
            // The service closed the connection meanwhile.
        } else if ((head & 4) != 0) {
            linger hard{1, 0};
            ::setsockopt(p.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::close(p.fd);
            p.fd = -1;
            p.gone = true;
        } else if ((head & 8) != 0 && !p.writeClosed) {
            ::shutdown(p.fd, SHUT_WR);
            p.writeClosed = true;
            p.gone = true;
        }
        static constexpr uint32_t kSteps[] = {0, 1000, 31000, 250000};
        FakeNow() += kSteps[(head >> 4) & 3];
        Settle();
    }

    // Rounds until two in a row see no socket event and no data for a client.
    void Settle() {
        int quiet = 0;
        for (int round = 0; quiet < 2; ++round) {
            if (round > kMaxRounds) {
                Fail("the service never goes quiet");
            }
            quiet = Round() ? 0 : quiet + 1;
        }
    }

    // One turn of the event loop plus every client reading what it was sent.
    bool Round() {
        m_entries.clear();
        m_service.Collect(m_entries);
        m_fds.clear();
        for (const hubd::PollEntry& entry : m_entries) {
            m_fds.push_back(pollfd{entry.fd, entry.events, 0});
        }
        bool moved = ::poll(m_fds.data(), m_fds.size(), 0) > 0;
        for (size_t i = 0; i < m_fds.size(); ++i) {
            if (m_fds[i].revents != 0) {
                m_service.OnReady(m_entries[i].token, m_fds[i].revents);
            }
        }
        m_service.Tick(GetTickCount());
        for (Peer& peer : m_peers) {
            if (peer.fd < 0 || peer.eof) {
                continue;
            }
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    peer.received.append(buffer, static_cast<size_t>(n));
                    moved = true;
                    continue;
                }
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    peer.eof = true;
                    ::close(peer.fd);
                    peer.fd = -1;
                    moved = true;
                }
                if (n == 0 || errno != EINTR) {
                    break;
                }
            }
        }
        return moved;
    }

    hubd::Service& m_service;
    uint16_t m_port;
    std::vector<Peer> m_peers;
    std::vector<hubd::PollEntry> m_entries;
    std::vector<pollfd> m_fds;
};

// Splits what a connection received into lines; the last one may be cut off
// when the connection ended inside it.
inline std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// A directory for the fixture's files, in memory where the system has such a
// file system: the services write and sync files (accounts), and a busy disk
// would slow every input down. Removed when the run ends.
class TempDirectory {
public:
    TempDirectory() {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/vt2_hubd_fuzz_XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) {
                m_path = pattern;
                return;
            }
        }
        Fail("cannot make a temporary directory");
    }
    ~TempDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        Fail("cannot write a fixture file");
    }
}

// Bytes that do not compress, so that transfers take several slices.
inline std::string NoiseBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

} // namespace vt2::fuzz
