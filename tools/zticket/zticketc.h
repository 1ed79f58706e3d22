#pragma once

// A stand-in for the ticket library, for tests and demos: libzticketc.so.
//
//   int ZCGetTicket2(uint32_t reserved, const char* serviceName, void* ticket, uint32_t* size);
//
// Call contract (what the hub relies on):
//   - reserved is 0;
//   - serviceName is a zero-terminated name shorter than 40 bytes;
//   - with ticket == null the needed size is stored in *size;
//   - with a ticket buffer of *size bytes the ticket is written there and its
//     size stored in *size;
//   - the result is 0 on success or an error code from 1 to 6.
//
// Environment:
//   VT2_ZTICKET_RESULT  the result every call returns: unset, empty or "0" for
//                       success; "1" to "6" (or any other number) for that error
//                       code. Even a failing call stores the needed size.
//   VT2_ZTICKET_USER    the player the ticket is for (default "zoneplayer").
//   VT2_ZTICKET_LOG     a file that gets one line per event: "load" when the
//                       library is loaded, "call <service> size" for a size
//                       query, "call <service> <buffer size>" for a fetch, and
//                       "unload" when it is unloaded.
//
// An outdated variant, <build>/lib/zticket-outdated/libzticketc.so, exports the
// same function as ZCGetTicket only (no ZCGetTicket2), for the hub's test of a
// ticket library that lacks the entry point it needs.
//
// Other failures: a null serviceName or size pointer, a name of 40 bytes or more
// without its zero byte, or a buffer smaller than the ticket give 1 (the library's
// internal error).
//
// The ticket: the text "ZT1;service=<name>;user=<user>;" followed by the 8 bytes
// of the 64-bit FNV-1a hash of that text, least significant byte first. A server
// can read the service and user from the text and check the hash; the binary
// tail makes sure the ticket is not plain text.

#include <cstdint>

extern "C" {
typedef int (*ZCGetTicket2Function)(uint32_t reserved, const char* serviceName, void* ticket, uint32_t* size);
int ZCGetTicket2(uint32_t reserved, const char* serviceName, void* ticket, uint32_t* size);
}
