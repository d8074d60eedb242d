// LanServer and LanClient on loopback: notices, order, the exact bytes on the wire, the in-process link.
#include <gtest/gtest.h>

#include <asio.hpp>

#include "platform/net/lan/LanClient.h"
#include "platform/net/lan/LanServer.h"
#include "tests/platform/net/lan/LanRecorder.h"

namespace platform::net {
namespace {

using testing::LanRecorder;
using testing::MakeMessage;

// 10000 is 0x2710, so a message of this type carries the bytes 0x10, 0x27 after its length, low
// byte first. The hand-written byte lists further down spell the type that way.
constexpr int16_t kData = 10000;

// Gives each test its own listening server and a recorder for what that server delivers. Notices
// and messages come in on other threads, so a test waits on the recorder first and then reads or
// compares.
class LanTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int16_t type : {LanMsgType::Connect, LanMsgType::Disconnect, LanMsgType::Error, kData}) {
            // Each Handler() call makes a new closure over the same recorder, so the four types
            // land in one list in the order they arrive.
            server.RegisterHandler(type, serverSeen.Handler());
        }
        // Port 0 lets the system pick a free port, which tests then read from server.Port(). A
        // failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
    }
    // Call this before Connect: a notice delivered before its handler is registered would not
    // reach the recorder.
    void Watch(LanClient& client, LanRecorder& seen) {
        for (int16_t type : {LanMsgType::Connect, LanMsgType::Disconnect, LanMsgType::Error, kData}) {
            client.RegisterHandler(type, seen.Handler());
        }
    }

    LanRecorder serverSeen;  // outlives the server
    // Members are destroyed in reverse order of declaration, so keep the server below the recorder
    // its handlers write into.
    LanServer server;
};

TEST_F(LanTransportTest, RemoteClientExchangesMessagesInOrder) {
    LanRecorder clientSeen;  // outlives the client, whose thread writes into it
    LanClient client;
    Watch(client, clientSeen);
    // Connect gives no result here; success shows up as a Connect notice on both ends. The two
    // notices are independent, hence a wait on each before anything is read.
    client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(clientSeen.WaitFor(LanMsgType::Connect));
    ASSERT_TRUE(serverSeen.WaitFor(LanMsgType::Connect));
    EXPECT_TRUE(client.IsConnected());
    int id = serverSeen.Of(LanMsgType::Connect)[0].connectionId;
    EXPECT_GE(id, 1);
    EXPECT_TRUE(server.IsConnected(id));

    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i) {
        // The payload is the message's number, low byte first, so 199 travels as {199, 0}.
        ASSERT_TRUE(client.Send(0, MakeMessage(kData, {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)})));
    }
    // A message of the largest size and one with no payload go through whole too.
    ASSERT_TRUE(client.Send(0, MakeMessage(kData, std::vector<uint8_t>(kLanMaxPayload, 0xAB))));
    ASSERT_TRUE(client.Send(0, MakeMessage(kData, {})));
    // 202 messages in total: the 200 numbered ones, the largest and the empty one. Index 0 to 201
    // may be read once this wait succeeds.
    ASSERT_TRUE(serverSeen.WaitFor(kData, kCount + 2));
    auto got = serverSeen.Of(kData);
    for (int i = 0; i < kCount; ++i) {
        // Place i must hold number i, so a lost, doubled or swapped message fails at the first
        // place it disturbs.
        ASSERT_EQ(got[i].payload, (std::vector<uint8_t>{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)})) << i;
        EXPECT_EQ(got[i].connectionId, id);
    }
    EXPECT_EQ(got[kCount].payload, std::vector<uint8_t>(kLanMaxPayload, 0xAB));
    EXPECT_TRUE(got[kCount + 1].payload.empty());

    // The same link in the other direction; the server addresses the client by the id from its own
    // Connect notice.
    ASSERT_TRUE(server.Send(id, 0, MakeMessage(kData, {7, 8, 9})));
    ASSERT_TRUE(clientSeen.WaitFor(kData));
    EXPECT_EQ(clientSeen.Of(kData)[0].payload, (std::vector<uint8_t>{7, 8, 9}));

    client.Shutdown();
    // The server learns of the client's shutdown later, on its own thread, so the wait has to come
    // before IsConnected is asked.
    ASSERT_TRUE(serverSeen.WaitFor(LanMsgType::Disconnect));
    EXPECT_EQ(serverSeen.Of(LanMsgType::Disconnect)[0].connectionId, id);
    EXPECT_FALSE(server.IsConnected(id));
    // An orderly shutdown shows as Disconnect alone, with no Error before it.
    EXPECT_TRUE(serverSeen.Of(LanMsgType::Error).empty());
}

