#pragma once

// Whole programs for the hub's tests: vt2h and vt2hubd as child processes,
// each with its own environment and working directory, output captured.

#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vt2::test {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class Child {
public:
    // Starts argv[0] in directory with the parent's environment plus env.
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
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }

    // The exit status, or -1 when it did not end within the time (it is killed then).
    int Wait(int timeoutMs = 20000) {
        if (m_pid <= 0) {
            return -1;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    void Terminate() {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGTERM);
        }
    }
    std::string Output() const { return ReadText(m_output); }

private:
    pid_t m_pid = -1;
    bool m_done = false;
    std::string m_output;
};

// vt2hubd on free ports; with a scenario script it plays that against the
// first client and exits 0 when every expectation was met. Further options
// (such as "--files DIR" and "--file-port 0") come after the defaults and win.
class HubServer {
public:
    explicit HubServer(const TempDir& dir, const std::string& script = {},
                       const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {
            BinDir() + "/vt2hubd", "--port", "0",           "--file-port", "off",   "--udp-port",    "0",
            "--update-port",       "off",    "--port-file", dir / "ports", "--log", dir / "hubd.log"};
        args.insert(args.end(), options.begin(), options.end());
        if (!script.empty()) {
            WriteFile(dir / "scenario.txt", script);
            args.push_back("--script");
            args.push_back(dir / "scenario.txt");
        }
        m_child = std::make_unique<Child>(args, dir.Path().string(), std::map<std::string, std::string>{},
                                          dir / "hubd.out");
        for (int i = 0; i < 500 && m_port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::istringstream ports(ReadText(dir / "ports"));
            std::string service, port;
            while (ports >> service >> port) {
                if (service == "hub") {
                    m_port = port;
                } else if (service == "file") {
                    m_filePort = port;
                }
            }
        }
        m_log = dir / "hubd.log";
    }
    ~HubServer() {
        m_child->Terminate();
        m_child->Wait(5000);
    }
    const std::string& Port() const { return m_port; }
    // The file server's port (empty when it is off).
    const std::string& FilePort() const { return m_filePort; }
    int Wait(int timeoutMs = 20000) { return m_child->Wait(timeoutMs); }
    std::string Log() const { return ReadText(m_log); }
    std::string Output() const { return m_child->Output(); }

private:
    std::unique_ptr<Child> m_child;
    std::string m_port;
    std::string m_filePort;
    std::string m_log;
};

// Whether the process holds an open TCP connection to the port on this
// machine: one of its sockets appears in the kernel's table with that remote
// port. A connection the peer ended stays there until the process closes it.
inline bool HoldsConnectionTo(pid_t pid, const std::string& port) {
    std::set<std::string> inodes;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind("socket:[", 0) == 0) {
            inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column heads
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            inode;
        const size_t colon = remote.find(':');
        if (colon != std::string::npos && inodes.count(inode) != 0 &&
            std::stoul(remote.substr(colon + 1), nullptr, 16) == std::stoul(port)) {
            return true;
        }
    }
    return false;
}

// A working directory for vt2h with the default archives in it, and the
// "game.cfg" of a player who has been here before (without one the hub opens
// its options first).
inline void LinkDefaultData(const TempDir& dir, const std::string& dataDir) {
    for (const char* name : {"vt2h.slb", "fonts.slb", "vtopt.slb"}) {
        std::error_code ec;
        std::filesystem::create_symlink(dataDir + "/" + name, dir.Path() / name, ec);
    }
    WriteFile(dir / "game.cfg", std::string("Mouse_ControlMode 3\n"));
}

} // namespace vt2::test
