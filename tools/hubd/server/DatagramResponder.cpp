/*
 * Answers UDP "StoC" requests, but only from addresses the server has announced through Expect, by
 * sending a burst of "A<seq>." replies. Expect records pending checks per pilot, with a clamped
 * reply count, spacing and deadline. Receive, called from OnReady, matches each request to the
 * first pending check from the same address and consumes that check. It then charges the address's
 * reply budget and queues a Burst. Tick sends whatever replies are due, and NextWaitMs tells the
 * event loop how long until the next one. Times are GetTickCount milliseconds compared through
 * signed differences, so a wrap of the counter does not confuse them.
 */
#include "tools/hubd/server/DatagramResponder.h"

#include "platform/Clock.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <iterator>
#include <sys/socket.h>

namespace vt2::hubd {

namespace {

// "StoC" and three decimal numbers separated by blanks, nothing else.
bool ParseRequest(std::string_view text, long long* seq, long long* count, long long* spacing) {
    // The request must begin with exactly "StoC ". Example: "StoC 7 3 50" gives seq 7, count 3 and
    // spacing 50.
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
        // A number is an optional minus sign and digits, 1 to 11 characters in all. An empty
        // field, or a lone '-', fails the whole request.
        if (pos == start || pos - start > 11 || (pos == start + 1 && text[start] == '-')) {
            return false;
        }
        *target = ParseNumber(text.substr(start, pos - start));
    }
    // Trailing blanks, NULs and newlines are allowed; anything else after the third number rejects
    // the request.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\0' || text[pos] == '\n')) {
        ++pos;
    }
    return pos == text.size();
}

} // namespace

DatagramResponder::DatagramResponder(UniqueFd fd, Log& log)
    : m_fd(std::move(fd)), m_log(log), m_port(BoundPort(m_fd.Get())) {}

// Drops stale checks first. If the pilot already has kMaxExpectedPerPilot checks waiting, its
// oldest (the first in the vector) is removed to make room. The wait is clamped to
// kMinWaitMs..kMaxWaitMs and counted from now.
void DatagramResponder::Expect(uint32_t pilot, uint32_t address, int replies, int spacingMs,
                               uint32_t waitMs) {
    const uint32_t now = GetTickCount();
    DropExpired(now);
    size_t waiting = 0;
    for (const Expected& e : m_expected) {
        waiting += e.pilot == pilot ? 1 : 0;
    }
    if (waiting >= kMaxExpectedPerPilot) {
        m_expected.erase(std::find_if(m_expected.begin(), m_expected.end(),
                                      [pilot](const Expected& e) { return e.pilot == pilot; }));
    }
    Expected e;
    e.pilot = pilot;
    e.address = address;
    e.replies = std::clamp(replies, 0, kMaxReplies);
    e.spacing = static_cast<uint32_t>(std::clamp(spacingMs, 0, kMaxSpacingMs));
    e.until = now + std::clamp(waitMs, kMinWaitMs, kMaxWaitMs);
    m_expected.push_back(e);
}

// Removes only the pending checks; bursts already queued for the pilot's address keep sending.
void DatagramResponder::Forget(uint32_t pilot) {
    std::erase_if(m_expected, [pilot](const Expected& e) { return e.pilot == pilot; });
}

void DatagramResponder::DropExpired(uint32_t now) {
    // now - until is read as signed, so a deadline 1 ms in the past counts as expired even across
    // a counter wrap. A check whose deadline is exactly now survives.
    std::erase_if(m_expected, [now](const Expected& e) { return static_cast<int32_t>(now - e.until) > 0; });
    // A budget that has filled up again is the same as none.
    for (auto it = m_budgets.begin(); it != m_budgets.end();) {
        // Budgets are kept in thousandths of a reply: each elapsed millisecond adds
        // kAddressRefillPerSecond thousandths. A budget that is back to full is erased, and Spend
        // recreates it full.
        const uint64_t refilled = static_cast<uint64_t>(it->second.millis) +
                                  static_cast<uint64_t>(now - it->second.updated) * kAddressRefillPerSecond;
        it = refilled >= kAddressBudget * 1000u ? m_budgets.erase(it) : std::next(it);
    }
}

