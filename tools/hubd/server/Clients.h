#pragma once

// The plumbing every TCP service of the server shares: watching the listener
// and the open connections, accepting newcomers up to a limit, and finding the
// connection an event is for. A service keeps its clients in a map from
// connection id to its own Client record, which holds the Connection in
// `conn`; token 0 stands for the listener.

#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Net.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt2::hubd {

// Watches the listener and every open connection. A connection whose unread
// input has grown past maxInput is not read further until it is used up.
template <typename Client>
void CollectClients(Service* service, const UniqueFd& listener, std::map<uint32_t, Client>& clients,
                    std::vector<PollEntry>& entries, size_t maxInput = std::numeric_limits<size_t>::max()) {
    entries.push_back(PollEntry{listener.Get(), POLLIN, service, 0});
    for (auto& [id, client] : clients) {
        if (!client.conn->IsClosed()) {
            const bool room = client.conn->Input().size() <= maxInput;
            const short events =
                static_cast<short>((room ? POLLIN : 0) | (client.conn->WantsWrite() ? POLLOUT : 0));
            entries.push_back(PollEntry{client.conn->Fd(), events, service, id});
        }
    }
}

// The open client an event token names, or null.
template <typename Client>
Client* FindOpenClient(std::map<uint32_t, Client>& clients, uint64_t token) {
    const auto it = clients.find(static_cast<uint32_t>(token));
    return it == clients.end() || it->second.conn->IsClosed() ? nullptr : &it->second;
}

// How many connections a service takes, in all and from one address. One
// address holding every slot would lock every other pilot out.
struct ClientLimits {
    size_t total;
    size_t perAddress;
};

// Accepts every waiting connection; newcomers beyond the limits are refused,
// after the refusal line (when there is one) was offered to them.
// onAccepted(client) runs for each one taken, after it is logged.
template <typename Client, typename OnAccepted>
void AcceptClients(const UniqueFd& listener, std::map<uint32_t, Client>& clients, uint32_t& nextId,
                   ClientLimits limits, Log& log, const char* service, std::string_view refusal,
                   OnAccepted onAccepted) {
    for (;;) {
        std::string peer;
        uint32_t address = 0;
        UniqueFd fd = AcceptOne(listener.Get(), &peer, &address);
        if (!fd.Valid()) {
            return;
        }
        const uint32_t id = nextId++;
        size_t fromAddress = 0;
        for (const auto& [otherId, other] : clients) {
            if (!other.conn->IsClosed() && other.conn->Address() == address) {
                ++fromAddress;
            }
        }
        const char* why = clients.size() >= limits.total     ? "too many connections"
                          : fromAddress >= limits.perAddress ? "too many connections from this address"
                                                             : nullptr;
        if (why != nullptr) {
            log.Event(service, id, "refused " + peer + ": " + why);
            Refuse(std::move(fd), refusal);
            continue;
        }
        Client& client = clients[id];
        client.conn = std::make_unique<Connection>(std::move(fd), id, peer, address);
        log.Event(service, id, "connected from " + peer);
        onAccepted(client);
    }
}

} // namespace vt2::hubd
