/*
 * Works out the player's game directory from XDG_DATA_HOME, then HOME, then the password database,
 * and returns an empty path when none of them gives an absolute home. EnterGameDirectory creates
 * that path one component at a time and makes it the working directory. GameFilePath then chooses
 * between a file there and a shipped copy of the same name. GameFilePath tests names relative to
 * the working directory, so it looks in the game directory only after EnterGameDirectory has
 * entered it.
 */
#include "hub/core/GameDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt2 {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string GameDirectoryPath() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return std::string(data) + "/corvane/vt2";
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        home = entry->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.local/share/corvane/vt2";
}

bool EnterGameDirectory(const std::string& path, std::string* error) {
    if (path.empty() || path[0] != '/') {
        *error = "no home directory to keep the game directory in";
        return false;
    }
    // Each pass creates one longer prefix. For "/a/b" it tries "/a", then "/a/b" with slash at
    // npos, and leaves after that last pass. A prefix that already exists (EEXIST) is passed over,
    // so a second start finds everything in place.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    if (::chdir(path.c_str()) != 0) {
        *error = "cannot enter " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string GameFilePath(const std::string& name, const std::string& sharedDirectory) {
    // A name present in the working directory wins. With no shared directory the name is returned
    // unchanged.
    if (sharedDirectory.empty() || IsRegularFile(name)) {
        return name;
    }
    const std::string shipped = sharedDirectory + "/" + name;
    return IsRegularFile(shipped) ? shipped : name;
}

} // namespace vt2
