#pragma once
// A raw peer for the link tests: a plain TCP socket on the loopback address
// that writes and reads bytes as the test says, with every wait bounded.
#include <QByteArray>

#include <arpa/inet.h>
#include <chrono>
#include <string>
#include <thread>

#include "Ceiling.h"
#include "platform/Net.h"

// A ceiling for a hang, never a measure of speed.
inline const int kPeerWaitMs = CeilingMs(std::chrono::minutes(2));

class RawPeer {
public:
    RawPeer() = default;
    ~RawPeer() { Close(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connect(int port) {
        socket_ = net::OpenTcpSocket();
        return socket_ != kInvalidSocket &&
               net::ConnectWithTimeout(socket_, htonl(INADDR_LOOPBACK), static_cast<uint16_t>(port), kPeerWaitMs) == 0;
    }
    void Adopt(SocketHandle socket) { socket_ = socket; }
    bool Write(const QByteArray& bytes) {
        return net::SendAll(socket_, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    // Exactly `size` bytes, or what came before the peer closed.
    QByteArray Read(int size) {
        QByteArray bytes(size, '\0');
        int got = 0;
        while (got < size && net::WaitReadable(socket_, kPeerWaitMs, nullptr) == net::WaitResult::kReady) {
            const long received = net::ReceiveSome(socket_, bytes.data() + got, static_cast<size_t>(size - got));
            if (received <= 0)
                break;
            got += static_cast<int>(received);
        }
        bytes.truncate(got);
        return bytes;
    }
    // True when the other end closed the connection (within the deadline).
    bool SeesClosed() {
        char byte;
        if (net::WaitReadable(socket_, kPeerWaitMs, nullptr) != net::WaitResult::kReady)
            return false;
        return net::ReceiveSome(socket_, &byte, 1) <= 0;
    }
    void Close() {
        if (socket_ != kInvalidSocket)
            net::Close(socket_);
        socket_ = kInvalidSocket;
    }
    SocketHandle Get() const { return socket_; }

private:
    SocketHandle socket_ = kInvalidSocket;
};

// A connected pair of sockets: the first for the code under test, the
// second for the peer.
bool MakeSocketPair(SocketHandle& ours, SocketHandle& theirs);

inline QByteArray Bytes(const char* data, int size) { return QByteArray(data, size); }

// A listening socket on a loopback port whose successor is free, so that a
// test can ask for the held port and expect the next one; kInvalidSocket when
// no such pair turned up.
SocketHandle HoldPortWithFreeSuccessor(int& port);
