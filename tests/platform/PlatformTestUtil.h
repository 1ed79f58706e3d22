/*
 * Parses the probe's report files: each "key=value" line becomes a map entry, and a key seen again
 * gets each later value appended after a '|', in file order.
 */
#pragma once

#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace vt2::test {

// "key=value" lines of a file, with repeated keys joined by '|'.
inline std::map<std::string, std::string> ReadKeyValues(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a value may itself contain '='; lines without any '=' are
        // skipped.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string& slot = values[line.substr(0, eq)];
        slot += (slot.empty() ? "" : "|") + line.substr(eq + 1);
    }
    return values;
}

} // namespace vt2::test
