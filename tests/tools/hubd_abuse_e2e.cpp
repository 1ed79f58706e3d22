// vt2hubd under abuse: two hubs (the real vt2h, headless) chat through it
// while 200 clients from 25 addresses throw garbage at it, send lines longer
// than any line may be, say nothing, stop in the middle of a line, or ask for
// answers they never read. No chat line may be lost, the hubs' datagram
// checks must still be answered, the abusers must be dropped, and the
// server's memory must stay within a bound set by its per-connection limits.

#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vt2 {
namespace {

constexpr int kLinesPerHub = 20;

// A kilobyte figure from /proc/<pid>/status ("VmRSS", "VmHWM"), or -1.
long StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The abusers. Each one connects from its own loopback address (eight to an
// address, well inside the server's share per address), does its one thing,
// and when the server drops it connects again, a few times over.
class Swarm {
public:
    enum class Kind {
        Garbage,  // random bytes, with a line feed now and then
        Overlong, // 9000 bytes without a line feed
        Silent,   // connects and says nothing
        HalfLine, // signs in, then sends most of a chat line and stops
        Hog,      // signs in, then asks for answers without end and never reads them
    };
    static constexpr int kKinds = 5;

    Swarm(int port, int perKind) : m_port(port) {
        for (int i = 0; i < perKind * kKinds; ++i) {
            Bot bot;
            bot.kind = static_cast<Kind>(i % kKinds);
            bot.from = "127.0.1." + std::to_string(1 + i / 8);
            m_bots.push_back(bot);
        }
        for (Bot& bot : m_bots) {
            Connect(bot);
        }
    }
    ~Swarm() {
        for (Bot& bot : m_bots) {
            Disconnect(bot);
        }
    }
    Swarm(const Swarm&) = delete;
    Swarm& operator=(const Swarm&) = delete;

    // One round: every bot writes what it has, reads what it reads, and
    // notices when the server dropped it.
    void Pump(int timeoutMs) {
        std::vector<pollfd> fds;
        std::vector<Bot*> owners;
        for (Bot& bot : m_bots) {
            if (bot.fd < 0 && bot.connects < MaxConnects(bot.kind)) {
                Connect(bot);
            }
            if (bot.fd >= 0) {
                Refill(bot);
                const bool reads = bot.kind != Kind::Hog || !bot.signedIn;
                fds.push_back(pollfd{
                    bot.fd, static_cast<short>((reads ? POLLIN : 0) | (bot.out.empty() ? 0 : POLLOUT)), 0});
                owners.push_back(&bot);
            }
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) {
            return;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            Bot& bot = *owners[i];
            const short revents = fds[i].revents;
            if ((revents & (POLLERR | POLLHUP)) != 0 && (revents & POLLIN) == 0) {
                Dropped(bot);
                continue;
            }
            if ((revents & POLLIN) != 0 && !Read(bot)) {
                Dropped(bot);
                continue;
            }
            if ((revents & POLLOUT) != 0 && !Write(bot)) {
                Dropped(bot);
            }
        }
    }

    size_t Size() const { return m_bots.size(); }
    // Bots of a kind the server has dropped at least `times` times.
    size_t DroppedAtLeast(Kind kind, int times) const {
        size_t n = 0;
        for (const Bot& bot : m_bots) {
            n += bot.kind == kind && bot.drops >= times ? 1 : 0;
        }
        return n;
    }
    int Drops(Kind kind) const {
        int n = 0;
        for (const Bot& bot : m_bots) {
            n += bot.kind == kind ? bot.drops : 0;
        }
        return n;
    }
    size_t OfKind(Kind kind) const {
        size_t n = 0;
        for (const Bot& bot : m_bots) {
            n += bot.kind == kind ? 1 : 0;
        }
        return n;
    }
    // Hogs that signed in and began asking, at least once.
    size_t HogsAtWork() const {
        size_t n = 0;
        for (const Bot& bot : m_bots) {
            n += bot.kind == Kind::Hog && bot.signIns > 0 ? 1 : 0;
        }
        return n;
    }
    // What the silent bots were told when they were dropped.
    const std::vector<std::string>& Farewells() const { return m_farewells; }

private:
    struct Bot {
        Kind kind = Kind::Garbage;
        std::string from;
        int fd = -1;
        std::string out;
        std::string in;
        size_t queued = 0; // bytes handed to `out` on this connection
        bool signedIn = false;
        int signIns = 0;
        int connects = 0;
        int drops = 0;
        uint32_t seed = 1;
    };

    static int MaxConnects(Kind kind) {
        switch (kind) {
        case Kind::Overlong:
            return 10;
        case Kind::Hog:
            return 3;
        default:
            return 1000;
        }
    }

    void Connect(Bot& bot) {
        bot.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bot.kind == Kind::Hog) {
            // A small window, so that what it does not read stays with the server.
            int size = 4096;
            setsockopt(bot.fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, bot.from.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(m_port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(bot.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(bot.fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            ADD_FAILURE() << "bot from " << bot.from << ": " << std::strerror(errno);
            Disconnect(bot);
            bot.connects = MaxConnects(bot.kind);
            return;
        }
        fcntl(bot.fd, F_SETFL, O_NONBLOCK);
        ++bot.connects;
        bot.out.clear();
        bot.in.clear();
        bot.queued = 0;
        bot.signedIn = false;
        switch (bot.kind) {
        case Kind::Overlong:
            bot.out.assign(9000, 'x');
            break;
        case Kind::HalfLine:
            bot.out = "V\t47\nA\thalf\nC\tA\t" + std::string(6000, 'h');
            break;
        case Kind::Hog:
            bot.out = "V\t47\nA\thog\n";
            break;
        default:
            break;
        }
        bot.queued = bot.out.size();
        // At once: with 200 connecting, the last connect may come after the
        // first one's time to sign in has passed.
        Write(bot);
    }

    void Disconnect(Bot& bot) {
        if (bot.fd >= 0) {
            ::close(bot.fd);
            bot.fd = -1;
        }
    }

    void Dropped(Bot& bot) {
        if (bot.kind == Kind::Silent) {
            m_farewells.push_back(bot.in);
        }
        ++bot.drops;
        Disconnect(bot);
    }

    void Refill(Bot& bot) {
        if (!bot.out.empty()) {
            return;
        }
        if (bot.kind == Kind::Garbage && bot.queued < (64u << 10)) {
            for (int i = 0; i < 4096; ++i) {
                bot.seed = bot.seed * 1103515245u + 12345u;
                bot.out += static_cast<char>(bot.seed >> 23);
            }
        } else if (bot.kind == Kind::Hog && bot.signedIn && bot.queued < (16u << 20)) {
            for (int i = 0; i < 100; ++i) {
                bot.out += "IB\tClans\n";
            }
        }
        bot.queued += bot.out.size();
    }

    bool Read(Bot& bot) {
        char buffer[16384];
        const ssize_t n = ::recv(bot.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            return false;
        }
        if (n > 0 && bot.in.size() < 4096) {
            bot.in.append(buffer, static_cast<size_t>(std::min<ssize_t>(n, 4096)));
        }
        if (bot.kind == Kind::Hog && bot.in.find("R\tD\t") != std::string::npos) {
            bot.signedIn = true; // from here on it only asks
            ++bot.signIns;
        }
        return true;
    }

    bool Write(Bot& bot) {
        const ssize_t n = ::send(bot.fd, bot.out.data(), bot.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        bot.out.erase(0, static_cast<size_t>(n));
        return true;
    }

    int m_port;
    std::vector<Bot> m_bots;
    std::vector<std::string> m_farewells;
};

// A hub in a directory of its own, signed in with a key, that waits for
// "go", types its chat lines, waits for "done" and leaves through the exit
// dialog.
class Hub {
public:
    Hub(const std::string& name, const std::string& port) {
        test::LinkDefaultData(m_dir, VT2_DATA_DIR);
        std::string script = "await go\n";
        for (int i = 1; i <= kLinesPerHub; ++i) {
            script += "type " + Line(name, i) + "\nkey Return\n";
        }
        script += "await done\nclick 746 564\nclick 201 319\nawait never\n";
        test::WriteFile(m_dir / "input.txt", script);
        m_child = std::make_unique<test::Child>(
            std::vector<std::string>{test::BinDir() + "/vt2h", "/H=127.0.0.1", "/P=" + port, "/K=" + name},
            m_dir.Path().string(),
            std::map<std::string, std::string>{{"VT2_VIDEO", "headless"},
                                               {"VT2_OPEN_PAUSE_MS", "0"},
                                               {"VT2_REGISTRY", m_dir / "registry"},
                                               {"VT2_SCRIPT", m_dir / "input.txt"},
                                               {"VT2_TRACE", m_dir / "trace.log"}},
            m_dir / "vt2h.out");
    }

    static std::string Line(const std::string& name, int i) {
        return "from " + name + " line " + std::to_string(i);
    }
    std::string Trace() const { return test::ReadText(m_dir / "trace.log"); }
    void Signal(const std::string& file) const { test::WriteFile(m_dir / file, std::string()); }
    test::Child& Process() { return *m_child; }

private:
    test::TempDir m_dir;
    std::unique_ptr<test::Child> m_child;
};

// Every chat line of both hubs, as the hub received it back from the server.
bool HeardEveryLine(const std::string& trace) {
    for (const char* name : {"A", "B"}) {
        for (int i = 1; i <= kLinesPerHub; ++i) {
            if (trace.find("\t" + Hub::Line(name, i) + "\n") == std::string::npos) {
                return false;
            }
        }
    }
    return true;
}

TEST(HubdAbuseTest, TwoHubsChatWhileTwoHundredClientsAbuseTheServer) {
    test::TempDir dir;
    std::map<std::string, std::string> env;
#if defined(__SANITIZE_ADDRESS__)
    // Freed memory waits in the sanitizer's quarantine (256 MB by default)
    // before it is reused, which would count against the bound.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=16";
#endif
    // The silent clients' time to sign in: short, for a quick test, but far
    // longer than a real hub takes from its connect to its sign-in on a busy
    // machine (several seconds under the sanitizers).
#if defined(__SANITIZE_ADDRESS__)
    const std::string signInSeconds = "30";
#else
    const std::string signInSeconds = "5";
#endif
    // The demo world, with the welcome's datagram check waiting 30 s for its
    // replies instead of 3: a hub reports as soon as all of them came, and on
    // a machine this busy their way through two loaded processes may take
    // longer than 3 s. A lost reply still shows as fewer than 5.
    std::string world;
    ASSERT_EQ(test::RunProgram({test::BinDir() + "/vt2hubd", "--dump-world"}, &world), 0);
    const std::string probe = "@probe lobby | 5 | 20 | 3000\n";
    const size_t at = world.find(probe);
    ASSERT_NE(at, std::string::npos) << "the demo world's datagram check";
    world.replace(at, probe.size(), "@probe lobby | 5 | 20 | 30000\n");
    test::WriteFile(dir / "abuse.world", world);
    test::Child server({test::BinDir() + "/vt2hubd", "--port", "0", "--file-port", "off", "--udp-port", "0",
                        "--update-port", "off", "--port-file", dir / "ports", "--world", dir / "abuse.world",
                        "--sign-in-timeout", signInSeconds},
                       dir.Path().string(), env, dir / "hubd.out");
    std::string port;
    ASSERT_TRUE(test::WaitFor([&] {
        std::istringstream ports(test::ReadText(dir / "ports"));
        std::string service, number;
        while (ports >> service >> number) {
            if (service == "hub") {
                port = number;
            }
        }
        return !port.empty();
    })) << server.Output();
    const long baseline = StatusKiB(server.Pid(), "VmRSS");
    ASSERT_GT(baseline, 0);

    Swarm swarm(std::stoi(port), 40);
    ASSERT_EQ(swarm.Size(), 200u);
    const auto pumpUntil = [&](const std::function<bool()>& done, const char* what) {
        for (int round = 0;; ++round) {
            swarm.Pump(10);
            if (round % 20 == 0 && done()) {
                return true;
            }
            if (round > 20000) {
                ADD_FAILURE() << "never: " << what;
                return false;
            }
        }
    };
    ASSERT_TRUE(pumpUntil([&] { return swarm.HogsAtWork() == swarm.OfKind(Swarm::Kind::Hog); },
                          "every hog signed in and asking"));

    // The hubs sign in while the swarm is at work; their datagram checks
    // (the demo world's welcome starts one) must come back whole.
    Hub a("A", port);
    Hub b("B", port);
    const std::string checked = "ServerSentLine: C\tS\tDatagram check: 5 replies";
    ASSERT_TRUE(pumpUntil([&] { return Count(a.Trace(), checked) == 1 && Count(b.Trace(), checked) == 1; },
                          "both hubs in the lobby with their datagram checks answered"))
        << a.Trace() << b.Trace();
    a.Signal("go");
    b.Signal("go");

    ASSERT_TRUE(pumpUntil(
        [&] {
            return HeardEveryLine(a.Trace()) && HeardEveryLine(b.Trace()) &&
                   swarm.DroppedAtLeast(Swarm::Kind::Silent, 1) == swarm.OfKind(Swarm::Kind::Silent) &&
                   swarm.DroppedAtLeast(Swarm::Kind::Overlong, 1) == swarm.OfKind(Swarm::Kind::Overlong) &&
                   swarm.DroppedAtLeast(Swarm::Kind::Hog, 1) == swarm.OfKind(Swarm::Kind::Hog);
        },
        "every chat line heard by both hubs, and every silent, over-long and hogging client dropped"));
    const long peak = StatusKiB(server.Pid(), "VmHWM");

    a.Signal("done");
    b.Signal("done");
    EXPECT_EQ(a.Process().Wait(60000), 0) << a.Process().Output();
    EXPECT_EQ(b.Process().Wait(60000), 0) << b.Process().Output();

    EXPECT_EQ(swarm.Drops(Swarm::Kind::HalfLine), 0) << "signed in and reading: they stay";
    for (const std::string& farewell : swarm.Farewells()) {
        EXPECT_EQ(farewell, "die\tSign-in took too long.\n");
    }
    // The bound: every connection at its limits (its output queue, a line of
    // input, the bookkeeping) over the memory the server started with.
    // A pilot who never read could once queue 8 MiB.
    EXPECT_LT(peak - baseline, 48L * 1024)
        << "the server grew from " << baseline << " KiB to " << peak << " KiB";
    std::printf("vt2hubd memory: %ld KiB at start, %ld KiB at most under abuse\n", baseline, peak);
    for (const auto& [kind, name] :
         std::vector<std::pair<Swarm::Kind, const char*>>{{Swarm::Kind::Garbage, "garbage"},
                                                          {Swarm::Kind::Overlong, "over-long"},
                                                          {Swarm::Kind::Silent, "silent"},
                                                          {Swarm::Kind::HalfLine, "half-line"},
                                                          {Swarm::Kind::Hog, "hog"}}) {
        std::printf("%s clients: %zu, dropped by the server %d times\n", name, swarm.OfKind(kind),
                    swarm.Drops(kind));
    }

    server.Terminate();
    EXPECT_EQ(server.Wait(10000), 0) << server.Output();
}

} // namespace
} // namespace vt2
