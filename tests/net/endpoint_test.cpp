/*
 * Table-driven unit tests for the net module's pure parsers and tables. ParseEndpoint is checked
 * on endpoint text, NetErrorName and WinSockErrorFromErrno on error codes, OpenPauseFromSetting on
 * the open-pause setting, and ParseProbeReply on probe reply bytes. Each test loops over its cases
 * under a trace naming the input, so a failure points at the row. The tests open no sockets.
 */
#include "net/DatagramProbe.h"
#include "net/Endpoint.h"
#include "net/Net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <string>

namespace vt2 {
namespace {

// kind, address and port are checked only when error is 0; rows that must fail leave them empty.
struct EndpointCase {
    const char* text;
    int error; // 0 when the text parses
    EndpointKind kind;
    const char* address;
    uint16_t port;
};

TEST(ParseEndpoint, ReadsPrefixHostAndPortOrSetsTheError) {
    const EndpointCase cases[] = {
        {"tcp://:21130", 0, EndpointKind::Stream, "0.0.0.0", 21130},
        {"udp://:20000", 0, EndpointKind::Datagram, "0.0.0.0", 20000},
        {"tcp://10.1.2.3:3333", 0, EndpointKind::Stream, "10.1.2.3", 3333},
        {"tcp://localhost:80", 0, EndpointKind::Stream, "127.0.0.1", 80},
        {"udp://127.0.0.1:7:8", 0, EndpointKind::Datagram, "127.0.0.1", 7}, // port text "7:8"
        {"tcp://:21130xyz", 0, EndpointKind::Stream, "0.0.0.0", 21130},     // leading digits count
        {"tcp://:ssh", 0, EndpointKind::Stream, "0.0.0.0", 22},             // services database
        {"udp://:domain", 0, EndpointKind::Datagram, "0.0.0.0", 53},
        {"tcp://:65535", 0, EndpointKind::Stream, "0.0.0.0", 65535},
        {"TCP://:21130", EINVAL, {}, nullptr, 0}, // the prefix is case-sensitive
        {"http://host:80", EINVAL, {}, nullptr, 0},
        {"tcp:/", EINVAL, {}, nullptr, 0},
        {"", EINVAL, {}, nullptr, 0},
        {"tcp://localhost", EINVAL, {}, nullptr, 0},
        {"udp://", EINVAL, {}, nullptr, 0},
        {"tcp://:0", ENOENT, {}, nullptr, 0},
        {"tcp://:", ENOENT, {}, nullptr, 0},
        {"tcp://:nosuchservice", ENOENT, {}, nullptr, 0},
        {"udp://:ssh", ENOENT, {}, nullptr, 0}, // a tcp-only service
        {"tcp://:-80", ENOENT, {}, nullptr, 0},
        {"tcp://:65536", ENOENT, {}, nullptr, 0}, // would wrap onto port 0
        {"tcp://:86000", ENOENT, {}, nullptr, 0}, // would wrap onto port 20464
        {"tcp://no.such.host.invalid:80", ENOENT, {}, nullptr, 0},
    };
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.text);
        sockaddr_in address{};
        EndpointKind kind = EndpointKind::None;
        // errno is cleared before each parse so a value left over from an earlier case cannot
        // satisfy the error check.
        errno = 0;
        const int result = ParseEndpoint(c.text, &address, &kind);
        if (c.error != 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errno, c.error);
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(address.sin_family, AF_INET);
        // inet_ntoa returns a static buffer, so its result is compared at once, before the next
        // call overwrites it.
        EXPECT_STREQ(inet_ntoa(address.sin_addr), c.address);
        EXPECT_EQ(ntohs(address.sin_port), c.port);
    }
}

// The first text is 17 bytes with a NUL after the host. Parsing stops there, so no port remains
// and the result is EINVAL. In the second text everything after "80" is ignored, so the port is
// 80, not 99.
TEST(ParseEndpoint, TextEndsAtANulByte) {
    sockaddr_in address{};
    EndpointKind kind = EndpointKind::None;
    EXPECT_EQ(ParseEndpoint(std::string("tcp://1.2.3.4\0:80", 17), &address, &kind), -1);
    EXPECT_EQ(errno, EINVAL);
    ASSERT_EQ(ParseEndpoint(std::string("tcp://1.2.3.4:80\0:99", 20), &address, &kind), 0);
    EXPECT_EQ(ntohs(address.sin_port), 80);
}

