#pragma once

// The datagram reachability probe. The hub server names a target ("Uaddr") and
// then asks for bursts ("UStoC"): for each, the probe sends the target the
// datagram "StoC <sequence> <expected> <parameter>" and counts the replies that
// come back, datagrams beginning "A<sequence>.". A request is finished when all
// expected replies are in or its time-out passes; its result goes to the
// ProbeReporter (the session turns it into "UScRes").
//
// The probe opens "udp://:20000" like any other connection; its socket is
// serviced by NetPoll, and Update must run once per frame before it.

#include "net/NetConnection.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class ProbeReporter {
public:
    virtual ~ProbeReporter() = default;
    // One finished request: its name, the replies received, and the delays of
    // the first and the last reply in milliseconds (received 0 and both delays
    // -1 when nothing came back). Sent on as "%d", "%ld", "%ld".
    virtual void ReportProbeResult(const std::string& name, int received, long firstDelay,
                                   long lastDelay) = 0;
};

// The sequence number of a reply datagram: 'A', then a decimal number as
// scanf("%d") reads it (leading blanks and a sign allowed); what follows does
// not matter. False for anything else, including numbers outside int32.
bool ParseProbeReply(const uint8_t* data, size_t size, int32_t* sequence);

class DatagramProbe : public NetConnection {
public:
    // Results go to the reporter; with none they are dropped.
    explicit DatagramProbe(ProbeReporter* reporter = nullptr) : m_reporter(reporter) {}

    // The object that gets the results; null while there is nobody to send
    // them to (no session).
    void SetReporter(ProbeReporter* reporter) { m_reporter = reporter; }

    // Parses an endpoint ("tcp://" or "udp://" prefix) as the target of
    // later requests; an endpoint that does not parse leaves no valid target.
    void SetTarget(std::string_view endpoint);
    bool HasTarget() const { return m_targetValid; }

    // Records a request and sends it to the target. Returns false when there is
    // no valid target or the datagram could not be sent; the request is
    // recorded in every case and reports at its time-out.
    bool Request(const std::string& name, int expected, int parameter, int timeoutMs);

    // Once per frame: finishes (reports) the requests that have all their
    // replies or whose time-out has passed, and drops the finished ones.
    void Update();

    // Requests recorded and not yet dropped, finished or not.
    size_t PendingRequests() const { return m_requests.size(); }
    // The earliest time-out of a request still waiting for replies (a tick
    // count); false when none waits. Update must run by then.
    bool NextDeadline(uint32_t* tick) const;

    // Counts one received datagram.
    void OnDatagram(const uint8_t* data, size_t size);

    void OnRead() override;
    void OnWrite() override {}
    void OnExcept() override {}
    void OnClose() override {}

private:
    struct Record {
        std::string name;
        int32_t sequence;
        uint32_t start;
        uint32_t deadline;
        long firstDelay;
        int received; // -1 once finished
        int expected;
        long lastDelay;
    };

    void Finish(size_t index);

    ProbeReporter* m_reporter;
    uint32_t m_counter = 0;
    sockaddr_in m_target{};
    bool m_targetValid = false;
    std::vector<Record> m_requests;
};

} // namespace vt2
