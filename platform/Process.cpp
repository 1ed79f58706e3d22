/*
 * Starts child programs with posix_spawn and tracks them until they end. A command line is split
 * into words by rules where quotes group blanks and backslashes escape only before a quote, and
 * QuoteCommandLineArgument writes words back in that form. Start resolves the program path, sets
 * the child's directory, closed descriptors, signal state, process group and priority, then
 * records the pid. Reap collects the exit status once and caches it; GetExitCode, Wait, Terminate
 * and the destructor all go through it.
 */
#include "platform/Process.h"

#include "platform/Trace.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vt2 {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Doubles the buffer while getcwd reports ERANGE. Beyond 1 MiB, or on any other error, it gives up
// with an empty string.
std::string CurrentDirectory() {
    std::string path(256, '\0');
    for (;;) {
        if (getcwd(path.data(), path.size()) != nullptr) {
            path.resize(std::strlen(path.c_str()));
            return path;
        }
        if (errno != ERANGE || path.size() > (1u << 20)) {
            return std::string();
        }
        path.resize(path.size() * 2);
    }
}

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// Owns the spawn attribute objects so every return path destroys them.
class SpawnSetup {
public:
    SpawnSetup() {
        m_actionsOk = posix_spawn_file_actions_init(&m_actions) == 0;
        m_attrOk = posix_spawnattr_init(&m_attr) == 0;
    }
    ~SpawnSetup() {
        if (m_actionsOk) {
            posix_spawn_file_actions_destroy(&m_actions);
        }
        if (m_attrOk) {
            posix_spawnattr_destroy(&m_attr);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Ok() const { return m_actionsOk && m_attrOk; }
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;

private:
    bool m_actionsOk = false;
    bool m_attrOk = false;
};

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && IsBlank(line[i])) {
        ++i;
    }
    if (i == n) {
        return words;
    }

    // The program: quotes only group, backslashes are ordinary characters.
    std::string program;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else {
            program.push_back(line[i]);
        }
        ++i;
    }
    words.push_back(std::move(program));

    for (;;) {
        while (i < n && IsBlank(line[i])) {
            ++i;
        }
        if (i == n) {
            break;
        }
        std::string word;
        quoted = false;
        while (i < n && (quoted || !IsBlank(line[i]))) {
            const char c = line[i];
            // Only a run of backslashes that ends at a quote is special. 2n backslashes give n and
            // the quote toggles quoting; 2n+1 give n and a literal quote. For example, a\\\"b
            // gives a\"b.
            if (c == '\\') {
                size_t count = 0;
                while (i < n && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    word.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        word.push_back('"');
                        ++i;
                    }
                } else {
                    word.append(count, '\\');
                }
            } else if (c == '"') {
                // Inside quotes, a doubled quote stands for one literal quote and keeps quoting
                // on, so "a""b" gives a"b.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    word.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word.push_back(c);
                ++i;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string QuoteCommandLineArgument(std::string_view argument) {
    // A non-empty argument without blanks or quotes passes unchanged. An empty one becomes "" so
    // it still counts as a word.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // A quote gets its preceding backslashes doubled plus one more that escapes it, which
            // is how SplitCommandLine reads them back. For example, a\"b becomes "a\\\"b".
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Backslashes before the closing quote must not escape it.
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

Process::~Process() {
    // A child that already ended is reaped without waiting. One still running is left running.
    if (IsStarted() && !m_ended) {
        Reap(false);
    }
}

Process::Process(Process&& other) noexcept
    : m_pid(other.m_pid), m_ended(other.m_ended), m_exitCode(other.m_exitCode) {
    other.m_pid = -1;
    other.m_ended = false;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (IsStarted() && !m_ended) {
            Reap(false);
        }
        m_pid = other.m_pid;
        m_ended = other.m_ended;
        m_exitCode = other.m_exitCode;
        other.m_pid = -1;
        other.m_ended = false;
    }
    return *this;
}

bool Process::Start(std::string_view commandLine, const ProcessOptions& options, std::string* error) {
    return Start(SplitCommandLine(commandLine), options, error);
}

bool Process::Start(const std::vector<std::string>& argv, const ProcessOptions& options, std::string* error) {
    if (IsStarted()) {
        SetError(error, "a process was already started with this record");
        return false;
    }
    if (argv.empty() || argv[0].empty()) {
        SetError(error, "empty command line");
        return false;
    }

    std::string program = argv[0];
    const bool hasSlash = program.find('/') != std::string::npos;
    const bool usePath = options.searchPath && !hasSlash;
    if (!usePath && program[0] != '/') {
        // The child changes directory before exec, so a relative path would
        // otherwise be looked up from the wrong place.
        const std::string cwd = CurrentDirectory();
        if (cwd.empty()) {
            SetError(error, "current directory unknown");
            return false;
        }
        program = cwd + "/" + program;
    }

    SpawnSetup setup;
    if (!setup.Ok()) {
        SetError(error, "out of memory");
        return false;
    }
    int rc = 0;
    if (!options.workingDirectory.empty()) {
        rc = posix_spawn_file_actions_addchdir_np(&setup.m_actions, options.workingDirectory.c_str());
    }
    // Nothing but the three standard streams goes to the child: sockets and
    // files of the parent stay the parent's.
    if (rc == 0) {
        rc = posix_spawn_file_actions_addclosefrom_np(&setup.m_actions, 3);
    }
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    // SIGKILL and SIGSTOP are left out because their handling cannot be changed.
    sigdelset(&allSignals, SIGKILL);
    sigdelset(&allSignals, SIGSTOP);
    // SETSIGMASK gives the child an empty signal mask and SETSIGDEF resets every signal in
    // allSignals to its default action. SETPGROUP with group 0 makes the child lead a new process
    // group numbered by its own pid.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.newProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    if (rc == 0) {
        rc = posix_spawnattr_setsigmask(&setup.m_attr, &noSignals);
    }
    if (rc == 0) {
        // The parent may ignore SIGPIPE or others; the child starts with defaults.
        rc = posix_spawnattr_setsigdefault(&setup.m_attr, &allSignals);
    }
    if (rc == 0 && options.newProcessGroup) {
        rc = posix_spawnattr_setpgroup(&setup.m_attr, 0);
    }
    if (rc == 0) {
        rc = posix_spawnattr_setflags(&setup.m_attr, flags);
    }
    // Each setup step above runs only while rc is still 0, so the error reported is the first
    // failing step's code.
    if (rc != 0) {
        SetError(error, std::string("cannot prepare the child: ") + std::strerror(rc));
        return false;
    }

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The first argument is the resolved program path rather than argv[0] as given, so a relative
    // name reaches the child as an absolute path.
    args.push_back(program.data());
    for (size_t i = 1; i < argv.size(); ++i) {
        args.push_back(const_cast<char*>(argv[i].c_str()));
    }
    args.push_back(nullptr);

    pid_t pid = -1;
    auto spawn = [&] {
        if (usePath) {
            rc = posix_spawnp(&pid, program.c_str(), &setup.m_actions, &setup.m_attr, args.data(), environ);
        } else {
            rc = posix_spawn(&pid, program.c_str(), &setup.m_actions, &setup.m_attr, args.data(), environ);
        }
    };
    if (options.idlePriority) {
        // A child takes the nice value of the thread that creates it. Setting it
        // on the child after the spawn would let the program run its first
        // moments at normal priority, and lowering our own thread could not be
        // undone without privileges, so a short-lived thread of its own lowers
        // itself and starts the child.
        std::thread starter([&] {
            // gettid limits the change to this starter thread, and 19 is the weakest nice value. A
            // failure is only traced, and the child then starts at normal priority.
            if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19) != 0) {
                Trace("Process: cannot lower the priority: %s\n", std::strerror(errno));
            }
            spawn();
        });
        // Joining before rc is read makes the spawn result and pid written by the thread visible
        // here.
        starter.join();
    } else {
        spawn();
    }
    if (rc != 0) {
        SetError(error, "cannot start " + program + ": " + std::strerror(rc));
        return false;
    }
    m_pid = pid;
    m_ended = false;
    m_exitCode = 0;
    return true;
}

