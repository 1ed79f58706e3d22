/*
 * Runs the hub protocol for pilots over line-based connections. Each connection moves from
 * AwaitVersion through AwaitLogin and possibly NeedCallSign to Ready or Playing. HandleLine first
 * takes the tags allowed in any state, then dispatches on the state. Send joins fields into one
 * length-capped line. Tick restarts arena countdowns, pings, enforces idle and sign-in timeouts,
 * pumps pushes and advances the script, then erases closed clients and tells the others who left.
 * The first client to connect while a script is set is played by the script, and NextWaitMs tells
 * the loop when the next timer falls due.
 */
#include "tools/hubd/server/HubService.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "tools/hubd/server/Accounts.h"
#include "tools/hubd/server/Clients.h"
#include "tools/hubd/server/DatagramResponder.h"
#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <algorithm>

namespace vt2::hubd {

namespace {

// The hub drops the connection when a line reaches 8191 bytes without a line
// feed; the server never sends one that long and accepts the same from clients.
constexpr size_t kMaxSentLine = 8190;
constexpr size_t kMaxClients = 256;
// CallSignProblem enforces these bounds, and its message quotes them as 3 to 16.
constexpr size_t kMinCallSign = 3;
constexpr size_t kMaxCallSign = 16;
// What the system buffers for a pilot on our side: a push's worth of lines.
constexpr int kPilotSendBuffer = 64 << 10;

} // namespace

HubService::HubService(UniqueFd listener, const HubConfig& config, Accounts& accounts, const World& world,
                       FileSet& files, Log& log, EventLoop& loop)
    : m_listener(std::move(listener)), m_config(config), m_accounts(accounts), m_world(world), m_files(files),
      m_log(log), m_loop(loop), m_port(BoundPort(m_listener.Get())), m_started(GetTickCount()) {
    // Every live arena starts at cycle 0, the same cycle Tick computes during the first countdown
    // period, so nothing is broadcast at start-up.
    for (const Arena& arena : m_world.Arenas()) {
        m_arenas.push_back(LiveArena{arena, 0});
    }
}

HubService::~HubService() = default;

void HubService::SetScript(std::vector<ScriptStep> steps) {
    m_script = std::move(steps);
    m_scripting = true;
    // Timing of the first step starts now; Accept restarts it when the script's client connects.
    m_stepStarted = GetTickCount();
}

void HubService::Collect(std::vector<PollEntry>& entries) {
    CollectClients(this, m_listener, m_clients, entries);
}

void HubService::OnReady(uint64_t token, short revents) {
    if (token == 0) {
        Accept();
        return;
    }
    Client* client = FindOpenClient(m_clients, token);
    if (client == nullptr) {
        return;
    }
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        client->conn->ReadAvailable(kMaxLine);
        Serve(*client);
    }
    // Serving may have closed the connection, for a line that was too long or a die; flushing is
    // skipped then. Pumping after the flush refills the queue with push chunks once room has been
    // made.
    if ((revents & POLLOUT) != 0 && !client->conn->IsClosed()) {
        client->conn->Flush();
        PumpPushes(*client);
    }
}

void HubService::Accept() {
    AcceptClients(m_listener, m_clients, m_nextId, ClientLimits{kMaxClients, m_config.maxPerAddress}, m_log,
                  "hub", "die\tToo many connections from your address.\n", [this](Client& client) {
                      client.connectedAt = GetTickCount();
                      client.lastPing = client.connectedAt;
                      // Only one connection is claimed while m_scriptClaimed is set; every other
                      // one gets the pilot queue limit and a capped system send buffer.
                      if (m_scripting && !m_scriptClaimed) {
                          // The script's client is the hub under test: a script
                          // may send thousands of long lines in one step, and
                          // what it queues is bounded by the script itself.
                          client.conn->SetQueueLimit(kMaxQueuedForScript);
                          m_scriptClaimed = true;
                          m_scriptClient = client.conn->Id();
                          client.scripted = true;
                          m_stepStarted = GetTickCount();
                          m_log.Event("hub", client.conn->Id(), "played by the script");
                      } else {
                          client.conn->SetQueueLimit(kMaxQueuedPerPilot);
                          client.conn->LimitSendBuffer(kPilotSendBuffer);
                      }
                  });
}

