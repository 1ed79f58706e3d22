#pragma once

// vt2mp: the stand-in game client. It takes the two command lines the hub
// starts a game client with,
//
//     vt2mp host HOST port PORT city N key KEY      (a battle)
//     vt2mp script FILE                             (the training mission)
//
// shows a small "in battle" window (or nothing, headless), and when the battle
// ends leaves the out-file the hub relays to its server:
//
//     gamesout.cfg     USERMSG=Left the battle in city N
//                      SHUTDOWN=<how it ended>
//     GamesOut.cfg     PRIMARY_END_GAME=<script> <how it ended>
//
// "How it ended" is "left" (the Leave battle button), "closed" (the window was
// closed, or SIGINT/SIGTERM) or "time" (VT2MP_SECONDS ran out).
//
// Environment:
//   VT2_VIDEO=headless   no window (also when no display can be opened)
//   VT2MP_SECONDS        ends the battle after this many seconds (decimals
//                        allowed); headless runs default to 3 seconds, windowed
//                        ones run until the window is closed
//   VT2MP_FONT           the TrueType font for the window (default DejaVu Sans)
//   VT2MP_REPORT         a file to note the inherited descriptors, priority and
//                        working directory in, first thing at start
//
// Exit codes: 0 the out-file was written; 1 it could not be written; 2 the
// command line was not one of the two forms (a message on standard error says
// why, and no file is touched).

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vt2 {

struct GameClientArgs {
    bool training = false;
    std::string host;
    std::string port;
    int city = 0;
    std::string key;
    std::string script;
};

// The arguments after the program name. On failure, *error says what is wrong.
std::optional<GameClientArgs> ParseGameClientArgs(const std::vector<std::string>& args, std::string* error);

// "game.cfg" as the game reads it: upper-cased keys to values; empty when the
// file is missing.
std::map<std::string, std::string> ReadGameConfig(const std::string& path);

enum class BattleEnd { Left, Closed, Time };
const char* BattleEndWord(BattleEnd end);

// The out-file name for the run and its lines.
std::string OutFileName(const GameClientArgs& args);
std::string OutFileText(const GameClientArgs& args, BattleEnd end);

// Writes the out-file in the current directory (through a temporary file, so
// the hub never reads half of one). False on failure.
bool WriteOutFile(const GameClientArgs& args, BattleEnd end, std::string* error);

// SIGINT and SIGTERM end the battle like closing the window; installed first
// thing, so that a signal at any moment still leaves an out-file.
void InstallStopHandlers();
bool StopRequested();

// The battle itself: a window, or a headless wait. seconds < 0 means no limit.
BattleEnd RunBattleWindow(const GameClientArgs& args, const std::map<std::string, std::string>& config,
                          double seconds, bool* windowOpened);
BattleEnd RunBattleHeadless(double seconds);

} // namespace vt2
