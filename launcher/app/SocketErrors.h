#pragma once

// The descriptions the launcher shows for socket errors, by WinSock error
// code (errno values are translated to these codes by the network layer).

namespace vt2 {

// "Unknown" for a code without a description.
const char* SocketErrorDescription(int code);

} // namespace vt2