// Send on both ends checks what it is given: channel 0, a full 4-byte prefix, and a length equal
// to the number of bytes that follow it.
TEST_F(LanTransportTest, RefusesWhatIsNotOneWholeMessageOnChannelZero) {
    LanRecorder clientSeen;  // outlives the client, whose thread writes into it
    LanClient client;
    Watch(client, clientSeen);
    client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(serverSeen.WaitFor(LanMsgType::Connect));
    int id = serverSeen.Of(LanMsgType::Connect)[0].connectionId;

    // The first row is a well-formed message, so the channel is its one defect. In {5, 0, 0x10,
    // 0x27, 1} the prefix promises 5 payload bytes and 1 follows; in {0, 0, 0x10, 0x27, 1} it
    // promises none and 1 follows.
    struct Case {
        const char* name;
        int channel;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"channel 1", 1, MakeMessage(kData, {1})},
        {"prefix too short", 0, {1, 0, 0}},
        {"length says more", 0, {5, 0, 0x10, 0x27, 1}},
        {"length says less", 0, {0, 0, 0x10, 0x27, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(client.Send(c.channel, c.bytes));
        EXPECT_FALSE(server.Send(id, c.channel, c.bytes));
    }
    // The message is well formed and the channel right, so the unknown connection id is what gets
    // it refused.
    EXPECT_FALSE(server.Send(id + 100, 0, MakeMessage(kData, {1})));
}

// Reads exactly `size` bytes from a raw socket, giving up after a few seconds.
std::vector<uint8_t> ReadRaw(asio::ip::tcp::socket& socket, std::size_t size) {
    // asio::read fills the whole buffer or reports an error, so the vector's size sets how many
    // bytes are asked for.
    std::vector<uint8_t> bytes(size);
    asio::error_code error;
    asio::read(socket, asio::buffer(bytes), error);
    // A partial read is thrown away: the caller gets exactly the size it asked for or an empty
    // vector, which then fails its comparison.
    if (error) bytes.clear();
    return bytes;
}

// A plain socket stands in for the client, so the test sees the server's bytes before LanClient
// could interpret them.
TEST_F(LanTransportTest, WireCarriesTheMessageBytesAndNothingElse) {
    asio::io_context io;
    asio::ip::tcp::socket raw(io);
    raw.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(server.Port())});
    struct timeval tv{5, 0};
    setsockopt(raw.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ASSERT_TRUE(serverSeen.WaitFor(LanMsgType::Connect));
    int id = serverSeen.Of(LanMsgType::Connect)[0].connectionId;

    auto first = MakeMessage(kData, {1, 2, 3});
    auto second = MakeMessage(kData, {});
    ASSERT_TRUE(server.Send(id, 0, first));
    ASSERT_TRUE(server.Send(id, 0, second));
    // 11 bytes in a row: {3, 0, 0x10, 0x27, 1, 2, 3} and then {0, 0, 0x10, 0x27}. Anything put
    // between or around messages would shift them.
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ReadRaw(raw, expected.size()), expected);

    // A peer's stream is cut at the prefixes, however its writes fall; reserved (negative) types are
    // dropped, so a peer cannot fake a notice.
    std::vector<uint8_t> stream;
    for (auto part : {MakeMessage(kData, {0xAA}), MakeMessage(LanMsgType::Disconnect, {}), MakeMessage(kData, {0xBB, 0xCC})})
        stream.insert(stream.end(), part.begin(), part.end());
    // One byte per write means a prefix can reach the server in pieces, which it must gather
    // before it knows a length.
    for (uint8_t byte : stream) asio::write(raw, asio::buffer(&byte, 1));
    // The forged Disconnect lies between the two data messages in one stream, so once the second
    // has arrived the forged one has already been dealt with. That is what lets the emptiness
    // check below do without a wait.
    ASSERT_TRUE(serverSeen.WaitFor(kData, 2));
    auto got = serverSeen.Of(kData);
    EXPECT_EQ(got[0].payload, std::vector<uint8_t>{0xAA});
    EXPECT_EQ(got[1].payload, (std::vector<uint8_t>{0xBB, 0xCC}));
    EXPECT_TRUE(serverSeen.Of(LanMsgType::Disconnect).empty());

    raw.close();
    // A real close does raise the notice, which shows the handler was listening while the forged
    // one was dropped.
    ASSERT_TRUE(serverSeen.WaitFor(LanMsgType::Disconnect));
}

