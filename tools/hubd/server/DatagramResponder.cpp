#include "tools/hubd/server/DatagramResponder.h"

#include "platform/Clock.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>

namespace vt2::hubd {

namespace {

// "StoC" and three decimal numbers separated by blanks, nothing else.
bool ParseRequest(std::string_view text, long long* seq, long long* count, long long* spacing) {
    if (text.substr(0, 5) != "StoC ") {
        return false;
    }
    long long* targets[3] = {seq, count, spacing};
    size_t pos = 5;
    for (long long* target : targets) {
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
        const size_t start = pos;
        if (pos < text.size() && text[pos] == '-') {
            ++pos;
        }
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            ++pos;
        }
        if (pos == start || pos - start > 11 || (pos == start + 1 && text[start] == '-')) {
            return false;
        }
        *target = ParseNumber(text.substr(start, pos - start));
    }
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\0' || text[pos] == '\n')) {
        ++pos;
    }
    return pos == text.size();
}

} // namespace

DatagramResponder::DatagramResponder(UniqueFd fd, Log& log)
    : m_fd(std::move(fd)), m_log(log), m_port(BoundPort(m_fd.Get())) {}

void DatagramResponder::Collect(std::vector<PollEntry>& entries) {
    entries.push_back(PollEntry{m_fd.Get(), POLLIN, this, 0});
}

void DatagramResponder::OnReady(uint64_t, short) {
    Receive();
}

void DatagramResponder::Receive() {
    for (int budget = 0; budget < 64; ++budget) {
        char buffer[1024];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(m_fd.Get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            return; // EAGAIN, or an ICMP error reported on the socket: nothing to do
        }
        const std::string_view text(buffer, static_cast<size_t>(n));
        const uint32_t id = m_nextId++;
        m_log.Traffic("udp", id, '<', text);
        long long seq = 0, count = 0, spacing = 0;
        if (!ParseRequest(text, &seq, &count, &spacing)) {
            m_log.Event("udp", id, "ignored: not a StoC request");
            continue;
        }
        if (count <= 0) {
            continue;
        }
        if (m_bursts.size() >= kMaxBursts) {
            m_log.Event("udp", id, "dropped: too many bursts in progress");
            continue;
        }
        Burst burst;
        burst.to = from;
        burst.seq = seq;
        burst.left = static_cast<int>(std::min<long long>(count, kMaxReplies));
        burst.spacing = static_cast<uint32_t>(std::clamp<long long>(spacing, 0, kMaxSpacingMs));
        burst.due = GetTickCount();
        burst.id = id;
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        m_log.Event("udp", id,
                    "replying " + std::to_string(burst.left) + " times to " + address + ":" +
                        std::to_string(ntohs(from.sin_port)));
        m_bursts.push_back(burst);
    }
}

void DatagramResponder::SendDue(uint32_t now) {
    for (auto it = m_bursts.begin(); it != m_bursts.end();) {
        while (it->left > 0 && static_cast<int32_t>(now - it->due) >= 0) {
            const std::string reply = "A" + std::to_string(it->seq) + ".";
            ::sendto(m_fd.Get(), reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&it->to),
                     sizeof it->to);
            --it->left;
            it->due += it->spacing;
            if (it->spacing > 0) {
                break;
            }
        }
        it = it->left == 0 ? m_bursts.erase(it) : it + 1;
    }
}

void DatagramResponder::Tick(uint32_t now) {
    SendDue(now);
}

int DatagramResponder::NextWaitMs(uint32_t now) const {
    int wait = -1;
    for (const Burst& burst : m_bursts) {
        const int32_t left = static_cast<int32_t>(burst.due - now);
        const int ms = left < 0 ? 0 : left;
        if (wait < 0 || ms < wait) {
            wait = ms;
        }
    }
    return wait;
}

} // namespace vt2::hubd