void HubService::Serve(Client& client) {
    Connection& conn = *client.conn;
    // Lines that arrived together with the peer's close are still handled:
    // a client may say something and hang up at once.
    for (;;) {
        std::string line;
        const Connection::LineResult result = conn.NextLine(&line, kMaxLine);
        if (result == Connection::LineResult::None) {
            break;
        }
        if (result == Connection::LineResult::TooLong) {
            // The remaining input is thrown away so that no further line is parsed from it before
            // the close.
            conn.Input().clear();
            Drop(client, "line too long");
            break;
        }
        m_log.Traffic("hub", conn.Id(), '<', line);
        if (client.scripted) {
            // Lines from the scripted client go to the script and never reach the pilot handlers.
            ScriptLine(line);
        } else {
            HandleLine(client, line);
        }
    }
}

void HubService::Send(Client& client, std::vector<std::string> fields) {
    if (client.conn->IsClosed() || fields.empty()) {
        return;
    }
    // Fields beyond kMaxFields are cut off rather than sent.
    if (fields.size() > kMaxFields) {
        fields.resize(kMaxFields);
    }
    std::string line = JoinLine(fields);
    // The line feed is removed before the length cut and added back after it, so a cut never loses
    // the terminator. Example: 9000 bytes of chat become 8190 bytes plus the line feed.
    line.pop_back();
    if (line.size() > kMaxSentLine) {
        // Only free text can grow this long (chat); cut it rather than send a
        // line that makes the hub drop its connection.
        line.resize(kMaxSentLine);
    }
    m_log.Traffic("hub", client.conn->Id(), '>', line);
    line += '\n';
    client.conn->Send(line);
}

void HubService::Notice(Client& client, const std::string& text) {
    Send(client, {"C", "S", text});
}

void HubService::Drop(Client& client, const std::string& reason) {
    // Flushing first gives queued lines a chance to reach the socket before the close.
    client.conn->Flush();
    client.conn->Close(reason);
}

bool HubService::SignedIn(const Client& client) const {
    return client.state == State::Ready || client.state == State::Playing;
}

bool HubService::Authenticated(const Client& client) const {
    // NeedCallSign counts as authenticated but not as signed in: the sign-in timeout no longer
    // applies, yet the pilot is not in the lobby.
    return client.state != State::AwaitVersion && client.state != State::AwaitLogin;
}

void HubService::HandleLine(Client& client, const std::string& line) {
    const std::vector<std::string> fields = SplitFields(line);
    // These tags are handled in every state, before the state decides anything.
    if (HasTag(fields, {"hi"}) || HasTag(fields, {"zag"})) {
        return; // keep-alive and ping answers only count as activity
    }
    if (HasTag(fields, {"Vb"})) {
        client.brand = fields.size() > 1 ? fields[1] : "";
        return;
    }
    if (HasTag(fields, {"?"})) {
        m_log.Event("hub", client.conn->Id(), "client reports: " + line);
        return;
    }
    if (HasTag(fields, {"Opt"})) {
        // A hub signed in with a key builds its lobby screen, and reports its
        // options, before the version line has come back.
        HandleOptions(client, fields);
        return;
    }
    switch (client.state) {
    case State::AwaitVersion:
        if (HasTag(fields, {"V"}) && fields.size() == 2) {
            // Every version is answered with 47; a different one is only logged, not refused.
            if (fields[1] != "47") {
                m_log.Event("hub", client.conn->Id(), "client speaks version " + fields[1]);
            }
            Send(client, {"V", "47"});
            client.state = State::AwaitLogin;
        } else {
            m_log.Event("hub", client.conn->Id(), "ignored before the version line");
        }
        return;
    case State::AwaitLogin:
        HandleLogin(client, fields);
        return;
    case State::NeedCallSign:
        if (HasTag(fields, {"R", "N"}) && fields.size() == 3) {
            HandleCallSign(client, fields[2]);
        } else if (HasTag(fields, {"Rx"})) {
            // Declining to choose a call-sign ends the session; CloseWhenFlushed lets the die line
            // go out first.
            Send(client, {"die", "A pilot needs a call-sign to enter the hub."});
            client.conn->CloseWhenFlushed();
        } else {
            m_log.Event("hub", client.conn->Id(), "ignored while choosing a call-sign");
        }
        return;
    case State::Ready:
    case State::Playing:
        HandleLobby(client, fields);
        return;
    }
}

