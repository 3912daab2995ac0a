/*
 * Opens TCP links to a monitor and carries framed messages over them. OpenMonitorLink either
 * accepts a peer or calls one; both ways exchange fixed-size identity blocks before the socket is
 * handed out, and SendMonitorMessage and ReceiveMonitorMessage then work on that socket. Accepted
 * sockets are also kept in a list, so closing the last of them ends the listening too. The atomic
 * cancel flag stops waits in both directions, while one mutex guards the shared state and another
 * keeps outgoing frames whole.
 */
#include "runtime/MonitorTransport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr int kListenBacklog = 50;
// Counts the ports tried, the first included: starting at 5000, the last one tried is 5009.
constexpr int kBindAttempts = 10;
constexpr int kMaxAliases = 5;
// The longest single sleep between two looks at the cancel flag.
constexpr int kPauseSliceMs = 100;
// A payload grows by at most this much ahead of the bytes that came, so a
// peer that announces more than it sends costs no more than it sent.
constexpr int kPayloadChunk = 1024 * 1024;

const char* const kLoopbackName = "localhost";
const char* const kLoopbackAddress = "127.0.0.1";

// Reads an optionally signed decimal number at `pos` within `end`, after
// blanks; false without digits or on overflow.
bool ReadNumber(const char*& pos, const char* end, int& value) {
    while (pos < end && (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r'))
        ++pos;
    bool negative = false;
    if (pos < end && (*pos == '-' || *pos == '+'))
        negative = *pos++ == '-';
    // A 64-bit total leaves room to go one past INT_MAX before the sign is applied.
    long long number = 0;
    const char* digits = pos;
    while (pos < end && *pos >= '0' && *pos <= '9') {
        number = number * 10 + (*pos++ - '0');
        // Stops at the first excess digit, so a long run of digits cannot overflow the total. The
        // one extra value admitted is 2147483648, which is valid only with a minus sign; the range
        // check below rejects it when positive.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    // A lone sign or an empty rest is no number.
    if (pos == digits)
        return false;
    number = negative ? -number : number;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    // The output is written only on success, but `pos` may have moved even when the read fails.
    value = static_cast<int>(number);
    return true;
}

// The bytes before the first zero, at most `size` of them.
const char* TextEnd(const char* text, int size) {
    // The search is bounded by `size`, so a block without a zero byte is read to its end and no
    // further.
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    return zero ? static_cast<const char*>(zero) : text + size;
}

}  // namespace

// The length counts the closing zero, so a null text and an empty one give different frames. With
// code 7, "abc" gives the header "7 4" and 34 bytes in all, an empty text gives "7 1" and 31
// bytes, and null gives "7 0" and the 30-byte header alone.
QByteArray BuildMonitorFrame(int code, const QByteArray* text) {
    const int length = text ? static_cast<int>(text->size()) + 1 : 0;
    // Filling with zeros supplies both the header's padding and the text's closing zero, so
    // neither is written separately below.
    QByteArray frame(kMonitorHeaderSize + length, '\0');
    char header[kMonitorHeaderSize] = {};
    // Two ints and a blank take at most 23 characters, so the header cannot be cut short.
    std::snprintf(header, sizeof header, "%d %d", code, length);
    std::memcpy(frame.data(), header, std::strlen(header));
    if (text && !text->isEmpty())
        std::memcpy(frame.data() + kMonitorHeaderSize, text->constData(), static_cast<size_t>(text->size()));
    return frame;
}

bool ParseMonitorHeader(const char* header, int& code, int& length) {
    const char* pos = header;
    const char* end = TextEnd(header, kMonitorHeaderSize);
    int parsedCode = 0;
    int parsedLength = 0;
    // The second read continues where the first stopped; the blank between the numbers is skipped
    // by ReadNumber. Bytes after the second number are ignored.
    if (!ReadNumber(pos, end, parsedCode) || !ReadNumber(pos, end, parsedLength))
        return false;
    if (parsedLength < 0 || parsedLength > kMonitorMaxPayload)
        return false;
    // Both outputs are set together, after every check, so a rejected header leaves the caller's
    // values alone.
    code = parsedCode;
    length = parsedLength;
    return true;
}

QByteArray BuildIdentityBlock(int identity) {
    QByteArray block(kMonitorIdentityBlockSize, '\0');
    const QByteArray number = QByteArray::number(identity);
    // An int has at most 11 characters in decimal, well within the block.
    std::memcpy(block.data(), number.constData(), static_cast<size_t>(number.size()));
    return block;
}

bool ParseIdentityBlock(const char* block, int& identity) {
    const char* pos = block;
    return ReadNumber(pos, TextEnd(block, kMonitorIdentityBlockSize), identity);
}

// Closes accepted sockets that nobody closed through CloseMonitorSocket. Sockets from the calling
// side are not in the list and stay the caller's to close.
CMonitorTransport::~CMonitorTransport() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const KeptPeer& peer : keptPeers_)
        net::Close(peer.socket);
    keptPeers_.clear();
    listeningSocket_.reset();
}

