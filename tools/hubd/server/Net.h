#pragma once

// Sockets for the server: listeners, accepted connections with bounded
// buffers, and the datagram socket. Everything is non-blocking; nothing here
// ever waits.

#include <cstdint>
#include <string>
#include <string_view>

namespace vt2::hubd {

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// Connections a service takes from one address unless told otherwise: a
// household or a LAN party behind one router, but never the whole server.
constexpr size_t kDefaultConnectionsPerAddress = 16;

// Opens a non-blocking listening TCP socket (port 0: the system picks one).
// On failure returns an invalid fd and sets *error.
UniqueFd OpenListener(const std::string& bindAddress, uint16_t port, std::string* error);
// Opens a non-blocking datagram socket bound to the address and port.
UniqueFd OpenDatagram(const std::string& bindAddress, uint16_t port, std::string* error);
// The port a socket is bound to.
uint16_t BoundPort(int fd);
// "a.b.c.d" of the local end of a connected socket (the address the peer reached us on).
std::string LocalAddress(int fd);

// One accepted TCP connection. Input is kept up to a bound; output is queued
// and written as the socket allows. A peer that stops reading is dropped when
// its queue passes the limit, so it can never grow the server's memory.
class Connection {
public:
    // The limit unless the service sets its own: above what the file and
    // update servers ever queue (they refill only below a low-water mark).
    static constexpr size_t kDefaultQueueLimit = 1u << 20;

    // address: the peer's IPv4 address in host order.
    Connection(UniqueFd fd, uint32_t id, std::string peer, uint32_t address = 0);

    uint32_t Id() const { return m_id; }
    int Fd() const { return m_fd.Get(); }
    const std::string& Peer() const { return m_peer; }
    uint32_t Address() const { return m_address; }
    const std::string& LocalHost() const { return m_localHost; }

    // Reads what the socket holds, keeping at most maxBuffered bytes of input.
    // Returns false when the peer closed or the read failed.
    bool ReadAvailable(size_t maxBuffered);

    enum class LineResult { None, Line, TooLong };
    // Takes the next complete line out of the input, without its line feed and
    // a carriage return before it. TooLong when maxLine bytes arrived without
    // a line feed.
    LineResult NextLine(std::string* line, size_t maxLine);
    // Raw access for services that mix lines and data.
    std::string& Input() { return m_in; }

    // Queues bytes; a connection whose queue would pass its limit is closed.
    void Send(std::string_view bytes);
    void SetQueueLimit(size_t bytes) { m_queueLimit = bytes; }
    // Caps what the system buffers for the peer on its side, so that a peer
    // that stops reading costs little there too.
    void LimitSendBuffer(int bytes);
    bool WantsWrite() const { return m_outPos < m_out.size(); }
    size_t Queued() const { return m_out.size() - m_outPos; }
    // Writes as much as the socket takes. Returns false on a write error.
    bool Flush();

    // Closed connections are removed by their service at the next tick.
    bool IsClosed() const { return m_closed; }
    void Close(std::string_view reason);
    const std::string& CloseReason() const { return m_closeReason; }
    // Closes once everything queued has been written.
    void CloseWhenFlushed() { m_closeWhenFlushed = true; }
    bool ClosingWhenFlushed() const { return m_closeWhenFlushed; }

    uint32_t LastActivity() const { return m_lastActivity; }
    // Counts as activity for idle time-outs (the server's own progress).
    void Touch();

private:
    UniqueFd m_fd;
    uint32_t m_id;
    std::string m_peer;
    uint32_t m_address;
    std::string m_localHost;
    size_t m_queueLimit = kDefaultQueueLimit;
    std::string m_in;
    std::string m_out;
    size_t m_outPos = 0;
    bool m_closed = false;
    bool m_closeWhenFlushed = false;
    std::string m_closeReason;
    uint32_t m_lastActivity;
};

// Accepts one pending connection; returns an invalid fd when none is pending.
// *peer gets "a.b.c.d:port", *address the IPv4 address in host order.
UniqueFd AcceptOne(int listenFd, std::string* peer, uint32_t* address = nullptr);
// Closes a connection that is not taken, after offering it one short line
// (none when empty). Nothing waits: a fresh socket takes a line at once.
void Refuse(UniqueFd fd, std::string_view line);
// "a.b.c.d" of an IPv4 address in host order.
std::string FormatIPv4(uint32_t address);

} // namespace vt2::hubd
