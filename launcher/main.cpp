// launcher: the update-and-start utility a web page starts with a launch file.

#include "launcher/app/Launcher.h"
#include "launcher/app/Product.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/Trace.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The program file as it was started: argv[0] when it is a path (a link
// stays a link, so a launcher linked into a folder works from that folder),
// else the running executable.
std::string ProgramPath(const char* argv0) {
    std::error_code ec;
    if (argv0 != nullptr && std::string(argv0).find('/') != std::string::npos) {
        const std::filesystem::path path = std::filesystem::absolute(argv0, ec);
        if (!ec) {
            return path.lexically_normal().string();
        }
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0 != nullptr ? argv0 : "") : self.string();
}

} // namespace

int main(int argc, char** argv) {
    vt2::Launcher launcher;
    // The display comes first so that even the first message box is a real one.
    std::string error;
    std::unique_ptr<vt2::DisplayBackend> display = vt2::CreateDisplayBackend(&error);
    if (!display) {
        vt2::GameApplication::FatalError("%s", error.c_str());
    }
    launcher.UseDisplayBackend(std::move(display));

    vt2::NamedMutex instance;
    const vt2::NamedMutexStatus status = instance.Create("Launcher");
    if (status == vt2::NamedMutexStatus::AlreadyExists) {
        vt2::ShowMessageBox("Launcher Update Utility already running.", "ERROR");
        return vt2::Launcher::kExitAlreadyRunning;
    }
    if (status == vt2::NamedMutexStatus::Failed) {
        vt2::Trace("launcher: running without the single-instance lock\n");
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return launcher.Run(vt2::ProgramDirectory(ProgramPath(argc > 0 ? argv[0] : nullptr)), arguments);
}