// Known codes map to names, and the first matching row wins. Any other code shows in decimal and
// hex: 10054 gives [10054/0x2746], and -1 shows as the 32-bit pattern 0xffffffff.
TEST(NetErrors, NamesComeFromTheFirstMatchingRowOrShowTheCode) {
    const std::pair<int, const char*> cases[] = {
        {10093, "WSANOTINITIALISED"}, {10061, "WSAECONNREFUSED"},
        {10035, "WSAWOULDBLOCK"},     {10036, "WSAEEINPROGRESS"},
        {10060, "WSAETIMEDOUT"},      {10053, "WSAECONNABORTED"},
        {10054, "[10054/0x2746]"},    {0, "[0/0x0]"},
        {-1, "[-1/0xffffffff]"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(NetErrorName(code), name) << code;
    }
}

// Each errno value with a WinSock counterpart is translated. Values without one, such as EDOM,
// pass through unchanged. NetLastError applies the same translation to the current errno.
TEST(NetErrors, ErrnoTranslatesToWinSockCodes) {
    const std::pair<int, int> cases[] = {
        {ECONNREFUSED, 10061}, {EAGAIN, 10035},   {EINPROGRESS, 10036},
        {ETIMEDOUT, 10060},    {ENOTSOCK, 10038}, {ECONNRESET, 10054},
        {EPIPE, 10058},        {EMFILE, 10024},   {0, 0},
        {EDOM, EDOM},
    };
    for (const auto& [error, code] : cases) {
        EXPECT_EQ(WinSockErrorFromErrno(error), code) << error;
    }
    errno = ECONNREFUSED;
    EXPECT_EQ(NetLastError(), 10061);
}

// Only a whole decimal number that fits is taken as milliseconds. A unit suffix, a sign, an empty
// or missing setting, or a number too large all fall back to 500.
TEST(NetOpenPause, SettingGivesMillisecondsOrTheDefault) {
    const std::pair<const char*, uint32_t> cases[] = {
        {nullptr, 500},
        {"", 500},
        {"0", 0},
        {"25", 25},
        {"25ms", 500},
        {"-5", 500},
        {"3600000", 3600000},
        {"99999999999", 500},
    };
    for (const auto& [setting, pause] : cases) {
        EXPECT_EQ(OpenPauseFromSetting(setting), pause) << (setting ? setting : "(unset)");
    }
}

// A capital A must come first, followed by a signed 32-bit number. An optional leading space or
// sign is allowed, parsing stops at the first non-digit, and an overflow fails. A NUL after the A
// fails even though a digit follows it.
TEST(ProbeReply, ReadsTheSequenceNumberAfterTheA) {
    struct Case {
        std::string bytes;
        bool parses;
        int32_t sequence;
    };
    const Case cases[] = {
        {"A1.", true, 1},
        {"A12", true, 12}, // the dot is not needed
        {"A 7.", true, 7},
        {"A-3.", true, -3},
        {"A+4x", true, 4},
        {"A2147483647.", true, INT32_MAX},
        {"A-2147483648.", true, INT32_MIN},
        {"A2147483648.", false, 0},
        {"A99999999999999999999", false, 0},
        {"A", false, 0},
        {"A.", false, 0},
        {"Ax1", false, 0},
        {"a1.", false, 0},
        {"B1.", false, 0},
        {"", false, 0},
        {std::string("A\0"
                     "1",
                     3),
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Preset to a value no row expects, so a parse that reports success without storing the
        // number would be caught.
        int32_t sequence = 12345;
        EXPECT_EQ(
            ParseProbeReply(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &sequence),
            c.parses);
        if (c.parses) {
            EXPECT_EQ(sequence, c.sequence);
        }
    }
}

} // namespace
} // namespace vt2
