/*
 * Copies the program path and command line into the object's own fixed buffers, then splits the
 * line in place by writing zero bytes where words end, so each word pointer points into those
 * buffers. JoinCommandLine goes the other way and rebuilds one line from argv words.
 */
#include "framework/CommandLine.h"

#include <algorithm>
#include <cstring>

namespace vt2 {

CommandLine::CommandLine(std::string_view programPath, std::string_view commandLine, int limit) {
    // Truncating to size - 1 leaves the zero-initialised last byte untouched, so both buffers stay
    // terminated.
    const size_t pathLength = std::min(programPath.size(), kPathBufferSize - 1);
    std::memcpy(m_path, programPath.data(), pathLength);
    const size_t lineLength = std::min(commandLine.size(), kLineBufferSize - 1);
    std::memcpy(m_line, commandLine.data(), lineLength);

    limit = std::max(limit, 2);
    m_argv.push_back(m_path);
    bool inQuotes = false;
    bool quoteInWord = false;
    char* word = nullptr;
    auto endWord = [&](char* at) {
        *at = '\0';
        m_argv.push_back(word);
        word = nullptr;
    };
    // The loop stops once limit - 1 slots are filled, keeping the last slot for the null; with the
    // default 20 that is the path plus 18 words.
    for (char* p = m_line; *p != '\0' && static_cast<int>(m_argv.size()) < limit - 1; ++p) {
        const char c = *p;
        if ((c == ' ' || c == '\t') && !inQuotes) {
            if (word != nullptr) {
                endWord(p);
            }
        } else if (c == '"') {
            if (word == nullptr) {
                inQuotes = !inQuotes; // opens (or closes) a quoted word; not part of it
            } else if (inQuotes && !quoteInWord) {
                inQuotes = false;
                endWord(p);
            } else if (!inQuotes) {
                inQuotes = true; // a quote inside a word: kept, and blanks join the word
                quoteInWord = true;
            } else {
                inQuotes = false; // its closing quote, kept as well
                quoteInWord = false;
            }
        } else if (word == nullptr) {
            word = p;
        }
    }
    if (word != nullptr && static_cast<int>(m_argv.size()) < limit - 1) {
        m_argv.push_back(word);
    }
    m_argv.push_back(nullptr);
}

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (!line.empty()) {
            line += ' ';
        }
        // A word with a blank but no quote is wrapped so it splits back as one word; a word
        // already holding a quote is appended as it is.
        if (word.find_first_of(" \t") != std::string_view::npos && word.find('"') == std::string_view::npos) {
            line += '"';
            line += word;
            line += '"';
        } else {
            line += word;
        }
    }
    return line;
}

} // namespace vt2
