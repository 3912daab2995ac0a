// The link to the run-time monitor: frames byte for byte, what a broken or
// hostile peer gets, the identity exchange on both sides, and the waits that
// a stop must end.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "MonitorTestSupport.h"
#include "runtime/MonitorTransport.h"

namespace {

using namespace std::chrono_literals;

QByteArray Zeros(int count) { return QByteArray(count, '\0'); }

// ---------------------------------------------------------------- frames

struct FrameCase {
    const char* name;
    int code;
    const char* text;  // null: no text
    QByteArray expected;
};

// The header is the code and the payload length as decimal text, filled with zeros to 30 bytes.
// The length counts the text's closing zero, so "ab" gives 3. An empty text gives 1 and one zero
// byte, while no text gives 0 and no payload at all.
TEST(MonitorFrame, BytesOnTheWire) {
    // clang-format off
    const FrameCase cases[] = {
        {"no text",        1019, nullptr, QByteArray("1019 0") + Zeros(24)},
        {"two letters",    1019, "ab",    QByteArray("1019 3") + Zeros(24) + Bytes("ab\0", 3)},
        {"empty text",     1001, "",      QByteArray("1001 1") + Zeros(24) + Zeros(1)},
        {"negative code",  -7,   "x",     QByteArray("-7 2") + Zeros(26) + Bytes("x\0", 2)},
        {"OEM bytes kept", 1002, "\x8f\xe0\xa8", QByteArray("1002 4") + Zeros(24) + Bytes("\x8f\xe0\xa8\0", 4)},
    };
    // clang-format on
    for (const FrameCase& c : cases) {
        const QByteArray text = c.text ? QByteArray(c.text) : QByteArray();
        // The pointer, not the content, tells the two cases apart: null means no text, and a
        // pointer to an empty array means an empty text.
        const QByteArray frame = BuildMonitorFrame(c.code, c.text ? &text : nullptr);
        EXPECT_EQ(frame, c.expected) << c.name;
    }
}

TEST(MonitorFrame, HeaderParsing) {
    struct HeaderCase {
        const char* name;
        QByteArray header;
        bool valid;
        int code;
        int length;
    };
    // clang-format off
    const HeaderCase cases[] = {
        {"plain",              QByteArray("1019 0"),  true,  1019, 0},
        {"with text",          QByteArray("4 17"),    true,  4,    17},
        {"leading blanks",     QByteArray("  3   5"), true,  3,    5},
        {"largest payload",    QByteArray("1 ") + QByteArray::number(kMonitorMaxPayload), true, 1, kMonitorMaxPayload},
        {"empty",              QByteArray(),          false, 0, 0},
        {"one number",         QByteArray("1019"),    false, 0, 0},
        {"letters",            QByteArray("ab cd"),   false, 0, 0},
        {"negative length",    QByteArray("1 -1"),    false, 0, 0},
        {"oversized length",   QByteArray("1 ") + QByteArray::number(kMonitorMaxPayload + 1), false, 0, 0},
        {"overflowing length", QByteArray("1 99999999999999"), false, 0, 0},
        {"overflowing code",   QByteArray("99999999999 1"),    false, 0, 0},
        {"no zero in 30",      QByteArray(30, '7'),   false, 0, 0},
    };
    // clang-format on
    for (const HeaderCase& c : cases) {
        // Fills each header up to its full size with zeros. The row of 30 sevens needs no filling,
        // so it reaches the parser without a closing zero and has to be refused without reading
        // on.
        QByteArray header = c.header.left(kMonitorHeaderSize);
        header += Zeros(kMonitorHeaderSize - header.size());
        // No valid row expects -100, so a parser that returned true without setting its results
        // would be noticed. For refused headers the results are not checked.
        int code = -100;
        int length = -100;
        EXPECT_EQ(ParseMonitorHeader(header.constData(), code, length), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(code, c.code) << c.name;
            EXPECT_EQ(length, c.length) << c.name;
        }
    }
}

TEST(MonitorFrame, IdentityBlocks) {
    EXPECT_EQ(BuildIdentityBlock(1), QByteArray("1") + Zeros(29));
    EXPECT_EQ(BuildIdentityBlock(2), QByteArray("2") + Zeros(29));
    int identity = 0;
    // Bytes after the zero carry no meaning.
    QByteArray block = QByteArray("2") + Zeros(1) + QByteArray(28, 'z');
    EXPECT_TRUE(ParseIdentityBlock(block.constData(), identity));
    EXPECT_EQ(identity, 2);
    block = QByteArray("hello") + Zeros(25);
    EXPECT_FALSE(ParseIdentityBlock(block.constData(), identity));
}

// ------------------------------------------------------ receiving frames

class FramePair : public ::testing::Test {
protected:
    // The peer object owns the far end and closes it by itself. The near end belongs to the
    // fixture and is closed in TearDown, even after the transport has reported a failure on it.
    void SetUp() override {
        SocketHandle theirs = kInvalidSocket;
        ASSERT_TRUE(MakeSocketPair(ours_, theirs));
        peer_.Adopt(theirs);
    }
    void TearDown() override {
        if (ours_ != kInvalidSocket)
            net::Close(ours_);
    }

