/*
 * Makes the sockets that the tests start from: a pair already joined inside the process, and a
 * held loopback port with a free neighbour.
 */
#include "MonitorTestSupport.h"

#include <sys/socket.h>

bool MakeSocketPair(SocketHandle& ours, SocketHandle& theirs) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    ours = pair[0];
    theirs = pair[1];
    return true;
}

SocketHandle HoldPortWithFreeSuccessor(int& port) {
    for (int tries = 0; tries < 20; ++tries) {
        const SocketHandle held = net::OpenTcpSocket();
        if (net::Bind(held, true, 0) != 0 || !net::Listen(held, 1)) {
            net::Close(held);
            continue;
        }
        port = net::GetBoundPort(held);
        const SocketHandle probe = net::OpenTcpSocket();
        // Port 65535 has no successor, and testing this first keeps the cast from wrapping to 0.
        const bool nextFree = port < 65535 && net::Bind(probe, true, static_cast<uint16_t>(port + 1)) == 0;
        net::Close(probe);
        if (nextFree)
            return held;
        net::Close(held);
    }
    return kInvalidSocket;
}
