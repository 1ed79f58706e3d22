// Files for the pilots over the hub connection: the checks that start a
// session, inline pushes of what a pilot lacks, and download offers.

#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/HubService.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <algorithm>

namespace vt2::hubd {

namespace {

// Inline pushes go out in lines of at most 1024 decoded bytes, and only
// while the pilot's queue is short, so a push never crowds out chat.
constexpr size_t kPushChunk = 1024;
constexpr size_t kPushLowWater = 64u << 10;
constexpr size_t kMaxPushesQueued = 64;

} // namespace

void HubService::CheckFiles(Client& client) {
    for (const ServedFile& file : m_files.List()) {
        const char* tag = file.size <= m_config.pushMax ? "FCHK" : "DlF";
        Send(client, {tag, file.name, std::to_string(file.size), std::to_string(file.checksum)});
    }
}

void HubService::QueuePush(Client& client, const std::string& name) {
    if (!IsSafeFileName(name) || client.pushes.size() >= kMaxPushesQueued) {
        m_log.Event("hub", client.conn->Id(), "not pushing " + name);
        return;
    }
    for (const Push& push : client.pushes) {
        if (push.name == name) {
            return;
        }
    }
    std::shared_ptr<const std::string> data = m_files.Contents(name);
    if (!data) {
        m_log.Event("hub", client.conn->Id(), "no such file to push: " + name);
        return;
    }
    Push push;
    push.key = "p" + std::to_string(m_nextPush++);
    push.name = name;
    push.data = std::move(data);
    client.pushes.push_back(std::move(push));
    PumpPushes(client);
}

void HubService::PumpPushes(Client& client) {
    Connection& conn = *client.conn;
    while (!client.pushes.empty() && !conn.IsClosed() && conn.Queued() < kPushLowWater) {
        Push& push = client.pushes.front();
        if (!push.opened) {
            push.opened = true;
            Send(client, {"FO", push.key, push.name, std::to_string(push.data->size())});
        }
        while (push.position < push.data->size() && conn.Queued() < kPushLowWater) {
            const size_t n = std::min(kPushChunk, push.data->size() - push.position);
            const auto* bytes = reinterpret_cast<const uint8_t*>(push.data->data() + push.position);
            Send(client, {"F", push.key, Base64Encode(bytes, n)});
            push.position += n;
        }
        if (push.position == push.data->size()) {
            Send(client, {"FC", push.key});
            m_log.Event("hub", conn.Id(), "pushed " + push.name);
            client.pushes.pop_front();
        }
        if (conn.Queued() >= kPushLowWater) {
            conn.Flush();
        }
    }
}

} // namespace vt2::hubd
