/*
 * Implements the shared test helpers. They provide a temporary directory and a working-directory
 * change that each last as long as an object, whole-file reads and writes, and polling with a
 * deadline. They also give repeatable pseudo-random bytes, the build's directories and a way to
 * run a program without a shell. Setup failures throw std::runtime_error, while destructors pass a
 * std::error_code so that cleanup does not throw.
 */
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so the child gets the current environment, including variables set by
// ScopedEnv.
extern char** environ;

namespace vt2::test {

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, which is why the pattern is a mutable string
    // that is read back after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "vt2test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_path, ec);
}

// The previous directory is taken in the initializer, before the change, so the destructor can
// return to it.
ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // trunc discards earlier content, and checking the stream after the write catches both a
    // failed open and a failed write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // istreambuf_iterator copies raw bytes without skipping whitespace.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // A missing file gives an empty list; getline drops '\n' but keeps a trailing '\r'.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so it runs at least once, and a true result at
    // the deadline still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // The +1 keeps the state nonzero for seed 0, since xorshift stays at zero forever once it is
    // there; each byte is the low 8 bits of the state after one 13/17/5 shift round.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return bytes;
}

std::string BuildDir() {
    // VT2_BINARY_DIR and VT2_SOURCE_DIR are preprocessor macros defined by the build.
    return VT2_BINARY_DIR;
}
std::string BinDir() {
    return std::string(VT2_BINARY_DIR) + "/bin";
}
std::string SourceDir() {
    return VT2_SOURCE_DIR;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        // posix_spawn takes char*, but it does not modify argument strings; the strings of argv
        // must outlive the spawn.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (pipe(pipeFds) != 0) {
            return -1;
        }
        // The child's stdout and stderr both go to the write end and the child closes the read
        // end, so both streams are captured in one string.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    pid_t pid = 0;
    // args[0] is taken as a path as it stands, because posix_spawn does not search PATH.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        // The parent closes its write end first so that read returns 0 once the child side closes;
        // with it open the loop would never end.
        close(pipeFds[1]);
        if (rc == 0) {
            char buffer[4096];
            ssize_t n;
            // The output is read to end-of-file before waitpid, so a child that writes more than
            // the pipe holds does not block forever.
            while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
                output->append(buffer, static_cast<size_t>(n));
            }
        }
        close(pipeFds[0]);
    }
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    // A failed wait or a child ended by a signal returns -1, the same as a failed start.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace vt2::test
