// The out-file a game client leaves behind ("gamesout.cfg", or "GamesOut.cfg"
// after training), damaged in any way, reported to the server the way the
// hub does after a game: every directive must go out as one clean "Gem"
// field (printable, no TAB, within a line), and the report ends with
// "<done>".

#include "hub/protocol/Directives.h"
#include "hub/protocol/GameProto.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class ReportingSession : public vt2::HubSession {
public:
    ReportingSession(int socket, bool training)
        : HubSession("tcp://127.0.0.1:1", "none"), m_training(training) {
        m_socket = socket;
        SetState(vt2::SessionState::Ready);
    }
    ~ReportingSession() override { m_socket = -1; }
    bool TakeTrainingFlag() override { return m_training; }

private:
    bool m_training;
};

std::filesystem::path g_dir;
int g_home = -1;

std::string ReadAll(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) {
            return out;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vt2fuzz-outfile-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    g_dir = pattern;
    g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (::chdir(g_dir.c_str()) != 0) {
        std::abort();
    }
    for (const char* name : {"gamesout.cfg", "GamesOut.cfg"}) {
        std::FILE* f = std::fopen(name, "wb");
        if (f == nullptr || std::fwrite(data, 1, size, f) != size) {
            std::abort();
        }
        std::fclose(f);
    }
    for (const bool training : {false, true}) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
            std::abort();
        }
        // Room for everything one report can send.
        int room = 1 << 20;
        setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        std::string sent;
        {
            ReportingSession session(pair[0], training);
            vt2::ReportOutFile(session);
        }
        sent = ReadAll(pair[1]);
        ::close(pair[0]);
        ::close(pair[1]);
        // Lines "Gem<TAB>field", the last one "Gem<TAB><done>".
        if (sent.size() < 11 || sent.compare(sent.size() - 11, 11, "Gem\t<done>\n") != 0) {
            std::abort();
        }
        size_t at = 0;
        while (at < sent.size()) {
            const size_t end = sent.find('\n', at);
            const std::string line = sent.substr(at, end - at);
            if (line.compare(0, 4, "Gem\t") != 0 || line.size() > 8190) {
                std::abort();
            }
            for (size_t i = 4; i < line.size(); ++i) {
                if (line[i] < 32 || line[i] > 126) {
                    std::abort();
                }
            }
            at = end + 1;
        }
    }
    if (::fchdir(g_home) != 0) {
        std::abort();
    }
    return 0;
}
