// The socket layer on loopback: address helpers, connect, send, receive, peer close, refused connect.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/net/tcp/EndPoint.h"
#include "platform/net/tcp/IoService.h"
#include "platform/net/tcp/TcpListener.h"
#include "platform/net/tcp/TcpSocket.h"

using namespace platform::net;

// Checks the address helpers without opening a socket. SplitHostPort needs a host and a complete
// decimal port: brackets around an IPv6 host are stripped, port 0 is accepted, 65536 is one above
// what uint16_t holds, and "8x" fails for its trailing letter.
TEST(EndPoint, ParsingAndSplitting) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1:80", true, "127.0.0.1", 80},  {"[::1]:8300", true, "::1", 8300}, {"host:0", true, "host", 0},
        {"127.0.0.1", false, "", 0},              {"127.0.0.1:", false, "", 0},      {":80", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},        {"127.0.0.1:8x", false, "", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        uint16_t port = 0;
        ASSERT_EQ(SplitHostPort(c.text, host, port), c.ok);
        // The outputs are compared on success alone; after a failure callers should not count on
        // what host and port hold.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    EXPECT_TRUE(ParseAddress("10.0.0.5", 1).has_value());
    EXPECT_FALSE(ParseAddress("example", 1).has_value());
    // The whole 127.x.x.x range is loopback, not just 127.0.0.1.
    EXPECT_TRUE(IsLoopback(*ParseAddress("127.0.0.2", 1)));
    EXPECT_TRUE(IsLoopback(*ParseAddress("::1", 1)));
    EXPECT_FALSE(IsLoopback(*ParseAddress("10.0.0.5", 1)));
    // ToString puts the brackets back, so the colon before the port can be told from those in the
    // address.
    EXPECT_EQ((EndPoint{"::1", 5}).ToString(), "[::1]:5");
}

TEST(TcpSocket, EchoAndPeerClose) {
    IoService io(2);
    // Callbacks hand their results over through promises, and get() blocks the test until one has
    // run. A promise takes one value, so each operation has its own.
    std::promise<std::shared_ptr<TcpSocket>> accepted;
    auto listener = TcpListener::Listen(io, EndPoint{"127.0.0.1", 0}, [&](std::shared_ptr<TcpSocket> s) { accepted.set_value(s); });
    ASSERT_TRUE(listener);
    // The listener was asked for port 0, and Local() must report the port really bound, because
    // the client connects to it.
    ASSERT_NE(listener->Local().port, 0);

    auto client = TcpSocket::Create(io);
    std::promise<int> connected;
    client->AsyncConnect(listener->Local(), [&](int error) { connected.set_value(error); });
    ASSERT_EQ(connected.get_future().get(), 0);
    auto server = accepted.get_future().get();

    const uint8_t message[] = {1, 2, 3, 4, 5};
    std::promise<size_t> sent;
    // An error is turned into 0 bytes, so a failed send shows up as a wrong size. The message
    // array must live until the callback has run, which the get() below ensures.
    client->AsyncSendAll(message, sizeof(message), [&](int error, size_t n) { sent.set_value(error ? 0 : n); });
    EXPECT_EQ(sent.get_future().get(), sizeof(message));

    uint8_t buffer[16];
    std::promise<size_t> got;
    server->AsyncReceive(buffer, sizeof(buffer), [&](int error, size_t n) { got.set_value(error ? 0 : n); });
    size_t n = got.get_future().get();
    // TCP keeps no message boundaries: a receive may return fewer than the 5 bytes sent, so at
    // least one is all that can be required.
    ASSERT_GE(n, 1u);
    EXPECT_EQ(buffer[0], 1);

    // A clean close by the peer reads as 0 bytes without an error.
    std::promise<std::pair<int, size_t>> closed;
    server->AsyncReceive(buffer, sizeof(buffer), [&](int error, size_t bytes) {
        // End of stream and errors are passed on as they are; -1 marks that more data came
        // instead.
        if (bytes == 0 || error) closed.set_value({error, bytes});
        else closed.set_value({-1, bytes});
    });
    // Closing makes sense here once the 5 bytes have been read. Had the first receive returned 3,
    // the other 2 would complete this second one, and the checks below are skipped.
    if (n == sizeof(message)) client->Close();
    auto [error, bytes] = closed.get_future().get();
    if (n == sizeof(message)) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(bytes, 0u);
    }
    server->Close();
}

TEST(TcpSocket, RefusedConnectReportsAnError) {
    IoService io(1);
    uint16_t port;
    {
        auto listener = TcpListener::Listen(io, EndPoint{"127.0.0.1", 0}, [](std::shared_ptr<TcpSocket>) {});
        ASSERT_TRUE(listener);
        // The port is kept and the listener goes out of scope, so the connect below meets a port
        // nobody listens on.
        port = listener->Local().port;
    }
    auto client = TcpSocket::Create(io);
    std::promise<int> result;
    client->AsyncConnect(EndPoint{"127.0.0.1", port}, [&](int error) { result.set_value(error); });
    EXPECT_NE(result.get_future().get(), 0);
    std::promise<int> bad;
    auto other = TcpSocket::Create(io);
    // An address that cannot be parsed is reported through the callback as well, so callers have
    // one place to handle failure.
    other->AsyncConnect(EndPoint{"not an address", 1}, [&](int error) { bad.set_value(error); });
    EXPECT_NE(bad.get_future().get(), 0);
}
