// A hostile hub server against the whole hub: the input is what the server
// sends, and it reaches the hub the way it does in the product - over a real
// loopback connection, cut into reads, through the session's receive path, its
// routing and every handler, into the real screens (headless), the file
// registry, the archives and the download client, with the main loop running
// between reads. Every input starts a fresh hub in a scratch game directory.
//
// First byte:
//   bit 0     sign in with a session key (else the sign-in dialog opens)
//   bits 1-3  the size of the reads: 1, 3, 16, 61, 256, 1000, 4096 or 8191 bytes
//   bits 4-6  how far the clock moves after each read, besides a millisecond
//             for each pass of the main loop: 0, 1 ms, 20 ms, 1 s, 30 s, 61 s
//             (a keep-alive), 200 s or 1000 s
//   bit 7     the server greets first ("V 47", "L D", "R D"): the rest of the
//             input talks to a hub in its lobby
//
// A fatal error the hub raises on purpose (a server naming an archive that
// cannot be mounted, a game client that is not there) ends the input like the
// end of the hub; anything else that ends the process is a finding.
//
// Two things are kept from leaving the machine: "Uaddr" names a loopback
// target whatever the input says (a datagram check would otherwise send to
// any address and look up any name), and the file server of "vt2h.cfg" is a
// closed loopback port.

#include "framework/Fatal.h"
#include "framework/Gadget.h"
#include "hub/core/HubApplication.h"
#include "hub/views/HubViews.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::filesystem::path g_game;
int g_home = -1;
int g_listener = -1;
std::string g_port;
uint32_t g_now = 0;

struct HubFatal {};

// What a line starting with "Uaddr" becomes; tags match without regard to case.
std::string TameTargets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, end - start);
        if (line.size() >= 6 && strncasecmp(line.data(), "uaddr\t", 6) == 0) {
            out += "Uaddr\tudp://127.0.0.1:9";
            out += line.back() == '\n' ? "\n" : "";
        } else {
            out.append(line);
        }
        start = end;
    }
    return out;
}

void ClearGameDirectory() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g_game, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "vt2h.slb" && name != "fonts.slb" && name != "vtopt.slb" && name != "vt2h.cfg" &&
            name != "machine-id" && name != "vidcards.dat" && name != "dfltproto.txt" && name != "help.txt") {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
}

