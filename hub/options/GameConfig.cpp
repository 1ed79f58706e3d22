#include "hub/options/GameConfig.h"

#include "platform/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <variant>

namespace vt2 {

namespace {

// The written line "FullScreen 1" stands for no setting: the game always runs
// full screen.
struct FullScreenLine {};

using Field =
    std::variant<bool GameSettings::*, int32_t GameSettings::*, std::string GameSettings::*, FullScreenLine>;

struct Entry {
    const char* name; // as written; read without regard to case
    Field field;
    bool read = true;
};

// Every line of the file, in the order it is written.
const Entry kEntries[] = {
    {"AutoHeadTracking", &GameSettings::autoHeadTracking},
    {"HiresTextures", &GameSettings::hiresTextures},
    {"Fog", &GameSettings::fog},
    {"8bitTextures", &GameSettings::eightBitTextures},
    {"DynamicLighting", &GameSettings::dynamicLighting},
    {"SkyDome", &GameSettings::skyDome},
    {"Direct3D", &GameSettings::direct3D},
    {"Filter", &GameSettings::filter},
    {"Glow", &GameSettings::glow},
    {"DetailMap", &GameSettings::detailMap},
    {"InfoBox", &GameSettings::infoBox},
    {"DirectSound", &GameSettings::directSound},
    {"MusicOn", &GameSettings::musicOn},
    {"MusicVolume", &GameSettings::musicVolume},
    {"SoundEffectsOn", &GameSettings::soundEffectsOn},
    {"SoundEffectsVolume", &GameSettings::soundEffectsVolume},
    {"HubSoundEffectsOn", &GameSettings::hubSoundEffectsOn},
    {"FullScreen", FullScreenLine{}, false},
    // Read back as well, so that a save that never chose a card keeps the
    // card's chip set rather than putting 0 in its place.
    {"ChipSet", &GameSettings::chipSet},
    {"Device", &GameSettings::device},
    {"Mode", &GameSettings::mode},
    {"JoyMode", &GameSettings::joyMode},
    {"Joy_ZTwist", &GameSettings::joyZTwist},
    {"Joy_TurnRev", &GameSettings::joyTurnRev},
    {"Difficulty", &GameSettings::difficulty},
    {"JungleCanopy", &GameSettings::jungleCanopy},
    {"VideoCard", &GameSettings::videoCard},
    {"Mouse_Enable", &GameSettings::mouseEnable},
    {"Mouse_ReverseY", &GameSettings::mouseReverseY},
    {"Mouse_Sensitivity_X", &GameSettings::mouseSensitivityX},
    {"Mouse_Sensitivity_Y", &GameSettings::mouseSensitivityY},
    {"Mouse_ControlMode", &GameSettings::mouseControlMode},
    {"Keyboard_ThrottleMode", &GameSettings::keyboardThrottleMode},
    {"NotchedHeadTurning", &GameSettings::notchedHeadTurning},
    {"joy_PantherXL", &GameSettings::joyPantherXL},
    {"Hub_Windowed", &GameSettings::hubWindowed},
};

bool IsSeparator(char c) {
    return c == ' ' || c == '=' || c == '\n';
}

// A physical line's content as a reader sees it: at most kGameConfigLineMax
// bytes, ended at the first CR, LF or zero byte.
std::string_view LineContent(std::string_view line) {
    line = line.substr(0, kGameConfigLineMax);
    const size_t end = line.find_first_of(std::string_view("\r\n\0", 3));
    return end == std::string_view::npos ? line : line.substr(0, end);
}

void ApplyLine(GameSettings& settings, std::string_view line) {
    line = LineContent(line);
    if (line.empty()) {
        return;
    }
    std::string_view key, value;
    SplitConfigLine(line, &key, &value);
    ApplyConfigValue(settings, key, value);
}

// A card name as it will read back: on one line, without the separators a
// reader would skip, and short enough for the line to be read whole.
std::string WritableText(const std::string& text, size_t room) {
    std::string_view view = text;
    view = view.substr(0, view.find_first_of(std::string_view("\r\n\0", 3)));
    while (!view.empty() && IsSeparator(view.front())) {
        view.remove_prefix(1);
    }
    return std::string(view.substr(0, room));
}

} // namespace

void SplitConfigLine(std::string_view line, std::string_view* key, std::string_view* value) {
    size_t end = 0;
    while (end < line.size() && !IsSeparator(line[end])) {
        ++end;
    }
    *key = line.substr(0, end);
    size_t start = end;
    while (start < line.size() && IsSeparator(line[start])) {
        ++start;
    }
    *value = line.substr(start);
}

int32_t ConfigNumber(std::string_view value) {
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        negative = value[i] == '-';
        ++i;
    }
    // Held to the 32-bit range: a longer run of digits stays at the limit.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = std::min(magnitude * 10 + (value[i] - '0'), kLimit);
    }
    const int64_t number = negative ? -magnitude : std::min<int64_t>(magnitude, kLimit - 1);
    return static_cast<int32_t>(number);
}

