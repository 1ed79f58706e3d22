// A child program for the process tests, with a version record for the
// file-version tests.
//
//   platform_probe report FILE CODE [ARGS...]  writes what it sees to FILE and
//                                              exits with CODE
//   platform_probe sleep MS                    sleeps, exits 0
//   platform_probe kill                        ends itself with SIGTERM

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "report") == 0) {
        std::FILE* out = std::fopen(argv[2], "w");
        if (out == nullptr) {
            return 100;
        }
        char cwd[4096] = "";
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            std::strcpy(cwd, "?");
        }
        std::fprintf(out, "cwd=%s\n", cwd);
        std::fprintf(out, "nice=%d\n", getpriority(PRIO_PROCESS, 0));
        std::fprintf(out, "own-group=%d\n", getpgrp() == getpid() ? 1 : 0);
        struct sigaction action {};
        sigaction(SIGPIPE, nullptr, &action);
        std::fprintf(out, "sigpipe-default=%d\n", action.sa_handler == SIG_DFL ? 1 : 0);
        std::string fds;
        if (DIR* dir = opendir("/proc/self/fd")) {
            const int own = dirfd(dir);
            const int outFd = fileno(out);
            while (dirent* entry = readdir(dir)) {
                const int fd = std::atoi(entry->d_name);
                if (entry->d_name[0] != '.' && fd != own && fd != outFd) {
                    fds += (fds.empty() ? "" : ",") + std::string(entry->d_name);
                }
            }
            closedir(dir);
        }
        std::fprintf(out, "fds=%s\n", fds.c_str());
        for (int i = 4; i < argc; ++i) {
            std::fprintf(out, "arg=%s\n", argv[i]);
        }
        std::fclose(out);
        return std::atoi(argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
        usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "kill") == 0) {
        raise(SIGTERM);
        return 0;
    }
    return 99;
}