    CMonitorTransport transport_;
    SocketHandle ours_ = kInvalidSocket;
    RawPeer peer_;
};

TEST_F(FramePair, FramesInPiecesAreJoined) {
    // The frame has 36 bytes and is written in six pieces of at most 7. The fifth, bytes 28 to 34,
    // carries the last two of the header together with "hello", and the sixth is the closing zero
    // alone. The receiver must therefore neither expect a whole header in one read nor take text
    // for header.
    const QByteArray frame = QByteArray("1005 6") + Zeros(24) + Bytes("hello\0", 6);
    std::thread writer([&] {
        for (int i = 0; i < frame.size(); i += 7) {
            peer_.Write(frame.mid(i, 7));
            std::this_thread::sleep_for(2ms);
        }
    });
    int code = 0;
    QByteArray text;
    EXPECT_TRUE(transport_.ReceiveMonitorMessage(ours_, code, &text));
    writer.join();
    EXPECT_EQ(code, 1005);
    EXPECT_EQ(text, QByteArray("hello"));
}

TEST_F(FramePair, SentFramesArriveWhole) {
    // Larger than any socket buffer: the send must loop.
    const QByteArray big(8 * 1024 * 1024, 'v');
    // The reader needs its own thread: the payload does not fit into the socket's buffers, so the
    // send could not finish with nobody reading.
    auto reader = std::async(std::launch::async, [&] { return peer_.Read(kMonitorHeaderSize + big.size() + 1); });
    EXPECT_TRUE(transport_.SendMonitorMessage(ours_, 2010, &big));
    const QByteArray received = reader.get();
    ASSERT_EQ(received.size(), kMonitorHeaderSize + big.size() + 1);
    // 8 MiB are 8388608 bytes, and the closing zero makes 8388609. The 12 characters of the header
    // leave 18 zeros.
    EXPECT_EQ(received.left(kMonitorHeaderSize), QByteArray("2010 8388609") + Zeros(18));
    EXPECT_EQ(received.mid(kMonitorHeaderSize, big.size()), big);
    EXPECT_EQ(received.back(), '\0');
}

TEST_F(FramePair, TextEndsAtItsZeroAndNoTextIsEmpty) {
    // The text stops at the zero inside the payload, but all five bytes must be taken off the
    // link. If "cd" were left there, the second frame's header would begin in the wrong place.
    peer_.Write(QByteArray("7 5") + Zeros(27) + Bytes("ab\0cd", 5));
    peer_.Write(QByteArray("8 0") + Zeros(27));
    int code = 0;
    QByteArray text("stale");
    ASSERT_TRUE(transport_.ReceiveMonitorMessage(ours_, code, &text));
    EXPECT_EQ(text, QByteArray("ab"));
    ASSERT_TRUE(transport_.ReceiveMonitorMessage(ours_, code, &text));
    EXPECT_EQ(code, 8);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(FramePair, HostileHeadersCloseTheLink) {
    struct Hostile {
        const char* name;
        QByteArray header;
    };
    // clang-format off
    const Hostile cases[] = {
        {"huge length",     QByteArray("1000 2147483647")},
        {"negative length", QByteArray("1000 -5")},
        {"not a header",    QByteArray("GET / HTTP/1.0")},
    };
    // clang-format on
    for (const Hostile& c : cases) {
        // Each case gets its own pair, because a refused header ends the link it came on.
        SocketHandle ours = kInvalidSocket;
        SocketHandle theirs = kInvalidSocket;
        ASSERT_TRUE(MakeSocketPair(ours, theirs));
        RawPeer peer;
        peer.Adopt(theirs);
        peer.Write(c.header + Zeros(kMonitorHeaderSize - c.header.size()));
        int code = 0;
        QByteArray text;
        EXPECT_FALSE(transport_.ReceiveMonitorMessage(ours, code, &text)) << c.name;
        EXPECT_EQ(transport_.GetTransportError(), "recv error") << c.name;
        // The peer sees the end before the near socket is closed below. The transport thus ends
        // the link itself, while the descriptor remains for its owner to close.
        EXPECT_TRUE(peer.SeesClosed()) << c.name;
        net::Close(ours);
    }
}

TEST_F(FramePair, PeerThatClosesGivesRecvError) {
    // A length the peer never delivers: what came is all that is held.
    peer_.Write(QByteArray("1000 60000000") + Zeros(17) + QByteArray("abc"));
    peer_.Close();
    int code = 0;
    QByteArray text;
    EXPECT_FALSE(transport_.ReceiveMonitorMessage(ours_, code, &text));
    EXPECT_EQ(transport_.GetTransportError(), "recv error");

    // Asking again after the end must fail in the same way, without blocking and without giving
    // out the three bytes that came.
    EXPECT_FALSE(transport_.ReceiveMonitorMessage(ours_, code, &text));
    EXPECT_EQ(transport_.GetTransportError(), "recv error");
}

TEST(FrameMutations, MutatedFramesAreReadOrRefusedWithinBounds) {
    // Valid frames with bytes changed, cut or appended, read one stream each:
    // every outcome is a frame within the bounds or a refusal, never a crash.
    std::mt19937 random(1840141);
    const QByteArray text("1 main.hop 12 3");
    const QByteArray valid = BuildMonitorFrame(1005, &text);
    CMonitorTransport transport;
    for (int round = 0; round < 2000; ++round) {
        QByteArray stream = valid;
        // One to four changes. The valid frame has 46 bytes, 30 of header and 16 of text with its
        // zero, so even four removals leave 42 and the remainder by the stream's size never
        // divides by zero.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const int at = static_cast<int>(random() % stream.size());
            switch (random() % 3) {
            case 0: stream[at] = static_cast<char>(random() % 256); break;
            case 1: stream.insert(at, static_cast<char>('0' + random() % 10)); break;
            case 2: stream.remove(at, 1); break;
            }
        }
        SocketHandle ours = kInvalidSocket;
        SocketHandle theirs = kInvalidSocket;
        ASSERT_TRUE(MakeSocketPair(ours, theirs));
        ASSERT_TRUE(net::SendAll(theirs, stream.constData(), static_cast<size_t>(stream.size())));
        // Ends the stream, so that a frame whose length now promises more than was sent is refused
        // and the loop below cannot wait forever.
        net::Shutdown(theirs);
        int code = 0;
        QByteArray received;
        // One stream can give several reads: when a change shortens the length, the bytes left
        // over are taken as the next header. The loop ends with the first refusal.
        while (transport.ReceiveMonitorMessage(ours, code, &received))
            EXPECT_LE(received.size(), stream.size());
        net::Close(ours);
        net::Close(theirs);
    }
}

TEST_F(FramePair, SendToAGonePeerFailsWithoutSignal) {
    peer_.Close();
    const QByteArray text("still there?");
    // With SIGPIPE raised the test program would end here.
    EXPECT_FALSE(transport_.SendMonitorMessage(ours_, 1023, &text));
    EXPECT_EQ(transport_.GetTransportError(), "send error");
}

TEST_F(FramePair, NonBlockingReceiveWithNothingThere) {
    transport_.SetNonBlockingMode(ours_);
    int code = 0;
    QByteArray text("x");
    // An empty non-blocking link is a success and not an error. Callers must look for
    // kMonitorNoMessage in the code before they treat the result as a message.
    ASSERT_TRUE(transport_.ReceiveMonitorMessage(ours_, code, &text));
    EXPECT_EQ(code, kMonitorNoMessage);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(FramePair, ShutdownWakesABlockedReceive) {
    auto receive = std::async(std::launch::async, [&] {
        int code = 0;
        QByteArray text;
        return transport_.ReceiveMonitorMessage(ours_, code, &text);
    });
    EXPECT_EQ(receive.wait_for(200ms), std::future_status::timeout);
    // Shut down and not closed: the other thread is still using the descriptor, and a closed
    // number could be given to another socket in the meantime.
    net::Shutdown(ours_);
    ASSERT_EQ(receive.wait_for(std::chrono::milliseconds(kPeerWaitMs)), std::future_status::ready);
    EXPECT_FALSE(receive.get());
}

// ----------------------------------------------------- listening side

class Listening : public ::testing::Test {
protected:
    // Port 0 asks for any free port, and StartListening writes the one it got into endpoint_,
    // where the tests' peers find it. The short timeout is what a peer that never sends its
    // identity is given.
    void SetUp() override {
        transport_.SetConnectTimeoutMs(500);
        endpoint_.port = 0;
        endpoint_.server = 1;
        endpoint_.identity = kMonitorIdentity;
        endpoint_.loopbackOnly = true;
        ASSERT_TRUE(transport_.StartListening(endpoint_));
        ASSERT_GT(endpoint_.port, 0);
    }

    // Waits for the link on another thread.
    std::future<SocketHandle> OpenAsync() {
        return std::async(std::launch::async, [this] {
            SocketHandle socket = kInvalidSocket;
            // Works on a copy, because the link's opening writes the caller's host into the
            // endpoint while the test thread reads the port from endpoint_. The host is stored
            // before the future becomes ready, so it may be read after get().
            LinkEndpoint endpoint = endpoint_;
            if (!transport_.OpenMonitorLink(endpoint, socket))
                return kInvalidSocket;
            acceptedHost_ = endpoint.host;
            return socket;
        });
    }

    CMonitorTransport transport_;
    LinkEndpoint endpoint_;
    std::string acceptedHost_;
};

TEST_F(Listening, LocalLinkListensOnLoopbackOnly) {
    // SetUp gave neither a host nor an address, so both were filled in by StartListening.
    EXPECT_EQ(endpoint_.host, "localhost");
    EXPECT_EQ(endpoint_.address, "127.0.0.1");
    // Another address of this machine is refused: the socket is bound to
    // 127.0.0.1, so 127.0.0.2 (also loopback, but another address) fails.
    const SocketHandle other = net::OpenTcpSocket();
    uint32_t address = 0;
    inet_pton(AF_INET, "127.0.0.2", &address);
    EXPECT_NE(net::ConnectWithTimeout(other, address, static_cast<uint16_t>(endpoint_.port), 2000), 0);
    net::Close(other);
}

TEST_F(Listening, WrongOrSilentPeersAreClosedAndTheRightOneIsTaken) {
    // A single call has to outlast three unsuitable peers. Each is closed without ending the wait,
    // and the fourth is the one returned.
    auto link = OpenAsync();
    RawPeer foreign;
    ASSERT_TRUE(foreign.Connect(endpoint_.port));
    foreign.Write(BuildIdentityBlock(5));
    // SeesClosed fails when a byte arrives, so this also shows that a refused peer gets no reply.
    EXPECT_TRUE(foreign.SeesClosed());

    RawPeer garbage;
    ASSERT_TRUE(garbage.Connect(endpoint_.port));
    garbage.Write(QByteArray(30, 'x'));
    EXPECT_TRUE(garbage.SeesClosed());

    RawPeer silent;
    ASSERT_TRUE(silent.Connect(endpoint_.port));
    EXPECT_TRUE(silent.SeesClosed());  // after the connect timeout

    RawPeer monitor;
    ASSERT_TRUE(monitor.Connect(endpoint_.port));
    monitor.Write(BuildIdentityBlock(kMonitorIdentity));
    EXPECT_EQ(monitor.Read(kMonitorIdentityBlockSize), BuildIdentityBlock(kMonitorLinkAccepted));
    const SocketHandle socket = link.get();
    ASSERT_NE(socket, kInvalidSocket);
    EXPECT_EQ(acceptedHost_, "127.0.0.1");

    // The link carries frames both ways.
    const QByteArray hello("hi");
    EXPECT_TRUE(transport_.SendMonitorMessage(socket, 1001, &hello));
    EXPECT_EQ(monitor.Read(33), QByteArray("1001 3") + Zeros(24) + Bytes("hi\0", 3));

    // Closing the last kept peer ends the listening too.
    EXPECT_TRUE(transport_.CloseMonitorSocket(socket));
    EXPECT_FALSE(transport_.IsListening());
    EXPECT_TRUE(monitor.SeesClosed());
}

TEST_F(Listening, StopEndsTheWait) {
    auto link = OpenAsync();
    EXPECT_EQ(link.wait_for(200ms), std::future_status::timeout);
    transport_.StopListening();
    ASSERT_EQ(link.wait_for(std::chrono::milliseconds(kPeerWaitMs)), std::future_status::ready);
    EXPECT_EQ(link.get(), kInvalidSocket);
    EXPECT_FALSE(transport_.IsListening());
    // A stop during the wait for a silent peer's identity ends it as well.
}

TEST_F(Listening, StopEndsTheWaitForAnIdentity) {
    // Twice as long as the test waits for the result, so only the stop can end the wait in time.
    transport_.SetConnectTimeoutMs(kPeerWaitMs * 2);
    auto link = OpenAsync();
    RawPeer silent;
    ASSERT_TRUE(silent.Connect(endpoint_.port));
    // The silent peer has no sign of when its identity is being waited for, so a pause gives the
    // accept time to happen.
    std::this_thread::sleep_for(200ms);
    transport_.StopListening();
    ASSERT_EQ(link.wait_for(std::chrono::milliseconds(kPeerWaitMs)), std::future_status::ready);
    EXPECT_EQ(link.get(), kInvalidSocket);
}

TEST(ListeningPorts, APortInUseIsSkipped) {
    // Hold a port whose successor is free, then ask for the held one.
    int port = 0;
    const SocketHandle held = HoldPortWithFreeSuccessor(port);
    if (held == kInvalidSocket)
        GTEST_SKIP() << "no pair of free ports found";
    CMonitorTransport transport;
    LinkEndpoint endpoint;
    endpoint.port = port;
    endpoint.server = 1;
    endpoint.loopbackOnly = true;
    // The port in the endpoint is both request and result: with 40000 held, it must read 40001
    // afterwards. The held socket is closed only after that, since a free port would simply be
    // taken.
    EXPECT_TRUE(transport.StartListening(endpoint));
    EXPECT_EQ(endpoint.port, port + 1);
    transport.StopListening();
    net::Close(held);
}

// ------------------------------------------------------- calling side

TEST(CallingSide, UnresolvableHost) {
    CMonitorTransport transport;
    LinkEndpoint endpoint;
    // Names under .invalid are reserved and do not resolve, so the test needs no particular
    // network.
    endpoint.host = "no-such-host.invalid";
    endpoint.port = 1500;
    SocketHandle socket = kInvalidSocket;
    EXPECT_FALSE(transport.OpenMonitorLink(endpoint, socket));
    // This error brings its own line break, which is why a failure report adds none after it.
    EXPECT_EQ(transport.GetTransportError(), "Error resolve address: no-such-host.invalid\n");
}

// A listener that answers each caller's identity block with `reply`.
class Gate {
public:
    // The port is read before the thread starts, so Port() needs no lock. The constructor returns
    // with the socket already listening.
    explicit Gate(int reply) : reply_(reply) {
        socket_ = net::OpenTcpSocket();
        net::Bind(socket_, true, 0);
        net::Listen(socket_, 5);
        port_ = net::GetBoundPort(socket_);
        thread_ = std::thread([this] { Serve(); });
    }
    // The flag must be set before the join, as the thread leaves its loop only when it sees it.
    // The socket is closed last, because the thread uses it until then.
    ~Gate() {
        stop_ = true;
        thread_.join();
        net::Close(socket_);
    }
    int Port() const { return port_; }
    int Callers() const { return callers_; }
    std::string LastIdentity() const { return lastIdentity_; }

private:
    void Serve() {
        while (!stop_) {
            // Wakes every 100 ms at the latest and is given the flag as well, so that the gate
            // ends soon after a stop even if nobody calls.
            if (net::WaitReadable(socket_, 100, &stop_) != net::WaitResult::kReady)
                continue;
            RawPeer caller;
            caller.Adopt(net::Accept(socket_, nullptr));
            // Turning the block into a string stops at its first zero, which leaves just the
            // number. It is stored, and the caller counted, before the reply goes out, so a test
            // whose call has returned finds both up to date.
            lastIdentity_ = caller.Read(kMonitorIdentityBlockSize).constData();
            ++callers_;
            caller.Write(BuildIdentityBlock(reply_));
            // An accepted link is held until the caller closes it. A refused one is closed right
            // away, when caller goes out of scope at the end of this round.
            if (reply_ == kMonitorLinkAccepted)
                caller.SeesClosed();
        }
    }

    int reply_;
    SocketHandle socket_ = kInvalidSocket;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> callers_{0};
    std::string lastIdentity_;
    std::thread thread_;
};

TEST(CallingSide, AcceptedCall) {
    Gate gate(kMonitorLinkAccepted);
    CMonitorTransport transport;
    LinkEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = gate.Port();
    endpoint.identity = kCallerIdentity;
    SocketHandle socket = kInvalidSocket;
    ASSERT_TRUE(transport.OpenMonitorLink(endpoint, socket));
    EXPECT_EQ(gate.LastIdentity(), "0");
    // Closing here also lets the gate's thread leave its wait, so that its destructor does not
    // have to sit out the deadline.
    EXPECT_TRUE(transport.CloseMonitorSocket(socket));
}

TEST(CallingSide, RefusalsAndFailedConnectsAreBounded) {
    CMonitorTransport transport;
    // Three attempts in all. A refusal by the gate counts as a failed attempt just like a failed
    // connect, which is why the gate below sees exactly three callers.
    transport.SetConnectAttempts(3, 10);
    transport.SetConnectTimeoutMs(2000);
    {
        Gate gate(0);
        LinkEndpoint endpoint;
        endpoint.host = "localhost";
        endpoint.port = gate.Port();
        SocketHandle socket = kInvalidSocket;
        EXPECT_FALSE(transport.OpenMonitorLink(endpoint, socket));
        EXPECT_EQ(gate.Callers(), 3);
        EXPECT_EQ(transport.GetTransportError(), "socket connect error");
    }
    // Nobody listens on a port that was just given back.
    const SocketHandle probe = net::OpenTcpSocket();
    // Binding to port 0 and closing again finds a port number that was free a moment ago and on
    // which nobody listens.
    net::Bind(probe, true, 0);
    const int port = net::GetBoundPort(probe);
    net::Close(probe);
    LinkEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = port;
    SocketHandle socket = kInvalidSocket;
    // Clears the text left by the refused calls. It is the same as the one expected below, so the
    // last check could otherwise pass without a new error.
    transport.SetTransportError("");
    EXPECT_FALSE(transport.OpenMonitorLink(endpoint, socket));
    EXPECT_EQ(transport.GetTransportError(), "socket connect error");
}

}  // namespace
