#include "net/Endpoint.h"

#include "net/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <new>
#include <string>
#include <sys/socket.h>

namespace vt2 {

namespace {

int Fail(int error) {
    errno = error;
    return -1;
}

// The port in network byte order, or 0 when the text names no usable port.
uint16_t LookUpPort(const std::string& text, const char* protocol) {
    if (const servent* service = getservbyname(text.c_str(), protocol)) {
        return static_cast<uint16_t>(service->s_port);
    }
    // Only the leading digits count ("80x" is port 80, "x" is 0). A number past
    // the last port is refused rather than wrapped onto some other port.
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 65535) {
            return 0;
        }
    }
    return htons(static_cast<uint16_t>(value));
}

bool LookUpHost(const std::string& host, in_addr_t* address) {
    if (host.empty()) {
        *address = htonl(INADDR_ANY);
        return true;
    }
    const in_addr_t dotted = inet_addr(host.c_str());
    if (dotted != INADDR_NONE) {
        *address = dotted;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

int ParseEndpoint(std::string_view text, sockaddr_in* address, EndpointKind* kind) {
    // The text was a C string once: whatever follows a NUL byte is not part of it.
    text = text.substr(0, text.find('\0'));

    constexpr size_t kPrefixLength = 6;
    EndpointKind parsedKind;
    const char* protocol;
    if (text.substr(0, kPrefixLength) == "tcp://") {
        parsedKind = EndpointKind::Stream;
        protocol = "tcp";
    } else if (text.substr(0, kPrefixLength) == "udp://") {
        parsedKind = EndpointKind::Datagram;
        protocol = "udp";
    } else {
        return Fail(EINVAL);
    }
    const std::string_view rest = text.substr(kPrefixLength);
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        return Fail(EINVAL);
    }

    std::string host;
    std::string port;
    try {
        host.assign(rest.substr(0, colon));
        port.assign(rest.substr(colon + 1));
    } catch (const std::bad_alloc&) {
        return Fail(ENOMEM);
    }

    const uint16_t networkPort = LookUpPort(port, protocol);
    if (networkPort == 0) {
        return Fail(ENOENT);
    }
    in_addr_t networkAddress;
    if (!LookUpHost(host, &networkAddress)) {
        return Fail(ENOENT);
    }

    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = networkPort;
    address->sin_addr.s_addr = networkAddress;
    *kind = parsedKind;
    return 0;
}

int CreateEndpointSocket(std::string_view text, sockaddr_in* address, EndpointKind* kind) {
    if (ParseEndpoint(text, address, kind) != 0) {
        return -1;
    }
    if (!NetIsStarted()) {
        NetReportError("socket", kWsaNotInitialised);
        return -1;
    }
    const int type = *kind == EndpointKind::Stream ? SOCK_STREAM : SOCK_DGRAM;
    // Close-on-exec: the game client started from the hub must not inherit the
    // hub's connections.
    const int handle = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        NetReportError("socket");
        return -1;
    }
    return handle;
}

} // namespace vt2
