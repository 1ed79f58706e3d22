/*
 * Wraps POSIX sockets for the server. UniqueFd owns descriptors, and OpenBound makes non-blocking,
 * close-on-exec listening or datagram sockets on an IPv4 address. AcceptOne takes pending peers,
 * and Connection buffers one accepted stream. A service calls ReadAvailable and then NextLine to
 * take complete lines out of m_in. Send queues output in m_out, where m_outPos marks what has
 * already been written, and Flush writes it while the socket takes bytes. Close and Refuse both
 * end through CloseGently, and every read or write loop stops at EAGAIN instead of waiting.
 */
#include "tools/hubd/server/Net.h"

#include "platform/Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vt2::hubd {

// The self-move check matters: without it, Release would empty this object and Reset would then
// store -1, losing the descriptor.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset(other.Release());
    }
    return *this;
}

// Gives up ownership without closing, leaving this object invalid.
int UniqueFd::Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

// Closes the descriptor held now before taking the new one; the default argument just closes.
void UniqueFd::Reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

namespace {

// Accepts only dotted IPv4 text through inet_pton; a host name such as "localhost" fails here with
// an error.
bool MakeAddress(const std::string& bindAddress, uint16_t port, sockaddr_in* address, std::string* error) {
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    if (inet_pton(AF_INET, bindAddress.c_str(), &address->sin_addr) != 1) {
        *error = "not an IPv4 address: " + bindAddress;
        return false;
    }
    return true;
}

UniqueFd OpenBound(int type, const std::string& bindAddress, uint16_t port, std::string* error) {
    sockaddr_in address;
    if (!MakeAddress(bindAddress, port, &address, error)) {
        return UniqueFd();
    }
    // SOCK_NONBLOCK keeps every later call on this socket from waiting, and SOCK_CLOEXEC keeps it
    // out of child processes.
    UniqueFd fd(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        *error = std::string("socket: ") + std::strerror(errno);
        return fd;
    }
    if (type == SOCK_STREAM) {
        int on = 1;
        // For TCP only, lets a restarted server bind the port again while old connections on it
        // are still winding down; the result is not checked.
        setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        *error = "bind " + bindAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return UniqueFd();
    }
    // Datagram sockets need no listen; 64 is the backlog of connections not yet accepted.
    if (type == SOCK_STREAM && ::listen(fd.Get(), 64) != 0) {
        *error = std::string("listen: ") + std::strerror(errno);
        return UniqueFd();
    }
    return fd;
}

std::string FormatAddress(const sockaddr_in& address) {
    // Zero-filled, so a failed inet_ntop yields an empty string.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

} // namespace

UniqueFd OpenListener(const std::string& bindAddress, uint16_t port, std::string* error) {
    return OpenBound(SOCK_STREAM, bindAddress, port, error);
}

UniqueFd OpenDatagram(const std::string& bindAddress, uint16_t port, std::string* error) {
    return OpenBound(SOCK_DGRAM, bindAddress, port, error);
}

// With port 0 the system picks the port, and this is how the caller learns it; 0 also comes back
// on failure.
uint16_t BoundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

std::string LocalAddress(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Falls back to the loopback text when the local end cannot be read.
        return "127.0.0.1";
    }
    return FormatAddress(address);
}

namespace {

// Ends our side in order and swallows what the peer already sent: closing
// with unread input makes the system reset the connection, which can throw
// away the last line we sent.
void CloseGently(UniqueFd& fd) {
    ::shutdown(fd.Get(), SHUT_WR);
    char discard[4096];
    // At most 16 reads of 4096 bytes, so at most 64 KiB is discarded. The loop stops early once
    // nothing more is waiting.
    for (int i = 0; i < 16 && ::recv(fd.Get(), discard, sizeof discard, MSG_DONTWAIT) > 0; ++i) {
    }
    fd.Reset();
}

} // namespace

