/*
 * Sends numbered "StoC" request datagrams and counts the "A <sequence>" replies that match them.
 * Request keeps a Record for each request, with its start time, deadline and expected reply count.
 * OnRead and OnDatagram count replies and record their delays. A record finishes when all expected
 * replies have arrived or, in Update, when its deadline has passed. Finish reports the result to
 * m_reporter and marks the record with received set to -1, and Update then removes marked records.
 * NextDeadline gives the earliest deadline still open, so the caller knows when to call Update
 * again.
 */
#include "net/DatagramProbe.h"

#include "net/Endpoint.h"
#include "net/Net.h"
#include "platform/Clock.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

namespace vt2 {

namespace {

// The signed difference survives tick wrap-around: a start of 0xFFFFFFF0 and a now of 0x10 give
// 32.
long Elapsed(uint32_t now, uint32_t start) {
    return static_cast<long>(static_cast<int32_t>(now - start));
}

} // namespace

// Accepts 'A', optional blanks, an optional sign and at least one digit, and ignores anything
// after the digits. "A 17" gives 17, "A-2147483648" is accepted, and "A2147483648" is refused.
bool ParseProbeReply(const uint8_t* data, size_t size, int32_t* sequence) {
    size_t i = 0;
    if (size == 0 || data[i++] != 'A') {
        return false;
    }
    while (i < size && (data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < size && (data[i] == '+' || data[i] == '-')) {
        negative = data[i++] == '-';
    }
    int64_t value = 0;
    const size_t firstDigit = i;
    for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i) {
        value = value * 10 + (data[i] - '0');
        // Stopping once the value passes 2^31 keeps the digit loop from overflowing on long input.
        if (value > int64_t{INT32_MAX} + 1) {
            return false;
        }
    }
    if (i == firstDigit) {
        return false;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) {
        return false;
    }
    *sequence = static_cast<int32_t>(value);
    return true;
}

void DatagramProbe::SetTarget(std::string_view endpoint) {
    EndpointKind kind;
    m_targetValid = ParseEndpoint(endpoint, &m_target, &kind) == 0;
}

bool DatagramProbe::Request(const std::string& name, int expected, int parameter, int timeoutMs) {
    const int32_t sequence = static_cast<int32_t>(m_counter);
    char text[48];
    const int length = std::snprintf(text, sizeof text, "StoC %d %d %d", sequence, expected, parameter);
    const uint32_t now = GetTickCount();
    // The record is added before the target and the send are checked, so even a failed request is
    // finished at its deadline and reported with zero replies. It starts with zero replies and
    // both delays at -1.
    m_requests.push_back(
        Record{name, sequence, now, now + static_cast<uint32_t>(timeoutMs), -1, 0, expected, -1});
    ++m_counter;
    if (!m_targetValid) {
        return false;
    }
    if (::sendto(m_socket, text, static_cast<size_t>(length), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&m_target), sizeof m_target) < 0) {
        NetReportError("sendto");
        return false;
    }
    return true;
}

void DatagramProbe::Update() {
    const uint32_t now = GetTickCount();
    // By index: a reporter may start a new request while we walk.
    for (size_t i = 0; i < m_requests.size(); ++i) {
        const Record& record = m_requests[i];
        if (record.received != -1 &&
            (static_cast<int32_t>(now - record.deadline) >= 0 || record.received == record.expected)) {
            Finish(i);
        }
    }
    // Records are removed only after the loop, so indices stay valid while Finish calls out.
    std::erase_if(m_requests, [](const Record& record) { return record.received == -1; });
}

bool DatagramProbe::NextDeadline(uint32_t* tick) const {
    bool found = false;
    uint32_t earliest = 0;
    for (const Record& record : m_requests) {
        // The earliest deadline is chosen by signed difference, which stays correct across tick
        // wrap.
        if (record.received != -1 && (!found || static_cast<int32_t>(record.deadline - earliest) < 0)) {
            earliest = record.deadline;
            found = true;
        }
    }
    if (found && tick != nullptr) {
        *tick = earliest;
    }
    return found;
}

void DatagramProbe::OnRead() {
    uint8_t buffer[1024];
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    const ssize_t received =
        ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (received > 0) {
        OnDatagram(buffer, static_cast<size_t>(received));
    }
}

void DatagramProbe::OnDatagram(const uint8_t* data, size_t size) {
    int32_t sequence;
    if (!ParseProbeReply(data, size, &sequence)) {
        return;
    }
    const uint32_t now = GetTickCount();
    for (size_t i = 0; i < m_requests.size(); ++i) {
        Record& record = m_requests[i];
        // Finished records are skipped, and counting stops at INT_MAX so the count can't overflow.
        if (record.sequence != sequence || record.received == -1 || record.received == INT_MAX) {
            continue;
        }
        ++record.received;
        record.lastDelay = Elapsed(now, record.start);
        if (record.firstDelay == -1) {
            record.firstDelay = record.lastDelay;
        }
        if (record.received == record.expected) {
            Finish(i);
        }
    }
}

void DatagramProbe::Finish(size_t index) {
    Record& record = m_requests[index];
    if (record.received == -1) {
        return;
    }
    const int received = record.received;
    // The record is marked finished before the reporter runs, so a nested Update or reply can't
    // report it a second time.
    record.received = -1;
    // The reporter may add requests, which can move the records: use copies.
    const std::string name = record.name;
    const long first = record.firstDelay;
    const long last = record.lastDelay;
    if (m_reporter != nullptr) {
        m_reporter->ReportProbeResult(name, received, first, last);
    }
}

} // namespace vt2