// A new address starts with a full budget. A known one is first refilled for the elapsed time,
// capped at full. Then all n replies are taken, or none: with 2500 thousandths left, n = 3 needs
// 3000, fails, and leaves the budget unchanged.
bool DatagramResponder::Spend(uint32_t address, int n, uint32_t now) {
    auto [it, fresh] = m_budgets.try_emplace(address, Budget{kAddressBudget * 1000, now});
    Budget& budget = it->second;
    if (!fresh) {
        const uint64_t refilled = static_cast<uint64_t>(budget.millis) +
                                  static_cast<uint64_t>(now - budget.updated) * kAddressRefillPerSecond;
        budget.millis = static_cast<int>(std::min<uint64_t>(refilled, kAddressBudget * 1000u));
        budget.updated = now;
    }
    if (budget.millis < n * 1000) {
        return false;
    }
    budget.millis -= n * 1000;
    return true;
}

void DatagramResponder::Collect(std::vector<PollEntry>& entries) {
    entries.push_back(PollEntry{m_fd.Get(), POLLIN, this, 0});
}

void DatagramResponder::OnReady(uint64_t, short) {
    Receive();
}

void DatagramResponder::Receive() {
    // Reads at most 64 datagrams per readiness event; any left over are read on a later poll.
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
        // Every datagram gets a log id, including the ones that are ignored.
        const uint32_t id = m_nextId++;
        const uint32_t address = ntohl(from.sin_addr.s_addr);
        const std::string sender = FormatIPv4(address) + ":" + std::to_string(ntohs(from.sin_port));
        m_log.Traffic("udp", id, '<', text);
        long long seq = 0, count = 0, spacing = 0;
        if (!ParseRequest(text, &seq, &count, &spacing)) {
            m_log.Event("udp", id, "ignored: not a StoC request");
            continue;
        }
        const uint32_t now = GetTickCount();
        DropExpired(now);
        // The first pending check from this address is used, whichever pilot it was for. It is
        // consumed even when the request then produces no replies.
        const auto expected = std::find_if(m_expected.begin(), m_expected.end(),
                                           [address](const Expected& e) { return e.address == address; });
        if (expected == m_expected.end()) {
            m_log.Event("udp", id, "ignored: no check was started for " + sender);
            continue;
        }
        const Expected probe = *expected;
        m_expected.erase(expected);
        // The requested count is clamped to 0 through the check's reply cap, so a zero or negative
        // count sends nothing.
        const int replies = static_cast<int>(std::clamp<long long>(count, 0, probe.replies));
        if (replies == 0) {
            continue;
        }
        // This is checked before Spend, so a request dropped here costs the address no budget.
        if (m_bursts.size() >= kMaxBursts) {
            m_log.Event("udp", id, "dropped: too many bursts in progress");
            continue;
        }
        if (!Spend(address, replies, now)) {
            m_log.Event("udp", id, "dropped: " + sender + " had its share of replies");
            continue;
        }
        Burst burst;
        burst.to = from;
        burst.seq = seq;
        burst.left = replies;
        burst.spacing = probe.spacing;
        // Setting due to now makes the first reply go out on the next SendDue.
        burst.due = now;
        burst.id = id;
        m_log.Event("udp", id, "replying " + std::to_string(burst.left) + " times to " + sender);
        m_bursts.push_back(burst);
    }
}

// With spacing 0, all remaining replies go out at once. With a spacing, at most one goes out per
// call for each burst, and due advances from the previous due rather than from now. Example:
// spacing 50, due 1000, now 1120: one reply is sent, due becomes 1050, and the next call sends
// again at once.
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

// Returns -1 when no burst is queued; otherwise the milliseconds until the earliest due reply, or
// 0 if one is overdue. Pending checks never shorten the wait.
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
