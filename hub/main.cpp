// vt2h: the Vantor 2 hub.
//
//   vt2h [/H=HOST] [/P=PORT] [/K=KEY] [/S | /NS] [/W | /F] [/Q]
//
// Options come first from "mphost.dat" in the working directory (its host and
// port win over the command line's), then from the command line. The exit
// code is the framework's when it has one (1: bad option or no server, 3: a
// fatal error), else 9 when a web page was opened at exit, else 0.
//
// An installed hub makes the player's game directory its working directory
// before anything else (hub/core/GameDirectory.h).

#include "framework/CommandLine.h"
#include "hub/core/GameDirectory.h"
#include "hub/core/HubApplication.h"
#include "hub/views/HubViews.h"
#include "platform/InstallLayout.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    const std::string line = vt2::JoinCommandLine(argc, argv);
    vt2::CommandLine commandLine(argv[0], line);

    const std::string shared = vt2::InstalledDataDirectory();
    if (!shared.empty()) {
        std::string error;
        if (!vt2::EnterGameDirectory(vt2::GameDirectoryPath(), &error)) {
            vt2::GameApplication::FatalError("Unable to open the game directory: %s", error.c_str());
        }
    }

    if (std::FILE* file = std::fopen("hubproc.dat", "w")) {
        std::fprintf(file, "%ld\n", static_cast<long>(getpid()));
        std::fclose(file);
    }

    vt2::HubApplication hub;
    vt2::HubViews views(hub);
    hub.SetScreens(&views);
    hub.SetSharedDataDirectory(shared);
    hub.ReadOptionFile("mphost.dat");
    const int code = hub.Run(commandLine.Argc(), commandLine.Argv());
    return code != 0 ? code : hub.HubExitCode();
}
