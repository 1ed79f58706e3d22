#pragma once

#include "tools/hubd/server/EventLoop.h"
#include "tools/hubd/server/Net.h"

#include <deque>
#include <netinet/in.h>

namespace vt2::hubd {

class Log;

// Answers the hub's reachability probe: a datagram "StoC seq count spacing"
// is answered with count datagrams "A<seq>.", sent to the datagram's sender
// spacing milliseconds apart (0: all at once). Count and spacing are capped
// and so is the number of bursts in progress, so a flood of requests cannot
// make the responder send without bound.
class DatagramResponder : public Service {
public:
    static constexpr int kMaxReplies = 50;
    static constexpr int kMaxSpacingMs = 1000;
    static constexpr size_t kMaxBursts = 256;

    DatagramResponder(UniqueFd fd, Log& log);
    uint16_t Port() const { return m_port; }

    void Collect(std::vector<PollEntry>& entries) override;
    void OnReady(uint64_t token, short revents) override;
    void Tick(uint32_t now) override;
    int NextWaitMs(uint32_t now) const override;

private:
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

    UniqueFd m_fd;
    Log& m_log;
    uint16_t m_port;
    std::deque<Burst> m_bursts;
    uint32_t m_nextId = 1;
};

} // namespace vt2::hubd
