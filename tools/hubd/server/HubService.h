#pragma once

#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/Net.h"
#include "tools/hubd/server/Script.h"
#include "tools/hubd/server/World.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vt2::hubd {

class Accounts;
class DatagramResponder;
class FileSet;
class Log;

struct HubConfig {
    std::string publicHost;          // given to clients in G L and Uaddr; empty: the address they reached
    uint16_t udpPort = 0;            // the datagram responder, 0 when it does not run
    uint32_t pingIntervalMs = 30000; // zig to every pilot; 0 never
    uint32_t idleTimeoutMs = 200000; // the hub sends hi every 60 s
    uint64_t pushMax = 65536;        // larger files are offered for the file server instead
    // A connection must have signed in (or be choosing its call-sign) this
    // long after it was made; 0 never.
    uint32_t signInTimeoutMs = 60000;
    size_t maxPerAddress = kDefaultConnectionsPerAddress;
};

// The hub protocol: version exchange, sign-in with keys or accounts, the
// call-sign, chat, pings, and everything the lobby's panes ask for, which is
// answered from the world. With a script, the first client is played by the
// script instead.
class HubService : public Service {
public:
    HubService(UniqueFd listener, const HubConfig& config, Accounts& accounts, const World& world,
               FileSet& files, Log& log, EventLoop& loop);
    ~HubService() override;
    uint16_t Port() const { return m_port; }

    void SetScript(std::vector<ScriptStep> steps);
    // The responder that answers the datagram checks this service starts.
    void SetResponder(DatagramResponder* responder) { m_responder = responder; }

    // What one pilot may have queued: far more than any answer or burst of
    // chat takes, far less than a server with every slot taken could afford
    // many times over. A pilot who does not read is dropped there.
    static constexpr size_t kMaxQueuedPerPilot = 128u << 10;
    static constexpr size_t kMaxQueuedForScript = 256u << 20;

    void Collect(std::vector<PollEntry>& entries) override;
    void OnReady(uint64_t token, short revents) override;
    void Tick(uint32_t now) override;
    int NextWaitMs(uint32_t now) const override;

private:
    enum class State { AwaitVersion, AwaitLogin, NeedCallSign, Ready, Playing };

    struct Push {
        std::string key;
        std::string name;
        std::shared_ptr<const std::string> data;
        size_t position = 0;
        bool opened = false;
    };

    struct Client {
        std::unique_ptr<Connection> conn;
        State state = State::AwaitVersion;
        bool scripted = false;
        bool welcomed = false;
        bool guest = false;
        std::string brand;
        std::string account; // empty for key sign-ins
        std::string callSign;
        std::string rulesFilter;
        std::string levelFilter;
        std::set<std::string> options;
        int game = -1; // arena while playing; -1 training or none
        int team = -1; // team while playing; -1 observing
        uint32_t connectedAt = 0;
        uint32_t lastPing = 0;
        uint32_t pingCount = 0;
        std::deque<Push> pushes;
    };

    struct LiveArena {
        Arena arena;
        uint32_t cycle = 0; // countdown periods completed, to notice a restart
    };

    // Connections.
    void Accept();
    void Serve(Client& client);
    void Send(Client& client, std::vector<std::string> fields);
    void Notice(Client& client, const std::string& text);
    void Drop(Client& client, const std::string& reason);
    bool SignedIn(const Client& client) const;
    // Past the sign-in proper: choosing a call-sign, in the lobby or playing.
    bool Authenticated(const Client& client) const;

    // Sign-in and call-sign.
    void HandleLine(Client& client, const std::string& line);
    void HandleLogin(Client& client, const std::vector<std::string>& fields);
    void LoginSucceeded(Client& client, const std::string& account, const std::string& callSign);
    void HandleCallSign(Client& client, const std::string& callSign);
    std::string CallSignProblem(const Client& client, const std::string& callSign) const;
    void EnterLobby(Client& client);
    void ReplaceOlderSession(const Client& client);

    // The lobby (Lobby.cpp).
    void HandleLobby(Client& client, const std::vector<std::string>& fields);
    // The hub's option words ("Opt"), taken whenever they come.
    void HandleOptions(Client& client, const std::vector<std::string>& fields);
    void OfferHighResolution(Client& client);
    void Chat(Client& client, const std::string& text);
    void RunSection(Client& client, const std::vector<WorldItem>* section, WorldVars vars);
    void RunDirective(Client& client, const WorldItem& item, const WorldVars& vars);
    WorldVars VarsFor(const Client& client) const;
    void SendArenas(Client& client);
    std::vector<std::string> ArenaLine(const LiveArena& live, uint32_t now) const;
    void BroadcastArena(const LiveArena& live);
    bool ArenaVisible(const Client& client, const Arena& arena) const;
    LiveArena* FindArena(int number);
    void Play(Client& client, const std::vector<std::string>& fields, bool observe);
    void StartGame(Client& client, const std::string& key, int city);
    void LeaveGame(Client& client);
    void CheckFiles(Client& client);
    void QueuePush(Client& client, const std::string& name);
    void PumpPushes(Client& client);
    std::string PublicHost(const Client& client) const;

    // Scenario mode (Scenario.cpp).
    void ScriptLine(const std::string& line);
    void RunScript(uint32_t now);
    void FinishScript(bool ok, const std::string& why);

    UniqueFd m_listener;
    HubConfig m_config;
    Accounts& m_accounts;
    const World& m_world;
    FileSet& m_files;
    Log& m_log;
    EventLoop& m_loop;
    DatagramResponder* m_responder = nullptr;
    uint16_t m_port;
    uint32_t m_nextId = 1;
    uint32_t m_nextGuest = 1;
    uint32_t m_nextPush = 1;
    uint32_t m_started;
    std::map<uint32_t, Client> m_clients;
    std::vector<LiveArena> m_arenas;

    // Scenario state.
    bool m_scripting = false;
    bool m_scriptClaimed = false;
    uint32_t m_scriptClient = 0;
    std::vector<ScriptStep> m_script;
    size_t m_step = 0;
    uint32_t m_stepStarted = 0;
    uint32_t m_expectTimeout = 5000;
    std::deque<std::string> m_scriptInput;
    bool m_scriptDone = false;
};

} // namespace vt2::hubd
