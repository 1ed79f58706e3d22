#pragma once

#include <cstdint>
#include <string>

namespace vt2::hubd {

// Everything the command line sets. A port of -1 turns that service off.
struct ServerOptions {
    std::string bindAddress = "127.0.0.1";
    std::string publicHost;
    int hubPort = 21130;
    int filePort = 3333;
    int udpPort = 20001;
    int updatePort = 21131;
    std::string portFile;
    std::string accountsPath;
    bool openRegistration = false;
    std::string keysPath;
    std::string worldPath;
    std::string filesDir;
    uint64_t pushMax = 65536;
    std::string versionsPath;
    std::string scriptPath;
    std::string logPath;
    uint32_t pingSeconds = 30;
    uint32_t idleSeconds = 200;
    uint32_t signInSeconds = 60;
    uint64_t maxPerAddress = 16;
    bool verbose = false;
};

// Parses the arguments after the program name. On error returns false with
// *error set; --help and --dump-world are reported through *action.
enum class CommandAction { Run, Help, DumpWorld };
bool ParseCommandLine(int argc, char** argv, ServerOptions* options, CommandAction* action,
                      std::string* error);
extern const char kUsage[];

// Runs until SIGINT/SIGTERM (exit code 0) or, with a script, until the script
// ends (0 when it passed, 1 when not). Start-up failures return 2.
int RunServer(const ServerOptions& options);

} // namespace vt2::hubd
