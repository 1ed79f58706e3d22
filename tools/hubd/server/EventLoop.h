#pragma once

// The server's only loop: one poll over every socket of every service, timers
// by deadline, and a self-pipe so that SIGINT and SIGTERM end the loop at once.

#include <cstdint>
#include <poll.h>
#include <vector>

namespace vt2::hubd {

class EventLoop;

// What a service hands the loop each round.
struct PollEntry {
    int fd;
    short events;
    class Service* service;
    uint64_t token; // the service's own handle, usually a connection id
};

class Service {
public:
    virtual ~Service() = default;
    // Adds the sockets to watch this round.
    virtual void Collect(std::vector<PollEntry>& entries) = 0;
    // A watched socket is ready (revents as poll reported them).
    virtual void OnReady(uint64_t token, short revents) = 0;
    // Runs after every poll: timers, pumping, removal of closed connections.
    virtual void Tick(uint32_t now) = 0;
    // Milliseconds until the service needs a Tick without any socket event;
    // -1 for no such need.
    virtual int NextWaitMs(uint32_t now) const {
        (void)now;
        return -1;
    }
};

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void Add(Service* service) { m_services.push_back(service); }

    // Installs SIGINT/SIGTERM handlers that end Run, and ignores SIGPIPE.
    void CatchSignals();

    // Runs until Stop or a signal. Returns the code given to Stop, or 0 after
    // a signal.
    int Run();
    void Stop(int code);
    bool Stopped() const { return m_stopped; }
    bool StoppedBySignal() const { return m_bySignal; }

private:
    std::vector<Service*> m_services;
    std::vector<pollfd> m_fds;
    std::vector<PollEntry> m_entries;
    bool m_stopped = false;
    bool m_bySignal = false;
    int m_code = 0;
};

} // namespace vt2::hubd