std::string CMonitorTransport::GetTransportError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

// A recorded failure keeps this true after later successes. AcceptPeer, for instance, may note a
// receive error from one peer and then accept the next, so the return value of a call tells
// whether it failed, not this.
bool CMonitorTransport::HasTransportError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !lastError_.empty();
}

void CMonitorTransport::SetTransportError(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastError_ = text;
}

void CMonitorTransport::InitSockets() {
    // POSIX sockets need no start-up; sends pass MSG_NOSIGNAL, so a peer that
    // went away never raises SIGPIPE.
}

// Hands out a further owner, so the descriptor stays open for the holder even if the member is
// reset meanwhile.
SharedSocketPtr CMonitorTransport::GetListeningSocket() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeningSocket_;
}

// Binds, listens and fills in the endpoint, and publishes the socket as the last step. A transport
// that is already listening drops its old socket first. The endpoint's port is changed in place,
// so the caller must read it afterwards to learn where the monitor has to connect.
bool CMonitorTransport::StartListening(LinkEndpoint& endpoint) {
    InitSockets();
    if (listening_)
        StopListening();
    const SocketHandle socket = net::OpenTcpSocket();
    if (socket == kInvalidSocket) {
        SetTransportError("socket creation error");
        return false;
    }
    // From here on the shared owner closes the socket on every early return.
    auto owner = std::make_shared<SharedSocket>(socket);
    if (!net::SetTcpNoDelay(socket))
        std::fprintf(stderr, "Error set TCP_NODELAY\n");
    net::SetReuseAddress(socket);
    int bindAttempt = 0;
    for (;;) {
        // Checked on each round before the cast to 16 bits, where 65536 would turn into 0 and ask
        // the system for any free port.
        if (endpoint.port < 0 || endpoint.port > 65535) {
            SetTransportError("Port binding error");
            return false;
        }
        const int error = net::Bind(socket, endpoint.loopbackOnly, static_cast<uint16_t>(endpoint.port));
        if (error == 0)
            break;
        // Only a port in use is worth another try with the next number; other errors end the
        // search.
        if (error != EADDRINUSE) {
            SetTransportError("Port binding error");
            return false;
        }
        // The second condition keeps the increment below from leaving the valid port range.
        if (++bindAttempt == kBindAttempts || endpoint.port == 65535) {
            SetTransportError("Port binding error: no free ports");
            return false;
        }
        ++endpoint.port;
    }
    // Port 0 lets the system choose, so the real number has to be asked for after binding.
    if (endpoint.port == 0)
        endpoint.port = net::GetBoundPort(socket);
    if (!net::Listen(socket, kListenBacklog)) {
        SetTransportError("Port listen error");
        return false;
    }
    // A connection can vanish between the wait and the accept; in non-blocking mode the accept
    // then returns instead of hanging where a cancel could not reach it.
    SetNonBlockingMode(socket);

    std::vector<uint32_t> addresses;
    if (endpoint.loopbackOnly) {
        // The local link is reached through the loopback address alone.
        endpoint.host = kLoopbackName;
        endpoint.address = kLoopbackAddress;
        endpoint.aliases.clear();
    } else {
        std::string name;
        if (!net::ResolveHostDetails(net::LocalHostName(), name, addresses)) {
            SetTransportError("gethostbyname error");
            return false;
        }
        endpoint.host = name;
        endpoint.address = net::DottedAddress(addresses.front());
        endpoint.aliases.clear();
        // The first address is already in the endpoint, so only the others count here. With 8
        // addresses, numbers 1 to 5 are listed and the last two are left out.
        const size_t further = std::min<size_t>(addresses.size() - 1, kMaxAliases);
        for (size_t i = 1; i <= further; ++i)
            endpoint.aliases += (i > 1 ? ", " : "") + name + " <" + net::DottedAddress(addresses[i]) + ">";
    }
    std::printf("Server %s <%s> ready on port %d\n", endpoint.host.c_str(), endpoint.address.c_str(), endpoint.port);
    if (!endpoint.aliases.empty())
        std::printf("Alias names: %s\n", endpoint.aliases.c_str());
    std::fflush(stdout);

    // Published only when everything has succeeded. The cancel flag is cleared because an earlier
    // StopListening leaves it set, and AcceptPeer would otherwise give up at once.
    std::lock_guard<std::mutex> lock(mutex_);
    listeningSocket_ = std::move(owner);
    cancel_ = false;
    listening_ = true;
    return true;
}

