#pragma once

// The base of every socket user: the hub session, the file server connection
// and the datagram probe. Open makes the socket from an endpoint text and
// enters it in the registry (Net.h); NetPoll then calls the handlers below.
//
// The socket stays blocking: connect and send wait, reads happen only when
// NetPoll has seen the socket ready.

#include <string_view>

namespace vt2 {

class NetConnection {
public:
    NetConnection() = default;
    // Closes the connection.
    virtual ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // The socket is readable. The default reads up to 256 bytes and traces
    // them; a closed peer or a read error ends in OnClose.
    virtual void OnRead();
    // The socket is writable. The default stops watching for writability.
    virtual void OnWrite();
    // Exceptional condition (out-of-band data). The default only traces.
    virtual void OnExcept();
    // The peer closed or a read failed. The default closes the connection.
    virtual void OnClose();

    // Opens the endpoint (see Endpoint.h) and registers the connection:
    //  - a bad endpoint, or a socket that cannot be made, shows the message box
    //    "Invalid Network Endpoint : <endpoint>" and fails;
    //  - a handle the registry cannot hold shows "socket exceeds FD_SETSIZE"
    //    and fails;
    //  - then the program pauses (NetOpenPauseMs);
    //  - a stream endpoint connects, blocking; a refused or failed connect is
    //    only traced and fails;
    //  - a datagram socket is neither bound nor connected: the system picks its
    //    local port at the first send.
    // An open connection is closed first. On failure the connection is closed.
    bool Open(std::string_view endpoint);
    // Closes the socket and takes it out of the registry, lowering the poll
    // bound when it had the highest handle. Does nothing when closed.
    void Close();

    bool IsOpen() const { return m_socket != -1; }
    // The socket handle, -1 when closed.
    int Handle() const { return m_socket; }

protected:
    // Adds the socket to, or removes it from, the registry's write set (OnWrite
    // calls). Does nothing when closed.
    void WatchWrite(bool on);

    int m_socket = -1;
};

} // namespace vt2
