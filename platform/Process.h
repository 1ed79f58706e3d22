#pragma once

// Child processes started from a command line, watched by polling the exit code.
//
// Command lines keep the old form (a quoted program path, then words separated by
// blanks) because the hub and the launcher build them with printf-style formats.
// They are never handed to a shell: SplitCommandLine turns one into an argv array
// with the classic rules of that form, and the program is started with
// posix_spawn directly.
//
// Quoting rules of SplitCommandLine:
//   - words are separated by runs of blanks and tabs; leading and trailing
//     blanks make no words (so a line ending in a blank has no empty last word);
//   - the first word is the program: double quotes toggle a quoted stretch in
//     which blanks belong to the word, the quotes themselves are removed, and
//     backslashes are plain characters (a quoted path may end in one);
//   - in the other words a double quote toggles a quoted stretch in which blanks
//     are part of the word; "" inside a quoted stretch is one literal quote;
//   - 2n backslashes before a quote become n backslashes and the quote acts as
//     above; 2n+1 backslashes before a quote become n backslashes and a literal
//     quote; backslashes not followed by a quote are kept as they are;
//   - a quoted empty stretch ("") makes an empty word.
// QuoteCommandLineArgument produces a word that splits back to the given text.

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vt2 {

// The exit code reported while a process still runs (the old "still active").
// A real exit status never has this value: it is at most 255 here.
inline constexpr uint32_t kStillActive = 259;

std::vector<std::string> SplitCommandLine(std::string_view commandLine);
std::string QuoteCommandLineArgument(std::string_view argument);

struct ProcessOptions {
    // The child's current directory; empty keeps the parent's.
    std::string workingDirectory;
    // Lowest scheduling priority (nice 19, from its first instruction), for a
    // program that should only use what the rest of the desktop leaves over.
    bool idlePriority = false;
    // A child in its own process group, so that a terminal's Ctrl+C aimed at the
    // parent does not reach it.
    bool newProcessGroup = false;
    // false: the program is a path; a relative one is taken from the parent's
    // current directory (not the child's working directory). true: a program
    // name without '/' is looked up in PATH.
    bool searchPath = false;
};

// One started child. Not copyable; destroying the object does not stop the
// child (like closing a process handle): a child still running then is left
// alone and reaped by the system when this process ends.
class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the program named by the first word of the command line with all
    // words as its arguments. The child gets this process's environment, its
    // standard input, output and error, and no other open descriptor. False
    // (with a reason in *error when given) if the line is empty or the program
    // cannot be started; an object that already holds a process refuses.
    bool Start(std::string_view commandLine, const ProcessOptions& options, std::string* error = nullptr);
    bool Start(const std::vector<std::string>& argv, const ProcessOptions& options,
               std::string* error = nullptr);

    bool IsStarted() const { return m_pid > 0; }
    pid_t Id() const { return m_pid; }

    // kStillActive while the child runs; once it has ended, its exit status, or
    // 128 + the signal number when a signal ended it (the code is kept, so later
    // calls give the same answer). False when no process was started.
    bool GetExitCode(uint32_t* code);

    // Waits up to timeoutMs for the child to end (0 only looks). True when it
    // has ended (also when it had ended before).
    bool Wait(uint32_t timeoutMs);

    // Kills the child (SIGKILL) and waits for it. For clean-up on error paths.
    void Terminate();

    // Forgets the child without waiting for it.
    void Release();

private:
    bool Reap(bool block);

    pid_t m_pid = -1;
    bool m_ended = false;
    uint32_t m_exitCode = 0;
};

} // namespace vt2
