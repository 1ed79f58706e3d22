/*
 * Runs every registered Service in one poll loop. Each round gathers the services' sockets and
 * puts the read end of a self-pipe first. It then sleeps until the earliest NextWaitMs deadline,
 * or at most one second. Ready sockets go to their service's OnReady, then every service gets Tick
 * with a fresh clock reading. A byte on the signal pipe ends the loop before any other event of
 * that round is handled.
 */
#include "tools/hubd/server/EventLoop.h"

#include "platform/Clock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vt2::hubd {

namespace {

// Written by the signal handler, read by the loop. One pipe per process is
// enough: there is one loop.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    // The write may change errno; restoring it keeps the interrupted code's value intact.
    const int saved = errno;
    const char byte = 1;
    if (g_signalPipe[1] >= 0) {
        [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

EventLoop::EventLoop() {
    if (g_signalPipe[0] < 0) {
        // If pipe2 fails, both ends stay -1: the handler writes nothing and poll ignores the
        // negative descriptor.
        if (::pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
            g_signalPipe[0] = g_signalPipe[1] = -1;
        }
    }
}

EventLoop::~EventLoop() = default;

void EventLoop::CatchSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void EventLoop::Stop(int code) {
    // Only the first Stop sets the exit code; later calls leave it alone.
    if (!m_stopped) {
        m_stopped = true;
        m_code = code;
    }
}

int EventLoop::Run() {
    while (!m_stopped) {
        m_entries.clear();
        for (Service* service : m_services) {
            service->Collect(m_entries);
        }
        m_fds.clear();
        m_fds.push_back(pollfd{g_signalPipe[0], POLLIN, 0});
        for (const PollEntry& entry : m_entries) {
            m_fds.push_back(pollfd{entry.fd, entry.events, 0});
        }

        const uint32_t before = GetTickCount();
        int timeout = 1000;
        for (Service* service : m_services) {
            const int wait = service->NextWaitMs(before);
            if (wait >= 0 && wait < timeout) {
                timeout = wait;
            }
        }

        const int ready = ::poll(m_fds.data(), m_fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            return 1;
        }
        if (ready > 0) {
            if (m_fds[0].revents != 0) {
                char drain[16];
                // The pipe is non-blocking, so this empties it and stops at EAGAIN instead of
                // waiting.
                while (::read(g_signalPipe[0], drain, sizeof drain) > 0) {
                }
                m_bySignal = true;
                Stop(0);
                break;
            }
            for (size_t i = 1; i < m_fds.size(); ++i) {
                if (m_fds[i].revents != 0) {
                    // Slot 0 of m_fds is the signal pipe, so pollfd i matches m_entries[i - 1].
                    const PollEntry& entry = m_entries[i - 1];
                    entry.service->OnReady(entry.token, m_fds[i].revents);
                }
            }
        }
        const uint32_t now = GetTickCount();
        for (Service* service : m_services) {
            service->Tick(now);
        }
    }
    return m_code;
}

} // namespace vt2::hubd
