/*
 * Wraps the POSIX socket calls and the resolver in free functions that keep no state: the caller
 * holds the handle and closes it. Timed and cancellable waits go through PollFor, which turns a
 * timeout into a fixed deadline. A server opens, binds, listens, waits and accepts; a client
 * resolves a name, opens a socket and connects. Addresses travel in network byte order, ports in
 * host order. A failed socket call leaves its reason in errno, so LastError has to be read before
 * another call changes it.
 */
#include "platform/Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace net {

namespace {

constexpr int kWaitSliceMs = 100;

using Clock = std::chrono::steady_clock;

// Milliseconds left before `deadline`; -1 for no deadline.
int RemainingMs(bool limited, Clock::time_point deadline) {
    if (!limited)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A passed deadline gives 0 and not a negative number, which would mean no limit. The division
    // rounds down, so 0.4 ms left also counts as 0.
    return left > 0 ? static_cast<int>(left) : 0;
}

// The address is stored as it comes, already in network order; only the port is swapped here.
sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

// Waits in slices so that a cancel is noticed while the socket stays silent. A timeout of 250 ms
// polls for about 100, 100 and 50 ms; a slice that ends with nothing (rc 0) just goes round again.
// The flag is looked at first, so a cancel wins over data that is already there.
WaitResult PollFor(SocketHandle socket, short events, int timeoutMs, const std::atomic<bool>* cancel) {
    const bool limited = timeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        if (cancel && cancel->load())
            return WaitResult::kCancelled;
        const int left = RemainingMs(limited, deadline);
        if (limited && left == 0)
            return WaitResult::kTimeout;
        pollfd entry{socket, events, 0};
        const int slice = limited ? std::min(left, kWaitSliceMs) : kWaitSliceMs;
        const int rc = ::poll(&entry, 1, slice);
        // poll also counts an error or a hang-up as an event, so kReady means that the next call
        // on the socket will not block, not that it will succeed.
        if (rc > 0)
            return WaitResult::kReady;
        // A signal only cuts the slice short; the deadline was fixed before the loop, so repeated
        // signals do not lengthen the wait.
        if (rc < 0 && errno != EINTR)
            return WaitResult::kFailed;
    }
}

}  // namespace

int LastError() { return errno; }

SocketHandle OpenTcpSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }

bool SetTcpNoDelay(SocketHandle socket) {
    const int on = 1;
    return ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

bool SetNonBlocking(SocketHandle socket, bool nonBlocking) {
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0)
        return false;
    // The other status flags are read first and written back, since F_SETFL replaces the whole
    // set.
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, wanted) == 0;
}

bool SetReuseAddress(SocketHandle socket) {
    const int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

int Bind(SocketHandle socket, bool loopbackOnly, uint16_t port) {
    // The INADDR constants are in host order, while MakeAddress expects network order.
    const sockaddr_in address = MakeAddress(htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY), port);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return 0;
    return errno;
}

bool Listen(SocketHandle socket, int backlog) { return ::listen(socket, backlog) == 0; }

uint16_t GetBoundPort(SocketHandle socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

WaitResult WaitReadable(SocketHandle socket, int timeoutMs, const std::atomic<bool>* cancel) {
    return PollFor(socket, POLLIN, timeoutMs, cancel);
}

SocketHandle Accept(SocketHandle listening, std::string* peerAddress) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    SocketHandle socket;
    do {
        socket = ::accept4(listening, reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC);
    } while (socket < 0 && errno == EINTR);
    // A failed accept leaves peerAddress untouched, and null skips it.
    if (socket >= 0 && peerAddress)
        *peerAddress = DottedAddress(address.sin_addr.s_addr);
    return socket;
}