void HubService::HandleLogin(Client& client, const std::vector<std::string>& fields) {
    if (HasTag(fields, {"OB"}) && fields.size() >= 2 && fields[1] == "newacct") {
        // The sign-in dialog's "New" button: there is no web site, so tell the
        // pilot how accounts come about on this server.
        Send(client,
             {"L", "F",
              m_accounts.OpenRegistration() ? "New pilots: sign in with a new name and password to register."
                                            : "Ask the host of this server for an account."});
        return;
    }
    // A with one field is a session key. When no keys are configured, any key signs in as a guest.
    if (HasTag(fields, {"A"}) && fields.size() == 2) {
        const std::string& key = fields[1];
        if (!m_accounts.HasKeys()) {
            LoginSucceeded(client, "", "");
            return;
        }
        std::string callSign;
        if (!m_accounts.FindKey(key, &callSign)) {
            Send(client, {"L", "F", "That session key is not valid on this server."});
            return;
        }
        LoginSucceeded(client, "", callSign);
        return;
    }
    if (HasTag(fields, {"LOGIN"}) && fields.size() == 3) {
        if (!m_accounts.HasKeys()) {
            LoginSucceeded(client, "", "");
            return;
        }
        // Keys of the tilde kind are listed the way the pilot was given them.
        std::string callSign;
        // Example: LOGIN, bob, secret looks up the key ~bob:secret.
        if (!m_accounts.FindKey("~" + fields[1] + ":" + fields[2], &callSign)) {
            Send(client, {"L", "F", "That session key is not valid on this server."});
            return;
        }
        LoginSucceeded(client, "", callSign);
        return;
    }
    // A with two fields is an account name and password; SignIn may also register a new account.
    if (HasTag(fields, {"A"}) && fields.size() == 3) {
        std::string callSign;
        switch (m_accounts.SignIn(fields[1], fields[2], &callSign)) {
        case Accounts::Result::SignedIn:
        case Accounts::Result::Registered:
            LoginSucceeded(client, fields[1], callSign);
            return;
        case Accounts::Result::BadName:
            Send(client, {"L", "F", "Enter an account name and a password."});
            return;
        case Accounts::Result::StoreFailed:
            Send(client, {"L", "F", "The server could not store your account. Try again later."});
            return;
        case Accounts::Result::Refused:
            Send(client, {"L", "F", "Unknown account or wrong password."});
            return;
        }
    }
    // Reached by any other line, including A or LOGIN with the wrong number of fields.
    m_log.Event("hub", client.conn->Id(), "ignored before sign-in");
}

void HubService::ReplaceOlderSession(const Client& client) {
    for (auto& [id, other] : m_clients) {
        // Connections still before sign-in have no account or call-sign to compare, so they are
        // skipped.
        if (&other == &client || other.conn->IsClosed() || other.state == State::AwaitVersion ||
            other.state == State::AwaitLogin) {
            continue;
        }
        // An empty account or call-sign never matches, so key sign-ins, whose account is empty,
        // are matched by call-sign alone, without case.
        const bool sameAccount = !client.account.empty() && other.account == client.account;
        const bool sameSign = !client.callSign.empty() && EqualsNoCase(other.callSign, client.callSign);
        if (sameAccount || sameSign) {
            Send(other, {"die", "You have signed in from another place."});
            // The older session gets the die line and closes once its queue drains; Tick erases it
            // later.
            other.conn->CloseWhenFlushed();
        }
    }
}

