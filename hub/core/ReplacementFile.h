#pragma once

// A new version of a file in the game directory, written under a temporary
// name beside it and put in place in one step. Until Commit the old file (if
// any) stays as it was and nothing else sees the new bytes; a file that is
// given up (Discard, or destruction without Commit) leaves no trace. Readers
// of the game directory never meet a half-written file under a real name.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt2 {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&& other) noexcept;

    // Starts a replacement for target, a plain file name in the working
    // directory (see IsPlainFileName). False when the name is not plain or
    // the temporary file cannot be made; the object stays closed then.
    bool Open(const std::string& target);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Target() const { return m_target; }

    // Appends the bytes; false on a short write (the replacement is then
    // spoiled: Commit will refuse it).
    bool Write(const void* data, size_t size);
    // Puts the new bytes under the target's name. False when nothing is open,
    // a write failed, or the file cannot be closed or renamed (the temporary
    // file is removed then).
    bool Commit();
    // Removes the temporary file; the target is untouched.
    void Discard();

private:
    int m_fd = -1;
    bool m_failed = false;
    std::string m_target;
    std::string m_temporary;
};

} // namespace vt2
