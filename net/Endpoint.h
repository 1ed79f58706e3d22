#pragma once

// Endpoint texts: "tcp://" or "udp://", a host, ':' and a port.
//
// The prefix is compared case-sensitively. The host is a dotted IPv4 address,
// a host name (looked up, blocking) or empty for any local address. The port is
// a service name from the system's services database (looked up for the
// prefix's protocol) or a decimal number; only its leading digits count and it
// must come to 1..65535.

#include <netinet/in.h>
#include <string_view>

namespace vt2 {

enum class EndpointKind { None = 0, Stream = 1, Datagram = 2 };

// Parses an endpoint into an IPv4 address and a kind. Returns 0, or -1 with
// errno set: EINVAL (22) for a missing or unknown prefix or a missing ':',
// ENOENT (2) for a bad port or a host that does not resolve, ENOMEM (12) when
// memory runs out. The text ends at its first NUL byte, if any.
int ParseEndpoint(std::string_view text, sockaddr_in* address, EndpointKind* kind);

// Parses the endpoint and creates an unconnected, unbound IPv4 socket of its
// kind. Returns the handle, or -1: after a parse failure (errno as above) or
// when the socket cannot be made (reported under "socket").
int CreateEndpointSocket(std::string_view text, sockaddr_in* address, EndpointKind* kind);

} // namespace vt2
