#include "hub/protocol/Directives.h"

#include "hub/protocol/GameProto.h"
#include "platform/DynamicLibrary.h"

#include <cstdio>
#include <cstring>

namespace vt2 {

namespace {

std::string& ErrorText() {
    static std::string text = "No Error";
    return text;
}

// Directive lines travel as one field: TABs become "\t", line ends and other
// bytes outside printable ASCII are dropped.
std::string ConvertDirective(const char* line) {
    std::string out;
    for (const char* p = line; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\t') {
            out += "\\t";
        } else if (c >= 32 && c <= 126) {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// The ticket library's entry: (0, service name, buffer or null, in/out size).
using TicketEntry = int (*)(uint32_t, const char*, void*, uint32_t*);

// A ticket has to fit one protocol line once encoded.
constexpr uint32_t kMaxTicketBytes = 65536;

} // namespace

void ReportOutFile(HubSession& session) {
    const bool training = session.TakeTrainingFlag();
    const char* path = training ? "GamesOut.cfg" : "gamesout.cfg";
    static const char* const kNormalKeys[] = {"SHUTDOWN=", "USERMSG="};
    static const char* const kTrainingKeys[] = {"PRIMARY_END_GAME="};
    const char* const* keys = training ? kTrainingKeys : kNormalKeys;
    const size_t keyCount = training ? 1 : 2;

    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        session.SendMessage(kMsgGem, {"<none>"});
        return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        bool directive = false;
        for (size_t i = 0; i < keyCount; ++i) {
            directive = directive || std::strncmp(line, keys[i], std::strlen(keys[i])) == 0;
        }
        if (!directive) {
            continue;
        }
        session.SendMessage(kMsgGem, {ConvertDirective(line)});
        session.SetIoFlag(true);
    }
    session.SendMessage(kMsgGem, {"<done>"});
    std::fclose(file);
}

bool GetZoneTicket(const std::string& service, std::vector<uint8_t>& ticket) {
    ticket.clear();
    // The library is only ever looked for in the system's library path, so a
    // copy planted in the working directory is never loaded.
    DynamicLibrary library;
    if (!library.Load("zticketc")) {
        ErrorText() = "Microsoft Gaming Zone software is not properly installed.";
        return false;
    }
    const auto entry = library.Entry<TicketEntry>("ZCGetTicket2");
    if (entry == nullptr) {
        ErrorText() =
            "An unknown error occured involving your Zone Ticket. Possible cause: zticketc.dll outdated";
        return false;
    }
    char name[40] = {};
    if (service.size() >= sizeof name) {
        // The library takes the name in a fixed 40-byte buffer.
        ErrorText() = "Failed to get Microsoft Gaming Zone Ticket.";
        return false;
    }
    std::memcpy(name, service.data(), service.size());
    uint32_t size = 0;
    entry(0, name, nullptr, &size);
    if (size > kMaxTicketBytes) {
        ErrorText() = "ZoneTicket Internal Error.";
        return false;
    }
    std::vector<uint8_t> buffer(size, 0);
    uint32_t filled = size;
    const int result = entry(0, name, buffer.data(), &filled);
    switch (result) {
    case 0:
        buffer.resize(std::min(filled, size));
        ticket = std::move(buffer);
        return true;
    case 1:
    case 2:
    case 5:
        ErrorText() = "ZoneTicket Internal Error.";
        break;
    case 3:
        ErrorText() = "No Microsoft Gaming Zone Ticket available.";
        break;
    case 4:
        ErrorText() = "No Microsoft Gaming Zone Ticket Server.";
        break;
    case 6:
        ErrorText() = "Microsoft Gaming Zone Registry Error.";
        break;
    default:
        ErrorText() = "Failed to get Microsoft Gaming Zone Ticket.";
        break;
    }
    return false;
}

const std::string& ZoneErrorText() {
    return ErrorText();
}

bool HubListener::GetZoneTicket(const std::string& service, std::vector<uint8_t>& ticket) {
    return vt2::GetZoneTicket(service, ticket);
}

} // namespace vt2