// Takes the descriptor by value, so it is closed here in every case. The send never waits, and
// whatever the socket does not take at once is dropped.
void Refuse(UniqueFd fd, std::string_view line) {
    if (!line.empty()) {
        [[maybe_unused]] const ssize_t n =
            ::send(fd.Get(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    CloseGently(fd);
}

std::string FormatIPv4(uint32_t address) {
    sockaddr_in a{};
    // FormatAddress expects network order, so the host-order value is converted first.
    a.sin_addr.s_addr = htonl(address);
    return FormatAddress(a);
}

UniqueFd AcceptOne(int listenFd, std::string* peer, uint32_t* peerAddress) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    UniqueFd fd(
        ::accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (fd.Valid()) {
        int on = 1;
        // TCP_NODELAY sends short protocol lines at once instead of holding them to merge with
        // later ones.
        setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        *peer = FormatAddress(address) + ":" + std::to_string(ntohs(address.sin_port));
        if (peerAddress != nullptr) {
            *peerAddress = ntohl(address.sin_addr.s_addr);
        }
    }
    return fd;
}

Connection::Connection(UniqueFd fd, uint32_t id, std::string peer, uint32_t address)
    : m_fd(std::move(fd)), m_id(id), m_peer(std::move(peer)), m_address(address),
      m_lastActivity(GetTickCount()) {
    m_localHost = LocalAddress(m_fd.Get());
}

bool Connection::ReadAvailable(size_t maxBuffered) {
    char buffer[16384];
    while (!m_closed && m_in.size() < maxBuffered) {
        // Reads never overshoot the bound. For example, with maxBuffered 20000 and 15000 bytes
        // held, room is 5000. Once full, the loop ends with the rest still in the socket.
        const size_t room = std::min(sizeof buffer, maxBuffered - m_in.size());
        const ssize_t n = ::recv(m_fd.Get(), buffer, room, 0);
        if (n > 0) {
            m_in.append(buffer, static_cast<size_t>(n));
            m_lastActivity = GetTickCount();
            continue;
        }
        // A zero-byte read is the peer's orderly close.
        if (n == 0) {
            Close("peer closed");
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;
        }
        Close(std::string("recv: ") + std::strerror(errno));
        return false;
    }
    // Reached when the buffer is full; the connection is still open, so the caller can consume
    // lines and read again.
    return !m_closed;
}

// Returns TooLong without consuming anything, whether no line feed has arrived within maxLine
// bytes or the first line feed comes at index maxLine or later. For example, with maxLine 10 and
// input "abc\r\nrest", end is 4 and length 3. The result is "abc", and five bytes are erased,
// which leaves "rest".
Connection::LineResult Connection::NextLine(std::string* line, size_t maxLine) {
    const size_t end = m_in.find('\n');
    if (end == std::string::npos) {
        return m_in.size() >= maxLine ? LineResult::TooLong : LineResult::None;
    }
    if (end >= maxLine) {
        return LineResult::TooLong;
    }
    size_t length = end;
    // Only a carriage return directly before the line feed is removed.
    if (length > 0 && m_in[length - 1] == '\r') {
        --length;
    }
    line->assign(m_in, 0, length);
    m_in.erase(0, end + 1);
    return LineResult::Line;
}

// The limit counts bytes not yet written. With the default 1 MiB (1048576) and 1048000 queued,
// adding 1000 gives 1049000, which closes the connection instead of queueing.
void Connection::Send(std::string_view bytes) {
    if (m_closed) {
        return;
    }
    if (Queued() + bytes.size() > m_queueLimit) {
        Close("peer does not read (" + std::to_string(Queued()) + " bytes queued)");
        return;
    }
    // When everything queued has already gone out, the buffer restarts from empty so the written
    // prefix is not kept.
    if (m_outPos > 0 && m_outPos == m_out.size()) {
        m_out.clear();
        m_outPos = 0;
    }
    m_out.append(bytes);
}

bool Connection::Flush() {
    while (!m_closed && m_outPos < m_out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(m_fd.Get(), m_out.data() + m_outPos, m_out.size() - m_outPos, MSG_NOSIGNAL);
        if (n > 0) {
            m_outPos += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // Any other result ends the connection.
        Close(std::string("send: ") + std::strerror(errno));
        return false;
    }
    // The queue is empty only here, so a CloseWhenFlushed request takes effect once the last byte
    // has been written.
    if (m_outPos == m_out.size()) {
        m_out.clear();
        m_outPos = 0;
        if (m_closeWhenFlushed && !m_closed) {
            Close("closed by server");
        }
    } else if (m_outPos > (1u << 20)) {
        m_out.erase(0, m_outPos);
        m_outPos = 0;
    }
    return !m_closed;
}

void Connection::LimitSendBuffer(int bytes) {
    // Sets the socket's SO_SNDBUF; the result of setsockopt is not checked.
    setsockopt(m_fd.Get(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void Connection::Touch() {
    m_lastActivity = GetTickCount();
}

// Only the first call takes effect, so the first reason given is the one kept.
void Connection::Close(std::string_view reason) {
    if (!m_closed) {
        m_closed = true;
        m_closeReason = reason;
        // The last lines we sent may be a "die" with its reason.
        CloseGently(m_fd);
    }
}

} // namespace vt2::hubd
