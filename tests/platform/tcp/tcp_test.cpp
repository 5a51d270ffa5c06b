// The TCP support against a real peer on loopback.
#include "sim_process.h"
#include "tcp/tcpsupp.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A listening socket on 127.0.0.1 and the one connection it accepts.
class LoopbackPeer {
  public:
    // The address leaves the port at 0, so the system picks a free one and getsockname tells
    // which. The socket listens from here on: a client's connect completes in the system's queue
    // before Accept is called, which lets one thread play both sides.
    LoopbackPeer() {
        listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(listenFd_, 4);
        socklen_t len = sizeof addr;
        getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackPeer() {
        CloseClient();
        close(listenFd_);
    }
    unsigned int port() const { return port_; }
    // Blocks until a connection is waiting, so the client has to connect first. The peer keeps one
    // client; CloseClient must come before the next Accept, or the earlier descriptor is lost.
    void Accept() { clientFd_ = accept(listenFd_, nullptr, nullptr); }
    void Send(const std::string &bytes) {
        ASSERT_EQ(send(clientFd_, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
    }
    // Receives until `count` bytes came or a second passed.
    std::string Receive(size_t count) {
        std::string got;
        timeval tv{1, 0};
        // The time limit applies to each recv and starts anew with the next one.
        setsockopt(clientFd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[4096];
        while (got.size() < count) {
            ssize_t n = recv(clientFd_, buf, sizeof buf, 0);
            // 0 means the other side closed, a negative result a timeout or an error; what came
            // until then is returned.
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    void CloseClient() {
        if (clientFd_ >= 0)
            close(clientFd_);
        // Marks the client as closed, so the destructor does not close the same descriptor number
        // again after a test already did.
        clientFd_ = -1;
    }

  private:
    int listenFd_ = -1;
    int clientFd_ = -1;
    unsigned int port_ = 0;
};

struct Event {
    unsigned int handle;
    int kind;
    int error;
};

// What the callbacks saw, and what a callback should do when it runs.
struct Recorder {
    std::vector<Event> events;
    std::string data;
    int depth = 0;
    int maxDepth = 0;
    // Runs at the end of each callback, after the data was read; empty when a test needs nothing
    // more.
    std::function<void(unsigned int, int)> during;
};

// callbackData must point to a Recorder that outlives the connection. The event is noted before
// anything else, so it is recorded even if the read gives nothing.
int RecordingCallback(unsigned int handle, int kind, int error, void *callbackData) {
    auto *rec = static_cast<Recorder *>(callbackData);
    rec->events.push_back({handle, kind, error});
    // The depth goes up here and down only after `during` has returned, so a callback entered
    // again from within `during` would leave 2 in maxDepth.
    rec->maxDepth = std::max(rec->maxDepth, ++rec->depth);
    if (kind == TCP_DATAREADY) {
        char buf[64];
        // Reads at most 64 bytes per event, so tests compare the collected data and not single
        // reads.
        int n = ClientTCPRead(handle, buf, sizeof buf, 1000);
        if (n > 0)
            rec->data.append(buf, static_cast<size_t>(n));
    }
    if (rec->during)
        rec->during(handle, kind);
    --rec->depth;
    return 0;
}

// Processes events until the condition holds or two seconds passed.
bool PumpUntil(const std::function<bool()> &done) {
    auto end = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    // Asks once more, so a condition met by the last round of events still counts when the time is
    // up.
    return done();
}

class TcpTest : public ::testing::Test {
  protected:
    // Connects before accepting, in that order because Accept blocks. Tests end the connection
    // themselves before the fixture and its Recorder go away.
    unsigned int Connect() {
        unsigned int handle = 0;
        EXPECT_EQ(ConnectToTCPServer(&handle, peer.port(), "127.0.0.1", RecordingCallback, &rec, 2000), 0);
        peer.Accept();
        return handle;
    }
    LoopbackPeer peer;
    Recorder rec;
};

TEST_F(TcpTest, DataIsDeliveredOnlyWhileEventsAreProcessed) {
    unsigned int handle = Connect();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ClientTCPWrite(handle, "abc\n", 4, 1000), 4);
    EXPECT_EQ(peer.Receive(4), "abc\n");

    peer.Send("reply 1");
    std::this_thread::sleep_for(50ms); // a plain wait delivers nothing
    // The reply has already arrived at the socket, but no event was processed; a callback from
    // another thread would show up here.
    EXPECT_TRUE(rec.events.empty());
    ASSERT_TRUE(PumpUntil([&] { return rec.data == "reply 1"; }));
    EXPECT_EQ(rec.events.front().kind, TCP_DATAREADY);
    EXPECT_EQ(rec.events.front().handle, handle);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
}

TEST_F(TcpTest, HandlesAreNeverReusedAndStaleOnesAreRefused) {
    unsigned int first = Connect();
    EXPECT_EQ(DisconnectFromTCPServer(first), 0);
    peer.CloseClient();
    unsigned int second = Connect();
    EXPECT_NE(first, second);
    char buf[8];
    // Three kinds of invalid handle: zero, one already disconnected, and one not given out yet.
    for (unsigned int stale : {0u, first, second + 100}) {
        EXPECT_EQ(ClientTCPWrite(stale, "x", 1, 100), kTCP_InvalidHandle);
        EXPECT_EQ(ClientTCPRead(stale, buf, sizeof buf, 100), kTCP_InvalidHandle);
        EXPECT_EQ(DisconnectFromTCPServer(stale), kTCP_InvalidHandle);
    }
    // The refused calls must not have disturbed the connection that is still open.
    EXPECT_EQ(ClientTCPWrite(second, "ok", 2, 100), 2);
    DisconnectFromTCPServer(second);
}

TEST_F(TcpTest, PeerCloseRaisesOneDisconnectAfterTheLastData) {
    unsigned int handle = Connect();
    peer.Send("last words");
    peer.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return !rec.events.empty() && rec.events.back().kind == TCP_DISCONNECT; }));
    // Twenty more rounds give a repeated disconnect event the chance to show up before the count.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(rec.data, "last words");
    int disconnects = 0;
    for (const Event &e : rec.events)
        disconnects += e.kind == TCP_DISCONNECT;
    EXPECT_EQ(disconnects, 1);
    char buf[8];
    // The handle outlives the peer's close: reading reports kTCP_ConnectionClosed and not
    // kTCP_InvalidHandle, and the program still has to disconnect to release it.
    EXPECT_EQ(ClientTCPRead(handle, buf, sizeof buf, 100), kTCP_ConnectionClosed);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
}

TEST_F(TcpTest, RunningCallbackIsNotReenteredForItsConnection) {
    unsigned int handle = Connect();
    bool nested = false;
    rec.during = [&](unsigned int, int) {
        // The event for "second" runs this function too; without the flag it would send again each
        // time.
        if (nested)
            return;
        nested = true;
        // Like a popup inside the callback: more data arrives and events run.
        peer.Send("second");
        std::this_thread::sleep_for(20ms);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    peer.Send("first");
    ASSERT_TRUE(PumpUntil([&] { return rec.data == "firstsecond"; }));
    EXPECT_EQ(rec.maxDepth, 1);
    // The data that came meanwhile is held back, not dropped: it gets an event of its own once the
    // first callback has returned.
    EXPECT_EQ(rec.events.size(), 2u);
    DisconnectFromTCPServer(handle);
}

TEST_F(TcpTest, DisconnectInsideTheCallbackEndsDelivery) {
    unsigned int handle = Connect();
    // RecordingCallback has read "one" by now and still has to return through a connection that no
    // longer exists.
    rec.during = [](unsigned int h, int) { DisconnectFromTCPServer(h); };
    peer.Send("one");
    ASSERT_TRUE(PumpUntil([&] { return !rec.events.empty(); }));
    // The peer's own socket is still open, so the send itself succeeds; its bytes must not raise
    // an event.
    peer.Send("two");
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(ClientTCPWrite(handle, "x", 1, 100), kTCP_InvalidHandle);
}

TEST_F(TcpTest, ReadTimesOutWhenNothingArrives) {
    unsigned int handle = Connect();
    char buf[8];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ClientTCPRead(handle, buf, sizeof buf, 80), kTCP_TimedOut);
    // The limit is 80 ms; the 5 ms less leave room for the rounding of timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 75ms);
    EXPECT_EQ(ClientTCPRead(handle, buf, 0, 80), kTCP_BadArgument);
    DisconnectFromTCPServer(handle);
}

TEST(TcpConnect, FailuresGiveCodesWithTexts) {
    // Nobody listens there.
    testsupport::RefusingPort nobody;
    // The RefusingPort object stays alive for the whole test, since its port is used in the first
    // case below.
    const unsigned int freePort = static_cast<unsigned int>(nobody.port());

    struct Case {
        const char *host;
        unsigned int port;
        int expected;
    };
    // The bad arguments are an empty or null host, port 0, and 70000, which is above the largest
    // TCP port, 65535.
    for (const Case &c : {Case{"127.0.0.1", freePort, kTCP_ConnectFailed}, Case{"", 23, kTCP_BadArgument},
                          Case{nullptr, 23, kTCP_BadArgument}, Case{"127.0.0.1", 0, kTCP_BadArgument},
                          Case{"127.0.0.1", 70000, kTCP_BadArgument}}) {
        unsigned int handle = 0;
        // The null callback data would crash RecordingCallback if it ran, so these cases also rely
        // on failed connections raising no event.
        EXPECT_EQ(ConnectToTCPServer(&handle, c.port, c.host, RecordingCallback, nullptr, 500), c.expected)
            << (c.host ? c.host : "null") << ":" << c.port;
        EXPECT_EQ(handle, 0u);
    }
    EXPECT_EQ(ConnectToTCPServer(nullptr, 23, "127.0.0.1", RecordingCallback, nullptr, 500),
              kTCP_BadArgument);
    // The codes run downwards from 0. The loop goes one below kTCP_NoEventLoop, so success and a
    // number past that code must have a text as well.
    for (int code = 0; code >= kTCP_NoEventLoop - 1; --code)
        EXPECT_STRNE(GetTCPErrorString(code), "");
}

} // namespace