bool CMonitorTransport::OpenMonitorLink(LinkEndpoint& endpoint, SocketHandle& socket) {
    // A failed open thus leaves an invalid handle with the caller.
    socket = kInvalidSocket;
    return endpoint.server ? AcceptPeer(endpoint, socket) : CallPeer(endpoint, socket);
}

bool CMonitorTransport::AcceptPeer(LinkEndpoint& endpoint, SocketHandle& socket) {
    // The listening socket serves several links. When it is already open, StartListening is
    // skipped and the endpoint's port, address and aliases stay as the caller passed them.
    if (!listening_ && !StartListening(endpoint))
        return false;
    for (;;) {
        // Holding the socket keeps its number ours while StopListening runs.
        const SharedSocketPtr listening = GetListeningSocket();
        // The pointer is null once StopListening or the closing of the last kept peer has dropped
        // the socket.
        if (!listening || cancel_)
            return false;
        switch (net::WaitReadable(listening->Get(), -1, &cancel_)) {
        case net::WaitResult::kReady: break;
        case net::WaitResult::kCancelled: return false;
        case net::WaitResult::kTimeout:
        case net::WaitResult::kFailed: SetTransportError("accept error"); return false;
        }
        // A shutdown of the listening socket can also end the wait as ready, so the flag decides
        // before accepting.
        if (cancel_)
            return false;
        std::string peerAddress;
        const SocketHandle peer = net::Accept(listening->Get(), &peerAddress);
        if (peer == kInvalidSocket) {
            const int error = net::LastError();
            // The waiting connection was gone before it could be taken; this is no fault of the
            // listening socket, so the wait resumes.
            if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED)
                continue;
            SetTransportError("accept error");
            return false;
        }
        // On a blocking socket ReceiveMonitorMessage waits for a frame instead of reporting
        // kMonitorNoMessage.
        SetBlockingMode(peer);
        net::SetTcpNoDelay(peer);
        char block[kMonitorIdentityBlockSize];
        // Peers are handled one at a time, so the timeout also limits how long a silent one holds
        // up the next.
        const net::ReceiveResult received = net::ReceiveExact(peer, block, sizeof block, connectTimeoutMs_, &cancel_);
        int identity = 0;
        if (received != net::ReceiveResult::kDone || !ParseIdentityBlock(block, identity) ||
            identity != endpoint.identity) {
            // A silent, broken or foreign peer is closed; the wait goes on for
            // the one that was started.
            if (received != net::ReceiveResult::kDone)
                SetTransportError("recv error");
            net::Close(peer);
            if (received == net::ReceiveResult::kCancelled)
                return false;
            continue;
        }
        // Sent only once the identity matches; CallPeer on the other end waits for this number
        // before it treats the link as open.
        const QByteArray accepted = BuildIdentityBlock(kMonitorLinkAccepted);
        if (!net::SendAll(peer, accepted.constData(), static_cast<size_t>(accepted.size()))) {
            SetTransportError("send error");
            net::Close(peer);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Being in this list is what marks a socket as accepted when CloseMonitorSocket gets
            // it.
            keptPeers_.push_front(KeptPeer{peer, identity, peerAddress});
        }
        endpoint.host = peerAddress;
        socket = peer;
        return true;
    }
}

