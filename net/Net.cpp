/*
 * Keeps one process-wide registry of sockets and the connections that own them, and turns select()
 * readiness into handler calls. NetConnection keeps it current through RegisterConnection,
 * UnregisterHandle and SetWatched, which maintain three ordered handle sets, a handle-indexed
 * table and the poll bound. NetPoll copies the sets into fd_sets, polls without waiting and
 * dispatches each ready handle. NetAppendPollFds and NetWaitForActivity offer the same sets to a
 * blocking wait, which must be followed by NetPoll to deliver anything. The rest is startup state,
 * the open-pause setting and a send wrapper.
 */
#include "net/Net.h"

#include "net/NetConnection.h"
#include "net/Registry.h"
#include "platform/MessageBox.h"
#include "platform/Trace.h"

#include <bitset>
#include <cerrno>
#include <cstdlib>
#include <sys/select.h>
#include <sys/socket.h>

namespace vt2 {

namespace {

// A socket set in the shape the rest of the layer was written for: a count
// and the handles in the order they were added.
struct SocketSet {
    unsigned count;
    int handles[kMaxSockets];
};

// Lives in static storage, so before NetStartup it is already zeroed: empty sets, null table,
// bound 0, not started, pass depth 0.
struct Registry {
    SocketSet sets[3]; // indexed by NetEvent
    NetConnection* table[kMaxSockets];
    int bound;
    bool started;
    // Handles registered while a poll pass is running; the pass's readiness
    // results belong to whatever had the handle before, so they are not
    // delivered to the new connection.
    std::bitset<kMaxSockets> openedInPass;
    // Number of NetPoll passes running now; it exceeds 1 only when a handler calls NetPoll again,
    // and openedInPass is cleared only as the outermost pass starts and ends.
    int pollDepth;
};

Registry g_registry;

SocketSet& SetFor(NetEvent event) {
    return g_registry.sets[static_cast<int>(event)];
}

bool SetContains(const SocketSet& set, int handle) {
    for (unsigned i = 0; i < set.count; ++i) {
        if (set.handles[i] == handle) {
            return true;
        }
    }
    return false;
}

void AddToSet(SocketSet& set, int handle) {
    // A full set, or a handle already in it, is left unchanged without any error, so registering
    // the same handle twice keeps one entry.
    if (set.count < kMaxSockets && !SetContains(set, handle)) {
        set.handles[set.count++] = handle;
    }
}

// Removes the first occurrence and shifts the later entries down.
void RemoveFromSet(SocketSet& set, int handle) {
    for (unsigned i = 0; i < set.count; ++i) {
        if (set.handles[i] == handle) {
            for (unsigned j = i + 1; j < set.count; ++j) {
                set.handles[j - 1] = set.handles[j];
            }
            --set.count;
            return;
        }
    }
}

void CopyToFdSet(const SocketSet& set, fd_set* out) {
    FD_ZERO(out);
    for (unsigned i = 0; i < set.count; ++i) {
        FD_SET(set.handles[i], out);
    }
}

// The version the socket layer offers, major in the low byte and minor in the
// high one. Ours is always 1.1; the hub refuses anything else.
uint16_t SocketLayerVersion() {
    return 0x0101;
}

void Deliver(int handle, NetEvent event, const fd_set& ready) {
    // Skips a handle that is not ready for this event, or one registered during the running pass
    // whose readiness belongs to the previous owner.
    if (!FD_ISSET(handle, &ready) || g_registry.openedInPass.test(handle)) {
        return;
    }
    NetConnection* connection = g_registry.table[handle];
    // A ready handle with no connection is traced and dropped only from this event's set; its
    // other sets are not touched.
    if (connection == nullptr) {
        static const char* const kFormats[] = {"read event on null connection? (%d)\n",
                                               "write event on null connection? (%d)\n",
                                               "except event on null connection? (%d)\n"};
        Trace(kFormats[static_cast<int>(event)], handle);
        RemoveFromSet(SetFor(event), handle);
        return;
    }
    switch (event) {
    case NetEvent::Write:
        connection->OnWrite();
        break;
    case NetEvent::Read:
        connection->OnRead();
        break;
    case NetEvent::Except:
        connection->OnExcept();
        break;
    }
}

} // namespace

namespace detail {

void RegisterConnection(int handle, NetConnection* connection) {
    AddToSet(SetFor(NetEvent::Read), handle);
    AddToSet(SetFor(NetEvent::Except), handle);
    g_registry.table[handle] = connection;
    // The bound is select()'s first argument: registering handle 7 while the bound is 4 raises it
    // to 8.
    if (g_registry.bound < handle + 1) {
        g_registry.bound = handle + 1;
    }
    // Outside a pass there are no stale readiness results, so the mark is only needed while
    // NetPoll is dispatching.
    if (g_registry.pollDepth > 0) {
        g_registry.openedInPass.set(handle);
    }
}

void UnregisterHandle(int handle) {
    for (SocketSet& set : g_registry.sets) {
        RemoveFromSet(set, handle);
    }
    g_registry.table[handle] = nullptr;
    // Lowered only when the highest handle goes, then past every trailing empty slot: with handles
    // 3 and 7 registered, closing 7 drops the bound from 8 to 4, while closing 3 first leaves it
    // at 8.
    if (handle + 1 == g_registry.bound) {
        while (g_registry.bound > 0 && g_registry.table[g_registry.bound - 1] == nullptr) {
            --g_registry.bound;
        }
    }
}

void SetWatched(int handle, NetEvent event, bool on) {
    if (on) {
        AddToSet(SetFor(event), handle);
    } else {
        RemoveFromSet(SetFor(event), handle);
    }
}

} // namespace detail

bool NetStartup() {
    if (g_registry.started) {
        return true;
    }
    const uint16_t version = SocketLayerVersion();
    // The major number is read from the low byte and the minor from the high byte, so 0x0101 gives
    // 1 and 1 and passes.
    if ((version & 0xff) != 1 || (version >> 8) != 1) {
        ShowMessageBox("Multiplayer game requires WinSock version 1.1", "Error");
        return false;
    }
    for (SocketSet& set : g_registry.sets) {
        set.count = 0;
    }
    g_registry.bound = 0;
    g_registry.started = true;
    return true;
}

void NetShutdown() {
    g_registry.started = false;
}

bool NetIsStarted() {
    return g_registry.started;
}

int NetPollBound() {
    return g_registry.bound;
}

bool NetIsWatched(int handle, NetEvent event) {
    return SetContains(SetFor(event), handle);
}

int NetPoll() {
    const int bound = g_registry.bound;
    if (bound == 0) {
        return 0;
    }
    // Every registered handle is below kMaxSockets, which is the size of fd_set
    // here, so the sets can be handed to select() as they are.
    static_assert(kMaxSockets <= FD_SETSIZE);
    fd_set readReady;
    fd_set writeReady;
    fd_set exceptReady;
    CopyToFdSet(SetFor(NetEvent::Read), &readReady);
    CopyToFdSet(SetFor(NetEvent::Write), &writeReady);
    CopyToFdSet(SetFor(NetEvent::Except), &exceptReady);
    timeval noWait{0, 0};
    // Both "nothing ready" (0) and a failed select (-1) end the call here with 1, delivering
    // nothing.
    if (select(bound, &readReady, &writeReady, &exceptReady, &noWait) < 1) {
        return 1;
    }
    if (g_registry.pollDepth++ == 0) {
        g_registry.openedInPass.reset();
    }
    for (int handle = 0; handle < bound; ++handle) {
        Deliver(handle, NetEvent::Write, writeReady);
        Deliver(handle, NetEvent::Read, readReady);
        Deliver(handle, NetEvent::Except, exceptReady);
    }
    if (--g_registry.pollDepth == 0) {
        g_registry.openedInPass.reset();
    }
    return 1;
}

void NetAppendPollFds(std::vector<pollfd>& fds) {
    const size_t first = fds.size();
    // The search starts at first so entries the caller added earlier are never merged with ours; a
    // handle in both the read and exception sets yields one entry with POLLIN | POLLPRI.
    auto add = [&](int handle, short events) {
        for (size_t i = first; i < fds.size(); ++i) {
            if (fds[i].fd == handle) {
                fds[i].events |= events;
                return;
            }
        }
        fds.push_back(pollfd{handle, events, 0});
    };
    static const short kEvents[] = {POLLIN, POLLOUT, POLLPRI}; // indexed by NetEvent
    for (int event = 0; event < 3; ++event) {
        const SocketSet& set = g_registry.sets[event];
        for (unsigned i = 0; i < set.count; ++i) {
            add(set.handles[i], kEvents[event]);
        }
    }
}

int NetWaitForActivity(int timeoutMs) {
    // Static so its storage is reused across frames; with no entries poll() simply waits out the
    // time-out.
    static std::vector<pollfd> fds;
    fds.clear();
    NetAppendPollFds(fds);
    const int ready = poll(fds.data(), fds.size(), timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0) {
        // An interrupted wait is reported like a time-out, so the caller just goes on to NetPoll.
        return errno == EINTR ? 0 : -1;
    }
    return ready;
}

uint32_t OpenPauseFromSetting(const char* setting) {
    constexpr uint32_t kDefaultPauseMs = 500;
    if (setting == nullptr || *setting == '\0') {
        return kDefaultPauseMs;
    }
    constexpr uint32_t kLongestPauseMs = 3600000;
    uint32_t value = 0;
    // Worked cases: "250" gives 250; "12a", "-5" and "3600001" give 500. Checking the limit after
    // every digit also keeps value far from wrapping.
    for (const char* p = setting; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return kDefaultPauseMs;
        }
        value = value * 10 + static_cast<uint32_t>(*p - '0');
        if (value > kLongestPauseMs) {
            return kDefaultPauseMs;
        }
    }
    return value;
}

uint32_t NetOpenPauseMs() {
    static const uint32_t pause = OpenPauseFromSetting(std::getenv("VT2_OPEN_PAUSE_MS"));
    return pause;
}

ssize_t NetSend(int handle, const void* data, size_t size) {
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a write to a vanished peer into an EPIPE result instead of a signal;
        // only an interrupted call is repeated.
        sent = send(handle, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

} // namespace vt2
