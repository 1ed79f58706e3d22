#pragma once

// "game.cfg": the game client's graphics, control and sound settings, one
// "Key value" line each, kept by the hub's options and read by the client.
//
// Reading takes lines of at most 255 bytes (the rest of a longer line is
// dropped) and cuts each at its first CR or LF; empty lines are skipped. The
// key is the text before the first blank, '=' or LF; the value starts at the
// first character after it that is none of those. Keys are compared in upper
// case, unknown keys are ignored, and when a key repeats the last line wins.
// Booleans and numbers are read as decimal numbers (an optional sign and the
// leading digits; no digits read as 0; held to the 32-bit range), a boolean
// being true when its number is not 0.
//
// Writing puts out every setting, one line each in a fixed order, whatever
// the old file held: unknown lines are dropped and missing keys get their
// values from memory (the defaults when they were never read). The new file
// is written beside the old one under a temporary name, flushed to disk and
// renamed over it, so a failed or interrupted write leaves the old file whole.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vt2 {

inline constexpr char kGameConfigFile[] = "game.cfg";
// The longest line a reader takes; the writer keeps every line shorter.
inline constexpr size_t kGameConfigLineMax = 255;

struct GameSettings {
    bool autoHeadTracking = false;
    bool hiresTextures = false;
    bool fog = true;
    bool eightBitTextures = false;
    bool dynamicLighting = true;
    bool skyDome = true;
    bool direct3D = true;
    bool filter = true;
    bool glow = true;
    bool detailMap = true;
    bool infoBox = true;
    bool directSound = false;
    bool musicOn = true;
    int32_t musicVolume = 127;
    bool soundEffectsOn = true;
    int32_t soundEffectsVolume = 127;
    bool hubSoundEffectsOn = true;
    int32_t chipSet = 0;
    int32_t device = -1;
    int32_t mode = 2;
    int32_t joyMode = 0;
    int32_t joyZTwist = 0;
    int32_t joyTurnRev = 0;
    int32_t difficulty = 3;
    int32_t jungleCanopy = 1;
    std::string videoCard;
    bool mouseEnable = false;
    bool mouseReverseY = false;
    int32_t mouseSensitivityX = 5;
    int32_t mouseSensitivityY = 5;
    int32_t mouseControlMode = 3;
    int32_t keyboardThrottleMode = 0;
    int32_t notchedHeadTurning = 0;
    bool joyPantherXL = false;
    bool hubWindowed = false;

    friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

// The mouse control modes the game knows; the arcade mode without physics
// only works in single play, so a file holding it is moved on to the next.
enum MouseControlMode : int32_t {
    kMouseSimulationChassis = 0,
    kMouseSimulationAbsolute = 1,
    kMouseArcadeNoPhysics = 2,
    kMouseArcadeTurnLimits = 3,
};

// Splits one line (already cut at its line end) into key and value by the
// rule above; both are empty for an empty line. The card database and the
// help file split their lines the same way.
void SplitConfigLine(std::string_view line, std::string_view* key, std::string_view* value);
// A value read as a decimal number.
int32_t ConfigNumber(std::string_view value);

// Applies one key and value to the settings (key in any case); false for a
// key the settings do not know.
bool ApplyConfigValue(GameSettings& settings, std::string_view key, std::string_view value);
// Reads the lines of a whole file's text into the settings.
void ParseGameConfig(std::string_view text, GameSettings& settings);
// Reads a file into the settings; false (settings untouched) when it cannot
// be opened for reading.
bool ReadGameConfig(const std::string& path, GameSettings& settings);

// The file's text: every line in its fixed order.
std::string FormatGameConfig(const GameSettings& settings);

// How the bytes reach the disk: write(2) by default; tests put a failing one
// in its place.
using FileWriteCall = std::function<ssize_t(int fd, const void* data, size_t size)>;

// Replaces the file at path with the text, by way of a temporary file in the
// same directory that is flushed and renamed into place. False when the file
// cannot be written: an existing file that is not writable, a directory that
// refuses new files, a write that fails (a full disk) or a failed flush or
// rename. The old file is then untouched and no temporary file is left.
bool ReplaceFileText(const std::string& path, std::string_view text, const FileWriteCall& write = {});

// FormatGameConfig written with ReplaceFileText.
bool WriteGameConfig(const std::string& path, const GameSettings& settings, const FileWriteCall& write = {});

} // namespace vt2
