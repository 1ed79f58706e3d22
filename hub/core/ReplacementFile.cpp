/*
 * Writes a file under a hidden temporary name in the working directory and gives it the target
 * name only when Commit renames it, so a failed or unfinished write leaves any existing target as
 * it was. Open picks the temporary name, and Write appends and remembers any failure. Commit
 * closes the file and then renames or removes it. Discard, also run by the destructor and at the
 * start of Open, drops whatever is unfinished.
 */
#include "hub/core/ReplacementFile.h"

#include "hub/core/HubApplication.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace vt2 {

namespace {

// Counts up across every ReplacementFile in the process; together with the process id it makes
// each temporary name new.
uint32_t g_serial = 0;

} // namespace

ReplacementFile::~ReplacementFile() {
    // An object destroyed without Commit removes its temporary file.
    Discard();
}

// The source's descriptor becomes -1, so its destructor does not close the file now owned here.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_failed(other.m_failed), m_target(std::move(other.m_target)),
      m_temporary(std::move(other.m_temporary)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
    if (this != &other) {
        // Any file this object already had is discarded before it takes over the other's.
        Discard();
        m_fd = std::exchange(other.m_fd, -1);
        m_failed = other.m_failed;
        m_target = std::move(other.m_target);
        m_temporary = std::move(other.m_temporary);
    }
    return *this;
}

bool ReplacementFile::Open(const std::string& target) {
    Discard();
    // The target must be a plain name, so the rename can only land in the working directory.
    if (!IsPlainFileName(target)) {
        errno = EINVAL;
        return false;
    }
    // A hidden name of our own in the same directory: the rename that puts it
    // in place cannot cross file systems, and no game file is named like it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".vt2-" + std::to_string(::getpid()) + "-" + std::to_string(++g_serial) + ".part";
        // O_EXCL makes an existing file with that name fail with EEXIST rather than be reused, and
        // the loop then tries the next serial.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_failed = false;
            m_target = target;
            m_temporary = name;
            return true;
        }
        // Any error other than a name clash ends the attempts, with errno left as the open call
        // set it.
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool ReplacementFile::Write(const void* data, size_t size) {
    if (m_fd < 0 || m_failed) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked; the loop advances by what it took until all are
        // written.
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write counts as failure here, which keeps the loop from spinning forever.
        if (n <= 0) {
            // The failure sticks: later writes are refused and Commit will remove the file.
            m_failed = true;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplacementFile::Commit() {
    if (m_fd < 0) {
        return false;
    }
    // Closing comes first because a close error can report data that was never written; that also
    // counts as failure.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    // The rename replaces an existing target in one step, and nothing is renamed after any
    // failure.
    if (m_failed || !closed || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void ReplacementFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    // Cleared, so a later Open starts without an earlier write failure.
    m_failed = false;
}

} // namespace vt2
