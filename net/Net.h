#pragma once

// The network layer: one process-wide socket registry, serviced from the main
// loop by a poll that never blocks.
//
// Every socket user derives from NetConnection (NetConnection.h); a connection
// that opens successfully is entered in the registry under its handle and gets
// OnWrite / OnRead / OnExcept calls from NetPoll. The registry keeps three socket
// sets (read, write, exception) of at most kMaxSockets handles each, a table of
// connections indexed by handle, and the poll bound (one more than the highest
// registered handle, 0 when nothing is registered). A handle of kMaxSockets or
// more is never registered.
//
// Everything here runs on the main thread only.
//
// Errors are reported the WinSock way: errno is translated to the WinSock error
// codes (NetLastError) and NetReportError writes "<operation>: error <name>" to
// the diagnostic trace. Nothing user-visible comes from a reported error.

#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vt2 {

// Size of each socket set and of the handle-indexed connection table.
constexpr int kMaxSockets = 1024;

// Starts the network layer: empties the socket sets and the poll bound. Returns
// true, also when already started. Sockets cannot be created before it (they
// fail with WSANOTINITIALISED).
bool NetStartup();
// Marks the layer stopped. Registered connections are left as they are.
void NetShutdown();
bool NetIsStarted();

// One zero-time-out poll over every registered handle. For each handle in rising
// order the write, read and exception events are delivered in that order to the
// connection registered under it. Returns 0 when nothing is registered, else 1.
// Handlers may open and close connections during the pass: a handle closed
// earlier in the pass gets no calls, and a connection opened during the pass
// gets none until the next one.
int NetPoll();

// One more than the highest registered handle; 0 when nothing is registered.
int NetPollBound();

enum class NetEvent { Read, Write, Except };
// Whether the handle is in the registry's read, write or exception set.
bool NetIsWatched(int handle, NetEvent event);

// Frame pacing. A main loop that waits between frames should also wake up
// when a registered socket is ready, so that network data is handled within a
// millisecond or two instead of at the next timer tick. Readiness is level-
// triggered: wait only when NetPoll follows, and handlers must consume what
// they are woken for, or the wait returns at once every frame.
//
// NetAppendPollFds appends one pollfd per registered handle with the events
// NetPoll would deliver (POLLIN for the read set, POLLOUT for the write set,
// POLLPRI for the exception set), for loops that wait on descriptors of their
// own as well. The entries are valid until the next open or close.
void NetAppendPollFds(std::vector<pollfd>& fds);
// Blocks until a registered socket is ready or timeoutMs milliseconds passed
// (a plain sleep when nothing is registered; a negative time-out does not
// wait). Returns the number of ready handles, 0 on time-out or interruption,
// -1 on error. It delivers nothing: call NetPoll afterwards.
int NetWaitForActivity(int timeoutMs);

// How long every NetConnection::Open pauses the program before it connects:
// 500 ms, or the number of milliseconds in the environment variable
// VT2_OPEN_PAUSE_MS (tests and the end-to-end harness shorten it). The variable
// is read once, at the first call.
uint32_t NetOpenPauseMs();
// The pause for a given value of VT2_OPEN_PAUSE_MS (null when it is not set):
// decimal digits only, at most an hour; anything else gives the default.
uint32_t OpenPauseFromSetting(const char* setting);

// WinSock error codes the layer reports.
constexpr int kWsaNotInitialised = 10093;

// The WinSock code for an errno value; 0 for 0, the errno value itself when
// WinSock has no counterpart.
int WinSockErrorFromErrno(int error);
// The WinSock code of the current errno (the last failed socket call).
int NetLastError();
// The name of a WinSock code from the error-name table, or "[code/0xhex]".
std::string NetErrorName(int code);
// Traces "<operation>: error <name>\n" for the last socket error, or for code.
void NetReportError(const char* operation);
void NetReportError(const char* operation, int code);

// send() that never raises SIGPIPE (a peer that went away is an error result,
// as on every other platform) and retries when interrupted. Returns the bytes
// sent or -1 with errno set.
ssize_t NetSend(int handle, const void* data, size_t size);

} // namespace vt2
