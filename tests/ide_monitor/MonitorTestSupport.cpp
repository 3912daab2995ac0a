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
