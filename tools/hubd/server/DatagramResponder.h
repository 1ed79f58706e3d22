#pragma once

#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/Net.h"

#include <deque>
#include <map>
#include <netinet/in.h>
#include <vector>

namespace vt2::hubd {

class Log;

// Answers the hub's reachability probe: a datagram "StoC seq count spacing"
// is answered with datagrams "A<seq>.", sent to the datagram's sender.
//
// Answering whoever asks would make the server a reflection amplifier: one
// small request with a forged sender address sends a burst to a victim. So a
// request is answered only when the hub service started a probe of a pilot
// signed in from the sender's address (Expect), once per probe, with no more
// replies than that probe asked for and at that probe's spacing. Each address
// also has a budget of replies that refills slowly, and the number of bursts
// in progress is capped, so nothing makes the responder send without bound.
class DatagramResponder : public Service {
public:
    static constexpr int kMaxReplies = 10;
    static constexpr int kMaxSpacingMs = 1000;
    static constexpr size_t kMaxBursts = 256;
    // A probe waits this long for its request at least (the hub may be slow
    // to read its line) and at most.
    static constexpr uint32_t kMinWaitMs = 2000;
    static constexpr uint32_t kMaxWaitMs = 60000;
    // Probes of one pilot waiting for their requests; a newer one replaces the oldest.
    static constexpr size_t kMaxExpectedPerPilot = 4;
    // Replies an address may get in a row, and how fast that budget refills.
    static constexpr int kAddressBudget = 2 * kMaxReplies;
    static constexpr int kAddressRefillPerSecond = 4;

    DatagramResponder(UniqueFd fd, Log& log);
    uint16_t Port() const { return m_port; }

    // The hub service asked the pilot `pilot`, signed in from `address` (IPv4,
    // host order), for a probe of `replies` replies `spacingMs` apart that
    // times out after `waitMs`: one request from that address is answered
    // until then.
    void Expect(uint32_t pilot, uint32_t address, int replies, int spacingMs, uint32_t waitMs);
    // The pilot left: its probes are no longer answered.
    void Forget(uint32_t pilot);

    void Collect(std::vector<PollEntry>& entries) override;
    void OnReady(uint64_t token, short revents) override;
    void Tick(uint32_t now) override;
    int NextWaitMs(uint32_t now) const override;

private:
    struct Expected {
        uint32_t pilot;
        uint32_t address;
        int replies;
        uint32_t spacing;
        uint32_t until;
    };
    struct Budget {
        int millis; // replies left, in thousandths
        uint32_t updated;
    };
    struct Burst {
        sockaddr_in to;
        long long seq;
        int left;
        uint32_t spacing;
        uint32_t due;
        uint32_t id;
    };
    void Receive();
    void SendDue(uint32_t now);
    void DropExpired(uint32_t now);
    // Takes n replies from the address's budget; false when it has fewer.
    bool Spend(uint32_t address, int n, uint32_t now);

    UniqueFd m_fd;
    Log& m_log;
    uint16_t m_port;
    std::vector<Expected> m_expected;
    std::map<uint32_t, Budget> m_budgets;
    std::deque<Burst> m_bursts;
    uint32_t m_nextId = 1;
};

} // namespace vt2::hubd
