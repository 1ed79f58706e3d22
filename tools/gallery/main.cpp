// gallery: the toolkit's gadgets on one screen.
//
//   gallery [/W | /F] [/Q] [/LOG=FILE]
//
// Runs in a window by default (/F: full screen). /LOG names the event log
// (standard output without it); like every option value it cannot contain a
// "/", so it names a file in the working directory. VT2_VIDEO=headless runs
// it without a display, VT2_SCRIPT=FILE drives it with scripted input.

#include "Gallery.h"

#include "framework/CommandLine.h"

int main(int argc, char** argv) {
    const std::string line = vt2::JoinCommandLine(argc, argv);
    vt2::CommandLine commandLine(argv[0], line);
    vt2::gallery::GalleryApp app;
    return app.Run(commandLine.Argc(), commandLine.Argv());
}