// Reads and drops what the hub sends, so that its blocking sends never wait
// on the harness, which runs the hub on this thread.
class Drain {
public:
    explicit Drain(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~Drain() {
        m_stop = true;
        m_thread.join();
    }

private:
    void Run() {
        char buffer[65536];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) == 0) {
                return;
            }
        }
    }
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vt2fuzz-session-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    g_game = pattern;
    g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::error_code ec;
    for (const char* name :
         {"vt2h.slb", "fonts.slb", "vtopt.slb", "vidcards.dat", "dfltproto.txt", "help.txt"}) {
        const std::filesystem::path from = std::filesystem::path(VT2_DATA_DIR) / name;
        if (std::filesystem::exists(from, ec)) {
            std::filesystem::create_symlink(from, g_game / name, ec);
        }
    }
    if (std::FILE* f = std::fopen((g_game / "vt2h.cfg").c_str(), "w")) {
        std::fputs("game=/nonexistent/vt2mp\npath=/nonexistent\nfileserver=127.0.0.1:1\n", f);
        std::fclose(f);
    }
    if (std::FILE* f = std::fopen((g_game / "machine-id").c_str(), "w")) {
        std::fputs("3f9c1a7e52d84b06a1e7c3925b0d6f48\n", f);
        std::fclose(f);
    }
    setenv("VT2_VIDEO", "headless", 1);
    setenv("VT2_OPEN_PAUSE_MS", "0", 1);
    setenv("VT2_REGISTRY", (g_game / "registry").c_str(), 1);
    setenv("VT2_MACHINE_ID_FILE", (g_game / "machine-id").c_str(), 1);
    setenv("VT2_OPEN_URL_COMMAND", "/bin/true", 1);
    unsetenv("VT2_SCRIPT");
    // SESSION_FUZZ_TRACE=file writes the hub's diagnostic trace, to see what an input does.
    if (const char* trace = std::getenv("SESSION_FUZZ_TRACE")) {
        setenv("VT2_TRACE", trace, 1);
    } else {
        unsetenv("VT2_TRACE");
    }
    // Boxes answer at once, quietly.
    vt2::SetMessageBoxHandler([](const std::string&, const std::string&, vt2::MessageBoxButtons buttons) {
        return buttons == vt2::MessageBoxButtons::YesNo ? vt2::MessageBoxResult::Yes
                                                        : vt2::MessageBoxResult::Ok;
    });
    vt2::SetTickSource([] { return g_now; });

    g_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(g_listener, 4) != 0 ||
        ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    g_port = std::to_string(ntohs(address.sin_port));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static constexpr size_t kReads[] = {1, 3, 16, 61, 256, 1000, 4096, 8191};
    static constexpr uint32_t kSteps[] = {0, 1, 20, 1000, 30000, 61000, 200000, 1000000};
    const uint8_t flags = data[0];
    const size_t step = kReads[(flags >> 1) & 7];
    const uint32_t advance = kSteps[(flags >> 4) & 7];
    std::string input = (flags & 0x80) != 0 ? "V\t47\nL\tD\nR\tD\tWelcome\n" : "";
    input += TameTargets(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    ClearGameDirectory();
    if (::chdir(g_game.c_str()) != 0) {
        std::abort();
    }
    g_now = 100000;
    int server = -1;
    {
        auto hub = std::make_unique<vt2::HubApplication>();
        auto views = std::make_unique<vt2::HubViews>(*hub);
        hub->SetScreens(views.get());
        // The application put in its own handler; a fatal error ends this input.
        const vt2::FatalErrorHandler previous = vt2::SetFatalErrorHandler([](const std::string& text) {
            if (std::getenv("SESSION_FUZZ_TRACE") != nullptr) {
                std::fprintf(stderr, "session fuzz: the hub stops: %s\n", text.c_str());
            }
            throw HubFatal{};
        });
        hub->HandleOption("/H", "127.0.0.1");
        hub->HandleOption("/P", g_port.c_str());
        if ((flags & 1) != 0) {
            hub->HandleOption("/K", "fuzzkey");
        }
        try {
            hub->Initialise();
            server = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (server < 0) {
                std::abort();
            }
            Drain drain(server);
            // The hub's tick (and with it the socket poll) runs only when the
            // clock has moved, as a real clock always has between passes.
            auto pass = [&hub] {
                ++g_now;
                hub->RunScriptStep();
                hub->PumpEvents();
                hub->TimerStep();
                hub->FrameStep();
            };
            pass();
            size_t at = 0;
            while (at < input.size() && !hub->Quitting()) {
                const size_t chunk = std::min(step, input.size() - at);
                const ssize_t n = ::send(server, input.data() + at, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    break; // the hub closed the connection
                }
                at += n > 0 ? static_cast<size_t>(n) : 0;
                pass();
                g_now += advance;
                pass();
            }
            // Whatever is still on its way is read, and the clock runs on once more.
            for (int i = 0; i < 4 && !hub->Quitting(); ++i) {
                pass();
            }
            g_now += advance;
            pass();
            ::shutdown(server, SHUT_RDWR);
        } catch (const HubFatal&) {
        }
        hub.reset();
        views.reset();
        vt2::SetFatalErrorHandler(previous);
        vt2::Gadget::DeleteDeadGadgets();
    }
    if (server >= 0) {
        ::close(server);
    }
    if (::fchdir(g_home) != 0) {
        std::abort();
    }
    return 0;
}
