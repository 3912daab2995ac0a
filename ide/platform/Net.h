#pragma once
// Blocking TCP sockets (IPv4) for the worker threads. Every wait is bounded or
// can be woken: waits poll in short slices and look at a cancel flag, and a
// receive blocked on a socket returns once another thread shuts the socket
// down. Sends never raise SIGPIPE and loop until every byte went. Sockets are
// closed on exec, so no child process inherits them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

namespace net {

// The last failure's system error number (errno) of this thread.
int LastError();

// A new TCP socket, or kInvalidSocket.
SocketHandle OpenTcpSocket();
bool SetTcpNoDelay(SocketHandle socket);
bool SetNonBlocking(SocketHandle socket, bool nonBlocking);
bool SetReuseAddress(SocketHandle socket);

// Binds to `port` on the loopback address or on every local address; 0 on
// success, otherwise the system error number (EADDRINUSE for a port in use).
int Bind(SocketHandle socket, bool loopbackOnly, uint16_t port);
bool Listen(SocketHandle socket, int backlog);
// The port a bound socket has (for port 0 binds); 0 on failure.
uint16_t GetBoundPort(SocketHandle socket);

enum class WaitResult { kReady, kTimeout, kCancelled, kFailed };
// Waits until the socket can be read (or accepted from): `timeoutMs` < 0
// without limit. The wait looks at `cancel` every 100 milliseconds.
WaitResult WaitReadable(SocketHandle socket, int timeoutMs, const std::atomic<bool>* cancel);

// Accepts one connection; kInvalidSocket on failure (errno set). The peer's
// dotted address is stored in `peerAddress`.
SocketHandle Accept(SocketHandle listening, std::string* peerAddress);

// Connects to an IPv4 address (network byte order) within `timeoutMs`; 0 on
// success, otherwise the system error number (ETIMEDOUT when time ran out).
int ConnectWithTimeout(SocketHandle socket, uint32_t address, uint16_t port, int timeoutMs);

// Sends every byte, repeating partial and interrupted sends (and waiting on a
// non-blocking socket); false on failure or when the peer has gone.
bool SendAll(SocketHandle socket, const char* data, size_t size);

// One receive: the number of bytes (0 when the peer closed the connection),
// or -1 with errno set; an interrupted receive is repeated.
long ReceiveSome(SocketHandle socket, char* buffer, size_t size);

enum class ReceiveResult { kDone, kClosed, kTimeout, kCancelled, kFailed };
// Receives exactly `size` bytes within `timeoutMs` (< 0: without limit).
ReceiveResult ReceiveExact(SocketHandle socket, char* buffer, size_t size, int timeoutMs,
                           const std::atomic<bool>* cancel);

// Ends both directions: a thread blocked in a receive on the socket returns.
void Shutdown(SocketHandle socket);
bool Close(SocketHandle socket);

// IPv4 addresses (network byte order) of a host name or dotted address;
// empty when it cannot be resolved.
std::vector<uint32_t> ResolveHost(const std::string& host);
// The dotted text of an address in network byte order.
std::string DottedAddress(uint32_t address);
// The local host's name as the system gives it; empty on failure.
std::string LocalHostName();
// The canonical name and the IPv4 addresses of a host; false when it
// cannot be resolved.
bool ResolveHostDetails(const std::string& host, std::string& canonicalName, std::vector<uint32_t>& addresses);

}  // namespace net

// A socket that several threads may use: it is closed when the last user
// lets go, so a thread still blocked on it never finds its number given to
// another file. Shutdown wakes those users first.
class SharedSocket {
public:
    explicit SharedSocket(SocketHandle socket) : socket_(socket) {}
    ~SharedSocket() {
        if (socket_ != kInvalidSocket)
            net::Close(socket_);
    }
    SharedSocket(const SharedSocket&) = delete;
    SharedSocket& operator=(const SharedSocket&) = delete;

    SocketHandle Get() const { return socket_; }
    // Gives up ownership: the caller closes the socket.
    SocketHandle Release() {
        const SocketHandle socket = socket_;
        socket_ = kInvalidSocket;
        return socket;
    }

private:
    SocketHandle socket_;
};
using SharedSocketPtr = std::shared_ptr<SharedSocket>;
