#pragma once

// Splitting a raw command line into words, the way the program has always
// done it: a program path of at most 259 characters and a command line of at
// most 511, quotes grouping words, and at most 18 words seen (the rest is
// ignored). The words point into buffers the object owns, so it cannot be
// copied.
//
// Quotes: a double quote before a word starts a quoted word, which ends at the
// next double quote (neither quote is part of it), so "a b" gives a b. A
// double quote inside an unquoted word keeps its quotes and makes the blanks
// up to the next double quote part of the word: /T="a b" gives /T="a b".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class CommandLine {
public:
    static constexpr size_t kPathBufferSize = 260;
    static constexpr size_t kLineBufferSize = 512;
    // Slots of the argument array, counting the program path and the final null.
    static constexpr int kDefaultLimit = 20;

    CommandLine(std::string_view programPath, std::string_view commandLine, int limit = kDefaultLimit);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int Argc() const { return static_cast<int>(m_argv.size()) - 1; }
    // Null-terminated, argument 0 the program path.
    char** Argv() { return m_argv.data(); }

private:
    char m_path[kPathBufferSize] = {};
    char m_line[kLineBufferSize] = {};
    std::vector<char*> m_argv;
};

// The command line a process started with argv (without argv[0]) would have
// had: words joined by spaces, a word holding a blank wrapped in quotes.
std::string JoinCommandLine(int argc, const char* const* argv);

} // namespace vt2