bool ApplyConfigValue(GameSettings& settings, std::string_view key, std::string_view value) {
    for (const Entry& entry : kEntries) {
        if (!entry.read || !EqualsNoCase(key, entry.name)) {
            continue;
        }
        if (const auto* flag = std::get_if<bool GameSettings::*>(&entry.field)) {
            settings.*(*flag) = ConfigNumber(value) != 0;
        } else if (const auto* number = std::get_if<int32_t GameSettings::*>(&entry.field)) {
            settings.*(*number) = ConfigNumber(value);
        } else if (const auto* text = std::get_if<std::string GameSettings::*>(&entry.field)) {
            settings.*(*text) = std::string(value);
        }
        return true;
    }
    return false;
}

void ParseGameConfig(std::string_view text, GameSettings& settings) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        ApplyLine(settings, text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

bool ReadGameConfig(const std::string& path, GameSettings& settings) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    // Line by line, keeping only what a line may hold: a file of any size
    // costs one line of memory.
    std::string line;
    bool more = true;
    while (more) {
        line.clear();
        int c;
        while ((c = std::getc(file)) != EOF && c != '\n') {
            if (line.size() < kGameConfigLineMax) {
                line.push_back(static_cast<char>(c));
            }
        }
        more = c != EOF;
        ApplyLine(settings, line);
    }
    std::fclose(file);
    return true;
}

std::string FormatGameConfig(const GameSettings& settings) {
    std::string text;
    for (const Entry& entry : kEntries) {
        std::string line = std::string(entry.name) + " ";
        if (const auto* flag = std::get_if<bool GameSettings::*>(&entry.field)) {
            line += settings.*(*flag) ? "1" : "0";
        } else if (const auto* number = std::get_if<int32_t GameSettings::*>(&entry.field)) {
            line += std::to_string(settings.*(*number));
        } else if (const auto* value = std::get_if<std::string GameSettings::*>(&entry.field)) {
            line += WritableText(settings.*(*value), kGameConfigLineMax - line.size());
        } else {
            line += "1";
        }
        text += line + "\n";
    }
    return text;
}

namespace {

// The directory part of a path ("" for a bare name) and the name.
std::string DirectoryPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a rename in the directory last through a crash.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool WriteAll(int fd, std::string_view text, const FileWriteCall& write) {
    while (!text.empty()) {
        const ssize_t n = write ? write(fd, text.data(), text.size()) : ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool ReplaceFileText(const std::string& path, std::string_view text, const FileWriteCall& write) {
    // A file the player made read-only stays as it is, as it would if it were
    // opened for writing in place.
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return false;
    }
    const std::string directory = DirectoryPart(path);
    std::string temporary = directory + "." + NamePart(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text, write) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncDirectory(directory);
    return true;
}

bool WriteGameConfig(const std::string& path, const GameSettings& settings, const FileWriteCall& write) {
    return ReplaceFileText(path, FormatGameConfig(settings), write);
}

} // namespace vt2
