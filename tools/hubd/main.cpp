// vt2hubd: a hub server for Vantor 2 Hub (see --help).

#include "tools/hubd/server/Server.h"
#include "tools/hubd/server/World.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    vt2::hubd::ServerOptions options;
    vt2::hubd::CommandAction action;
    std::string error;
    // The program name is skipped by passing argc - 1 and argv + 1. A refused command line prints
    // the reason, then the usage text, and exits with 2.
    if (!vt2::hubd::ParseCommandLine(argc - 1, argv + 1, &options, &action, &error)) {
        std::fprintf(stderr, "vt2hubd: %s\n\n%s", error.c_str(), vt2::hubd::kUsage);
        return 2;
    }
    if (action == vt2::hubd::CommandAction::Help) {
        std::fputs(vt2::hubd::kUsage, stdout);
        return 0;
    }
    if (action == vt2::hubd::CommandAction::DumpWorld) {
        const std::string_view world = vt2::hubd::DefaultWorldText();
        std::fwrite(world.data(), 1, world.size(), stdout);
        return 0;
    }
    // Only a plain run gets this far, and its exit status is whatever RunServer returns.
    return vt2::hubd::RunServer(options);
}
