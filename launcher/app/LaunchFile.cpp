#include "launcher/app/LaunchFile.h"

#include "platform/Text.h"

#include <cstdio>
#include <memory>

namespace vt2 {

namespace {

enum class Field {
    UpdatePort,
    FullGameName,
    Game,
    GameCode,
    WebSite,
    ExeType,
    BbsToUse,
    Arena,
    Team,
    GameFile,
    GameHost,
    GamePort,
    Key,
};

struct KeyName {
    const char* longName;
    const char* shortName; // null: the key has no short form
    Field field;
};

constexpr KeyName kKeys[] = {
    {"UPPORT", "UP", Field::UpdatePort},
    {"FULLGAMENAME", "FGN", Field::FullGameName},
    {"GAME", "GM", Field::Game},
    {"GAMECODE", "GC", Field::GameCode},
    {"WEBSITE", "WS", Field::WebSite},
    {"EXETYPE", "ET", Field::ExeType},
    {"BBSTOUSE", "BTU", Field::BbsToUse},
    {"VTARENA", nullptr, Field::Arena},
    {"VTTEAM", nullptr, Field::Team},
    {"GAMEFILE", "GF", Field::GameFile},
    {"GAMEHOST", "GH", Field::GameHost},
    {"GAMEPORT", "GP", Field::GamePort},
    {"KEY", "KY", Field::Key},
};

bool IsCut(char c) {
    return c == '=' || c == '\n' || c == '\r';
}

// The next piece of text at or after *pos: runs of cut characters are
// skipped, and the piece ends at the next one.
std::string_view NextPiece(std::string_view text, size_t* pos) {
    size_t start = *pos;
    while (start < text.size() && IsCut(text[start])) {
        ++start;
    }
    size_t end = start;
    while (end < text.size() && !IsCut(text[end])) {
        ++end;
    }
    *pos = end;
    return text.substr(start, end - start);
}

void Assign(Field field, std::string_view value, LaunchValues* v) {
    switch (field) {
    case Field::UpdatePort:
        v->updatePort = value;
        break;
    case Field::FullGameName:
        v->fullGameName = value;
        break;
    case Field::Game:
        v->game = value;
        break;
    case Field::GameCode:
        v->gameCode = value;
        break;
    case Field::WebSite:
        v->webSite = value;
        break;
    case Field::ExeType:
        if (value == "VB") {
            v->vbProgram = true;
        }
        break;
    case Field::BbsToUse:
        v->bbsToUse = value;
        break;
    case Field::Arena:
        v->arena = value;
        break;
    case Field::Team:
        v->team = value;
        break;
    case Field::GameFile:
        v->gameFile = value;
        break;
    case Field::GameHost:
        v->gameHost = value;
        break;
    case Field::GamePort:
        v->gamePort = value;
        break;
    case Field::Key:
        v->key = value;
        break;
    }
}

// One line as the line reader returned it (at most kMaxLaunchLine characters,
// the line feed included when it fitted).
void ParseLine(std::string_view line, LaunchValues* values) {
    // The line is a C string: nothing after a zero byte counts.
    if (const size_t zero = line.find('\0'); zero != std::string_view::npos) {
        line = line.substr(0, zero);
    }
    size_t pos = 0;
    const std::string_view key = NextPiece(line, &pos);
    const std::string_view value = NextPiece(line, &pos);
    if (key.empty() || value.empty()) {
        return;
    }
    for (const KeyName& k : kKeys) {
        if (EqualsNoCase(key, k.longName) || (k.shortName != nullptr && EqualsNoCase(key, k.shortName))) {
            Assign(k.field, value, values);
            return;
        }
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

void ParseLaunchText(std::string_view text, LaunchValues* values) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && end - pos < kMaxLaunchLine) {
            if (text[end++] == '\n') {
                break;
            }
        }
        ParseLine(text.substr(pos, end - pos), values);
        pos = end;
    }
}

bool ReadLaunchFile(const std::string& path, LaunchValues* values) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) {
        return false;
    }
    // The same pieces ParseLaunchText cuts: up to a line feed, or
    // kMaxLaunchLine characters. The count read is tracked by hand because the
    // text may hold zero bytes.
    char line[kMaxLaunchLine + 1];
    for (;;) {
        size_t length = 0;
        int c = 0;
        while (length < kMaxLaunchLine && (c = std::fgetc(file.get())) != EOF) {
            line[length++] = static_cast<char>(c);
            if (c == '\n') {
                break;
            }
        }
        if (length == 0) {
            break;
        }
        ParseLine(std::string_view(line, length), values);
    }
    return true;
}

} // namespace vt2
