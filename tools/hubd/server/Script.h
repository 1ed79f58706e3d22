#pragma once

// Scenario scripts: a test plays the server's side of a conversation line by
// line against the first client that connects.
//
//   # comment
//   timeout 3000           time-out for the following expects (ms, default 5000)
//   expect V<TAB>47        wait for a line with these fields; * matches any one
//                          field, a last ** any number of further fields; lines
//                          that do not match are skipped
//   send V<TAB>47          send a line
//   sleep 200              wait (ms)
//   close                  close the connection
//
// The command and its first field are separated by one blank or TAB, the
// fields by TABs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt2::hubd {

struct ScriptStep {
    enum class Kind { Expect, Send, Sleep, Close, Timeout };
    Kind kind = Kind::Send;
    std::vector<std::string> fields;
    uint32_t ms = 0;
    int line = 0;
};

bool ParseScript(std::string_view text, std::vector<ScriptStep>* steps, std::string* error);
bool MatchesPattern(const std::vector<std::string>& pattern, const std::vector<std::string>& fields);

} // namespace vt2::hubd
