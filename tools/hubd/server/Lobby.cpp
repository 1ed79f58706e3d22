// The lobby side of the hub service: answering the panes from the world,
// and the arenas and games.

#include "platform/Clock.h"
#include "platform/Text.h"
#include "tools/hubd/server/DatagramResponder.h"
#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/HubService.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <algorithm>
#include <sodium.h>

namespace vt2::hubd {

namespace {

// Returns an empty string for an index past the end, so optional trailing fields read as empty
// instead of being out of range.
std::string Field(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

// Draws 8 random bytes from libsodium and writes each as two lowercase hex digits, high nibble
// first, giving a 16-character key; a byte 0xa7 becomes "a7". Play sends it as the game key in G
// L.
std::string RandomKey() {
    uint8_t bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string key;
    for (uint8_t b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

// Teams a pilot can join in an arena of this type, in colour order.
int TeamCount(char type) {
    // Type 't' gives 2 teams and any other type 4; Play uses this as the bound on indexes into
    // arena.teams.
    return type == 't' ? 2 : 4;
}

} // namespace

// A configured publicHost wins; when it is empty, the local host of the connection the client came
// in on is used, so each client is told an address it could already reach.
std::string HubService::PublicHost(const Client& client) const {
    return m_config.publicHost.empty() ? client.conn->LocalHost() : m_config.publicHost;
}

// Builds the substitution variables for world sections. "online" counts every signed-in client
// whose connection is not closed, including this client, by scanning all clients on each call.
WorldVars HubService::VarsFor(const Client& client) const {
    WorldVars vars;
    vars["me"] = client.callSign;
    vars["host"] = PublicHost(client);
    vars["port"] = std::to_string(m_port);
    int online = 0;
    for (const auto& [id, other] : m_clients) {
        if (SignedIn(other) && !other.conn->IsClosed()) {
            ++online;
        }
    }
    vars["online"] = std::to_string(online);
    return vars;
}

// Branches are tested top to bottom, so order decides overlaps: a "Gem" with two or more fields
// takes the USERMSG branch, and the later catch-all list only sees shorter ones. Each branch
// checks the field count before indexing.
void HubService::HandleLobby(Client& client, const std::vector<std::string>& fields) {
    WorldVars vars = VarsFor(client);
    if (HasTag(fields, {"C", "A"}) && fields.size() >= 3) {
        Chat(client, fields[2]);
    } else if (HasTag(fields, {"C", "R"})) {
        // Back from a game: the hub has rebuilt its screens and needs the lobby again.
        client.state = State::Ready;
        // Clearing both filters makes every arena pass ArenaVisible again when the lobby section
        // resends the list.
        client.rulesFilter.clear();
        client.levelFilter.clear();
        RunSection(client, m_world.Find("lobby"), vars);
    } else if (HasTag(fields, {"P"}) && fields.size() == 3) {
        Play(client, fields, false);
    } else if (HasTag(fields, {"PO"}) && fields.size() == 3) {
        Play(client, fields, true);
    } else if (HasTag(fields, {"GS"}) && fields.size() == 3) {
        // A team clicked in the games list: the hub asks to join it at once.
        Play(client, fields, false);
    } else if (HasTag(fields, {"DoA"})) {
        // Only acts while playing: the team place is given back and the client is sent G R;
        // otherwise the message is ignored.
        if (client.state == State::Playing) {
            LeaveGame(client);
            client.state = State::Ready;
            Send(client, {"G", "R"});
        }
    } else if (HasTag(fields, {"Gem"}) && fields.size() >= 2) {
        const std::string& line = fields[1];
        // Only lines that start with USERMSG= and carry text after it are shown; 8 is the length
        // of that prefix.
        if (line.rfind("USERMSG=", 0) == 0 && line.size() > 8) {
            Notice(client, "From your game: " + line.substr(8));
        }
    } else if (HasTag(fields, {"I", "R", "U"}) && fields.size() >= 4) {
        vars["arg"] = fields[3];
        std::string status = "offline";
        // No break: if several signed-in clients match case-insensitively, the last one in id
        // order sets the status. Closed connections are not excluded here, unlike in VarsFor.
        for (const auto& [id, other] : m_clients) {
            if (SignedIn(other) && EqualsNoCase(other.callSign, fields[3])) {
                status = other.state == State::Playing ? "in battle" : "in the lobby";
            }
        }
        vars["status"] = status;
        RunSection(client, m_world.Find("player", fields[3]), vars);
    } else if (HasTag(fields, {"I", "R", "C"}) && fields.size() >= 4) {
        vars["arg"] = fields[3];
        RunSection(client, m_world.Find("clan", fields[3]), vars);
    } else if (HasTag(fields, {"IB"}) && fields.size() >= 2) {
        vars["arg"] = fields[1];
        RunSection(client, m_world.Find("button", fields[1]), vars);
    } else if ((HasTag(fields, {"STC"}) && fields.size() >= 3) ||
               (HasTag(fields, {"VTC"}) && fields.size() >= 4)) {
        // STC and VTC need different field counts, but both use the last field as the tab name.
        vars["arg"] = fields.back();
        RunSection(client, m_world.Find("tab", fields.back()), vars);
    } else if (HasTag(fields, {"OB"}) && fields.size() >= 2) {
        // With only two fields, arg and text become empty through Field.
        vars["arg"] = Field(fields, 2);
        vars["text"] = Field(fields, 3);
        RunSection(client, m_world.Find("ob", fields[1]), vars);
    } else if (HasTag(fields, {"EdCl"}) && fields.size() >= 2) {
        vars["arg"] = Field(fields, 2);
        RunSection(client, m_world.Find("edit", fields[1]), vars);
    } else if ((HasTag(fields, {"G"}) || HasTag(fields, {"Av"})) && fields.size() >= 2) {
        // A city with a map archive among the files gets it offered and opened.
        const std::string id = std::to_string(ParseNumber(fields[1]));
        ServedFile map;
        if (m_files.Find("city" + id + ".slb", &map)) {
            // With an archive the client gets DlF with name, size and checksum, then U A with the
            // id twice; without one, U A carries the id once.
            Send(client, {"DlF", map.name, std::to_string(map.size), std::to_string(map.checksum)});
            Send(client, {"U", "A", id, id});
        } else {
            Send(client, {"U", "A", id});
        }
        vars["arg"] = id;
        RunSection(client, m_world.Find("city", id), vars);
    } else if (HasTag(fields, {"MC"}) && fields.size() >= 3) {
        vars["col"] = std::to_string(ParseNumber(fields[1]));
        vars["row"] = std::to_string(ParseNumber(fields[2]));
        RunSection(client, m_world.Find("sector"), vars);
    } else if (HasTag(fields, {"CbCl"}) && fields.size() == 3) {
        // Only these two combos change the stored filters and resend the arena list; every combo,
        // these included, also runs its world section.
        if (fields[1] == "rulesFilter" || fields[1] == "levelFilter") {
            (fields[1] == "rulesFilter" ? client.rulesFilter : client.levelFilter) = fields[2];
            SendArenas(client);
        }
        vars["arg"] = fields[2];
        RunSection(client, m_world.Find("combo", fields[1]), vars);
    } else if (HasTag(fields, {"KA"}) && fields.size() >= 2) {
        Notice(client, fields[1] + " has been accepted into your clan.");
    } else if (HasTag(fields, {"KR"}) && fields.size() >= 2) {
        Notice(client, fields[1] + " has been turned down.");
    } else if (HasTag(fields, {"SwCl"})) {
        RunSection(client, m_world.Find("signup"), vars);
    } else if (HasTag(fields, {"FR"}) && fields.size() >= 2) {
        QueuePush(client, fields[1]);
    } else if (HasTag(fields, {"DlN"}) && fields.size() >= 2) {
        ServedFile file;
        // The name is checked with IsSafeFileName before the lookup; a DlS reply goes out only for
        // a file that exists, and nothing is sent otherwise.
        if (IsSafeFileName(fields[1]) && m_files.Find(fields[1], &file)) {
            Send(client, {"DlS", fields[1], fields[1]});
        }
    } else if (HasTag(fields, {"UScRes"}) && fields.size() == 5) {
        // Needs exactly five fields: the reply count, then the first and last delays in
        // milliseconds.
        Notice(client, "Datagram check: " + fields[2] + " replies, the first after " + fields[3] +
                           " ms, the last after " + fields[4] + " ms.");
    } else if (HasTag(fields, {"FOK"}) || HasTag(fields, {"DlD"}) || HasTag(fields, {"Dl?"}) ||
               HasTag(fields, {"Coff"}) || HasTag(fields, {"KD"}) || HasTag(fields, {"AMv"}) ||
               HasTag(fields, {"Gem"})) {
        // Reports the server only notes in the transcript.
    } else {
        // Unrecognised messages are only logged; the client gets no reply.
        m_log.Event("hub", client.conn->Id(), "no answer for this message");
    }
}

// Each "Opt" message replaces the whole option set, skipping empty words. Before sign-in the words
// are only stored, and no archive is offered.
void HubService::HandleOptions(Client& client, const std::vector<std::string>& fields) {
    client.options.clear();
    for (size_t i = 1; i < fields.size(); ++i) {
        if (!fields[i].empty()) {
            client.options.insert(fields[i]);
        }
    }
    if (SignedIn(client)) {
        OfferHighResolution(client);
    }
}

void HubService::OfferHighResolution(Client& client) {
    // High-resolution textures come as an archive the pilot may not have yet.
    ServedFile hires;
    // Offered only when the client sent the "hires" option and hires.slb is among the served
    // files.
    if (client.options.count("hires") != 0 && m_files.Find("hires.slb", &hires)) {
        Send(client, {"DlF", hires.name, std::to_string(hires.size), std::to_string(hires.checksum)});
    }
}

// A null section, meaning the world has no such entry, sends nothing. Plain items become one line
// each with every field substituted, and directives go to RunDirective. vars is taken by value so
// callers' copies stay untouched.
void HubService::RunSection(Client& client, const std::vector<WorldItem>* section, WorldVars vars) {
    if (section == nullptr) {
        return;
    }
    for (const WorldItem& item : *section) {
        if (item.directive) {
            RunDirective(client, item, vars);
            continue;
        }
        std::vector<std::string> fields;
        fields.reserve(item.fields.size());
        for (const std::string& field : item.fields) {
            fields.push_back(Substitute(field, vars));
        }
        Send(client, std::move(fields));
    }
}

// Directive names other than arenas, probe, files, train and pilots do nothing.
void HubService::RunDirective(Client& client, const WorldItem& item, const WorldVars& vars) {
    if (item.name == "arenas") {
        SendArenas(client);
    } else if (item.name == "probe") {
        // No probe when no datagram responder port is configured or the client has not signed in.
        if (m_config.udpPort == 0 || !SignedIn(client)) {
            return;
        }
        // A missing or empty field gives the fallback, so a bare probe directive means lobby, 5
        // replies, 20 ms spacing and 3000 ms wait.
        auto number = [&item](size_t index, long long fallback) {
            return index < item.fields.size() && !item.fields[index].empty() ? ParseNumber(item.fields[index])
                                                                             : fallback;
        };
        const std::string name = item.fields.empty() || item.fields[0].empty() ? "lobby" : item.fields[0];
        // The hub waits for as many replies as it is told; the responder sends
        // no more than its own cap.
        const int count =
            static_cast<int>(std::clamp<long long>(number(1, 5), 0, DatagramResponder::kMaxReplies));
        const int spacing =
            static_cast<int>(std::clamp<long long>(number(2, 20), 0, DatagramResponder::kMaxSpacingMs));
        const long long timeout = std::clamp<long long>(number(3, 3000), 0, DatagramResponder::kMaxWaitMs);
        // The responder is told what to expect before the client is asked to probe. Without a
        // responder the client still gets both messages.
        if (m_responder != nullptr) {
            m_responder->Expect(client.conn->Id(), client.conn->Address(), count, spacing,
                                static_cast<uint32_t>(timeout));
        }
        Send(client, {"Uaddr", "udp://" + PublicHost(client) + ":" + std::to_string(m_config.udpPort)});
        Send(client,
             {"UStoC", name, std::to_string(count), std::to_string(spacing), std::to_string(timeout)});
    } else if (item.name == "files") {
        CheckFiles(client);
    } else if (item.name == "train") {
        // The key is passed exactly as written, with city 0. StartGame does nothing unless the
        // client is in the lobby.
        StartGame(client, "trainning", 0);
    } else if (item.name == "pilots") {
        // Sends one line per signed-in pilot with an open connection, sorted by call-sign without
        // regard to case. Each line gets its own copy of vars with pilot and status set.
        std::vector<const Client*> pilots;
        for (const auto& [id, other] : m_clients) {
            if (SignedIn(other) && !other.conn->IsClosed()) {
                pilots.push_back(&other);
            }
        }
        std::sort(pilots.begin(), pilots.end(), [](const Client* a, const Client* b) {
            return CompareNoCase(a->callSign, b->callSign) < 0;
        });
        for (const Client* pilot : pilots) {
            WorldVars each = vars;
            each["pilot"] = pilot->callSign;
            each["status"] = pilot->state == State::Playing ? "in battle" : "in the lobby";
            std::vector<std::string> fields;
            for (const std::string& field : item.fields) {
                fields.push_back(Substitute(field, each));
            }
            Send(client, std::move(fields));
        }
    }
}

bool HubService::ArenaVisible(const Client& client, const Arena& arena) const {
    // An empty filter or "All" in any case lets every arena through; otherwise the match ignores
    // case.
    auto passes = [](const std::string& filter, const std::string& value) {
        return filter.empty() || EqualsNoCase(filter, "All") || EqualsNoCase(filter, value);
    };
    return passes(client.rulesFilter, arena.rules) && passes(client.levelFilter, arena.level);
}

std::vector<std::string> HubService::ArenaLine(const LiveArena& live, uint32_t now) const {
    const Arena& a = live.arena;
    // The third field joins number and type, so arena 12 of type 't' gives "12t"; each team then
    // adds "players/open".
    std::vector<std::string> fields = {"G", "A", std::to_string(a.number) + a.type, a.name};
    for (const TeamSlots& team : a.teams) {
        fields.push_back(std::to_string(team.players) + "/" + std::to_string(team.open));
    }
    fields.push_back(a.state);
    fields.push_back(a.typeText);
    if (a.countdown > 0) {
        // Seconds left in the current countdown cycle, counted from service start. With countdown
        // 300 and 650 s elapsed, 650 % 300 = 50, so 250 is sent. The unsigned subtraction stays
        // correct across a tick-count wrap.
        const uint32_t elapsed = (now - m_started) / 1000;
        fields.push_back(
            std::to_string(a.countdown - static_cast<int>(elapsed % static_cast<uint32_t>(a.countdown))));
    } else {
        fields.push_back("-1");
    }
    return fields;
}

void HubService::SendArenas(Client& client) {
    // G C comes first so the client clears its list before the visible arenas arrive.
    Send(client, {"G", "C"});
    const uint32_t now = GetTickCount();
    for (const LiveArena& live : m_arenas) {
        if (ArenaVisible(client, live.arena)) {
            Send(client, ArenaLine(live, now));
        }
    }
}

// Builds the line once and sends it to every signed-in, non-scripted client whose filters show
// this arena.
void HubService::BroadcastArena(const LiveArena& live) {
    const std::vector<std::string> line = ArenaLine(live, GetTickCount());
    for (auto& [id, client] : m_clients) {
        if (SignedIn(client) && !client.scripted && ArenaVisible(client, live.arena)) {
            Send(client, line);
        }
    }
}

HubService::LiveArena* HubService::FindArena(int number) {
    for (LiveArena& live : m_arenas) {
        if (live.arena.number == number) {
            return &live;
        }
    }
    return nullptr;
}

void HubService::Play(Client& client, const std::vector<std::string>& fields, bool observe) {
    // Only from the lobby, so a pilot already playing cannot take a second place.
    if (client.state != State::Ready) {
        return;
    }
    const long long number = ParseNumber(fields[1]);
    // The range check comes before the cast to int; anything outside it counts as no arena.
    LiveArena* live = number >= 0 && number <= 999999 ? FindArena(static_cast<int>(number)) : nullptr;
    if (live == nullptr) {
        Notice(client, "Choose an arena and a team first.");
        return;
    }
    Arena& arena = live->arena;
    // Observers take no place: team -1 means LeaveGame frees nothing later, and the key is
    // prefixed with "observe-".
    if (observe) {
        client.game = arena.number;
        client.team = -1;
        StartGame(client, "observe-" + RandomKey(), arena.city);
        return;
    }
    int team = TeamIndex(fields[2]);
    if (team < 0) {
        // No team chosen: the one with the most open places.
        for (int t = 0; t < TeamCount(arena.type); ++t) {
            if (arena.teams[t].open > 0 && (team < 0 || arena.teams[t].open > arena.teams[team].open)) {
                team = t;
            }
        }
    }
    // Also guards a TeamIndex result beyond this arena's team count. No team found gives the "no
    // open places" notice; a chosen team with no room gives the "full" notice.
    if (team < 0 || team >= TeamCount(arena.type) || arena.teams[team].open <= 0) {
        Notice(client, team < 0 || team >= TeamCount(arena.type)
                           ? "Arena " + std::to_string(arena.number) + " has no open places."
                           : "The " + std::string(TeamName(team)) + " team of arena " +
                                 std::to_string(arena.number) + " is full.");
        return;
    }
    // The place is taken before the broadcast so other pilots see the new count; only then are GS
    // and G L sent.
    ++arena.teams[team].players;
    --arena.teams[team].open;
    client.game = arena.number;
    client.team = team;
    BroadcastArena(*live);
    Send(client, {"GS", std::to_string(arena.number), TeamName(team)});
    StartGame(client, RandomKey(), arena.city);
}

void HubService::StartGame(Client& client, const std::string& key, int city) {
    // Keeps a pilot from being sent into a second game while already playing.
    if (client.state != State::Ready) {
        return;
    }
    client.state = State::Playing;
    m_log.Event("hub", client.conn->Id(), client.callSign + " goes into battle");
    Send(client, {"G", "L", PublicHost(client), std::to_string(m_port), key, std::to_string(city)});
}

void HubService::LeaveGame(Client& client) {
    // Only a client with both an arena and a team gives a place back; the players > 0 check keeps
    // the counts from going negative. Game and team are cleared even if the arena is gone.
    if (client.game >= 0 && client.team >= 0) {
        if (LiveArena* live = FindArena(client.game)) {
            TeamSlots& slots = live->arena.teams[client.team];
            if (slots.players > 0) {
                --slots.players;
                ++slots.open;
            }
            BroadcastArena(*live);
        }
    }
    client.game = -1;
    client.team = -1;
}

} // namespace vt2::hubd
