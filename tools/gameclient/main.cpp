#include "tools/gameclient/GameClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double kHeadlessDefaultSeconds = 3.0;

// VT2MP_SECONDS, or -1 when it is not set (or not a number, which is reported).
double BattleSeconds() {
    const char* text = std::getenv("VT2MP_SECONDS");
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || !(value >= 0) || value > 86400.0 * 365) {
        std::fprintf(stderr, "vt2mp: ignoring VT2MP_SECONDS='%s' (not a number of seconds)\n", text);
        return -1;
    }
    return value;
}

// VT2MP_REPORT=FILE notes what the program was started with, before it opens
// anything of its own: its open descriptors, its scheduling priority and its
// working directory (one "fds ...", "nice N" and "cwd PATH" line). The hub's
// tests read it to check how the hub starts a game client.
void WriteStartReport() {
    const char* path = std::getenv("VT2MP_REPORT");
    if (path == nullptr || *path == '\0') {
        return;
    }
    std::string fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
        std::vector<int> open;
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(dir)) {
                open.push_back(std::atoi(entry->d_name));
            }
        }
        closedir(dir);
        std::sort(open.begin(), open.end());
        for (int fd : open) {
            fds += " " + std::to_string(fd);
        }
    }
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    char cwd[4096] = "";
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        cwd[0] = '\0';
    }
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "fds%s\nnice %d\ncwd %s\n", fds.c_str(), nice, cwd);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace vt2;
    WriteStartReport();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<GameClientArgs> parsed = ParseGameClientArgs(args, &error);
    if (!parsed) {
        std::fprintf(stderr,
                     "vt2mp: unusable command line: %s\n"
                     "usage: vt2mp host HOST port PORT city N key KEY\n"
                     "       vt2mp script FILE\n",
                     error.c_str());
        return 2;
    }

    InstallStopHandlers();
    // A file left by an earlier game must not be taken for this game's result
    // if this one ends without writing.
    if (std::remove(OutFileName(*parsed).c_str()) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "vt2mp: cannot remove the old %s: %s\n", OutFileName(*parsed).c_str(),
                     std::strerror(errno));
    }
    const auto config = ReadGameConfig("game.cfg");

    const double seconds = BattleSeconds();
    const char* video = std::getenv("VT2_VIDEO");
    bool headless = video != nullptr && std::strcmp(video, "headless") == 0;
    BattleEnd end = BattleEnd::Closed;
    if (!headless) {
        bool opened = false;
        end = RunBattleWindow(*parsed, config, seconds, &opened);
        headless = !opened;
    }
    if (headless) {
        end = RunBattleHeadless(seconds >= 0 ? seconds : kHeadlessDefaultSeconds);
    }

    if (!WriteOutFile(*parsed, end, &error)) {
        std::fprintf(stderr, "vt2mp: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