// ConnectLocal joins client and server without a socket. Both ends still get their Connect
// notices, and the server knows this client by the fixed id kLocalConnectionId.
TEST_F(LanTransportTest, LocalClientTalksInProcess) {
    LanRecorder localSeen;
    LanClient local;
    Watch(local, localSeen);
    ASSERT_TRUE(local.ConnectLocal(server));
    EXPECT_TRUE(local.IsLocal());
    ASSERT_TRUE(localSeen.WaitFor(LanMsgType::Connect));
    ASSERT_TRUE(serverSeen.WaitFor(LanMsgType::Connect));
    EXPECT_EQ(serverSeen.Of(LanMsgType::Connect)[0].connectionId, LanServer::kLocalConnectionId);
    EXPECT_TRUE(server.IsConnected(LanServer::kLocalConnectionId));

    // Refused while the first client is still attached; the messages after this show that the
    // attempt leaves the first link working.
    LanClient second;
    EXPECT_FALSE(second.ConnectLocal(server)) << "one local client per server";

    for (uint8_t i = 0; i < 50; ++i) ASSERT_TRUE(local.Send(0, MakeMessage(kData, {i})));
    ASSERT_TRUE(serverSeen.WaitFor(kData, 50));
    auto got = serverSeen.Of(kData);
    for (uint8_t i = 0; i < 50; ++i) EXPECT_EQ(got[i].payload, std::vector<uint8_t>{i});
    ASSERT_TRUE(server.Send(LanServer::kLocalConnectionId, 0, MakeMessage(kData, {42})));
    ASSERT_TRUE(localSeen.WaitFor(kData));
    EXPECT_EQ(localSeen.Of(kData)[0].payload, std::vector<uint8_t>{42});

    local.Shutdown();
    ASSERT_TRUE(serverSeen.WaitFor(LanMsgType::Disconnect));
    EXPECT_FALSE(server.IsConnected(LanServer::kLocalConnectionId));
    // The message itself is valid, so the refusal comes from the link being gone.
    EXPECT_FALSE(local.Send(0, MakeMessage(kData, {1})));
}

TEST_F(LanTransportTest, ServerShutdownDisconnectsTheLocalClientOnly) {
    LanRecorder localSeen;
    LanClient local;
    Watch(local, localSeen);
    ASSERT_TRUE(local.ConnectLocal(server));
    ASSERT_TRUE(localSeen.WaitFor(LanMsgType::Connect));
    server.Shutdown();
    EXPECT_FALSE(server.IsListening());
    // Checked without a wait: the local client must already count as disconnected when
    // server.Shutdown() returns.
    EXPECT_FALSE(local.IsConnected());
    EXPECT_TRUE(serverSeen.Of(LanMsgType::Disconnect).empty()) << "shutdown raises no notices of its own";
}

TEST(LanClientTest, RefusedConnectionRaisesErrorThenDisconnect) {
    int port;
    {
        // The probe is used to find a port that was free a moment ago. Its scope ends before the
        // client connects, so nothing listens there any more.
        LanServer probe;
        ASSERT_TRUE(probe.Listen(0, "127.0.0.1"));
        port = probe.Port();
    }
    LanRecorder seen;
    LanClient client;
    for (int16_t type : {LanMsgType::Connect, LanMsgType::Disconnect, LanMsgType::Error}) client.RegisterHandler(type, seen.Handler());
    client.Connect("127.0.0.1", port);
    // Disconnect is the last notice of a failed attempt, so waiting for it means the Error before
    // it is already recorded and the list can be counted.
    ASSERT_TRUE(seen.WaitFor(LanMsgType::Disconnect));
    auto all = seen.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].type, LanMsgType::Error);
    EXPECT_NE(all[0].errorCode, 0);
    EXPECT_EQ(all[1].type, LanMsgType::Disconnect);
    EXPECT_FALSE(client.IsConnected());
}

TEST(LanServerTest, ListenFailsOnABadOrTakenAddress) {
    // One server per attempt, so no Listen is affected by an earlier one on the same object. The
    // first must stay alive, since it is what holds the port the second asks for.
    LanServer first, second, third;
    ASSERT_TRUE(first.Listen(0, "127.0.0.1"));
    EXPECT_FALSE(second.Listen(first.Port(), "127.0.0.1"));
    EXPECT_FALSE(third.Listen(0, "not an address"));
}

}  // namespace
}  // namespace platform::net
