// vt2hubd as a real process, spoken to with plain sockets: the test side is
// written from the wire format alone and shares no code with the server.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Starts the vt2hubd binary as a child process and talks to its hub, file, datagram and update
// services over loopback sockets, writing the wire format from scratch rather than sharing any
// code with the server. Server spawns the binary with every port set to 0, waits for the ports
// file it writes, and maps service names to the ports it chose; its destructor requires a clean
// exit status. LineClient keeps one receive buffer that is filled by a poll-bounded recv, so
// ReadLine, ReadBytes, Expect, Quiet and ClosedByPeer all consume the same bytes and share one
// record of seen lines. DatagramClient does the same for UDP, and LogHas polls the server's
// transcript for facts only the server can report. Each TEST builds its own Server, so tests share
// no process, port or file state, and environ is declared here so the child inherits this
// process's environment.
extern char** environ;

namespace vt2 {
namespace {

using Fields = std::vector<std::string>;

// Every spawn in this file goes through this path, including the RunProgram calls that check bad
// world files and dump the built-in world.
std::string Hubd() {
    return test::BinDir() + "/vt2hubd";
}

// A file that cannot be opened yields an empty string, so the start-up loop and the log pollers
// can read before the server has written anything.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Splits on every tab and keeps empty fields: "a\t\tb" gives {"a", "", "b"}, a trailing tab gives
// a last empty field, and an empty line gives {""}, so the result is never empty.
Fields Split(const std::string& line) {
    Fields fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Inverse of Split for fields that hold no tab: Join(Split(x)) == x, and an empty list gives "".
std::string Join(const Fields& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        line += (i > 0 ? "\t" : "") + fields[i];
    }
    return line;
}

// "*" matches any one field, a last "**" any further fields.
bool Matches(const Fields& pattern, const Fields& fields) {
    // Only a last "**" is special; one anywhere else is compared literally. With pattern {"G",
    // "A", "**"}, count is 2, so {"G", "A"} and {"G", "A", "12n"} match while {"G"} does not.
    const bool rest = !pattern.empty() && pattern.back() == "**";
    const size_t count = rest ? pattern.size() - 1 : pattern.size();
    // Without "**" the field count must be equal, so a trailing "*" still needs a field to be
    // present; an empty pattern matches nothing, since Split never returns an empty list.
    if (rest ? fields.size() < count : fields.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (pattern[i] != "*" && pattern[i] != fields[i]) {
            return false;
        }
    }
    return true;
}

// Rotates the 32-bit value left by one and XORs in each byte, so byte order matters. For the bytes
// 1, 2: 0 becomes 1, then 1 rotates to 2 and 2 XOR 2 gives 0. An empty string gives 0.
uint32_t Checksum(const std::string& bytes) {
    uint32_t value = 0;
    for (unsigned char b : bytes) {
        value = ((value << 1) | (value >> 31)) ^ b;
    }
    return value;
}

// Characters outside the alphabet, including '=' padding and line breaks, are skipped. Every four
// characters add 24 bits and produce three bytes; two leftover characters add 12 bits and produce
// one byte, and the last four bits are dropped.
std::string Base64Decode(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t v = kAlphabet.find(c);
        if (v == std::string::npos) {
            continue;
        }
        // Older bits shift out of the 32-bit accumulator, but at most count + 6 low bits are still
        // pending, so nothing needed is lost.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// Overwrites check.gz in the given directory on each call and runs gzip -dc on it; a non-zero exit
// records a failure that includes the output, but the output is still returned for the caller's
// comparison.
std::string Gunzip(const test::TempDir& dir, const std::string& gz) {
    const std::string path = dir / "check.gz";
    test::WriteFile(path, std::vector<uint8_t>(gz.begin(), gz.end()));
    std::string out;
    EXPECT_EQ(test::RunProgram({"/bin/gzip", "-dc", path}, &out), 0) << out;
    return out;
}

// Turns a byte vector into a string so it can be compared with received data and passed to
// Checksum.
std::string TextOf(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One vt2hubd child process with every service on a port of its own choosing.
class Server {
public:
    // Returns once the ports file exists, the child has exited, or about ten seconds have passed;
    // on a failed spawn or an early exit m_pid stays -1, so Stop and the destructor do nothing.
    explicit Server(const std::vector<std::string>& extra = {}) {
        // Port 0 for all four services lets the server choose free ports and report them in the
        // ports file; the log and the ports file live in this server's own temporary directory.
        std::vector<std::string> args = {
            Hubd(),          "--port", "0",           "--file-port",   "0",     "--udp-port", "0",
            "--update-port", "0",      "--port-file", m_dir / "ports", "--log", m_dir / "log"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers point into args, which must outlive posix_spawn; std::string::data() is
        // writable here, as execve-style argv requires.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // Standard output goes to the output file and standard error is duplicated onto it, so one
        // file holds everything the server printed for failure messages.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = m_dir / "output";
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            m_pid = -1;
            ADD_FAILURE() << "cannot start " << args[0];
            return;
        }
        // 1000 polls of 10 ms each give the child about ten seconds to write its ports file; a
        // child that has already exited is reaped here and its output is reported.
        for (int i = 0; i < 1000 && !std::filesystem::exists(m_dir / "ports"); ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                ADD_FAILURE() << "vt2hubd ended at start: " << ReadText(output);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The ports file is read as whitespace-separated name and number pairs; the tests look up
        // hub, file, udp and update, and the size check shows that exactly four names came back.
        std::istringstream ports(ReadText(m_dir / "ports"));
        std::string name;
        int port = 0;
        while (ports >> name >> port) {
            m_ports[name] = port;
        }
        EXPECT_EQ(m_ports.size(), 4u) << ReadText(output);
    }

    // A server still running at the end must shut down cleanly: under the
    // sanitizers this is also where its memory errors and leaks show.
    ~Server() {
        // Exit code 0 after SIGTERM is required; a server that hangs is killed after ten seconds
        // and reports -1, which fails this check.
        if (m_pid > 0) {
            EXPECT_EQ(Stop(), 0) << Output();
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // An unknown service gives 0, so a client constructed with it fails at connect and records
    // that failure.
    int Port(const std::string& service) const {
        auto it = m_ports.find(service);
        return it == m_ports.end() ? 0 : it->second;
    }
    const test::TempDir& Dir() const { return m_dir; }
    // Reread on every call; the server keeps appending, so LogHas polls it until the expected text
    // appears.
    std::string Log() const { return ReadText(m_dir / "log"); }
    std::string Output() const { return ReadText(m_dir / "output"); }

    // Exit code after the given signal (or -1 when it did not end in time).
    int Stop(int signal = SIGTERM) {
        // A second Stop, or one after Wait has reaped the child, returns -1 without sending any
        // signal.
        if (m_pid <= 0) {
            return -1;
        }
        kill(m_pid, signal);
        return Wait(10000);
    }

    // Waits for the process to end by itself.
    int Wait(int timeoutMs) {
        // Polls every 10 ms, so 10000 gives about a thousand checks. A normal exit returns its
        // status; death by a signal returns -1.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After the timeout the child is killed and reaped, so no zombie remains, and m_pid is
        // cleared so the destructor does not act again.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return -1;
    }

private:
    // Declared first, it is destroyed only after ~Server has stopped the child, so the log and
    // output files are still there for its failure message.
    test::TempDir m_dir;
    // -1 while no child is running or once it has been reaped; Stop, Wait and the destructor check
    // this value.
    pid_t m_pid = -1;
    std::map<std::string, int> m_ports;
};

// A loopback address of this machine: 127.0.0.1 and any other in 127/8,
// so that a test can connect from several addresses.
sockaddr_in Loopback(const char* address, int port = 0) {
    // In a bind, port 0 lets the system choose the source port; the test only picks the source
    // address.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// A plain TCP client reading lines with time-outs. It connects from the
// given loopback address, and with a receive buffer of the given size (0: the
// system's) for a peer that is meant to fall behind.
class LineClient {
public:
    // Failures in the constructor are recorded but do not throw; later sends then fail and reads
    // return nothing, so the test's own checks fail as well.
    explicit LineClient(int port, const char* from = "127.0.0.1", int receiveBuffer = 0) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        // The buffer size is set before connect, so the smaller buffer is already in place when
        // the connection is set up.
        if (receiveBuffer > 0) {
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        const sockaddr_in local = Loopback(from);
        // Binding before connect fixes the source address the server sees, which the per-address
        // limits and datagram checks depend on.
        if (bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ADD_FAILURE() << "bind to " << from << ": " << std::strerror(errno);
        }
        const sockaddr_in address = Loopback("127.0.0.1", port);
        if (connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "connect to " << port << ": " << std::strerror(errno);
        }
    }
    ~LineClient() { Close(); }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    // Can be called more than once; the destructor calls it again after Close or Abort.
    void Close() {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    // Closes with a reset instead of an orderly end.
    void Abort() {
        // A linger time of zero makes close send a reset and discard unsent data, instead of
        // ending the connection in order.
        linger off{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        Close();
    }

    // Returns false when the server ended the connection before it took everything.
    bool SendRaw(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
            // SIGPIPE, which would end the test process.
            const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false; // the server may have dropped us; the caller checks what it expects
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Fields must not contain tabs or newlines, or the server sees different field or line
    // boundaries than the test meant.
    void Send(const Fields& fields) { SendRaw(Join(fields) + "\n"); }

    // The next line, or nothing after the time-out or at the end of the stream.
    std::optional<std::string> ReadLine(int timeoutMs = 5000) {
        // One deadline covers every Fill this call makes, so many small reads cannot stretch the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // A line already in the buffer is returned without touching the socket, even when the
            // time is up. A '\r' before the newline stays in the line, and a partial line at the
            // end of the stream stays in the buffer.
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            if (!Fill(deadline)) {
                return std::nullopt;
            }
        }
    }
    // Exactly n bytes of data.
    std::string ReadBytes(size_t n, int timeoutMs = 10000) {
        // Returns fewer than n bytes on timeout or end of stream, so callers compare the size. It
        // shares the buffer with ReadLine, which lets a text header, a binary body and a closing
        // text line come over one connection.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_buffer.size() < n && Fill(deadline)) {
        }
        std::string bytes = m_buffer.substr(0, std::min(n, m_buffer.size()));
        m_buffer.erase(0, bytes.size());
        return bytes;
    }

    // Reads until a line matches; the lines read on the way are kept in Seen().
    std::optional<Fields> Expect(const Fields& pattern, int timeoutMs = 5000) {
        // Lines that do not match are consumed and lost to later reads; only Seen() keeps them.
        // Patterns must therefore be asked for in the order the server sends them.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            std::optional<std::string> line =
                ReadLine(static_cast<int>(std::max<long long>(left.count(), 0)));
            if (!line) {
                ADD_FAILURE() << "no line like [" << Join(pattern) << "]; seen:\n" << Join(m_seen);
                return std::nullopt;
            }
            Fields fields = Split(*line);
            m_seen.push_back(*line);
            if (Matches(pattern, fields)) {
                return fields;
            }
        }
    }
    // Nothing matching arrives within the time.
    bool Quiet(const Fields& pattern, int ms) {
        // A closed connection also counts as quiet, so this can only show that no matching line
        // arrived, not that the peer is still there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return true;
            }
            std::optional<std::string> line = ReadLine(static_cast<int>(left.count()));
            if (!line) {
                return true;
            }
            m_seen.push_back(*line);
            if (Matches(pattern, Split(*line))) {
                return false;
            }
        }
    }
    // The server closed the connection within the time.
    bool ClosedByPeer(int timeoutMs = 5000) {
        // Any data that arrives is thrown away; the result is true only if recv reported an end of
        // stream or an error before the deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Fill(deadline)) {
            m_buffer.clear();
        }
        return m_eof;
    }
    const std::vector<std::string>& Seen() const { return m_seen; }

private:
    // Makes one poll and at most one recv per call. It returns false on a closed socket, a past
    // end of stream, a deadline already reached, or a poll that timed out or failed.
    bool Fill(std::chrono::steady_clock::time_point deadline) {
        if (m_fd < 0 || m_eof) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed and a negative value means an error such as a reset; both
        // count as the end, and every later Fill returns false at once.
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_buffer.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int m_fd = -1;
    // Received bytes not yet consumed by ReadLine or ReadBytes; it may hold several lines, or a
    // line followed by raw file data.
    std::string m_buffer;
    bool m_eof = false;
    // Every line that Expect or Quiet consumed, in arrival order; lines taken by a direct ReadLine
    // are not recorded.
    std::vector<std::string> m_seen;
};

// Version exchange and sign-in with a session key, up to the end of the demo lobby.
void SignInWithKey(LineClient& client, const std::string& key = "anything") {
    // Both version lines go out before any answer is awaited, so the sign-in does not depend on
    // how the server paces its replies.
    client.Send({"V", "47"});
    client.Send({"Vb", "none"});
    // An ASSERT inside this void helper only returns from the helper; the calling test keeps
    // running and sees the failure afterwards.
    ASSERT_TRUE(client.Expect({"V", "*"}));
    client.Send({"A", key});
    ASSERT_TRUE(client.Expect({"L", "D"}));
    ASSERT_TRUE(client.Expect({"R", "D", "*"}));
    ASSERT_TRUE(client.Expect({"Exd", "*"}));
}

TEST(HubdTest, VersionExchangeAndGuestKeyReachTheDemoLobby) {
    Server server;
    LineClient client(server.Port("hub"));
    client.Send({"hello"}); // anything before the version line is ignored
    client.Send({"V", "47"});
    ASSERT_TRUE(client.Expect({"V", "47"}));
    // One seen line means the server answered nothing before its version line, so the "hello" line
    // drew no reply.
    EXPECT_EQ(client.Seen().size(), 1u);
    client.Send({"A", "anything at all"});
    ASSERT_TRUE(client.Expect({"L", "D"}));
    // The first guest on a new server is numbered 1; a later test expects its second guest to be
    // Guest2.
    ASSERT_TRUE(client.Expect({"R", "D", "Welcome back, Guest1."}));

    // Every pane gets something: styles, filters, planet, games, power map,
    // information, sign-up banner; then the welcome and the datagram check.
    for (const Fields& pattern :
         std::vector<Fields>{{"FS", "alert", "**"},
                             {"Lca", "All"},
                             {"Rca", "All"},
                             {"CbA", "squadrons", "*"},
                             {"A", "A", "C"},
                             {"A", "A", "1", "Kessa Port", "**"},
                             {"AMv", "1"},
                             {"G", "C"},
                             {"G", "A", "12n", "*", "2/7", "1/8", "0/9", "3/6", "**"},
                             {"G", "A", "17t", "**"},
                             {"G", "A", "23m", "**"},
                             {"MgS", "*"},
                             {"MPA", "1", "18", "22", "red"},
                             {"IA", "1", "head", "Welcome to the Vantor 2 Hub, Guest1"},
                             {"Sw", "*"},
                             {"C", "S", "**"},
                             {"Uaddr", "udp://127.0.0.1:" + std::to_string(server.Port("udp"))},
                             {"UStoC", "lobby", "5", "*", "*"}}) {
        // Expect skips lines in between, so this checks that the listed lines come in this order
        // and allows others among them; a line sent earlier than its place in the list would be
        // skipped, and the test would then time out waiting for it.
        ASSERT_TRUE(client.Expect(pattern)) << Join(pattern);
    }
    // The transcript marks received lines with "<" and sent lines with ">", prefixes them with the
    // service and connection number, and writes tabs as backslash t.
    EXPECT_NE(server.Log().find("hub#1 < V\\t47"), std::string::npos);
    EXPECT_NE(server.Log().find("hub#1 > L\\tD"), std::string::npos);
}

TEST(HubdTest, AccountRegistrationCallSignAndPasswordCheck) {
    test::TempDir dir;
    const std::string accounts = dir / "accounts";
    // Open registration lets an unknown name with a password create an account, which is then
    // asked for a call-sign with R N.
    Server server({"--accounts", accounts, "--open-registration"});
    // A pilot already in the hub, who would hear any chat.
    LineClient watcher(server.Port("hub"));
    SignInWithKey(watcher);
    LineClient ann(server.Port("hub"));
    ann.Send({"V", "47"});
    ASSERT_TRUE(ann.Expect({"V", "*"}));
    ann.Send({"A", "ann", "secret"});
    ASSERT_TRUE(ann.Expect({"L", "D"}));
    ASSERT_TRUE(ann.Expect({"R", "N", "*"}));
    // Chat does nothing before the call-sign is chosen. The server answers a
    // connection's lines in order and tells the others of Ann once she has a
    // call-sign, so an echo of the early chat would have come before those.
    ann.Send({"C", "A", "too early"});
    // Refused in turn: two letters, seventeen letters, a leading space and a control character;
    // each gets R F and the connection stays open for the next attempt.
    for (const char* bad : {"ab", "abcdefghijklmnopq", " Ann", "Ann\x01"}) {
        ann.Send({"R", "N", bad});
        ASSERT_TRUE(ann.Expect({"R", "F", "*"})) << bad;
    }
    ann.Send({"R", "N", "Ann Flyer"});
    ASSERT_TRUE(ann.Expect({"R", "D", "*"}));
    EXPECT_TRUE(ann.Expect({"G", "C"}));
    ASSERT_TRUE(watcher.Expect({"C", "S", "Ann Flyer has entered the hub."}));
    // Neither the speaker nor the watcher received the chat sent before the call-sign was chosen.
    for (LineClient* client : {&ann, &watcher}) {
        for (const std::string& line : client->Seen()) {
            EXPECT_EQ(line.find("too early"), std::string::npos) << line;
        }
    }

    // The password is stored as a salted hash, the call-sign with the account.
    const std::string stored = ReadText(accounts);
    // The stored line starts with the account name and a tab, then an Argon2id hash string; the
    // plain password does not appear anywhere in the file.
    EXPECT_NE(stored.find("ann\t$argon2id$"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    EXPECT_NE(stored.find("\tAnn Flyer\n"), std::string::npos);

    // Another pilot cannot take the call-sign in any case.
    LineClient bob(server.Port("hub"));
    bob.Send({"V", "47"});
    bob.Send({"A", "bob", "pw"});
    ASSERT_TRUE(bob.Expect({"R", "N", "*"}));
    // Differs from the taken call-sign only in letter case, and is still refused.
    bob.Send({"R", "N", "ann flyer"});
    ASSERT_TRUE(bob.Expect({"R", "F", "*"}));
    // After Rx the server sends a die line and ends bob's connection.
    bob.Send({"Rx"});
    EXPECT_TRUE(bob.Expect({"die", "*"}));
    EXPECT_TRUE(bob.ClosedByPeer());

    // A wrong password fails and may be retried on the same connection; the
    // right one skips the call-sign and replaces the older session.
    LineClient again(server.Port("hub"));
    again.Send({"V", "47"});
    again.Send({"A", "ann", "wrong"});
    // The failed password leaves the connection open, so the next A line on it is handled as a
    // fresh attempt.
    ASSERT_TRUE(again.Expect({"L", "F", "*"}));
    again.Send({"A", "ann", "secret"});
    ASSERT_TRUE(again.Expect({"L", "D"}));
    ASSERT_TRUE(again.Expect({"R", "D", "Welcome back, Ann Flyer."}));
    // The older session gets a die line and is closed once the same account signs in again.
    EXPECT_TRUE(ann.Expect({"die", "*"}));
    EXPECT_TRUE(ann.ClosedByPeer());
}

TEST(HubdTest, AccountsSurviveARestartAndClosedRegistrationRefusesStrangers) {
    test::TempDir dir;
    const std::string accounts = dir / "accounts";
    {
        Server server({"--accounts", accounts, "--open-registration"});
        LineClient ann(server.Port("hub"));
        ann.Send({"V", "47"});
        ann.Send({"A", "ann", "secret"});
        ann.Send({"R", "N", "Ann"});
        ASSERT_TRUE(ann.Expect({"R", "D", "*"}));
    }
    // Without --open-registration, an unknown name fails with L F instead of reaching the
    // call-sign prompt.
    Server server({"--accounts", accounts});
    struct Case {
        std::string name, password;
        Fields expected;
    };
    // Unknown name, wrong password and empty name all fail; the right password welcomes the
    // call-sign chosen before the restart.
    for (const Case& c : std::vector<Case>{{"carl", "x", {"L", "F", "*"}},
                                           {"ann", "nope", {"L", "F", "*"}},
                                           {"", "x", {"L", "F", "*"}},
                                           {"ann", "secret", {"R", "D", "Welcome back, Ann."}}}) {
        LineClient client(server.Port("hub"));
        client.Send({"V", "47"});
        client.Send({"A", c.name, c.password});
        EXPECT_TRUE(client.Expect(c.expected)) << c.name << "/" << c.password;
    }
}

TEST(HubdTest, SessionKeysFromAKeysFile) {
    test::TempDir dir;
    // Traced through the cases: k1 signs in as Ace, k2 has no call-sign and gets the R N prompt,
    // k3 is unknown, and LOGIN with abc and def signs in as Zed while a wrong second field fails.
    test::WriteFile(dir / "keys", std::string("# test keys\nk1 Ace\nk2\n~abc:def Zed\n"));
    Server server({"--keys", dir / "keys"});
    struct Case {
        Fields login;
        Fields expected;
    };
    for (const Case& c : std::vector<Case>{{{"A", "k1"}, {"R", "D", "Welcome back, Ace."}},
                                           {{"A", "k2"}, {"R", "N", "*"}},
                                           {{"A", "k3"}, {"L", "F", "*"}},
                                           {{"LOGIN", "abc", "def"}, {"R", "D", "Welcome back, Zed."}},
                                           {{"LOGIN", "abc", "xyz"}, {"L", "F", "*"}}}) {
        LineClient client(server.Port("hub"));
        client.Send({"V", "47"});
        client.Send(c.login);
        EXPECT_TRUE(client.Expect(c.expected)) << Join(c.login);
    }
}

TEST(HubdTest, ChatReachesEveryPilotWithTheSpeakersCallSign) {
    Server server;
    LineClient one(server.Port("hub"));
    LineClient two(server.Port("hub"));
    // Connects but sends only the version line, so it shows what a connection that never signed in
    // gets.
    LineClient stranger(server.Port("hub")); // never signs in
    SignInWithKey(one);
    SignInWithKey(two);
    // Waiting for the entry notice makes sure both pilots are in the hub before any chat is sent.
    ASSERT_TRUE(one.Expect({"C", "S", "Guest2 has entered the hub."}));

    stranger.Send({"V", "47"});
    stranger.Send({"C", "A", "not signed in"});
    one.Send({"C", "A", "hello from one"});
    two.Send({"C", "A", "hello from two"});
    for (LineClient* client : {&one, &two}) {
        // Each signed-in pilot, the speaker included, hears both lines tagged with the speaker's
        // guest call-sign.
        ASSERT_TRUE(client->Expect({"C", "A", "Guest1", "hello from one"}));
        ASSERT_TRUE(client->Expect({"C", "A", "Guest2", "hello from two"}));
    }
    // The stranger receives no chat, and its own line reached neither pilot, since each pilot's
    // next chat lines were the two above.
    EXPECT_TRUE(stranger.Quiet({"C", "A", "**"}, 300));

    one.Send({"C", "A", "/who"});
    EXPECT_TRUE(one.Expect({"C", "I", "Pilots in the hub: Guest1, Guest2"}));
    two.Close();
    EXPECT_TRUE(one.Expect({"C", "S", "Guest2 has left the hub."}));
    // The command itself was not passed on as chat.
    EXPECT_EQ(std::find(one.Seen().begin(), one.Seen().end(), "C\tA\tGuest1\t/who"), one.Seen().end());
}

TEST(HubdTest, PingsSignedInPilotsAndDropsSilentConnections) {
    // Pings go out quickly and silent connections are ended after a short idle time, so the test
    // finishes within a few seconds.
    Server server({"--ping", "1", "--idle-timeout", "3"});
    LineClient pilot(server.Port("hub"));
    SignInWithKey(pilot);
    // The ping carries a number, and the pilot answers with zag and the same number.
    ASSERT_TRUE(pilot.Expect({"zig", "1"}, 3000));
    pilot.Send({"zag", "1"});
    LineClient silent(server.Port("hub"));
    // The pilot's keep-alives hold its connection; the silent one goes.
    for (int i = 0; i < 5; ++i) {
        pilot.Send({"hi"});
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    EXPECT_TRUE(silent.ClosedByPeer(3000));
    pilot.Send({"C", "A", "still here"});
    EXPECT_TRUE(pilot.Expect({"C", "A", "*", "still here"}));
}

TEST(HubdTest, DemoWorldAnswersEveryPaneRequest) {
    Server server;
    LineClient pilot(server.Port("hub"));
    SignInWithKey(pilot);
    // The echo of the pilot's own chat acts as a fence: once it has been read, nothing older is
    // left in the buffer.
    pilot.Send({"C", "A", "marker"});
    ASSERT_TRUE(pilot.Expect({"C", "A", "*", "marker"}));
    struct Case {
        Fields request;
        Fields firstReply;
    };
    for (const Case& c : std::vector<Case>{
             {{"IB", "Arena"}, {"SC", "2", "V", "V"}},
             {{"IB", "Clans"}, {"DC", "2", "V", "V"}},
             {{"IB", "News"}, {"SC", "2", "V", "V"}},
             {{"STC", "1", "Campaign"}, {"SC", "2", "V", "V"}},
             {{"IB", "Map"}, {"MgS", "*"}},
             {{"MC", "2", "3", "1"}, {"C", "S", "Sector 2, 3: the front moves here every night."}},
             {{"IB", "Team"}, {"MVC"}},
             {{"IB", "Info"}, {"VC"}},
             {{"I", "R", "U", "Vexa"}, {"IC", "V"}},
             {{"I", "R", "C", "Blue Wardens"}, {"DC", "2", "V", "V"}},
             {{"G", "3"}, {"U", "A", "3"}},
             {{"OB", "clanapps", "Review", "1"}, {"KM"}},
             {{"KA", "Vexa"}, {"C", "S", "Vexa has been accepted into your clan."}},
             {{"EdCl", "motto", "Fly low"}, {"C", "S", "The Red Lancers' motto is now: Fly low"}},
             {{"SwCl"}, {"PuSz", "20", "20", "60", "45"}},
             {{"OB", "closepopup", "Close", "1"}, {"PuX"}},
             {{"UScRes", "lobby", "5", "1", "3"}, {"C", "S", "**"}},
             {{"OB", "training", "Training", "1"}, {"G", "L", "127.0.0.1", "*", "trainning", "0"}},
         }) {
        // Everything before the request has been read up to the last marker,
        // so the next line is the first of the answer.
        pilot.Send(c.request);
        pilot.Send({"C", "A", "marker"});
        // ReadLine is used directly so no line is skipped; the first line after the request must
        // already be the expected reply.
        std::optional<std::string> first = pilot.ReadLine();
        ASSERT_TRUE(first) << Join(c.request);
        EXPECT_TRUE(Matches(c.firstReply, Split(*first))) << Join(c.request) << " -> " << *first;
        // Reading up to the next echo clears the rest of the answer, so the next case starts again
        // just after a fence.
        ASSERT_TRUE(pilot.Expect({"C", "A", "*", "marker"}));
    }
}

TEST(HubdTest, FiltersNarrowTheGamesList) {
    Server server;
    LineClient pilot(server.Port("hub"));
    SignInWithKey(pilot);
    struct Case {
        Fields filter;
        std::vector<std::string> arenas;
    };
    for (const Case& c :
         std::vector<Case>{{{"CbCl", "rulesFilter", "Capture"}, {"17t", "42t"}},
                           {{"CbCl", "levelFilter", "Ace"}, {"42t"}},
                           {{"CbCl", "rulesFilter", "All"}, {"23m", "42t"}},
                           {{"CbCl", "levelFilter", "All"}, {"12n", "17t", "23m", "31n", "42t"}}}) {
        pilot.Send(c.filter);
        pilot.Send({"C", "A", "marker"});
        // Every filter change rebuilds the games list: a G C first, then one G A line for each
        // arena shown.
        ASSERT_TRUE(pilot.Expect({"G", "C"}));
        std::vector<std::string> shown;
        // Collects the arena names until the echo of the fence; the filters persist and combine,
        // so Capture with Ace leaves 42t, rules All with Ace still on gives 23m and 42t, and both
        // set to All give all five arenas.
        for (std::optional<std::string> line = pilot.ReadLine(); line && *line != "C\tA\tGuest1\tmarker";
             line = pilot.ReadLine()) {
            const Fields fields = Split(*line);
            if (fields.size() > 2 && fields[0] == "G" && fields[1] == "A") {
                shown.push_back(fields[2]);
            }
        }
        EXPECT_EQ(shown, c.arenas) << Join(c.filter);
    }
}

TEST(HubdTest, PlayObserveAndReturnFromAGame) {
    Server server;
    // The G L launch line carries the hub's own port as text, so it is compared as a string.
    const std::string hubPort = std::to_string(server.Port("hub"));
    LineClient player(server.Port("hub"));
    LineClient watcher(server.Port("hub"));
    SignInWithKey(player);
    SignInWithKey(watcher);

    player.Send({"P", "12", "red"});
    // The fields after the key number the kind of launch: 1 here, 2 for a team chosen in the games
    // list, and 3 for watching a game.
    std::optional<Fields> launch = player.Expect({"G", "L", "127.0.0.1", hubPort, "*", "1"});
    ASSERT_TRUE(launch);
    EXPECT_GE((*launch)[4].size(), 8u); // a fresh game key
    // The server confirms the chosen arena and team with a GS line before the launch line.
    EXPECT_NE(std::find(player.Seen().begin(), player.Seen().end(), "GS\t12\tred"), player.Seen().end());
    // The watcher sees arena 12's first pair go from 2/7 to 3/6: one up in the first number and
    // one down in the second.
    ASSERT_TRUE(watcher.Expect({"G", "A", "12n", "*", "3/6", "1/8", "0/9", "3/6", "**"}));

    // Back from the game: G R, the place is free again, and after C R the
    // lobby comes again for the rebuilt screens.
    player.Send({"Gem", "USERMSG=good fight"});
    // The USERMSG text comes back as a chat notice, and DoA then returns the player with G R.
    player.Send({"Gem", "<done>"});
    ASSERT_TRUE(player.Expect({"C", "S", "From your game: good fight"}));
    player.Send({"DoA"});
    ASSERT_TRUE(player.Expect({"G", "R"}));
    // The place has been given back, so arena 12's first pair is 2/7 again.
    ASSERT_TRUE(watcher.Expect({"G", "A", "12n", "*", "2/7", "**"}));
    // C R brings the lobby lines again, starting with G C.
    player.Send({"C", "R"});
    ASSERT_TRUE(player.Expect({"G", "C"}));

    // No team: the one with most open places; a two-team arena only has red and green.
    player.Send({"P", "17", "none"});
    // Red was picked and announced with GS before the launch.
    ASSERT_TRUE(player.Expect({"GS", "17", "red"}));
    ASSERT_TRUE(player.Expect({"G", "L", "**"}));
    // In arena 17 the first two pairs read 5/2, and the last two are 0/0, since that arena has
    // only two teams.
    ASSERT_TRUE(watcher.Expect({"G", "A", "17t", "*", "5/2", "5/2", "0/0", "0/0", "**"}));
    player.Close(); // leaving in battle frees the place as well
    // Closing the connection from inside a game gives the place back, and the red pair drops from
    // 5/2 to 4/3.
    ASSERT_TRUE(watcher.Expect({"G", "A", "17t", "*", "4/3", "**"}));

    struct Refusal {
        Fields request;
        std::string notice;
    };
    // A full team, a team the arena does not have, an unknown arena and a negative number each get
    // a chat notice instead of a launch.
    for (const Refusal& r :
         std::vector<Refusal>{{{"P", "23", "red"}, "The red team of arena 23 is full."},
                              {{"P", "17", "blue"}, "Arena 17 has no open places."},
                              {{"P", "99", "red"}, "Choose an arena and a team first."},
                              {{"P", "-1", "none"}, "Choose an arena and a team first."}}) {
        watcher.Send(r.request);
        EXPECT_TRUE(watcher.Expect({"C", "S", r.notice})) << Join(r.request);
    }

    watcher.Send({"PO", "23", "none"});
    std::optional<Fields> observe = watcher.Expect({"G", "L", "127.0.0.1", hubPort, "*", "3"});
    ASSERT_TRUE(observe);
    // rfind with position 0 is a prefix test: the watch key starts with observe-.
    EXPECT_EQ((*observe)[4].rfind("observe-", 0), 0u);
    watcher.Send({"DoA"});
    EXPECT_TRUE(watcher.Expect({"G", "R"}));
}

TEST(HubdTest, ATeamChosenInTheGamesListJoinsAtOnce) {
    Server server;
    LineClient player(server.Port("hub"));
    LineClient watcher(server.Port("hub"));
    SignInWithKey(player);
    SignInWithKey(watcher);
    player.Send({"GS", "17", "green"});
    // The team choice is confirmed and the launch follows right away, without a P request.
    ASSERT_TRUE(player.Expect({"GS", "17", "green"}));
    ASSERT_TRUE(player.Expect({"G", "L", "127.0.0.1", std::to_string(server.Port("hub")), "*", "2"}));
    // Green's pair goes to 6/1 while red stays at 4/3, the value arena 17 showed in the previous
    // test before anyone joined it.
    ASSERT_TRUE(watcher.Expect({"G", "A", "17t", "*", "4/3", "6/1", "0/0", "0/0", "**"}));
    // A full team is refused like a play request.
    watcher.Send({"GS", "23", "red"});
    EXPECT_TRUE(watcher.Expect({"C", "S", "The red team of arena 23 is full."}));
}

TEST(HubdTest, FileChecksArePushedInlineOrOfferedForDownload) {
    test::TempDir files;
    const std::vector<uint8_t> small = test::PatternBytes(3000, 1);
    const std::vector<uint8_t> large = test::PatternBytes(20000, 2);
    test::WriteFile(files / "small.bin", small);
    test::WriteFile(files / "large.bin", large);
    test::WriteFile(files / ".hidden", std::string("x"));
    // With a limit of 4096, the 3000-byte file gets an FCHK check and the 20000-byte file gets a
    // DlF download offer; both carry the size and the test's own checksum.
    Server server({"--files", files.Path().string(), "--push-max", "4096"});
    LineClient client(server.Port("hub"));
    SignInWithKey(client);
    // The offer for the large file is expected before the check for the small one; in the other
    // order, Expect would skip the DlF line.
    ASSERT_TRUE(client.Expect({"DlF", "large.bin", "20000", std::to_string(Checksum(TextOf(large)))}));
    ASSERT_TRUE(client.Expect({"FCHK", "small.bin", "3000", std::to_string(Checksum(TextOf(small)))}));

    // A path with .. and a file that does not exist both get no FO within 300 ms.
    client.Send({"FR", "../small.bin"});
    client.Send({"FR", "missing.bin"});
    EXPECT_TRUE(client.Quiet({"FO", "**"}, 300));
    client.Send({"FR", "small.bin"});
    // The second field is a transfer key that ties the following F lines and the closing FC line
    // to this file.
    std::optional<Fields> open = client.Expect({"FO", "*", "small.bin", "3000"});
    ASSERT_TRUE(open);
    const std::string key = (*open)[1];
    std::string received;
    // Each F line carries the key and one Base64 chunk of at most 1024 bytes, so the 3000 bytes
    // take at least three lines; FC with the same key ends the transfer.
    for (;;) {
        std::optional<std::string> line = client.ReadLine();
        ASSERT_TRUE(line);
        const Fields fields = Split(*line);
        if (fields[0] == "FC") {
            EXPECT_EQ(fields, Fields({"FC", key}));
            break;
        }
        ASSERT_EQ(fields.size(), 3u) << *line;
        ASSERT_EQ(fields[0], "F");
        ASSERT_EQ(fields[1], key);
        const std::string chunk = Base64Decode(fields[2]);
        EXPECT_LE(chunk.size(), 1024u);
        received += chunk;
    }
    EXPECT_EQ(received, TextOf(small));

    // DlN on an offered file is answered by DlS with the file name twice; for an unknown file
    // nothing comes back.
    client.Send({"DlN", "large.bin"});
    EXPECT_TRUE(client.Expect({"DlS", "large.bin", "large.bin"}));
    client.Send({"DlN", "missing.bin"});
    EXPECT_TRUE(client.Quiet({"DlS", "**"}, 300));
}

// A hub signed in with a key reports its option words as soon as its lobby
// screen is built, before the server's version line has come back: the words
// count all the same. "hires" offers the high-resolution archive for download.
TEST(HubdTest, OptionWordsCountEvenWhenTheyComeBeforeTheSignIn) {
    test::TempDir files;
    const std::vector<uint8_t> hires = test::PatternBytes(500, 4);
    test::WriteFile(files / "hires.slb", hires);
    Server server({"--files", files.Path().string()});
    const Fields offer = {"DlF", "hires.slb", "500", std::to_string(Checksum(TextOf(hires)))};

    LineClient early(server.Port("hub"));
    early.Send({"V", "47"});
    early.Send({"Vb", "none"});
    // Sent before the server has answered the version line, and before the A line, yet it still
    // brings the hires offer.
    early.Send({"Opt", "hires"});
    ASSERT_TRUE(early.Expect({"V", "*"}));
    early.Send({"A", "key"});
    ASSERT_TRUE(early.Expect({"Exd", "*"}));
    EXPECT_TRUE(early.Expect(offer));

    // Without the word the small archive is only checked; the word later
    // offers it at once, and an empty set takes it back.
    LineClient later(server.Port("hub"));
    SignInWithKey(later);
    // Without the word, the archive only gets the FCHK check.
    ASSERT_TRUE(later.Expect({"FCHK", "hires.slb", "**"}));
    later.Send({"Opt", ""});
    // An empty option set brings no offer.
    EXPECT_TRUE(later.Quiet({"DlF", "**"}, 300));
    later.Send({"Opt", "hires"});
    EXPECT_TRUE(later.Expect(offer));
}

TEST(HubdTest, FileServerSendsGzipAndResumesOnlyAMatchingPrefix) {
    test::TempDir files;
    const std::vector<uint8_t> data = test::PatternBytes(300000, 3);
    test::WriteFile(files / "map.slb", data);
    Server server({"--files", files.Path().string()});
    LineClient client(server.Port("file"));
    // The file service greets with OK and one more field before any request.
    ASSERT_TRUE(client.Expect({"OK", "*"}));

    client.Send({"D", "nothere.slb", "0", "0"});
    // A refusal is a NO line followed by a bare OK, after which the connection takes the next
    // request.
    ASSERT_TRUE(client.Expect({"NO", "*"}));
    ASSERT_TRUE(client.Expect({"OK"}));
    client.Send({"D", "../map.slb", "0", "0"});
    ASSERT_TRUE(client.Expect({"NO", "*"}));
    ASSERT_TRUE(client.Expect({"OK"}));

    // A request is D, the name, the length of a prefix the client already has, and the checksum of
    // that prefix; 0 and 0 ask for the whole file.
    client.Send({"D", "map.slb", "0", "0"});
    std::optional<Fields> start = client.Expect({"S", "0", "*"});
    ASSERT_TRUE(start);
    // S gives the start offset and the number of bytes that follow; those bytes are the gzip
    // stream, followed by OK.
    const size_t total = std::stoul((*start)[2]);
    const std::string gz = client.ReadBytes(total);
    ASSERT_EQ(gz.size(), total);
    ASSERT_TRUE(client.Expect({"OK"}));
    EXPECT_EQ(Gunzip(files, gz), TextOf(data));

    struct Case {
        size_t partial;
        bool goodChecksum;
        size_t expectedStart;
    };
    // Resumes must match a prefix of the gzip bytes, not of the plain file. With total T, the
    // first case sends T/2 bytes and a good checksum, and expects S T/2 followed by the remaining
    // T minus T/2 bytes.
    const size_t half = total / 2;
    for (const Case& c : std::vector<Case>{
             {half, true, half}, {1, true, 1}, {half, false, 0}, {total, true, 0}, {total + 5, true, 0}}) {
        const std::string prefix =
            gz.substr(0, std::min(c.partial, total)) + std::string(c.partial > total ? 5 : 0, 'x');
        // XOR with 1 flips the lowest bit, making the checksum wrong while keeping the length.
        const uint32_t checksum = Checksum(prefix) ^ (c.goodChecksum ? 0u : 1u);
        client.Send({"D", "map.slb", std::to_string(c.partial), std::to_string(checksum)});
        std::optional<Fields> reply = client.Expect({"S", "*", "*"});
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[1], std::to_string(c.expectedStart)) << c.partial << " " << c.goodChecksum;
        EXPECT_EQ((*reply)[2], std::to_string(total - c.expectedStart));
        EXPECT_EQ(client.ReadBytes(total - c.expectedStart), gz.substr(c.expectedStart));
        ASSERT_TRUE(client.Expect({"OK"}));
    }

    // Two requests in one write are answered one after the other.
    client.SendRaw("D\tmap.slb\t0\t0\nD\tnothere\t0\t0\n");
    ASSERT_TRUE(client.Expect({"S", "0", std::to_string(total)}));
    EXPECT_EQ(client.ReadBytes(total), gz);
    ASSERT_TRUE(client.Expect({"OK"}));
    ASSERT_TRUE(client.Expect({"NO", "*"}));
}

// A datagram socket of the test's own on a loopback address.
class DatagramClient {
public:
    // Binds to the given loopback address with a port chosen by the system, and reads back that
    // port so Name() matches how the server names the sender.
    DatagramClient(int serverPort, const char* from) : m_to(Loopback("127.0.0.1", serverPort)) {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in local = Loopback(from);
        EXPECT_EQ(bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0) << from;
        socklen_t length = sizeof m_local;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_local), &length);
    }
    ~DatagramClient() { close(m_fd); }
    DatagramClient(const DatagramClient&) = delete;
    DatagramClient& operator=(const DatagramClient&) = delete;

    // Errors are ignored; a lost or refused datagram shows up only as a missing reply.
    void Send(const std::string& text) {
        sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
    }
    // The next datagram, or nothing within the time.
    std::optional<std::string> Receive(int timeoutMs = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        // Any result other than one ready descriptor, whether timeout or error, gives nothing.
        if (poll(&p, 1, timeoutMs) != 1) {
            return std::nullopt;
        }
        char buffer[256];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        // A failed recv gives an empty string, and a datagram longer than 256 bytes is cut to the
        // buffer size.
        return std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    }
    // "a.b.c.d:port" as the server's transcript names this socket.
    std::string Name() const {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &m_local.sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(m_local.sin_port));
    }

private:
    int m_fd = -1;
    sockaddr_in m_to;
    sockaddr_in m_local{};
};

// Waits until the server's transcript holds the text (count times).
bool LogHas(const Server& server, const std::string& text, size_t count = 1) {
    // Rereads the whole log on every try through test::WaitFor with a limit of 10000; a count of 2
    // needs two occurrences, and overlapping ones are counted too, since the search resumes one
    // character after each hit.
    return test::WaitFor(
        [&] {
            const std::string log = server.Log();
            size_t found = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
                ++found;
            }
            return found >= count;
        },
        10000);
}

// The responder is not a reflection amplifier: it answers only a check the
// hub service started, from the address its pilot signed in from, once, with
// no more replies than the check asked for (and never more than its cap), at
// the check's own spacing, and within a budget per address.
TEST(HubdTest, DatagramResponderAnswersOnlyTheChecksItStarted) {
    test::TempDir dir;
    // The lobby section sends C S in after sign-in, which signIn waits for; each button starts a
    // check whose fields come back in a UStoC line.
    test::WriteFile(dir / "probe.world", std::string("[lobby]\n"
                                                     "C | S | in\n"
                                                     "[button Check]\n"
                                                     "@probe check | 3 | 0 | 5000\n"
                                                     "[button Slow]\n"
                                                     "@probe slow | 2 | 100 | 5000\n"
                                                     "[button Many]\n"
                                                     "@probe many | 100000 | 0 | 5000\n"));
    Server server({"--world", dir / "probe.world"});
    const int udp = server.Port("udp");
    // ASSERT_TRUE inside these lambdas only returns from the lambda, and the caller sees the
    // failure afterwards.
    auto signIn = [](LineClient& pilot) {
        pilot.Send({"V", "47"});
        pilot.Send({"A", "key"});
        ASSERT_TRUE(pilot.Expect({"C", "S", "in"}));
    };
    auto check = [](LineClient& pilot, const std::string& button) {
        pilot.Send({"IB", button});
        return pilot.Expect({"UStoC", "**"});
    };
    // True only if exactly count datagrams arrive, each equal to reply; it stops at the first
    // five-second gap, and extra datagrams are left for a later Receive.
    auto receiveAll = [](DatagramClient& socket, const std::string& reply, size_t count) {
        std::vector<std::string> got;
        while (got.size() < count) {
            std::optional<std::string> datagram = socket.Receive();
            if (!datagram) {
                break;
            }
            got.push_back(*datagram);
        }
        return got == std::vector<std::string>(count, reply);
    };

    LineClient pilot(server.Port("hub"));
    signIn(pilot);
    DatagramClient mine(udp, "127.0.0.1");
    DatagramClient other(udp, "127.0.0.2");

    // Nothing was started: garbage and a well-formed request alike are ignored.
    mine.Send("hello");
    // The reply carries the request's first number, as A9. for StoC 9; this request gets none
    // because no check was started yet.
    mine.Send("StoC 7 3 0");
    ASSERT_TRUE(LogHas(server, "ignored: no check was started for " + mine.Name()));

    // A check started for the pilot: its address is answered, once.
    std::optional<Fields> ustoc = check(pilot, "Check");
    ASSERT_TRUE(ustoc);
    EXPECT_EQ(*ustoc, (Fields{"UStoC", "check", "3", "0", "5000"}));
    // A check started for the pilot does not cover another address.
    other.Send("StoC 8 3 0");
    ASSERT_TRUE(LogHas(server, "ignored: no check was started for " + other.Name()));
    mine.Send("StoC 9 3 0");
    EXPECT_TRUE(receiveAll(mine, "A9.", 3));
    // A repeat after the answered check is ignored, so the log now has two ignore lines for this
    // socket.
    mine.Send("StoC 10 3 0");
    ASSERT_TRUE(LogHas(server, "ignored: no check was started for " + mine.Name(), 2));
    // A timeout of 0 only looks at what has already arrived: no late reply to the ignored
    // requests.
    EXPECT_FALSE(mine.Receive(0)) << "nothing came for the request before or the repeat";

    // The check's own reply count and spacing count, not the request's, and
    // the count has a cap.
    ASSERT_TRUE(check(pilot, "Slow"));
    // The request asks for 50 replies, but Slow's own settings give two, 100 apart; the 95 ms
    // bound below leaves 5 ms for clock granularity.
    mine.Send("StoC 11 50 0");
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(mine.Receive().value_or(""), "A11.") << "reply " << i;
        arrivals.push_back(std::chrono::steady_clock::now());
    }
    // The server may be late, never early (a few milliseconds are left for
    // the clocks' granularity).
    EXPECT_GE(arrivals[1] - arrivals[0], std::chrono::milliseconds(95));
    ustoc = check(pilot, "Many");
    ASSERT_TRUE(ustoc);
    // Many asks for 100000 replies, and the UStoC line already shows the cap of 10.
    EXPECT_EQ((*ustoc)[2], "10");
    mine.Send("StoC 12 100000 0");
    EXPECT_TRUE(receiveAll(mine, "A12.", 10));
    ASSERT_TRUE(LogHas(server, "replying 10 times to " + mine.Name()));

    // A pilot who left is not answered any more.
    {
        LineClient leaver(server.Port("hub"), "127.0.0.3");
        signIn(leaver);
        ASSERT_TRUE(check(leaver, "Check"));
    }
    // The leaver was the hub's second connection, since the pilot is hub#1; waiting for its close
    // line makes sure the server has forgotten its check.
    ASSERT_TRUE(LogHas(server, "hub#2 * peer closed"));
    DatagramClient gone(udp, "127.0.0.3");
    gone.Send("StoC 1 3 0");
    ASSERT_TRUE(LogHas(server, "ignored: no check was started for " + gone.Name()));

    // However many checks a pilot gets started, one address gets a share of
    // replies that refills slowly (20 at once, then 4 a second): here at
    // most 20 more, and 4 for each second the checks took.
    const auto begin = std::chrono::steady_clock::now();
    size_t replies = 0;
    // Ten checks, each answered with a request for 10 replies.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(check(pilot, "Many"));
        mine.Send("StoC " + std::to_string(100 + i) + " 10 0");
    }
    ASSERT_TRUE(test::WaitFor([&] {
        const std::string log = server.Log();
        size_t answered = 0, refused = 0;
        for (size_t at = log.find("replying 10 times to " + mine.Name()); at != std::string::npos;
             at = log.find("replying 10 times to " + mine.Name(), at + 1)) {
            ++answered;
        }
        for (size_t at = log.find("had its share of replies"); at != std::string::npos;
             at = log.find("had its share of replies", at + 1)) {
            ++refused;
        }
        // The earlier Many check also logged a reply line for this address, hence the minus one.
        // The wait ends once each of the ten is either answered or refused.
        replies = (answered - 1) * 10; // the first was the check above
        return answered - 1 + refused == 10;
    }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Traced: if the checks took 0.5 seconds, the bound is 20 + 4 × 1.5 = 26, so at most two of
    // the ten could have been answered.
    EXPECT_LE(static_cast<double>(replies), 20.0 + 4.0 * (seconds + 1.0));
}

// One address cannot take every slot: the hub and file services take 16
// connections from it (the hub tells the next one why it is turned away),
// while pilots from elsewhere still come in.
TEST(HubdTest, OneAddressGetsOnlyItsShareOfConnections) {
    Server server;
    for (const char* service : {"hub", "file"}) {
        std::vector<std::unique_ptr<LineClient>> held;
        for (int i = 0; i < 16; ++i) {
            // Sixteen connections from one address fill its share on this service.
            held.push_back(std::make_unique<LineClient>(server.Port(service), "127.0.0.9"));
        }
        // Waiting for each greeting shows that all sixteen were accepted before the seventeenth
        // arrives.
        if (std::string(service) == "file") {
            for (auto& client : held) {
                ASSERT_TRUE(client->Expect({"OK", "*"}));
            }
        }
        LineClient refused(server.Port(service), "127.0.0.9");
        if (std::string(service) == "hub") {
            EXPECT_TRUE(refused.Expect({"die", "Too many connections from your address."}));
        } else {
            // The file service turns the extra connection away without any line; the hub sends a
            // die line with its reason.
            EXPECT_FALSE(refused.ReadLine()) << "no greeting";
        }
        EXPECT_TRUE(refused.ClosedByPeer()) << service;
        EXPECT_TRUE(LogHas(server, "too many connections from this address")) << service;

        LineClient elsewhere(server.Port(service), "127.0.0.10");
        if (std::string(service) == "hub") {
            SignInWithKey(elsewhere);
        } else {
            EXPECT_TRUE(elsewhere.Expect({"OK", "*"}));
        }
        // A slot given back can be taken again.
        held.pop_back();
        ASSERT_TRUE(LogHas(server, std::string(service) + "#16 * peer closed"));
        LineClient again(server.Port(service), "127.0.0.9");
        if (std::string(service) == "hub") {
            SignInWithKey(again);
        } else {
            EXPECT_TRUE(again.Expect({"OK", "*"}));
        }
    }
}

// A connection that has not signed in within the time is told so and
// dropped, whether it said nothing or stopped after the version line; pilots
// who signed in, or are choosing their call-sign, stay.
TEST(HubdTest, ConnectionsThatDoNotSignInInTimeAreDropped) {
    // The short sign-in time makes the drop happen within the default five-second Expect.
    Server server({"--sign-in-timeout", "1", "--open-registration"});
    LineClient pilot(server.Port("hub"));
    SignInWithKey(pilot);
    LineClient newcomer(server.Port("hub"));
    newcomer.Send({"V", "47"});
    // An account waiting for its call-sign counts as signed in here and is not dropped.
    newcomer.Send({"A", "nova", "pw"});
    ASSERT_TRUE(newcomer.Expect({"R", "N", "*"}));
    LineClient silent(server.Port("hub"));
    LineClient versionOnly(server.Port("hub"));
    versionOnly.Send({"V", "47"});
    ASSERT_TRUE(versionOnly.Expect({"V", "47"}));
    for (LineClient* dropped : {&silent, &versionOnly}) {
        EXPECT_TRUE(dropped->Expect({"die", "Sign-in took too long."}));
        EXPECT_TRUE(dropped->ClosedByPeer());
    }
    // One log line for each of the two dropped connections.
    ASSERT_TRUE(LogHas(server, "did not sign in in time", 2));
    pilot.Send({"C", "A", "still here"});
    EXPECT_TRUE(pilot.Expect({"C", "A", "*", "still here"}));
    newcomer.Send({"R", "N", "Nova"});
    EXPECT_TRUE(newcomer.Expect({"R", "D", "*"}));
}

// A pilot who asks and asks but never reads is dropped once its answers
// waiting to go out pass a small bound (the server's queue, then what the
// system buffers for it): far below the megabytes it asked for.
TEST(HubdTest, APilotWhoNeverReadsIsDroppedSoon) {
    Server server;
    // How much one request brings, as a pilot who reads sees it.
    LineClient reader(server.Port("hub"));
    // Measures the bytes one IB Clans answer takes, from the line after the before fence up to the
    // after fence, counting a newline per line.
    SignInWithKey(reader);
    reader.Send({"C", "A", "before"});
    ASSERT_TRUE(reader.Expect({"C", "A", "*", "before"}));
    reader.Send({"IB", "Clans"});
    reader.Send({"C", "A", "after"});
    size_t answer = 0;
    for (std::optional<std::string> line = reader.ReadLine();
         line && line->find("\tafter") == std::string::npos; line = reader.ReadLine()) {
        answer += line->size() + 1;
    }
    ASSERT_GT(answer, 100u);

    // A 4096-byte receive buffer makes the system hold little for this pilot, so the server's own
    // queue fills soon.
    LineClient lazy(server.Port("hub"), "127.0.0.1", 4096);
    SignInWithKey(lazy);
    // Asks for about 4 MiB of answers: with a 2000-byte answer that is 2097 requests, about 19 KB
    // of request lines.
    const size_t requests = (4u << 20) / answer;
    std::string flood;
    for (size_t i = 0; i < requests; ++i) {
        flood += "IB\tClans\n";
    }
    // The server may drop the connection before taking all the requests, so the result is not
    // checked.
    lazy.SendRaw(flood);
    EXPECT_TRUE(lazy.ClosedByPeer(20000));
    EXPECT_TRUE(LogHas(server, "peer does not read"));
    reader.Send({"C", "A", "fine"});
    // The pilot that reads is still served after the other was dropped.
    EXPECT_TRUE(reader.Expect({"C", "A", "*", "fine"}));
}

TEST(HubdTest, UpdateServerAnswersFromTheVersionsFile) {
    test::TempDir dir;
    const std::vector<uint8_t> update = test::PatternBytes(150000, 4);
    test::WriteFile(dir / "lnch.bin", update);
    test::WriteFile(dir / "hubsetup.bin", std::string("setup"));
    // Each line gives a code, a major number, a last number and a file. Traced: CORVAL32 1 4 is
    // below 1 5 and gets the 150000-byte file, 2 0 is current, VT2HUB 2 2 gets hubsetup.bin with
    // its five bytes, and an unknown code gets BAD GAME.
    test::WriteFile(dir / "versions", std::string("# code major last file\nCORVAL32 1 5 lnch.bin\n"
                                                  "VT2HUB 2 3 hubsetup.bin\n"));
    Server server({"--versions", dir / "versions"});
    struct Case {
        std::string request;
        std::string reply;
    };
    for (const Case& c : std::vector<Case>{{"VO4334 CORVAL32 1 5", "CURRENT"},
                                           {"VO4334 CORVAL32 2 0", "CURRENT"},
                                           {"VO4334 VT2HUB 2 3", "CURRENT"},
                                           {"VO4334 VT2HUB 2 2", "UPDATE hubsetup.bin 5"},
                                           {"VO4334 CORVAL32 1 4", "UPDATE lnch.bin 150000"},
                                           {"VO4334 NOPE 1 1", "BAD GAME"}}) {
        LineClient client(server.Port("update"));
        // Each case uses a new connection that starts with a -uid line before the version request.
        client.SendRaw("-uid None\n" + c.request + "\n");
        EXPECT_EQ(client.ReadLine().value_or("(nothing)"), c.reply) << c.request;
    }

    LineClient client(server.Port("update"));
    client.SendRaw("-uid key\nVO4334 CORVAL32 1 4\n");
    ASSERT_EQ(client.ReadLine().value_or(""), "UPDATE lnch.bin 150000");
    // After READY the server sends the update file's raw bytes, exactly as large as the size in
    // the UPDATE line.
    client.SendRaw("READY\n");
    EXPECT_EQ(client.ReadBytes(update.size()), TextOf(update));

    // Without --versions, even an unknown code is told CURRENT.
    Server open; // without a versions file everything is current
    LineClient any(open.Port("update"));
    any.SendRaw("-uid None\nVO4334 WHATEVER 0 0\n");
    EXPECT_EQ(any.ReadLine().value_or(""), "CURRENT");
}

TEST(HubdTest, GarbageOverlongLinesAndAbruptClientsDoNotDisturbOthers) {
    test::TempDir files;
    test::WriteFile(files / "f.bin", test::PatternBytes(100000, 5));
    Server server({"--files", files.Path().string()});
    LineClient pilot(server.Port("hub"));
    SignInWithKey(pilot);

    std::vector<std::unique_ptr<LineClient>> rogues;
    const std::vector<uint8_t> noise = test::PatternBytes(200000, 6);
    for (const char* service : {"hub", "file", "update"}) {
        auto garbage = std::make_unique<LineClient>(server.Port(service));
        // 200000 pattern bytes, with no line structure the services could rely on; they stay
        // connected until rogues.clear.
        garbage->SendRaw(TextOf(noise));
        auto overlong = std::make_unique<LineClient>(server.Port(service));
        // A 9000-byte line makes every service close the connection.
        overlong->SendRaw(std::string(9000, 'x') + "\n");
        EXPECT_TRUE(overlong->ClosedByPeer()) << service;
        auto abrupt = std::make_unique<LineClient>(server.Port(service));
        // A partial line followed by a reset; this client is destroyed at the end of the loop
        // pass.
        abrupt->SendRaw("V\t4");
        abrupt->Abort();
        rogues.push_back(std::move(garbage));
        rogues.push_back(std::move(overlong));
    }
    // A pilot that asks for a file and then never reads.
    auto sleeper = std::make_unique<LineClient>(server.Port("file"));
    // Fifty downloads of the 100000-byte file, none of them read.
    for (int i = 0; i < 50; ++i) {
        sleeper->SendRaw("D\tf.bin\t0\t0\n");
    }
    auto lazy = std::make_unique<LineClient>(server.Port("hub"));
    lazy->Send({"V", "47"});
    // Signs in but never reads what the hub sends it.
    lazy->Send({"A", "lazy"});

    for (int i = 0; i < 20; ++i) {
        // Twenty chats of about 4000 bytes each must all come back in order despite the clients
        // above.
        pilot.Send({"C", "A", "line " + std::to_string(i) + std::string(4000, 'z')});
    }
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pilot.Expect({"C", "A", "Guest1", "line " + std::to_string(i) + std::string(4000, 'z')}));
    }
    // The file service still accepts and greets a new connection.
    LineClient late(server.Port("file"));
    EXPECT_TRUE(late.Expect({"OK", "*"}));
    rogues.clear();
    sleeper->Abort();
    pilot.Send({"C", "A", "after"});
    EXPECT_TRUE(pilot.Expect({"C", "A", "Guest1", "after"}));
    // The server still exits with 0 after all of the clients above.
    EXPECT_EQ(server.Stop(), 0);
}

TEST(HubdTest, ChatTooLongForTheHubIsCutToItsLineLimit) {
    Server server;
    LineClient pilot(server.Port("hub"));
    SignInWithKey(pilot);
    // The echo starts with "C\tA\tGuest1\t", 11 bytes; 11 + 8180 = 8191 is one byte over the 8190
    // checked below, so one y is cut.
    pilot.Send({"C", "A", std::string(8180, 'y')});
    std::optional<std::string> line;
    // Skips any other line until the chat echo.
    do {
        line = pilot.ReadLine();
    } while (line && line->rfind("C\tA\t", 0) != 0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), 8190u);
}

TEST(HubdTest, ScenarioScriptPassesOrFailsWithItsExpectations) {
    test::TempDir dir;
    // The server plays this script on the hub connection: expect lines wait for the client's lines
    // with * and ** as patterns, send lines answer, timeout and sleep set times, and close ends
    // the connection.
    test::WriteFile(dir / "pass.script", std::string("# a sign-in played by the script\n"
                                                     "expect V\t47\n"
                                                     "send V\t1\n"
                                                     "timeout 2000\n"
                                                     "expect A\t*\n"
                                                     "send L\tD\n"
                                                     "send R\tD\tscripted\n"
                                                     "expect C\tA\t**\n"
                                                     "sleep 50\n"
                                                     "close\n"));
    {
        Server server({"--script", dir / "pass.script"});
        LineClient client(server.Port("hub"));
        client.Send({"V", "47"});
        // Vb none is not in the script; the log still shows that it was received.
        client.Send({"Vb", "none"});
        ASSERT_TRUE(client.Expect({"V", "1"}));
        client.Send({"A", "key"});
        ASSERT_TRUE(client.Expect({"R", "D", "scripted"}));
        // Matches the script's "C A **" with two more fields, after which the script sleeps and
        // closes.
        client.Send({"C", "A", "done", "extra"});
        EXPECT_TRUE(client.ClosedByPeer());
        // After a passing script the server ends by itself with exit code 0.
        EXPECT_EQ(server.Wait(10000), 0) << server.Output();
        const std::string log = server.Log();
        EXPECT_NE(log.find("hub#1 < Vb\\tnone"), std::string::npos) << log;
        EXPECT_NE(log.find("hub#1 > R\\tD\\tscripted"), std::string::npos) << log;
        EXPECT_NE(log.find("script passed"), std::string::npos) << log;
    }

    test::WriteFile(dir / "fail.script", std::string("timeout 300\nexpect V\t48\n"));
    Server server({"--script", dir / "fail.script"});
    LineClient client(server.Port("hub"));
    client.Send({"V", "47"});
    EXPECT_EQ(server.Wait(10000), 1);
    EXPECT_NE(server.Output().find("line 2"), std::string::npos) << server.Output();
}

TEST(HubdTest, WorldFilesDriveThePanesAndBadOnesAreRefused) {
    test::TempDir dir;
    // Traced: $me becomes Guest1, $$ a single $, and the backslash pipe a literal pipe, giving
    // "hello Guest1, 5 $ | piped".
    test::WriteFile(dir / "mini.world", std::string("[lobby]\n"
                                                    "C | S | hello $me, 5 $$ \\| piped\n"
                                                    "[button Who]\n"
                                                    "@pilots IA | $pilot | s | $pilot | $status\n"
                                                    "[player *]\n"
                                                    "C | S | about $arg ($status)\n"
                                                    "[player Zed]\n"
                                                    "C | S | exactly Zed\n"
                                                    "[tab News]\n"
                                                    "SA | 0 | n | s | news\n"));
    Server server({"--world", dir / "mini.world"});
    LineClient client(server.Port("hub"));
    client.Send({"V", "47"});
    client.Send({"A", "k"});
    ASSERT_TRUE(client.Expect({"C", "S", "hello Guest1, 5 $ | piped"}));
    // WHO reaches the Who button despite the case; the @pilots line is sent once for each pilot,
    // with $status here being in the lobby.
    client.Send({"IB", "WHO"});
    EXPECT_TRUE(client.Expect({"IA", "Guest1", "s", "Guest1", "in the lobby"}));
    client.Send({"I", "R", "U", "Guest1"});
    EXPECT_TRUE(client.Expect({"C", "S", "about Guest1 (in the lobby)"}));
    // Lower-case zed reaches the [player Zed] section, while Guest1 falls to [player *] with its
    // own name as $arg.
    client.Send({"I", "R", "U", "zed"});
    EXPECT_TRUE(client.Expect({"C", "S", "exactly Zed"}));
    // Both the STC and the VTC request reach the [tab News] section.
    client.Send({"STC", "2", "News"});
    EXPECT_TRUE(client.Expect({"SA", "0", "n", "s", "news"}));
    client.Send({"VTC", "info", "0", "news"});
    EXPECT_TRUE(client.Expect({"SA", "0", "n", "s", "news"}));

    struct Bad {
        std::string text;
        std::string message;
    };
    // Each bad file makes the server exit with 2 and name the line: text before any section, an @
    // line with nothing after it, an unknown section, a short arena line, and a second arena with
    // the same number.
    for (const Bad& bad : std::vector<Bad>{{"C | S | x\n", "line 1"},
                                           {"[lobby]\n@nothing\n", "line 2"},
                                           {"[nosuch]\n", "line 1"},
                                           {"[lobby]\n\n[arenas]\n1 | x | a\n", "line 4"},
                                           {"[arenas]\n1|n|a|1/1|1/1|1/1|1/1|s|t|-1|1|r|l\n"
                                            "1|n|a|1/1|1/1|1/1|1/1|s|t|-1|1|r|l\n",
                                            "line 3"}}) {
        test::WriteFile(dir / "bad.world", bad.text);
        std::string output;
        // Only the hub listens; the other services are off, so the check depends only on loading
        // the world.
        EXPECT_EQ(test::RunProgram({Hubd(), "--world", dir / "bad.world", "--port", "0", "--file-port", "off",
                                    "--udp-port", "off", "--update-port", "off"},
                                   &output),
                  2);
        EXPECT_NE(output.find(bad.message), std::string::npos) << output;
    }

    // The built-in world, written out, is a valid world file.
    std::string dumped;
    // The dump goes to standard output and the program exits with 0; a server then signs in a
    // pilot with that file as its world.
    ASSERT_EQ(test::RunProgram({Hubd(), "--dump-world"}, &dumped), 0);
    test::WriteFile(dir / "dumped.world", dumped);
    Server again({"--world", dir / "dumped.world"});
    LineClient pilot(again.Port("hub"));
    SignInWithKey(pilot);
}

TEST(HubdTest, SignalsEndTheServerCleanlyWithClientsConnected) {
    // Both signals end the server with exit code 0 while a signed-in pilot and a file client are
    // connected; the pilot sees the connection close and the log records the stop.
    for (int signal : {SIGINT, SIGTERM}) {
        Server server;
        LineClient pilot(server.Port("hub"));
        SignInWithKey(pilot);
        LineClient files(server.Port("file"));
        EXPECT_EQ(server.Stop(signal), 0);
        EXPECT_TRUE(pilot.ClosedByPeer());
        EXPECT_NE(server.Log().find("stopped by signal"), std::string::npos);
    }
}

} // namespace
} // namespace vt2
