#pragma once

// Registry operations for NetConnection; not for use outside this folder.

#include "net/Net.h"

namespace vt2 {

class NetConnection;

namespace detail {

// Enters a handle below kMaxSockets in the read and exception sets and the table.
void RegisterConnection(int handle, NetConnection* connection);
// Takes a handle out of every set and the table and lowers the poll bound.
void UnregisterHandle(int handle);
void SetWatched(int handle, NetEvent event, bool on);

} // namespace detail
} // namespace vt2
