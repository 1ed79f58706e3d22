#pragma once

// What the launcher's tests share: a launcher's world in a temporary folder
// (its program folder, the product's install folder, the settings store), an
// update server played step by step by the test, and programs run as child
// processes.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vt2::test {

namespace fs = std::filesystem;

// Polls until the condition holds; a guard of ten seconds keeps a broken
// program from hanging the test (it is a limit, not a timing assertion).
inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A launcher's world: prog/ holds the launcher (a link to the built one), the
// install folder holds the product (a recorder) as "vt2h", and the settings
// store names that folder for the product code VTII32.
class LauncherWorld {
public:
    LauncherWorld() {
        fs::create_directories(Program());
        fs::create_directories(Install());
        fs::create_symlink(BinDir() + "/launcher", Program() + "/launcher");
        InstallProduct(VT2_RECORDER_OLD);
        RecordInstallDirectory("VTII32");
    }

    std::string Root() const { return m_dir.Path().string(); }
    std::string Program() const { return m_dir / "prog"; }
    std::string Install() const { return m_dir / "install"; }
    std::string Registry() const { return m_dir / "registry"; }
    std::string operator/(const std::string& name) const { return m_dir / name; }

    void InstallProduct(const std::string& from, const std::string& name = "vt2h") const {
        fs::copy_file(from, Install() + "/" + name, fs::copy_options::overwrite_existing);
    }
    void RecordInstallDirectory(const std::string& code) {
        m_registry += "[SOFTWARE\\Corvane\\" + code + "]\n\"Directory\"=\"" + Install() + "\"\n";
        WriteFile(Registry(), m_registry);
    }
    // A launch file for the hub with the update server at port; extra lines follow.
    std::string WriteLaunchFile(int updatePort, const std::string& extra = {},
                                const std::string& name = "game.vt2") const {
        const std::string path = Program() + "/" + name;
        WriteFile(path, "UPPORT=" + std::to_string(updatePort) +
                            "\nFULLGAMENAME=Vantor 2\nGAME=VTII\nGAMEFILE=vt2h\nGAMEHOST=127.0.0.1\n"
                            "GAMEPORT=21130\nKEY=pilot-key\n" +
                            extra);
        return path;
    }
    // The lines a recorder started as `name` wrote in folder (empty until it ran).
    static std::vector<std::string> Recorded(const std::string& folder, const std::string& name) {
        return ReadLines(folder + "/" + name + ".args");
    }
    bool ProductStarted() const { return fs::exists(Install() + "/vt2h.args"); }
    bool WaitForProduct() const {
        return WaitUntil([this] { return ProductStarted(); });
    }

private:
    TempDir m_dir;
    std::string m_registry;
};

// A port nothing listens on.
inline int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// An update server played by the test against the first client, on its own
// thread: it waits for lines, sends text, waits at gates until the test opens
// them, and closes or resets the connection. Afterwards it keeps the
// connection open (reading and noting lines) until the client closes it or
// the server is destroyed.
class ScriptedServer {
public:
    struct Step {
        enum class Kind { Expect, Send, Gate, Close, Reset };
        Kind kind;
        std::string text;
    };
    static Step Expect(std::string prefix) { return {Step::Kind::Expect, std::move(prefix)}; }
    static Step Send(std::string bytes) { return {Step::Kind::Send, std::move(bytes)}; }
    static Step Gate() { return {Step::Kind::Gate, {}}; }
    static Step Close() { return {Step::Kind::Close, {}}; }
    static Step Reset() { return {Step::Kind::Reset, {}}; }

    explicit ScriptedServer(std::vector<Step> steps) : m_steps(std::move(steps)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Play(); });
    }
    ~ScriptedServer() {
        m_stop = true;
        m_thread.join();
        if (m_client >= 0) {
            ::close(m_client);
        }
        ::close(m_listener);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int Port() const { return m_port; }
    void OpenGate() { ++m_gatesOpen; }
    // Every step was played.
    bool Finished() const { return m_finished; }
    bool Failed() const { return m_failed; }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool Received(const std::string& prefix) const {
        for (const std::string& line : Lines()) {
            if (line.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

private:
    // Waits for the descriptor to be readable; false when stopped or after 20 s.
    bool WaitReadable(int fd) {
        for (int i = 0; i < 200 && !m_stop; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                return true;
            }
        }
        return false;
    }
    // Reads what is there into the line buffer; false when the peer closed.
    bool ReadSome() {
        char buffer[4096];
        const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        m_pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
        return true;
    }
    void Play() {
        if (!WaitReadable(m_listener)) {
            return;
        }
        m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        size_t seen = 0;
        for (const Step& step : m_steps) {
            switch (step.kind) {
            case Step::Kind::Expect: {
                bool found = false;
                while (!found) {
                    const std::vector<std::string> lines = Lines();
                    for (; seen < lines.size() && !found; ++seen) {
                        found = lines[seen].rfind(step.text, 0) == 0;
                    }
                    if (!found && (!WaitReadable(m_client) || !ReadSome())) {
                        m_failed = true;
                        return;
                    }
                }
                break;
            }
            case Step::Kind::Send:
                if (::send(m_client, step.text.data(), step.text.size(), MSG_NOSIGNAL) !=
                    static_cast<ssize_t>(step.text.size())) {
                    m_failed = true;
                    return;
                }
                break;
            case Step::Kind::Gate: {
                const int wanted = ++m_gatesPassed;
                while (m_gatesOpen < wanted && !m_stop) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                break;
            }
            case Step::Kind::Close:
                ::close(m_client);
                m_client = -1;
                m_finished = true;
                return;
            case Step::Kind::Reset: {
                linger hard{1, 0};
                ::setsockopt(m_client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                ::close(m_client);
                m_client = -1;
                m_finished = true;
                return;
            }
            }
        }
        m_finished = true;
        while (!m_stop && WaitReadable(m_client) && ReadSome()) {
        }
    }

    std::vector<Step> m_steps;
    int m_listener = -1;
    int m_client = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_gatesOpen{0};
    int m_gatesPassed = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::string m_pending;
};

// A program run as a child with extra environment, its output in a file.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& directory,
          const std::map<std::string, std::string>& env, const std::string& outputFile)
        : m_output(outputFile) {
        std::map<std::string, std::string> merged;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) {
                merged[entry.substr(0, eq)] = entry.substr(eq + 1);
            }
        }
        for (const auto& [k, v] : env) {
            merged[k] = v;
        }
        std::vector<std::string> envText;
        for (const auto& [k, v] : merged) {
            envText.push_back(k + "=" + v);
        }
        std::vector<char*> envp;
        for (auto& e : envText) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> argsCopy = args;
        std::vector<char*> argv;
        for (auto& a : argsCopy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit status, or -1 when it did not end within the limit.
    int Wait(int limitMs = 20000) {
        int result = -1;
        WaitUntil(
            [&] {
                int status = 0;
                if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_done = true;
                    result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                    return true;
                }
                return m_pid <= 0;
            },
            limitMs);
        return result;
    }
    void Signal(int signal) const {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, signal);
        }
    }
    std::string Output() const { return ReadText(m_output); }

private:
    pid_t m_pid = -1;
    bool m_done = false;
    std::string m_output;
};

} // namespace vt2::test