// Returns true once the child has ended, waiting for it when block is set. m_ended caches that, so
// later calls return true without calling waitpid again.
bool Process::Reap(bool block) {
    if (m_ended) {
        return true;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        return false;
    }
    m_ended = true;
    if (result < 0) {
        // Someone else reaped it (or children are auto-reaped): it has ended,
        // but its code is unknown.
        m_exitCode = 0;
        return true;
    }
    if (WIFEXITED(status)) {
        m_exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        // A child killed by a signal reports 128 plus the signal number; for example, SIGKILL (9)
        // gives 137.
        m_exitCode = 128u + static_cast<uint32_t>(WTERMSIG(status));
    }
    return true;
}

bool Process::GetExitCode(uint32_t* code) {
    if (!IsStarted()) {
        return false;
    }
    *code = Reap(false) ? m_exitCode : kStillActive;
    return true;
}

bool Process::Wait(uint32_t timeoutMs) {
    if (!IsStarted()) {
        return false;
    }
    if (Reap(false)) {
        return true;
    }
    if (timeoutMs == 0) {
        return false;
    }
    // The real clock on purpose: tests may stand in their own tick source.
    using Clock = std::chrono::steady_clock;
    // Every wait is measured against one deadline, so interrupted polls and short sleeps do not
    // stretch the total time.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto msLeft = [&deadline]() -> int64_t {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
#ifdef SYS_pidfd_open
    // A pidfd becomes readable when the process ends, so poll wakes at its end. When the call
    // fails, the fixed-step loop below is used instead.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (pidFd >= 0) {
        bool ended = false;
        for (;;) {
            const int64_t left = msLeft();
            if (left <= 0) {
                break;
            }
            pollfd entry{pidFd, POLLIN, 0};
            const int ready = poll(&entry, 1, static_cast<int>(left));
            if (ready > 0) {
                // The descriptor reported the end, so the blocking wait returns at once with the
                // status.
                ended = Reap(true);
                break;
            }
            if (ready < 0 && errno != EINTR) {
                break;
            }
        }
        close(pidFd);
        // A last non-blocking check catches a child that ended at the deadline or after a poll
        // error.
        return ended || Reap(false);
    }
#endif
    // Without process descriptors: look again every few milliseconds.
    for (;;) {
        const int64_t left = msLeft();
        if (left <= 0) {
            return Reap(false);
        }
        // Sleeps at most 5 ms per round, less when the deadline is nearer: 12 ms left gives sleeps
        // of 5, 5 and 2.
        usleep(static_cast<useconds_t>(left < 5 ? left : 5) * 1000);
        if (Reap(false)) {
            return true;
        }
    }
}

void Process::Terminate() {
    if (!IsStarted() || m_ended) {
        return;
    }
    // SIGKILL cannot be caught, so the blocking reap that follows returns once the child is gone
    // and records its status.
    kill(m_pid, SIGKILL);
    Reap(true);
}

void Process::Release() {
    // Forgets the child without reaping or killing it, after which the record can start another
    // process.
    m_pid = -1;
    m_ended = false;
    m_exitCode = 0;
}

} // namespace vt2
