/*
 * Holds one IPv4 TCP socket for talking to the update server. Start resolves the host and begins a
 * non-blocking connect. The caller then polls CheckConnect until it reports Connected or Failed,
 * and only after that uses Send and Read. m_fd and m_connecting are the whole state: Close resets
 * both, and the destructor calls it. Failures are given back as WinSock codes through the caller's
 * error pointer.
 */
#include "launcher/app/UpdateConnection.h"

#include "net/Net.h"
#include "platform/Trace.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vt2 {

namespace {

// A leading digit picks the dotted-address parse, so a name that starts with a digit is not looked
// up. Look-ups ask for IPv4 only and use the first address returned.
bool Resolve(const std::string& host, in_addr* address) {
    if (host.empty()) {
        return false;
    }
    if (std::isdigit(static_cast<unsigned char>(host[0])) != 0) {
        return inet_pton(AF_INET, host.c_str(), address) == 1;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        Trace("launcher: cannot resolve %s: %s\n", host.c_str(), gai_strerror(rc));
        return false;
    }
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

bool UpdateConnection::Start(const std::string& host, int port) {
    // Closing first drops any earlier socket before a new attempt.
    Close();
    in_addr address{};
    if (port <= 0 || port > 65535 || !Resolve(host, &address)) {
        return false;
    }
    // The socket is non-blocking, so connect returns at once instead of stalling the window.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        Trace("launcher: socket: error %d\n", NetLastError());
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr = address;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        // When the connect completes at once, m_connecting stays false and CheckConnect reports
        // Connected straight away.
        return true;
    }
    if (errno == EINPROGRESS) {
        m_connecting = true;
        return true;
    }
    Trace("launcher: connect to %s:%d: error %d\n", host.c_str(), port, NetLastError());
    Close();
    return false;
}

UpdateConnection::ConnectState UpdateConnection::CheckConnect(int* error) {
    if (m_fd < 0) {
        *error = kWsaNotInitialised;
        return ConnectState::Failed;
    }
    if (!m_connecting) {
        return ConnectState::Connected;
    }
    // The zero timeout never waits. The socket becomes writable whether the connect worked or
    // failed, and SO_ERROR tells the two apart.
    pollfd fd{m_fd, POLLOUT, 0};
    if (::poll(&fd, 1, 0) <= 0) {
        return ConnectState::Pending;
    }
    int result = 0;
    socklen_t length = sizeof result;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0) {
        result = errno;
    }
    if (result != 0) {
        *error = WinSockErrorFromErrno(result);
        return ConnectState::Failed;
    }
    m_connecting = false;
    return ConnectState::Connected;
}

bool UpdateConnection::Send(const std::string& text, int* error) {
    using Clock = std::chrono::steady_clock;
    // One deadline of kSendTimeoutMs covers the whole send, not each chunk.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kSendTimeoutMs);
    size_t sent = 0;
    while (sent < text.size()) {
        // Partial sends advance the offset. The loop sends again after each wait, so the poll
        // result itself is not checked.
        const ssize_t n = NetSend(m_fd, text.data() + sent, text.size() - sent);
        if (n >= 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            *error = NetLastError();
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            *error = WinSockErrorFromErrno(ETIMEDOUT);
            return false;
        }
        pollfd fd{m_fd, POLLOUT, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
    return true;
}

ssize_t UpdateConnection::Read(char* buffer, size_t size, int* error) {
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n >= 0) {
            return n;
        }
        // Interrupted calls are retried.
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return -1;
        }
        *error = NetLastError();
        return -2;
    }
}

bool UpdateConnection::HasUnreadData() const {
    char byte = 0;
    // MSG_PEEK leaves the byte in place and MSG_DONTWAIT keeps this from blocking. A closed
    // connection reads 0 and so counts as no data.
    return m_fd >= 0 && ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void UpdateConnection::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_connecting = false;
}

} // namespace vt2