void HubService::LoginSucceeded(Client& client, const std::string& account, const std::string& callSign) {
    client.account = account;
    Send(client, {"L", "D"});
    if (account.empty() && callSign.empty() && !m_accounts.HasKeys()) {
        // A guest: any key signs in, with a call-sign of its own.
        client.guest = true;
        std::string sign;
        // Numbers are tried in turn until CallSignProblem finds nothing, skipping names held by an
        // account or a live connection. Example: with m_nextGuest at 7 and Guest7 online, Guest8
        // is taken and the counter moves to 9.
        do {
            sign = "Guest" + std::to_string(m_nextGuest++);
        } while (!CallSignProblem(client, sign).empty());
        client.callSign = sign;
    } else {
        client.callSign = callSign;
    }
    // This runs before the call-sign check, so an account signing in again without a call-sign
    // still ends its older session.
    ReplaceOlderSession(client);
    if (client.callSign.empty()) {
        client.state = State::NeedCallSign;
        Send(client, {"R", "N", "Welcome, new pilot. Please enter your pilot call-sign."});
        return;
    }
    m_log.Event("hub", client.conn->Id(), "signed in as " + client.callSign);
    Send(client, {"R", "D", "Welcome back, " + client.callSign + "."});
    EnterLobby(client);
}

std::string HubService::CallSignProblem(const Client& client, const std::string& callSign) const {
    if (callSign.size() < kMinCallSign || callSign.size() > kMaxCallSign) {
        return "A call-sign has 3 to 16 letters.";
    }
    if (!IsValidAccountName(callSign)) {
        return "A call-sign is made of letters, digits and punctuation.";
    }
    if (m_accounts.CallSignTaken(callSign, client.account)) {
        return "The call-sign " + callSign + " is taken. Choose another one.";
    }
    // Live connections count as well, so a guest or key pilot cannot take the call-sign of someone
    // online; the client itself is skipped.
    for (const auto& [id, other] : m_clients) {
        if (&other != &client && !other.conn->IsClosed() && EqualsNoCase(other.callSign, callSign)) {
            return "The call-sign " + callSign + " is taken. Choose another one.";
        }
    }
    return "";
}

void HubService::HandleCallSign(Client& client, const std::string& callSign) {
    const std::string problem = CallSignProblem(client, callSign);
    if (!problem.empty()) {
        Send(client, {"R", "F", problem});
        return;
    }
    // Guests and key sign-ins have no account to store the call-sign in; for them it lasts only
    // for this connection.
    if (!client.account.empty() && !m_accounts.SetCallSign(client.account, callSign)) {
        Send(client, {"R", "F", "The server could not store your call-sign. Try again later."});
        return;
    }
    client.callSign = callSign;
    m_log.Event("hub", client.conn->Id(), "registered as " + callSign);
    Send(client, {"R", "D", "Welcome to the hub, " + callSign + "."});
    EnterLobby(client);
}

void HubService::EnterLobby(Client& client) {
    client.state = State::Ready;
    // The lobby sets the filter combos afresh, so the games list starts unfiltered.
    client.rulesFilter.clear();
    client.levelFilter.clear();
    for (auto& [id, other] : m_clients) {
        // The script's client and connections not yet signed in get no notice.
        if (&other != &client && SignedIn(other) && !other.scripted) {
            Notice(other, client.callSign + " has entered the hub.");
        }
    }
    RunSection(client, m_world.Find("lobby"), VarsFor(client));
    // Welcome and the high-resolution offer run once per connection; the lobby section runs on
    // every entry.
    if (!client.welcomed) {
        client.welcomed = true;
        RunSection(client, m_world.Find("welcome"), VarsFor(client));
        OfferHighResolution(client);
    }
}

void HubService::Chat(Client& client, const std::string& text) {
    if (text.empty()) {
        return;
    }
    // /who is answered to the asker alone; it lists the call-signs of open, signed-in connections,
    // sorted.
    if (EqualsNoCase(text, "/who")) {
        std::vector<std::string> names;
        for (const auto& [id, other] : m_clients) {
            if (SignedIn(other) && !other.conn->IsClosed()) {
                names.push_back(other.callSign);
            }
        }
        std::sort(names.begin(), names.end());
        std::string list;
        for (const std::string& name : names) {
            list += (list.empty() ? "" : ", ") + name;
        }
        Send(client, {"C", "I", "Pilots in the hub: " + list});
        return;
    }
    // The sender gets its own line back too; Send skips closed connections.
    for (auto& [id, other] : m_clients) {
        if (SignedIn(other) && !other.scripted) {
            Send(other, {"C", "A", client.callSign, text});
        }
    }
}

