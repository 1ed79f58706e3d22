#pragma once

// A machine-wide named lock for "only one of these programs at a time".
//
// It is an flock on a lock file in the user's runtime directory
// ($XDG_RUNTIME_DIR, or /tmp with the user id in the file name when that is not
// set). The system drops the lock when its holder ends in any way, so a crashed
// holder never blocks the next start. The lock file itself stays; removing it
// would let two programs lock two different files of the same name.

#include <string>
#include <string_view>

namespace vt2 {

enum class NamedMutexStatus {
    Created,       // this object now holds the lock
    AlreadyExists, // another holder (any process, or another object here) has it
    Failed,        // bad name, or the lock file cannot be made
};

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Names are plain words: not empty, at most 100 bytes of letters, digits,
    // '-', '_' and '.', and not starting with '.'. The lock is not inherited by
    // child processes.
    NamedMutexStatus Create(std::string_view name);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // Where the lock file for a name lives (for messages and tests).
    static std::string LockFilePath(std::string_view name);

private:
    int m_fd = -1;
};

} // namespace vt2
