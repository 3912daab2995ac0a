#pragma once
// The link to the run-time monitor: framed messages over one TCP connection,
// the identity exchange that opens it, the listening side (the environment
// waits for the monitor to connect back) and the calling side (it connects
// to a monitor or gate on another host).
//
// A frame is a 30-byte header with "code length" in decimal ASCII padded
// with zero bytes, then `length` bytes of text that end with a zero byte.
// Whatever the peer sends is checked before it is used: a header that is
// not two numbers, or a length beyond kMonitorMaxPayload, ends the link
// before anything is allocated for it. A peer that does not send the awaited
// identity within the connect timeout is closed at once.
#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Net.h"

// The link's own message codes; the debugger's and analyzers' codes follow.
enum MonitorMessageCode : int {
    kMonitorLinkAccepted = 1,   // the identity-block number that accepts a link
    kMonitorNoMessage = 2,      // a receive on a non-blocking socket found nothing
    kMonitorRemoteCrashed = 3,  // the remote component has crashed
    kMonitorGateIdentity = 4,   // a gate's identification, first after calling
};

constexpr int kMonitorHeaderSize = 30;
constexpr int kMonitorIdentityBlockSize = 30;
// The largest payload taken from a peer (the analyzers' listings are the
// longest texts); a longer one is a broken or hostile peer.
constexpr int kMonitorMaxPayload = 64 * 1024 * 1024;
// The identity a monitor sends when it connects to the environment, and the
// one the environment sends when it calls.
constexpr int kMonitorIdentity = 2;
constexpr int kCallerIdentity = 0;

// One end of a link, filled before the link is opened.
struct LinkEndpoint {
    // Calling side: the host name or dotted address to connect to.
    // Listening side: the local host's name, on an accepted link the peer's
    // dotted address.
    std::string host;
    std::string address;   // listening side: the local host's first address
    std::string aliases;   // listening side: the further addresses, "name <address>, ..."
    int32_t port = 0;      // raised by the listening side while the port is in use
    int32_t server = 0;    // 1 listening side, 0 calling side
    int32_t identity = 0;  // listening: the identity awaited; calling: the one sent
    // Listening on the loopback address only (the link to a local monitor).
    bool loopbackOnly = false;
};

// The frame of one message: the header and, with a text, the text and its
// terminating zero.
QByteArray BuildMonitorFrame(int code, const QByteArray* text);
// Reads the header's code and length; false unless it holds two numbers
// with a length from 0 to kMonitorMaxPayload.
bool ParseMonitorHeader(const char* header, int& code, int& length);
// The identity block: the number in decimal, then zero bytes.
QByteArray BuildIdentityBlock(int identity);
// The leading number of an identity block; false when it has none.
bool ParseIdentityBlock(const char* block, int& identity);

class CMonitorTransport {
public:
    CMonitorTransport() = default;
    ~CMonitorTransport();
    CMonitorTransport(const CMonitorTransport&) = delete;
    CMonitorTransport& operator=(const CMonitorTransport&) = delete;

    // The text of the latest failure; never cleared.
    std::string GetTransportError() const;
    bool HasTransportError() const;
    void SetTransportError(const std::string& text);

    void InitSockets();
    bool StartListening(LinkEndpoint& endpoint);
    // A connected socket: the listening side waits for a peer with the
    // endpoint's identity, the calling side connects and sends it. The
    // socket belongs to the caller, who closes it with CloseMonitorSocket.
    bool OpenMonitorLink(LinkEndpoint& endpoint, SocketHandle& socket);
    // One frame; `text` null sends none. Safe from several threads: frames
    // never interleave.
    bool SendMonitorMessage(SocketHandle socket, int code, const QByteArray* text);
    // One frame: `text` receives the text up to its zero byte (empty when
    // none came), or is null when the caller wants none. On a non-blocking
    // socket with nothing to read the code is kMonitorNoMessage. A peer that
    // breaks the framing has the socket shut down.
    bool ReceiveMonitorMessage(SocketHandle socket, int& code, QByteArray* text);
    bool CloseMonitorSocket(SocketHandle socket);
    // Ends a waiting accept loop and closes the listening socket.
    void StopListening();
    // Ends a waiting accept loop or the calling side's attempts.
    void Cancel() { cancel_ = true; }
    void SetBlockingMode(SocketHandle socket);
    void SetNonBlockingMode(SocketHandle socket);

    bool IsListening() const { return listening_; }
    // The time a peer has to connect and to send its identity block.
    int GetConnectTimeoutMs() const { return connectTimeoutMs_; }
    void SetConnectTimeoutMs(int milliseconds) { connectTimeoutMs_ = milliseconds; }
    // The calling side's attempts and the pause between them.
    void SetConnectAttempts(int attempts, int pauseMs) {
        connectAttempts_ = attempts;
        connectPauseMs_ = pauseMs;
    }

private:
    struct KeptPeer {
        SocketHandle socket = kInvalidSocket;
        int32_t identity = 0;
        std::string peerAddress;
    };

    bool AcceptPeer(LinkEndpoint& endpoint, SocketHandle& socket);
    bool CallPeer(LinkEndpoint& endpoint, SocketHandle& socket);
    // Sleeps in short slices; false when a cancel came.
    bool PauseUnlessCancelled(int milliseconds) const;
    SharedSocketPtr GetListeningSocket() const;

    mutable std::mutex mutex_;  // the error text, the listening socket and the kept peers
    std::mutex sendMutex_;      // one frame at a time
    std::string lastError_;
    SharedSocketPtr listeningSocket_;
    std::atomic<bool> listening_{false};
    std::atomic<bool> cancel_{false};
    std::list<KeptPeer> keptPeers_;  // newest first
    int connectTimeoutMs_ = 10000;
    int connectAttempts_ = 10;
    int connectPauseMs_ = 3000;
};