// Connects, sends the identity and waits for the accepting number. A failed connection or a
// different number in reply is retried after a pause, while a send or receive that breaks off ends
// the call at once. Only the first resolved address is tried.
bool CMonitorTransport::CallPeer(LinkEndpoint& endpoint, SocketHandle& socket) {
    InitSockets();
    const std::vector<uint32_t> addresses = net::ResolveHost(endpoint.host);
    if (addresses.empty()) {
        SetTransportError("Error resolve address: " + endpoint.host + "\n");
        return false;
    }
    if (endpoint.port < 0 || endpoint.port > 65535) {
        SetTransportError("socket connect error");
        return false;
    }
    // A StopListening or the closing of the last accepted peer may have left the flag set, which
    // would end this call early.
    cancel_ = false;
    const QByteArray identityBlock = BuildIdentityBlock(endpoint.identity);
    // Refusals count as attempts, so a peer that never accepts ends the call.
    for (int attempt = 0; attempt < connectAttempts_; ++attempt) {
        // No pause precedes the first attempt. With the defaults of 10 attempts and 3000 ms, the
        // pauses add up to at most 27 seconds, besides the time spent connecting.
        if (attempt > 0 && !PauseUnlessCancelled(connectPauseMs_))
            return false;
        const SocketHandle candidate = net::OpenTcpSocket();
        if (candidate == kInvalidSocket) {
            SetTransportError("socket creation error");
            return false;
        }
        if (!net::SetTcpNoDelay(candidate))
            std::fprintf(stderr, "Error set TCP_NODELAY\n");
        const int error = net::ConnectWithTimeout(candidate, addresses.front(), static_cast<uint16_t>(endpoint.port),
                                                  connectTimeoutMs_);
        if (error != 0) {
            std::printf("Try: %d, Error: %X\n", attempt, static_cast<unsigned>(error));
            std::fflush(stdout);
            net::Close(candidate);
            continue;
        }
        if (!net::SendAll(candidate, identityBlock.constData(), static_cast<size_t>(identityBlock.size()))) {
            SetTransportError("send error");
            net::Close(candidate);
            return false;
        }
        char reply[kMonitorIdentityBlockSize];
        int number = 0;
        if (net::ReceiveExact(candidate, reply, sizeof reply, connectTimeoutMs_, &cancel_) !=
            net::ReceiveResult::kDone) {
            SetTransportError("recv error");
            net::Close(candidate);
            return false;
        }
        // The socket passes to the caller without entering the kept list, so closing it later does
        // not touch the listening side.
        if (ParseIdentityBlock(reply, number) && number == kMonitorLinkAccepted) {
            socket = candidate;
            return true;
        }
        net::Close(candidate);
    }
    SetTransportError("socket connect error");
    return false;
}

// A pause of 250 ms sleeps 100, 100 and 50 ms, checking the flag before each slice. The check at
// the end catches a cancel that came during the last one.
bool CMonitorTransport::PauseUnlessCancelled(int milliseconds) const {
    for (int slept = 0; slept < milliseconds; slept += kPauseSliceMs) {
        if (cancel_)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kPauseSliceMs, milliseconds - slept)));
    }
    return !cancel_;
}

bool CMonitorTransport::SendMonitorMessage(SocketHandle socket, int code, const QByteArray* text) {
    QByteArray frame;
    try {
        // Built before the lock is taken, so copying a long text does not hold up other senders.
        frame = BuildMonitorFrame(code, text);
    } catch (const std::bad_alloc&) {
        SetTransportError("Out memory");
        return false;
    }
    // Held until the whole frame is out, since SendAll may need several writes. The lock is shared
    // by all sockets of this transport.
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (!net::SendAll(socket, frame.constData(), static_cast<size_t>(frame.size()))) {
        SetTransportError("send error");
        return false;
    }
    return true;
}

