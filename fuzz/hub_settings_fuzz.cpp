// The hub's own settings as it reads them at start: the command line a web
// page or a shortcut handed it, "mphost.dat" and "vt2h.cfg" in its working
// directory, all of them damaged in any way. Whatever the two files give
// must be one line's text: no line feed or NUL inside, no line end after. (The command line's
// words are taken as the system hands them over; the launcher, which starts
// the hub, never passes one with a line end.)
//
// Input: the command line, "mphost.dat" and "vt2h.cfg", separated by 0xFF
// bytes (missing parts are missing files).

#include "framework/CommandLine.h"
#include "hub/core/HubApplication.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

std::filesystem::path g_dir;
int g_home = -1;

void Put(const char* name, std::string_view bytes, bool present) {
    std::remove(name);
    if (!present) {
        return;
    }
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::abort();
    }
    std::fclose(f);
}

void CheckValue(const std::string& value) {
    if (value.find_first_of(std::string_view("\n\0", 2)) != std::string::npos ||
        (!value.empty() && value.back() == '\r')) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vt2fuzz-settings-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    g_dir = pattern;
    g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    setenv("VT2_REGISTRY", (g_dir / "registry").c_str(), 1);
    vt2::SetMessageBoxHandler([](const std::string&, const std::string&, vt2::MessageBoxButtons) {
        return vt2::MessageBoxResult::Ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    bool present[3] = {false, false, false};
    size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        const size_t end = std::min(text.find('\xFF', start), text.size());
        parts[i] = text.substr(start, end - start);
        present[i] = true;
        start = end + 1;
    }
    if (::chdir(g_dir.c_str()) != 0) {
        std::abort();
    }
    Put("mphost.dat", parts[1], present[1]);
    Put("vt2h.cfg", parts[2], present[2]);
    {
        vt2::CommandLine commandLine("vt2h", parts[0]);
        vt2::HubApplication hub;
        hub.ReadOptionFile("mphost.dat");
        for (const std::string* value : {&hub.Host(), &hub.Port(), &hub.SessionKey()}) {
            CheckValue(*value);
        }
        hub.ParseCommandLine(commandLine.Argc(), commandLine.Argv());
        for (const char* key : {"game", "path", "fileserver", "GAME", ""}) {
            CheckValue(hub.LookupSetting(key, "default"));
        }
        (void)hub.FileServerEndpoint();
    }
    if (::fchdir(g_home) != 0) {
        std::abort();
    }
    return 0;
}
