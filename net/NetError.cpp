/*
 * Translates errno values into WinSock error codes and codes into printable names, each by a
 * linear search of a constant table in which the first matching row wins. NetReportError chains
 * the two: the current errno, or a given code, becomes "<operation>: error <name>" in the trace.
 */
#include "net/Net.h"

#include "platform/Trace.h"

#include <cerrno>
#include <cstdio>

namespace vt2 {

namespace {

// One row of the name table: a WinSock code and the text traced for it.
struct ErrorName {
    int code;
    const char* name;
};

// Searched from the top; the first row with the code wins, so the later rows
// of a repeated code are never used. The spellings are the ones the hub has
// always printed.
constexpr ErrorName kErrorNames[] = {
    {10093, "WSANOTINITIALISED"},  {10050, "WSAENETDOWN"},      {10004, "WSAEINTR"},
    {10037, "WSAEALREADY"},        {10050, "WSAENETDOWN"},      {10004, "WSAEINTR"},
    {10037, "WSAEALREADY"},        {10049, "WSAEADDRNOTAVAIL"}, {10047, "WSAEAFNOSUPPORT"},
    {10061, "WSAECONNREFUSED"},    {10014, "WSAEFAULT"},        {10056, "WSAEISCONN"},
    {10051, "WSAENETUNREACH"},     {10055, "WSAENOBUFS"},       {10060, "WSAETIMEDOUT"},
    {10035, "WSAWOULDBLOCK"},      {10036, "WSAEEINPROGRESS"},  {10024, "WSAEMFILE"},
    {10043, "WSAEPROTONOSUPPORT"}, {10041, "WSAEPROTOTYPE"},    {10044, "WSAESOCKTNOSUPPORT"},
    {10013, "WSAEACCES"},          {10057, "WSAENOTCONN"},      {10036, "WSAEINPROGRESS"},
    {10052, "WSAENETRESET"},       {10038, "WSAENOTSOCK"},      {10045, "WSAEOPNOTSUPP"},
    {10058, "WSAESHUTDOWN"},       {10040, "WSAEMSGSIZE"},      {10053, "WSAECONNABORTED"},
    {10060, "WSAETIMEDOUT"},
};

// errno values and the WinSock codes for the same conditions.
struct ErrnoCode {
    int error;
    int code;
};

// Several errno values share a code (EACCES and EPERM both give 10013, ENOMEM gives 10055 like
// ENOBUFS); where EWOULDBLOCK and EAGAIN are the same value, the second row is never reached.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},          {EPERM, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},          {EMFILE, 10024},          {ENFILE, 10024},
    {EWOULDBLOCK, 10035},  {EAGAIN, 10035},          {EINPROGRESS, 10036},     {EALREADY, 10037},
    {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},     {ENETUNREACH, 10051},     {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {ENOBUFS, 10055},         {ENOMEM, 10055},          {EISCONN, 10056},
    {ENOTCONN, 10057},     {ESHUTDOWN, 10058},       {EPIPE, 10058},           {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},    {ELOOP, 10062},           {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
};

} // namespace

int WinSockErrorFromErrno(int error) {
    for (const ErrnoCode& row : kErrnoCodes) {
        if (row.error == error) {
            return row.code;
        }
    }
    // An errno with no row passes through unchanged: ENOENT stays 2, which NetErrorName then
    // prints as "[2/0x2]".
    return error;
}

int NetLastError() {
    // Must be called straight after the failing socket call, before anything else can change
    // errno.
    return WinSockErrorFromErrno(errno);
}

std::string NetErrorName(int code) {
    // For 10036 the earlier row wins, so it prints as WSAEEINPROGRESS.
    for (const ErrorName& row : kErrorNames) {
        if (row.code == code) {
            return row.name;
        }
    }
    char text[32];
    // Codes without a row, such as 10022 from EINVAL, print as "[10022/0x2726]"; a negative code
    // shows its two's-complement bits in the hex part.
    std::snprintf(text, sizeof text, "[%d/0x%x]", code, static_cast<unsigned>(code));
    return text;
}

void NetReportError(const char* operation) {
    NetReportError(operation, NetLastError());
}

void NetReportError(const char* operation, int code) {
    Trace("%s: error %s\n", operation, NetErrorName(code).c_str());
}

} // namespace vt2
