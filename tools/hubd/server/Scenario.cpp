// Scenario mode of the hub service: the first client is played by a script.

#include "platform/Clock.h"
#include "tools/hubd/server/HubService.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <cstdio>

namespace vt2::hubd {

namespace {

// How long a script waits for its client to connect.
constexpr uint32_t kConnectTimeoutMs = 60000;
// Lines from the client that no expect has consumed yet; the oldest go first.
constexpr size_t kMaxScriptInput = 10000;

std::string Describe(const ScriptStep& step) {
    std::string text = "line " + std::to_string(step.line) + " (expect";
    for (const std::string& field : step.fields) {
        text += ' ';
        text += EscapeForLog(field);
    }
    return text + ")";
}

} // namespace

// A bounded queue: at 10000 unconsumed lines, the oldest is dropped to make room.
void HubService::ScriptLine(const std::string& line) {
    if (m_scriptInput.size() >= kMaxScriptInput) {
        m_scriptInput.pop_front();
    }
    m_scriptInput.push_back(line);
}

// Runs at most once: it reports the result, flushes and closes the scripted client if it is still
// open, and stops the loop with exit code 0 on a pass or 1 on a failure.
void HubService::FinishScript(bool ok, const std::string& why) {
    if (m_scriptDone) {
        return;
    }
    m_scriptDone = true;
    m_log.Note(ok ? "script passed" : "script failed: " + why);
    if (!ok) {
        std::fprintf(stderr, "vt2hubd: script failed: %s\n", why.c_str());
    }
    auto it = m_clients.find(m_scriptClient);
    if (it != m_clients.end() && !it->second.conn->IsClosed()) {
        it->second.conn->Flush();
        it->second.conn->Close("script finished");
    }
    m_loop.Stop(ok ? 0 : 1);
}

// Called repeatedly with the current tick, and resumes at m_step each time. Steps that need no
// waiting run back to back in one call, and each completed step restarts m_stepStarted. Until a
// client is claimed, m_stepStarted times the 60 s wait for a connection.
void HubService::RunScript(uint32_t now) {
    if (m_scriptDone) {
        return;
    }
    if (!m_scriptClaimed) {
        if (now - m_stepStarted > kConnectTimeoutMs) {
            FinishScript(false, "no client connected");
        }
        return;
    }
    auto it = m_clients.find(m_scriptClient);
    Client* client = it != m_clients.end() ? &it->second : nullptr;
    const bool connected = client != nullptr && !client->conn->IsClosed();

    while (m_step < m_script.size()) {
        const ScriptStep& step = m_script[m_step];
        switch (step.kind) {
        // Only changes the limit used by later expects.
        case ScriptStep::Kind::Timeout:
            m_expectTimeout = step.ms;
            break;
        case ScriptStep::Kind::Send:
            if (!connected) {
                FinishScript(false, "line " + std::to_string(step.line) + ": the client has gone");
                return;
            }
            Send(*client, step.fields);
            break;
        case ScriptStep::Kind::Sleep:
            // Returns and picks up the same step on a later call until the wait has passed.
            if (now - m_stepStarted < step.ms) {
                return;
            }
            break;
        case ScriptStep::Kind::Close:
            if (connected) {
                client->conn->Flush();
                client->conn->Close("closed by the script");
            }
            break;
        case ScriptStep::Kind::Expect: {
            bool matched = false;
            // Lines that do not match are consumed and lost, so an expect skips past unrelated
            // traffic.
            while (!m_scriptInput.empty() && !matched) {
                const std::vector<std::string> fields = SplitFields(m_scriptInput.front());
                m_scriptInput.pop_front();
                matched = MatchesPattern(step.fields, fields);
            }
            if (matched) {
                break;
            }
            // With no match, a client that has gone fails the expect at once instead of waiting
            // out the time-out.
            if (!connected) {
                FinishScript(false, Describe(step) + ": the client closed the connection");
                return;
            }
            // The time-out is counted from when this expect became the current step.
            if (now - m_stepStarted >= m_expectTimeout) {
                FinishScript(false, Describe(step) + ": timed out");
            }
            return;
        }
        }
        ++m_step;
        m_stepStarted = now;
    }
    // Reaching the end of the steps is a pass.
    FinishScript(true, "");
}

} // namespace vt2::hubd
