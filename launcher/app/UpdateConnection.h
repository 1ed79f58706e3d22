#pragma once

// The launcher's TCP connection to the update server: a non-blocking socket
// whose connect completes while the window keeps painting, synchronous line
// sends, and reads of what has arrived. Errors are WinSock codes (the network
// layer translates errno), so they can be shown with their descriptions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace vt2 {

class UpdateConnection {
public:
    // Longest a send may wait for room in the socket's buffer.
    static constexpr int kSendTimeoutMs = 30000;

    UpdateConnection() = default;
    ~UpdateConnection() { Close(); }
    UpdateConnection(const UpdateConnection&) = delete;
    UpdateConnection& operator=(const UpdateConnection&) = delete;

    // Resolves host (a dotted address when it starts with a digit, else a
    // name look-up) and starts connecting to port. False when the host cannot
    // be found or the connect fails at once.
    bool Start(const std::string& host, int port);

    // While connecting: checks without waiting whether the connect finished.
    // Pending: not yet; Connected; Failed (with the WinSock code in *error).
    enum class ConnectState { Pending, Connected, Failed };
    ConnectState CheckConnect(int* error);

    // Sends all of text, waiting for room while the socket would block. False
    // with the WinSock code in *error.
    bool Send(const std::string& text, int* error);

    // One read of up to size bytes: the count, 0 when the server closed the
    // connection, -1 when nothing is waiting, -2 on an error (code in *error).
    ssize_t Read(char* buffer, size_t size, int* error);

    // Whether bytes have arrived that were not read yet.
    bool HasUnreadData() const;

    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool IsConnecting() const { return m_connecting; }
    int Handle() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_connecting = false;
};

} // namespace vt2