bool CMonitorTransport::ReceiveMonitorMessage(SocketHandle socket, int& code, QByteArray* text) {
    if (text)
        text->clear();
    char header[kMonitorHeaderSize];
    size_t got = 0;
    // TCP may deliver the header in pieces, so reading goes on until all 30 bytes are there.
    while (got < sizeof header) {
        const long received = net::ReceiveSome(socket, header + got, sizeof header - got);
        if (received > 0) {
            got += static_cast<size_t>(received);
            continue;
        }
        // Zero bytes mean the peer closed the connection; errno says nothing about that case.
        const int error = received < 0 ? net::LastError() : 0;
        if (received < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            // Only a frame that has not begun may be reported as no message. Returning after part
            // of a header would lose those bytes and misalign the next read.
            if (got == 0) {
                code = kMonitorNoMessage;
                return true;
            }
            // Part of a header came: the rest follows.
            if (net::WaitReadable(socket, -1, nullptr) == net::WaitResult::kReady)
                continue;
        }
        std::fprintf(stderr, "retcode = %ld error = %X\n", received, static_cast<unsigned>(error));
        SetTransportError("recv error");
        return false;
    }
    int length = 0;
    // A header that parses has its length already limited to kMonitorMaxPayload, which the loop
    // below relies on.
    if (!ParseMonitorHeader(header, code, length)) {
        // The stream cannot be followed any further.
        net::Shutdown(socket);
        SetTransportError("recv error");
        return false;
    }
    QByteArray payload;
    try {
        while (payload.size() < length) {
            const qsizetype done = payload.size();
            // A payload of 2.5 MiB is read as 1, 1 and 0.5 MiB, the buffer growing before each
            // part.
            const qsizetype chunk = std::min<qsizetype>(length - done, kPayloadChunk);
            payload.resize(done + chunk);
            const net::ReceiveResult received =
                net::ReceiveExact(socket, payload.data() + done, static_cast<size_t>(chunk), -1, nullptr);
            if (received != net::ReceiveResult::kDone) {
                std::fprintf(stderr, "retcode = %d errno = %d\n", received == net::ReceiveResult::kClosed ? 0 : -1,
                             net::LastError());
                SetTransportError("recv error");
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        // The unread rest of the payload would be taken for the next header, so the stream is
        // ended.
        net::Shutdown(socket);
        SetTransportError("Out memory");
        return false;
    }
    // The payload has been read even when the caller wants no text, which leaves the stream at the
    // next header. The text ends at its first zero byte: "abc" arrives with length 4 and yields 3
    // characters.
    if (text && length > 0)
        *text = QByteArray(payload.constData(), TextEnd(payload.constData(), length) - payload.constData());
    return true;
}

// Closes a socket from either side of OpenMonitorLink. A called one is simply closed; an accepted
// one also leaves the kept list, and when that list becomes empty the listening stops, so the next
// accept binds anew.
bool CMonitorTransport::CloseMonitorSocket(SocketHandle socket) {
    if (socket == kInvalidSocket)
        return false;
    net::Shutdown(socket);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto kept = std::find_if(keptPeers_.begin(), keptPeers_.end(),
                                   [socket](const KeptPeer& peer) { return peer.socket == socket; });
    if (kept == keptPeers_.end())
        return net::Close(socket);
    keptPeers_.erase(kept);
    bool closed = net::Close(socket);
    if (keptPeers_.empty() && listening_) {
        // Repeats the steps of StopListening, because calling it here would lock the non-recursive
        // mutex a second time.
        cancel_ = true;
        if (listeningSocket_)
            net::Shutdown(listeningSocket_->Get());
        listeningSocket_.reset();
        listening_ = false;
    }
    return closed;
}

void CMonitorTransport::StopListening() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a listening socket the cancel flag stays untouched, so a call in progress on the
    // calling side is not ended.
    if (!listening_)
        return;
    // Set before the shutdown, so a waiter woken by it finds the flag already raised.
    cancel_ = true;
    // Waking a thread that waits on the socket; it lets go of it within a
    // wait slice and the last holder closes it.
    if (listeningSocket_)
        net::Shutdown(listeningSocket_->Get());
    listeningSocket_.reset();
    listening_ = false;
}

void CMonitorTransport::SetBlockingMode(SocketHandle socket) {
    if (!net::SetNonBlocking(socket, false))
        SetTransportError("Set Socket blocking mode error");
}

void CMonitorTransport::SetNonBlockingMode(SocketHandle socket) {
    if (!net::SetNonBlocking(socket, true))
        SetTransportError("Set Socket non-blocking mode error");
}
