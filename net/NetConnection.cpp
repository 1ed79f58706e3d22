/*
 * Carries out the connection lifecycle shared by every socket user. Open builds the socket through
 * CreateEndpointSocket, refuses handles the registry cannot hold, pauses, connects stream sockets
 * and only then enters the handle in the registry; Close reverses both steps. The default handlers
 * drain or silence a socket whose owner did not override them, so NetPoll does not keep reporting
 * it.
 */
#include "net/NetConnection.h"

#include "net/Endpoint.h"
#include "net/Net.h"
#include "net/Registry.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Trace.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vt2 {

NetConnection::~NetConnection() {
    Close();
}

bool NetConnection::Open(std::string_view endpoint) {
    // Re-opening must not leave the old socket registered under this object.
    Close();

    sockaddr_in address{};
    EndpointKind kind = EndpointKind::None;
    const int handle = CreateEndpointSocket(endpoint, &address, &kind);
    if (handle < 0) {
        ShowMessageBox("Invalid Network Endpoint : " + std::string(endpoint), "Error");
        return false;
    }
    // Checked before the pause and connect, so an unusable handle costs no waiting.
    if (handle >= kMaxSockets) {
        // The registry cannot hold it, and select() cannot wait on it.
        Trace("Too many sockets open (%d)\n", handle);
        char text[80];
        std::snprintf(text, sizeof text, "socket exceeds FD_SETSIZE (%d/%d)\n", handle, kMaxSockets);
        ShowMessageBox(text, "Error");
        ::close(handle);
        return false;
    }

    SleepMs(NetOpenPauseMs());

    if (kind == EndpointKind::Stream &&
        ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved first because close() may overwrite it.
        const int error = errno;
        ::close(handle);
        m_socket = -1;
        NetReportError("connect", WinSockErrorFromErrno(error));
        return false;
    }

    m_socket = handle;
    // Registration comes last, so every failed Open leaves nothing in the registry and m_socket at
    // -1.
    detail::RegisterConnection(handle, this);
    return true;
}

void NetConnection::Close() {
    if (m_socket == -1) {
        return;
    }
    ::close(m_socket);
    // Unregistering uses the old handle number, so it must run before m_socket is cleared.
    detail::UnregisterHandle(m_socket);
    m_socket = -1;
}

void NetConnection::WatchWrite(bool on) {
    if (m_socket != -1) {
        detail::SetWatched(m_socket, NetEvent::Write, on);
    }
}

void NetConnection::OnRead() {
    Trace("Unhandled read event for fd %d\n", m_socket);
    unsigned char buffer[256];
    ssize_t received;
    do {
        received = ::recv(m_socket, buffer, sizeof buffer, 0);
    } while (received < 0 && errno == EINTR);
    // Zero bytes means a stream peer closed; an empty datagram also reads as zero bytes and
    // likewise ends in OnClose.
    if (received == 0) {
        OnClose();
        return;
    }
    if (received < 0) {
        NetReportError("recv");
        OnClose();
        return;
    }
    if (TraceEnabled()) {
        Trace("recv: ");
        for (ssize_t i = 0; i < received; ++i) {
            const unsigned char c = buffer[i];
            if (c >= 0x20 && c < 0x7f) {
                Trace("%c", c);
            } else {
                Trace("[0x%X]", c);
            }
        }
        Trace("\n");
    }
}

void NetConnection::OnWrite() {
    Trace("Unhandled write event for fd %d\n", m_socket);
    Trace("Turning off write event\n");
    // Readiness is level-triggered, so a writable socket left in the write set would call OnWrite
    // on every NetPoll.
    WatchWrite(false);
}

void NetConnection::OnExcept() {
    Trace("Unhandled exception event for fd %d\n", m_socket);
}

void NetConnection::OnClose() {
    Close();
}

} // namespace vt2
