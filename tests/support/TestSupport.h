#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vt2::test {

// A fresh directory under the system's temporary folder, removed with everything
// in it when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Changes the working directory for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path m_previous;
};

// Sets (or with nullopt unsets) an environment variable and restores the old
// value when it goes out of scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        Apply(value);
    }
    ~ScopedEnv() { Apply(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    std::string m_name;
    std::optional<std::string> m_old;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);
// The lines of a text file, without their line ends (none when it cannot be read).
std::vector<std::string> ReadLines(const std::string& path);

// Polls the condition every few milliseconds until it holds; false when it
// still does not after timeoutMs (a bound against hanging, not a timing check).
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000);

// Deterministic pseudo-random bytes for fixtures.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed);

// Where the build keeps programs (slbtool, vt2hubd, ...) and generated data.
std::string BinDir();
std::string BuildDir();
std::string SourceDir();

// Runs a program (argv[0] is a path) without a shell and returns its exit
// status (-1 if it could not be started or did not exit normally).
// Standard output and error are captured into *output when given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

} // namespace vt2::test
