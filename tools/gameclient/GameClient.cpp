/*
 * Turns the client's command-line words into GameClientArgs, reads key=value config files, writes
 * the out file that reports how a battle ended, and runs a battle without a window until a time
 * limit or a stop signal. WriteOutFile takes its name and text from OutFileName and OutFileText,
 * both driven by the same args. InstallStopHandlers must run before a battle for SIGINT or SIGTERM
 * to end RunBattleHeadless and the window loop, which both poll StopRequested.
 */
#include "tools/gameclient/GameClient.h"

#include "platform/Text.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vt2 {

namespace {

// Accepts an optional '-' followed by digits only, with no '+' or spaces; leading zeros are
// allowed, so "0080" gives 80. The 12-character cap keeps the value below 10^12, far from
// overflowing long long. *value is left unchanged on failure.
bool ParseDecimal(const std::string& text, long long low, long long high, long long* value) {
    if (text.empty() || text.size() > 12) {
        return false;
    }
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    long long result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        result = result * 10 + (text[i] - '0');
    }
    if (text[0] == '-') {
        result = -result;
    }
    if (result < low || result > high) {
        return false;
    }
    *value = result;
    return true;
}

// Returns false so callers can return it directly; error may be null.
bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

} // namespace

std::optional<GameClientArgs> ParseGameClientArgs(const std::vector<std::string>& args, std::string* error) {
    GameClientArgs result;
    // The training form is exactly two words: "script" and a non-empty file name.
    if (!args.empty() && args[0] == "script") {
        if (args.size() != 2 || args[1].empty()) {
            Fail(error, "the training form is: script FILE");
            return std::nullopt;
        }
        result.training = true;
        result.script = args[1];
        return result;
    }
    static const char* const kWords[] = {"host", "port", "city", "key"};
    if (args.size() != 8) {
        Fail(error, "expected: host HOST port PORT city N key KEY, or: script FILE");
        return std::nullopt;
    }
    // Keywords must come in this fixed order, each followed by its value; a misplaced one is
    // reported by its 1-based position, e.g. "expected 'city' as word 5".
    for (size_t i = 0; i < 4; ++i) {
        if (args[2 * i] != kWords[i]) {
            Fail(error, std::string("expected '") + kWords[i] + "' as word " + std::to_string(2 * i + 1) +
                            ", found '" + args[2 * i] + "'");
            return std::nullopt;
        }
        if (args[2 * i + 1].empty()) {
            Fail(error, std::string("empty value for '") + kWords[i] + "'");
            return std::nullopt;
        }
    }
    long long number = 0;
    if (!ParseDecimal(args[3], 1, 65535, &number)) {
        Fail(error, "port '" + args[3] + "' is not a number from 1 to 65535");
        return std::nullopt;
    }
    // The city only has to fit an int, negatives included, while the port stays stored as text and
    // is parsed only to check its range.
    if (!ParseDecimal(args[5], INT_MIN, INT_MAX, &number)) {
        Fail(error, "city '" + args[5] + "' is not a whole number");
        return std::nullopt;
    }
    result.host = args[1];
    result.port = args[3];
    result.city = static_cast<int>(number);
    result.key = args[7];
    return result;
}

std::map<std::string, std::string> ReadGameConfig(const std::string& path) {
    std::map<std::string, std::string> config;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return config;
    }
    // Lines are read in pieces of at most 255 bytes, as the game does; a longer
    // line simply becomes several.
    char buffer[256];
    int lines = 0;
    while (std::fgets(buffer, sizeof buffer, file) != nullptr && ++lines <= 10000) {
        std::string line(buffer);
        const size_t cut = line.find_first_of("\r\n");
        if (cut != std::string::npos) {
            line.resize(cut);
        }
        if (line.empty()) {
            continue;
        }
        // The key ends at the first space or '=', and the value starts after the run of both:
        // "difficulty = hard" gives DIFFICULTY and "hard". A later duplicate key replaces an
        // earlier one, and a line starting with a space or '=' has an empty key and is skipped.
        const size_t keyEnd = line.find_first_of(" =");
        std::string key = line.substr(0, keyEnd);
        std::string value;
        if (keyEnd != std::string::npos) {
            const size_t valueStart = line.find_first_not_of(" =", keyEnd);
            if (valueStart != std::string::npos) {
                value = line.substr(valueStart);
            }
        }
        if (!key.empty()) {
            config[ToUpperAscii(key)] = value;
        }
    }
    std::fclose(file);
    return config;
}

const char* BattleEndWord(BattleEnd end) {
    switch (end) {
    case BattleEnd::Left:
        return "left";
    case BattleEnd::Closed:
        return "closed";
    case BattleEnd::Time:
        return "time";
    }
    // Reached only for a value outside the three enumerators.
    return "closed";
}

std::string OutFileName(const GameClientArgs& args) {
    return args.training ? "GamesOut.cfg" : "gamesout.cfg";
}

std::string OutFileText(const GameClientArgs& args, BattleEnd end) {
    if (args.training) {
        return "PRIMARY_END_GAME=" + args.script + " " + BattleEndWord(end) + "\n";
    }
    return "USERMSG=Left the battle in city " + std::to_string(args.city) +
           "\nSHUTDOWN=" + BattleEndWord(end) + "\n";
}

// Writes NAME.tmp and renames it over NAME, so the out file appears whole or not at all; on any
// failure the temporary file is removed.
bool WriteOutFile(const GameClientArgs& args, BattleEnd end, std::string* error) {
    const std::string name = OutFileName(args);
    const std::string temp = name + ".tmp";
    const std::string text = OutFileText(args, end);
    std::FILE* file = std::fopen(temp.c_str(), "w");
    if (file == nullptr) {
        return Fail(error, "cannot create " + temp + ": " + std::strerror(errno));
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp.c_str(), name.c_str()) != 0) {
        // errno is saved before remove, which may change it.
        const int why = errno;
        std::remove(temp.c_str());
        return Fail(error, "cannot write " + name + ": " + std::strerror(why));
    }
    return true;
}

namespace {
volatile std::sig_atomic_t g_stopSignal = 0;
// Only sets a sig_atomic_t flag, which a signal handler can write without risk to other code; the
// battle loops poll it.
void OnStopSignal(int) {
    g_stopSignal = 1;
}
} // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() {
    return g_stopSignal != 0;
}

// A negative seconds value means no limit. Sleeps in slices of at most 50 ms so a stop signal is
// seen quickly; with seconds = 0.12 it sleeps about 50, 50 and 20 ms, then returns Time.
BattleEnd RunBattleHeadless(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    while (!StopRequested()) {
        double left = 0.05;
        if (seconds >= 0) {
            left = seconds - std::chrono::duration<double>(Clock::now() - start).count();
            if (left <= 0) {
                return BattleEnd::Time;
            }
        }
        usleep(static_cast<useconds_t>((left < 0.05 ? left : 0.05) * 1e6));
    }
    return BattleEnd::Closed;
}

} // namespace vt2