// A blocking connect would wait as long as the system likes, so the socket is made non-blocking
// for the attempt and the wait is left to PollFor. The caller still owns the socket after a
// failure.
int ConnectWithTimeout(SocketHandle socket, uint32_t address, uint16_t port, int timeoutMs) {
    if (!SetNonBlocking(socket, true))
        return errno;
    const sockaddr_in target = MakeAddress(address, port);
    int error = 0;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        error = errno;
        // An interrupted connect goes on in the background just like one in progress; it is waited
        // for, because a second connect call would fail with EALREADY.
        if (error == EINPROGRESS || error == EINTR) {
            const WaitResult waited = PollFor(socket, POLLOUT, timeoutMs, nullptr);
            socklen_t size = sizeof error;
            if (waited == WaitResult::kTimeout)
                error = ETIMEDOUT;
            else if (waited != WaitResult::kReady)
                error = errno ? errno : EIO;
            else if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    // The socket goes back to blocking after a failure too, and the connect's own error is kept
    // over one from this step.
    if (!SetNonBlocking(socket, false) && error == 0)
        error = errno;
    return error;
}

bool SendAll(SocketHandle socket, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            // A full send buffer on a non-blocking socket is waited out here with neither time
            // limit nor cancel flag.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                PollFor(socket, POLLOUT, -1, nullptr) == WaitResult::kReady)
                continue;
            return false;
        }
        // A send may take only a part: of 10000 bytes with 4000 taken, the next round sends the
        // remaining 6000.
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

long ReceiveSome(SocketHandle socket, char* buffer, size_t size) {
    ssize_t received;
    do {
        received = ::recv(socket, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<long>(received);
}

ReceiveResult ReceiveExact(SocketHandle socket, char* buffer, size_t size, int timeoutMs,
                           const std::atomic<bool>* cancel) {
    const bool limited = timeoutMs >= 0;
    // One deadline covers the whole block: with 1000 ms, a first piece after 700 ms leaves 300 ms
    // for the rest.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    size_t done = 0;
    while (done < size) {
        // With neither limit nor flag the receive itself blocks, and Shutdown from another thread
        // ends it.
        if (limited || cancel) {
            switch (WaitReadable(socket, RemainingMs(limited, deadline), cancel)) {
            case WaitResult::kReady: break;
            case WaitResult::kTimeout: return ReceiveResult::kTimeout;
            case WaitResult::kCancelled: return ReceiveResult::kCancelled;
            case WaitResult::kFailed: return ReceiveResult::kFailed;
            }
        }
        const long received = ReceiveSome(socket, buffer + done, size - done);
        // The peer may close in the middle of a block; the bytes received so far are in the
        // buffer, but their number is not reported.
        if (received == 0)
            return ReceiveResult::kClosed;
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Nothing to read after all. With a limit or a flag the wait at the top of the
                // loop comes next; without them this wait keeps a non-blocking socket from
                // spinning.
                if (!limited && !cancel && WaitReadable(socket, -1, nullptr) != WaitResult::kReady)
                    return ReceiveResult::kFailed;
                continue;
            }
            return ReceiveResult::kFailed;
        }
        done += static_cast<size_t>(received);
    }
    return ReceiveResult::kDone;
}

void Shutdown(SocketHandle socket) { ::shutdown(socket, SHUT_RDWR); }

// Not repeated after EINTR: Linux has released the number by then, and a second close could hit a
// file another thread just opened.
bool Close(SocketHandle socket) { return ::close(socket) == 0; }

std::vector<uint32_t> ResolveHost(const std::string& host) {
    std::string canonical;
    std::vector<uint32_t> addresses;
    ResolveHostDetails(host, canonical, addresses);
    return addresses;
}

std::string DottedAddress(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = address;
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

std::string LocalHostName() {
    // The call gets one byte less than the buffer, so a name that fills it still ends in a zero.
    char name[257] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

bool ResolveHostDetails(const std::string& host, std::string& canonicalName, std::vector<uint32_t>& addresses) {
    // Both results are cleared before the host is read, so host must not be the same string as
    // canonicalName.
    addresses.clear();
    canonicalName.clear();
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver lists each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    // The canonical name comes with the first entry only.
    if (list->ai_canonname)
        canonicalName = list->ai_canonname;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        const uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    if (canonicalName.empty())
        canonicalName = host;
    return !addresses.empty();
}

}  // namespace net