void HubService::Tick(uint32_t now) {
    // Countdowns restart when they run out; every pilot gets the new time so
    // that the clocks in the games list stay together.
    for (LiveArena& live : m_arenas) {
        if (live.arena.countdown > 0) {
            // Example: with a countdown of 300 s, 750 s after start gives cycle 2; at 900 s it
            // becomes 3 and every pilot gets the arena again.
            const uint32_t cycle = (now - m_started) / 1000 / static_cast<uint32_t>(live.arena.countdown);
            if (cycle != live.cycle) {
                live.cycle = cycle;
                BroadcastArena(live);
            }
        }
    }
    for (auto& [id, client] : m_clients) {
        Connection& conn = *client.conn;
        if (conn.IsClosed()) {
            continue;
        }
        // The script's client is never pinged, dropped as idle or timed out at sign-in.
        if (!client.scripted && m_config.pingIntervalMs > 0 && SignedIn(client) &&
            now - client.lastPing >= m_config.pingIntervalMs) {
            client.lastPing = now;
            Send(client, {"zig", std::to_string(++client.pingCount)});
        }
        if (!client.scripted && now - conn.LastActivity() > m_config.idleTimeoutMs) {
            Drop(client, "idle");
            continue;
        }
        // A connection that never signs in only holds a slot; many of them
        // would lock every pilot out.
        if (!client.scripted && !Authenticated(client) && m_config.signInTimeoutMs > 0 &&
            now - client.connectedAt >= m_config.signInTimeoutMs) {
            Send(client, {"die", "Sign-in took too long."});
            Drop(client, "did not sign in in time");
            continue;
        }
        // Pumping before the flush lets new push chunks go out in the same round.
        PumpPushes(client);
        conn.Flush();
    }
    if (m_scripting) {
        RunScript(now);
    }
    // Closed clients are erased only here, after all other work, so earlier handlers can close a
    // connection without invalidating references into m_clients.
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        Client& client = it->second;
        if (!client.conn->IsClosed()) {
            ++it;
            continue;
        }
        m_log.Event("hub", it->first, client.conn->CloseReason());
        if (m_responder != nullptr) {
            // Forget is given the connection id, so probes expected for this connection are no
            // longer answered.
            m_responder->Forget(it->first);
        }
        // Taken before erase, since the client and its call-sign are gone after it.
        const bool wasIn = SignedIn(client) && !client.scripted;
        const std::string callSign = client.callSign;
        LeaveGame(client);
        it = m_clients.erase(it);
        if (wasIn) {
            for (auto& [otherId, other] : m_clients) {
                if (SignedIn(other) && !other.scripted) {
                    Notice(other, callSign + " has left the hub.");
                }
            }
        }
    }
}

int HubService::NextWaitMs(uint32_t now) const {
    int wait = -1;
    // Each candidate is clamped to 0..1000 ms and the smallest wins; -1 remains only when no timer
    // exists.
    auto consider = [&wait](int64_t ms) {
        const int value = static_cast<int>(std::clamp<int64_t>(ms, 0, 1000));
        if (wait < 0 || value < wait) {
            wait = value;
        }
    };
    for (const LiveArena& live : m_arenas) {
        if (live.arena.countdown > 0) {
            const uint64_t period = static_cast<uint64_t>(live.arena.countdown) * 1000;
            // This is the time left in the current countdown period. Example: with a countdown of
            // 60 s, 125000 ms after start gives 60000 - 5000 = 55000, clamped to 1000.
            consider(static_cast<int64_t>(period - (now - m_started) % period));
        }
    }
    for (const auto& [id, client] : m_clients) {
        if (m_config.pingIntervalMs > 0 && SignedIn(client)) {
            // Elapsed time is cast to int32_t, so an overdue ping gives a negative difference that
            // clamps to 0 and wakes the loop at once. Example: interval 30000, elapsed 31000 gives
            // -1000, then 0.
            consider(static_cast<int64_t>(m_config.pingIntervalMs) -
                     static_cast<int32_t>(now - client.lastPing));
        }
        if (m_config.signInTimeoutMs > 0 && !client.scripted && !Authenticated(client)) {
            consider(static_cast<int64_t>(m_config.signInTimeoutMs) -
                     static_cast<int32_t>(now - client.connectedAt));
        }
    }
    if (m_scripting && !m_scriptDone) {
        // While a script runs, the loop wakes at least every 10 ms to advance it.
        consider(10);
    }
    return wait;
}

} // namespace vt2::hubd
