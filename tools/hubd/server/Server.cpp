/*
 * Turns command-line arguments into ServerOptions and runs the server from them. RunServer first
 * loads everything that can fail: log, world, accounts, keys, files directory, versions and
 * script. On the first error it prints the message and returns exit code 2. It then opens the
 * sockets, builds the hub, file, datagram and update services, and adds them to one EventLoop. The
 * ports are reported on standard output, in the log and, when asked, in a port file. The loop's
 * exit code is returned unless a signal stopped it.
 */
#include "tools/hubd/server/Server.h"

#include "tools/hubd/server/Accounts.h"
#include "tools/hubd/server/DatagramResponder.h"
#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/FileServer.h"
#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/HubService.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Net.h"
#include "tools/hubd/server/Script.h"
#include "tools/hubd/server/UpdateServer.h"
#include "tools/hubd/server/Wire.h"
#include "tools/hubd/server/World.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sodium.h>
#include <sys/stat.h>

namespace vt2::hubd {

const char kUsage[] = "usage: vt2hubd [options]\n"
                      "\n"
                      "A hub server for Vantor 2 Hub: the hub protocol with a demo world, the file\n"
                      "server, the datagram responder and the launcher's update server.\n"
                      "\n"
                      "  --bind ADDR           listen on this IPv4 address (default 127.0.0.1;\n"
                      "                        0.0.0.0 serves the whole LAN)\n"
                      "  --public-host HOST    address given to clients for games and the datagram\n"
                      "                        check (default: the address each client reached)\n"
                      "  --port N              hub protocol port (default 21130; 0 = any free port)\n"
                      "  --file-port N|off     file server port (default 3333)\n"
                      "  --udp-port N|off      datagram responder port (default 20001)\n"
                      "  --update-port N|off   launcher update server port (default 21131)\n"
                      "  --port-file FILE      write the ports in use, one 'service port' a line\n"
                      "  --accounts FILE       accounts file (without it accounts live in memory and\n"
                      "                        anyone may register)\n"
                      "  --open-registration   unknown account names register on first sign-in\n"
                      "  --keys FILE           session keys, 'key [call-sign]' a line (without it any\n"
                      "                        key signs in as a guest)\n"
                      "  --world FILE          the lobby's content (default: the built-in demo world)\n"
                      "  --dump-world          print the built-in demo world and exit\n"
                      "  --files DIR           game files to check, push and serve\n"
                      "  --push-max BYTES      files up to this size are pushed inline, larger ones\n"
                      "                        offered for the file server (default 65536)\n"
                      "  --versions FILE       versions file of the update server\n"
                      "  --script FILE         scenario mode: play FILE against the first client, then\n"
                      "                        exit 0 if every expectation was met, else 1\n"
                      "  --log FILE            transcript of every line, both ways, with times\n"
                      "  --ping SECONDS        ping signed-in pilots this often (default 30, 0 never)\n"
                      "  --idle-timeout SECONDS  drop connections silent this long (default 200)\n"
                      "  --sign-in-timeout SECONDS  drop hub connections not signed in this long\n"
                      "                        after they were made (default 60, 0 never)\n"
                      "  --max-per-address N   connections each service takes from one address\n"
                      "                        (default 16)\n"
                      "  --verbose             connection events on standard error\n"
                      "  --help                this text\n";

namespace {

// "off" is accepted only when allowOff is set and is stored as -1, so the hub port can never be
// off. "70000" fails the range check, and 0 passes.
bool ParsePort(const std::string& text, bool allowOff, int* port) {
    if (allowOff && text == "off") {
        *port = -1;
        return true;
    }
    uint64_t value = 0;
    if (!ParseUnsigned(text, &value) || value > 65535) {
        return false;
    }
    *port = static_cast<int>(value);
    return true;
}

bool ReadWhole(const std::string& path, std::string* text, std::string* error) {
    // Binary mode keeps the bytes unchanged, carriage returns included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WritePortFile(const std::string& path, const std::string& text) {
    // Written to a temporary name first: a harness that polls for the file
    // never sees half of it.
    const std::string temp = path + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    // Both the write and the close must succeed before the rename, or a partial file could replace
    // the real one.
    const bool ok = std::fputs(text.c_str(), out) >= 0;
    if (std::fclose(out) != 0 || !ok) {
        return false;
    }
    // rename replaces any existing file at the path in one step.
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

bool ParseCommandLine(int argc, char** argv, ServerOptions* o, CommandAction* action, std::string* error) {
    *action = CommandAction::Run;
    // argv[0] is examined as an option like every other element, and a later option overwrites an
    // earlier one.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read the
        // value as an option.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        auto port = [&](int* out, bool allowOff) {
            if (!value(&v)) {
                return false;
            }
            if (!ParsePort(v, allowOff, out)) {
                *error = arg + ": not a port: " + v;
                return false;
            }
            return true;
        };
        // Allows 0 to 86400 seconds. The upper bound keeps the later conversion to milliseconds
        // (at most 86400000) inside uint32_t.
        auto seconds = [&](uint32_t* out) {
            uint64_t n = 0;
            if (!value(&v)) {
                return false;
            }
            if (!ParseUnsigned(v, &n) || n > 86400) {
                *error = arg + ": not a number of seconds: " + v;
                return false;
            }
            *out = static_cast<uint32_t>(n);
            return true;
        };
        bool ok = true;
        // Help and --dump-world return at once, so arguments after them are not checked.
        if (arg == "--help" || arg == "-h") {
            *action = CommandAction::Help;
            return true;
        } else if (arg == "--dump-world") {
            *action = CommandAction::DumpWorld;
            return true;
        } else if (arg == "--bind") {
            ok = value(&o->bindAddress);
        } else if (arg == "--public-host") {
            ok = value(&o->publicHost);
        } else if (arg == "--port") {
            ok = port(&o->hubPort, false);
        } else if (arg == "--file-port") {
            ok = port(&o->filePort, true);
        } else if (arg == "--udp-port") {
            ok = port(&o->udpPort, true);
        } else if (arg == "--update-port") {
            ok = port(&o->updatePort, true);
        } else if (arg == "--port-file") {
            ok = value(&o->portFile);
        } else if (arg == "--accounts") {
            ok = value(&o->accountsPath);
        } else if (arg == "--open-registration") {
            o->openRegistration = true;
        } else if (arg == "--keys") {
            ok = value(&o->keysPath);
        } else if (arg == "--world") {
            ok = value(&o->worldPath);
        } else if (arg == "--files") {
            ok = value(&o->filesDir);
        } else if (arg == "--push-max") {
            ok = value(&v);
            if (ok && !ParseUnsigned(v, &o->pushMax)) {
                *error = "--push-max: not a size: " + v;
                return false;
            }
        } else if (arg == "--versions") {
            ok = value(&o->versionsPath);
        } else if (arg == "--script") {
            ok = value(&o->scriptPath);
        } else if (arg == "--log") {
            ok = value(&o->logPath);
        } else if (arg == "--ping") {
            ok = seconds(&o->pingSeconds);
        } else if (arg == "--idle-timeout") {
            ok = seconds(&o->idleSeconds);
            // Zero is allowed for --ping and --sign-in-timeout, meaning "never", but not here.
            if (ok && o->idleSeconds == 0) {
                *error = "--idle-timeout must be at least 1";
                return false;
            }
        } else if (arg == "--sign-in-timeout") {
            ok = seconds(&o->signInSeconds);
        } else if (arg == "--max-per-address") {
            ok = value(&v);
            // The check runs only when a value was read, and a failure reports the range together
            // with the text given.
            if (ok &&
                (!ParseUnsigned(v, &o->maxPerAddress) || o->maxPerAddress == 0 || o->maxPerAddress > 65535)) {
                *error = "--max-per-address: not a number from 1 to 65535: " + v;
                return false;
            }
        } else if (arg == "--verbose") {
            o->verbose = true;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
        // A failed helper has already filled *error.
        if (!ok) {
            return false;
        }
    }
    return true;
}

int RunServer(const ServerOptions& options) {
    // Startup failures exit with 2, which sets them apart from a failed script's 1.
    auto fail = [](const std::string& what) {
        std::fprintf(stderr, "vt2hubd: %s\n", what.c_str());
        return 2;
    };
    // sodium_init returns a negative value only on failure.
    if (sodium_init() < 0) {
        return fail("libsodium cannot start");
    }

    Log log;
    // Echo is set before anything is logged, so even an empty transcript path still echoes notes
    // in verbose mode.
    log.SetEcho(options.verbose);
    if (!options.logPath.empty() && !log.Open(options.logPath)) {
        // errno here is whatever the fopen inside Open left.
        return fail("cannot open the log " + options.logPath + ": " + std::strerror(errno));
    }

    std::string error;
    World world;
    // The built-in text is replaced only when --world is given. Either way it goes through Parse,
    // so an error names the built-in world or the file.
    std::string worldText(DefaultWorldText());
    if (!options.worldPath.empty() && !ReadWhole(options.worldPath, &worldText, &error)) {
        return fail(error);
    }
    if (!world.Parse(worldText, &error)) {
        return fail((options.worldPath.empty() ? std::string("built-in world") : options.worldPath) + ": " +
                    error);
    }

    Accounts accounts;
    // Called with an empty path too, which the usage text describes as accounts held in memory.
    if (!accounts.Load(options.accountsPath, options.openRegistration, &error)) {
        return fail(error);
    }
    if (!options.keysPath.empty() && !accounts.LoadKeys(options.keysPath, &error)) {
        return fail(error);
    }

    FileSet files;
    if (!options.filesDir.empty()) {
        struct stat st {};
        // A path that does not exist and a path that is not a directory both fail the same way.
        if (::stat(options.filesDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return fail("--files: not a directory: " + options.filesDir);
        }
        files.SetDirectory(options.filesDir);
    }

    std::map<std::string, ProductVersion> products;
    if (!options.versionsPath.empty() && !LoadVersions(options.versionsPath, &products, &error)) {
        return fail(error);
    }

    std::vector<ScriptStep> script;
    if (!options.scriptPath.empty()) {
        std::string text;
        if (!ReadWhole(options.scriptPath, &text, &error)) {
            return fail(error);
        }
        if (!ParseScript(text, &script, &error)) {
            return fail(options.scriptPath + ": " + error);
        }
    }

    EventLoop loop;
    loop.CatchSignals();
    // At most 86400 s becomes 86400000 ms, which fits in uint32_t.
    const uint32_t idleMs = options.idleSeconds * 1000;

    std::unique_ptr<DatagramResponder> responder;
    if (options.udpPort >= 0) {
        UniqueFd fd = OpenDatagram(options.bindAddress, static_cast<uint16_t>(options.udpPort), &error);
        if (!fd.Valid()) {
            return fail("datagram responder: " + error);
        }
        // The responder is made before the hub so that the hub config can carry its actual bound
        // port.
        responder = std::make_unique<DatagramResponder>(std::move(fd), log);
    }

    HubConfig config;
    config.publicHost = options.publicHost;
    // 0 tells the hub there is no datagram responder.
    config.udpPort = responder ? responder->Port() : 0;
    // A ping setting of 0 stays 0 ms, the "never" case.
    config.pingIntervalMs = options.pingSeconds * 1000;
    config.idleTimeoutMs = idleMs;
    config.pushMax = options.pushMax;
    config.signInTimeoutMs = options.signInSeconds * 1000;
    config.maxPerAddress = static_cast<size_t>(options.maxPerAddress);
    UniqueFd hubFd = OpenListener(options.bindAddress, static_cast<uint16_t>(options.hubPort), &error);
    if (!hubFd.Valid()) {
        return fail("hub: " + error);
    }
    // The hub gets accounts, world, files, log and loop, all locals that live until RunServer
    // returns, which is after loop.Run.
    HubService hub(std::move(hubFd), config, accounts, world, files, log, loop);
    hub.SetResponder(responder.get());
    if (!options.scriptPath.empty()) {
        // A script is handed over only when --script was given; without one the hub serves clients
        // normally.
        hub.SetScript(std::move(script));
    }

    std::unique_ptr<FileServer> fileServer;
    if (options.filePort >= 0) {
        UniqueFd fd = OpenListener(options.bindAddress, static_cast<uint16_t>(options.filePort), &error);
        if (!fd.Valid()) {
            return fail("file server: " + error);
        }
        fileServer = std::make_unique<FileServer>(std::move(fd), files, log, idleMs, config.maxPerAddress);
    }

    std::unique_ptr<UpdateServer> updateServer;
    if (options.updatePort >= 0) {
        UniqueFd fd = OpenListener(options.bindAddress, static_cast<uint16_t>(options.updatePort), &error);
        if (!fd.Valid()) {
            return fail("update server: " + error);
        }
        updateServer =
            std::make_unique<UpdateServer>(std::move(fd), std::move(products), !options.versionsPath.empty(),
                                           log, idleMs, config.maxPerAddress);
    }

    loop.Add(&hub);
    // The hub line always comes first, so ports is never empty.
    std::string ports = "hub " + std::to_string(hub.Port()) + "\n";
    if (fileServer) {
        loop.Add(fileServer.get());
        ports += "file " + std::to_string(fileServer->Port()) + "\n";
    }
    if (responder) {
        loop.Add(responder.get());
        ports += "udp " + std::to_string(responder->Port()) + "\n";
    }
    if (updateServer) {
        loop.Add(updateServer.get());
        ports += "update " + std::to_string(updateServer->Port()) + "\n";
    }

    // Turns the port list into one line. For example, "hub 21130\nfile 3333\n" becomes "hub 21130
    // file 3333" after the newlines turn to spaces and pop_back removes the final one.
    std::string summary = ports;
    for (char& c : summary) {
        if (c == '\n') {
            c = ' ';
        }
    }
    summary.pop_back();
    std::printf("vt2hubd: listening on %s: %s\n", options.bindAddress.c_str(), summary.c_str());
    // Flushed at once so that a process reading standard output through a pipe sees the line
    // before the loop starts.
    std::fflush(stdout);
    log.Note("listening on " + options.bindAddress + ": " + summary);
    // Written only after every listener is bound, so the file always lists ports already in use.
    if (!options.portFile.empty() && !WritePortFile(options.portFile, ports)) {
        return fail("cannot write " + options.portFile);
    }

    int code = loop.Run();
    // A signal's own code is replaced: 0 for a normal server, 1 for a scenario.
    if (loop.StoppedBySignal()) {
        log.Note("stopped by signal");
        // A scenario that was interrupted did not pass.
        code = options.scriptPath.empty() ? 0 : 1;
    }
    return code;
}

} // namespace vt2::hubd
