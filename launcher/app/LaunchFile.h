#pragma once

// The launch file: a short key=value text file that a web page hands the
// launcher (the browser saves it and passes its path as the argument).
//
// It is read line by line, at most kMaxLaunchLine characters at a time: a
// longer line goes on as the next line, as a C line reader with a 256-byte
// buffer sees it. Each line is cut at '=' and at the line end into pieces,
// empty pieces skipped; the first piece is the key, the second the value, so a
// value stops at the next '=' and a line without a value is skipped. A zero
// byte ends the line's text. Keys are compared without regard to letter case,
// in their long or short form; unknown keys are skipped. A carriage return
// counts as a line end too, so a file written with CR LF line ends reads the
// same as one with LF.

#include <cstddef>
#include <string>
#include <string_view>

namespace vt2 {

inline constexpr size_t kMaxLaunchLine = 255;

struct LaunchValues {
    std::string updatePort;   // UPPORT, UP
    std::string fullGameName; // FULLGAMENAME, FGN: shown in the windows' texts
    std::string game;         // GAME, GM: the product code stem
    std::string gameCode;     // GAMECODE, GC: for the "/G%2s" forms
    std::string webSite;      // WEBSITE, WS
    bool vbProgram = false;   // EXETYPE, ET: the value "VB" sets it; no value clears it
    std::string bbsToUse;     // BBSTOUSE, BTU
    std::string arena;        // VTARENA
    std::string team;         // VTTEAM
    std::string gameFile;     // GAMEFILE, GF: the product program in its install directory
    std::string gameHost;     // GAMEHOST, GH
    std::string gamePort;     // GAMEPORT, GP
    std::string key;          // KEY, KY

    // The product code: the stem with "32" appended ("VTII" gives "VTII32").
    std::string ProductCode() const { return game + "32"; }
};

// Reads the launch file at path into *values (values of keys it does not
// name stay as they were). False when the file cannot be opened.
bool ReadLaunchFile(const std::string& path, LaunchValues* values);

// The same reading over text in memory.
void ParseLaunchText(std::string_view text, LaunchValues* values);

} // namespace vt2
