#pragma once

// Loopback peers and helpers shared by the network tests.

#include "net/Net.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vt2::test {

// Every open pauses the program; the tests keep the pause short but not zero.
inline constexpr uint32_t kTestOpenPauseMs = 20;
inline const bool kOpenPauseShortened = setenv("VT2_OPEN_PAUSE_MS", "20", 1) == 0;

// Records message boxes instead of showing them.
class BoxRecorder {
public:
    BoxRecorder() {
        m_previous = SetMessageBoxHandler(
            [this](const std::string& text, const std::string& caption, MessageBoxButtons) {
                boxes.push_back(caption + "|" + text);
                return MessageBoxResult::Ok;
            });
    }
    ~BoxRecorder() { SetMessageBoxHandler(std::move(m_previous)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<std::string> boxes;

private:
    MessageBoxHandler m_previous;
};

class ScopedFd {
public:
    explicit ScopedFd(int fd = -1) : m_fd(fd) {}
    ~ScopedFd() { Reset(); }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

inline sockaddr_in Loopback(uint16_t port = 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

inline uint16_t LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// A socket of the given type bound to an ephemeral loopback port.
inline int BoundLoopbackSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback();
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool WaitReadable(int fd, int timeoutMs = 5000) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1;
}

// A TCP listener on an ephemeral loopback port.
class TcpListener {
public:
    TcpListener() : m_fd(BoundLoopbackSocket(SOCK_STREAM)) {
        if (m_fd.Get() >= 0) {
            ::listen(m_fd.Get(), 8);
        }
    }
    uint16_t Port() const { return LocalPort(m_fd.Get()); }
    std::string Endpoint(const std::string& host = "127.0.0.1") const {
        return "tcp://" + host + ":" + std::to_string(Port());
    }
    // The next connection made to the listener, or -1 after five seconds.
    int Accept() const {
        if (!WaitReadable(m_fd.Get())) {
            return -1;
        }
        return ::accept4(m_fd.Get(), nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    ScopedFd m_fd;
};

// A UDP socket on an ephemeral loopback port that answers the probe.
class UdpPeer {
public:
    UdpPeer() : m_fd(BoundLoopbackSocket(SOCK_DGRAM)) {}
    uint16_t Port() const { return LocalPort(m_fd.Get()); }

    // The next datagram and its sender; false after five seconds.
    bool Receive(std::string* text, sockaddr_in* from) {
        if (!WaitReadable(m_fd.Get())) {
            return false;
        }
        char buffer[2048];
        socklen_t size = sizeof *from;
        const ssize_t got =
            ::recvfrom(m_fd.Get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(from), &size);
        if (got < 0) {
            return false;
        }
        text->assign(buffer, static_cast<size_t>(got));
        return true;
    }
    void SendTo(const sockaddr_in& to, std::string_view bytes) {
        ASSERT_EQ(::sendto(m_fd.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                           sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    ScopedFd m_fd;
};

// Number of descriptors the process has open.
inline int OpenFdCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        closedir(dir);
        --count; // the listing's own descriptor
    }
    return count;
}

// Runs frames the way the main loop does (wait for sockets, then poll) until
// the condition holds; false after five seconds.
template <class Condition, class Frame>
bool RunFramesUntil(Condition condition, Frame frame) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        NetWaitForActivity(10);
        frame();
    }
    return true;
}

} // namespace vt2::test
