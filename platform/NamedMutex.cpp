/*
 * Implements the named lock as an exclusive, non-blocking flock on a per-name file. Create
 * validates the name, builds the path, opens and locks the file and keeps the descriptor. Release
 * or the destructor then unlocks and closes it.
 */
#include "platform/NamedMutex.h"

#include "platform/Trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt2 {

namespace {

// The allowed characters and the leading-dot rule keep the name to one path component, so it
// cannot name a directory or leave the lock directory.
bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string NamedMutex::LockFilePath(std::string_view name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    // The runtime directory is used only when it is an absolute path to an existing directory;
    // otherwise the /tmp form below applies.
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) {
        return std::string(runtime) + "/vt2-" + std::string(name) + ".lock";
    }
    // /tmp is shared by every user: the user id keeps one user's lock from
    // blocking another's program.
    return "/tmp/vt2-" + std::to_string(getuid()) + "-" + std::string(name) + ".lock";
}

NamedMutex::~NamedMutex() {
    Release();
}

NamedMutexStatus NamedMutex::Create(std::string_view name) {
    Release();
    if (!IsValidName(name)) {
        Trace("NamedMutex: invalid name '%.*s'\n", static_cast<int>(name.size()), name.data());
        return NamedMutexStatus::Failed;
    }
    const std::string path = LockFilePath(name);
    // O_NOFOLLOW: in a shared /tmp a planted symbolic link must not make us
    // create or lock some other file.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Trace("NamedMutex: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return NamedMutexStatus::Failed;
    }
    int rc;
    do {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting. An
        // interrupted call is retried.
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is saved before close, which may overwrite it, so the status and the message
        // report the flock failure.
        const int why = errno;
        close(fd);
        if (why == EWOULDBLOCK) {
            return NamedMutexStatus::AlreadyExists;
        }
        Trace("NamedMutex: cannot lock %s: %s\n", path.c_str(), std::strerror(why));
        return NamedMutexStatus::Failed;
    }
    m_fd = fd;
    return NamedMutexStatus::Created;
}

void NamedMutex::Release() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
        m_fd = -1;
    }
}

} // namespace vt2
