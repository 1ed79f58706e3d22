// Feeds arbitrary byte streams, cut at arbitrary read boundaries, through the
// session's receive path: line cutting, the version check, field splitting and
// every handler.

#include "hub/protocol/GameProto.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class FuzzSession : public vt2::HubSession {
public:
    explicit FuzzSession(int socket) : HubSession("tcp://127.0.0.1:1", "none") { m_socket = socket; }
    std::string GetSessionKey() override { return "key"; }
    bool LaunchGame(std::string_view, std::string_view, std::string_view, int) override { return true; }
};

void Drain(int fd) {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        return 0;
    }
    fcntl(pair[1], F_SETFL, O_NONBLOCK);
    {
        FuzzSession session(pair[0]);
        // The first byte picks the starting state and the size of the reads.
        session.SetState((data[0] & 1) ? vt2::SessionState::AwaitingVersion : vt2::SessionState::Ready);
        const size_t step = 1 + (data[0] >> 1) * 67u;
        size_t at = 1;
        while (at < size && session.Handle() >= 0) {
            const size_t chunk = std::min(step, size - at);
            if (write(pair[1], data + at, chunk) != static_cast<ssize_t>(chunk)) {
                break;
            }
            at += chunk;
            session.OnRead();
            Drain(pair[1]);
            session.KeepAlive();
            session.AfterGame();
        }
    }
    close(pair[1]);
    return 0;
}
