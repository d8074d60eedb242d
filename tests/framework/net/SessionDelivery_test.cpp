// What sessions hand the main thread: one piece of work per receive, dispatched in sequence order, kept
// bodies that outlive the receive buffer, a close in a handler stopping the rest, gateway traffic in the
// middle of a receive.
#include <gtest/gtest.h>

#include <string>

#include "FakeChannels.h"
#include "NetTestSupport.h"
#include "framework/net/GatewayMessage.h"
#include "framework/message/MessageDispatchCenter.h"
#include "framework/net/MutilSession.h"
#include "framework/net/OneThreadSynchronizationContext.h"
#include "framework/net/SingleSession.h"

using namespace TavoBasic::Net;

namespace {

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class SessionDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.Update();  // nothing left over from another test
        dispatch.RegisterRequest(200, 2, enSocketType::Game, [this](const std::vector<uint8_t>& body) {
            bodies.emplace_back(body.begin(), body.end());
            indexes.push_back(dispatch.CurrentInfo()->nIndex);
            if (onMessage) onMessage(bodies.back());
        });
    }
    void TearDown() override { context.Update(); }

    std::shared_ptr<SingleSession> Single() {
        auto session = std::make_shared<SingleSession>(enSocketType::Game, &service, &dispatch, 5.f);
        session->SetAddress(IPEndPoint{"127.0.0.1", 1});
        session->GoConnect([](int) {});
        return session;
    }

    OneThreadSynchronizationContext& context = OneThreadSynchronizationContext::Instance();
    nettest::FakeService service;
    MessageDispatchCenter dispatch;
    std::vector<std::string> bodies;
    std::vector<uint32_t> indexes;
    std::function<void(const std::string&)> onMessage;
};

}  // namespace

TEST_F(SessionDeliveryTest, AReceiveIsOnePieceOfWorkDispatchedInSequenceOrder) {
    auto session = Single();
    auto& channel = *service.channels.back();
    nettest::Receive first;
    first.Add(200, 2, 0, Text("a"));
    first.Add(200, 2, 1, Text("b"));
    first.Add(200, 2, 3, Text("d"));  // early: held
    first.Add(200, 2, 2, Text("c"));  // lets d go after it
    first.Add(400, 1, 4, {});         // the heartbeat reply takes its number, reaches no handler
    first.Add(200, 2, 5, Text("e"));
    first.Add(200, 2, 1, Text("b"));  // a duplicate
    first.DeliverTo(channel);
    EXPECT_EQ(context.Pending(), 1u);
    EXPECT_TRUE(bodies.empty()) << "handlers run on the main thread's update only";
    context.Update();
    EXPECT_EQ(bodies, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1, 2, 3, 5}));

    nettest::Receive second;
    second.Add(200, 2, 7, Text("g"));
    second.Add(200, 2, 6, Text("f"));
    second.DeliverTo(channel);
    context.Update();
    EXPECT_EQ(bodies, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
    session->Close();
}

// The batch keeps the receive's buffer rather than copying it; the channel's next receive reuses whatever
// buffer it got back, and what the handlers see does not change.
TEST_F(SessionDeliveryTest, BodiesOutliveTheReceiveBuffer) {
    auto session = Single();
    nettest::Receive receive;
    for (uint32_t n = 0; n < 20; ++n) receive.Add(200, 2, n, Text("message " + std::to_string(n)));
    receive.DeliverTo(*service.channels.back());
    receive.storage.assign(4096, 0xEE);  // the next receive lands in it
    context.Update();
    ASSERT_EQ(bodies.size(), 20u);
    for (size_t n = 0; n < 20; ++n) EXPECT_EQ(bodies[n], "message " + std::to_string(n));
    session->Close();
}

// What the old link received is not handed to handlers once the session has connected again.
TEST_F(SessionDeliveryTest, AHandlerThatReconnectsTheSessionStopsTheRestOfTheReceive) {
    auto session = Single();
    onMessage = [&](const std::string& body) {
        if (body == "b") session->GoConnect([](int) {});
    };
    nettest::Receive receive;
    for (uint32_t n = 0; n < 4; ++n) receive.Add(200, 2, n, Text(std::string(1, static_cast<char>('a' + n))));
    receive.DeliverTo(*service.channels.back());
    context.Update();
    EXPECT_EQ(bodies, (std::vector<std::string>{"a", "b"}));
}

// A detection probe between game messages of one receive: answered at once, and the game messages around it
// keep their order and their bytes.
TEST_F(SessionDeliveryTest, GatewayTrafficInsideAReceiveKeepsTheOrder) {
    auto session = std::make_shared<MutilSession>(enSocketType::Game, &service, &dispatch, 5.f);
    MutilSession::AddressInfo info;
    info.address.push_back(GatewayAddress{3, "127.0.0.1", 1});
    info.sendCount = 1;
    session->SetAddress(info);
    session->GoConnect([](int) {});
    ASSERT_EQ(service.channels.size(), 1u);
    auto& channel = *service.channels.back();
    CMD_GW_S_ResultBind3 bind;
    bind.nIDSocketGateway3 = 1;
    bind.nIDSocketClient = 2;
    nettest::Receive handshake;
    handshake.Add(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_ResultBind3, 0, *bind.ByteArray());
    handshake.DeliverTo(channel);
    ASSERT_EQ(session->State(), CState::Connect);

    nettest::Receive receive;
    receive.Add(200, 2, 0, Text("zero"));
    receive.Add(200, 2, 1, Text("one"));
    receive.Add(GatewayMessage::MDM_KN_COMMAND, GatewayMessage::SUB_KN_DETECT_SOCKET, 0, {});
    receive.Add(200, 2, 3, Text("three"));
    receive.Add(200, 2, 2, Text("two"));
    receive.DeliverTo(channel);
    receive.storage.assign(4096, 0xEE);
    context.Update();
    EXPECT_EQ(bodies, (std::vector<std::string>{"zero", "one", "two", "three"}));
    ASSERT_FALSE(channel.sent.empty());
    EXPECT_EQ(channel.sent.back()->mainId, GatewayMessage::MDM_KN_COMMAND);
    EXPECT_EQ(channel.sent.back()->subId, GatewayMessage::SUB_KN_DETECT_SOCKET);
    session->Close();
}

TEST(OneThreadSynchronizationContext, AThrowingActionEndsTheUpdateAndTheRestRunsAtTheNext) {
    auto& context = OneThreadSynchronizationContext::Instance();
    context.Update();
    std::vector<int> ran;
    context.Post([&] { ran.push_back(1); });
    context.Post([&] {
        ran.push_back(2);
        throw std::runtime_error("handler failed");
    });
    context.Post([&] { ran.push_back(3); });
    EXPECT_THROW(context.Update(), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    context.Post([&] { ran.push_back(4); });
    context.Update();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));  // the throwing action is not run again
    EXPECT_EQ(context.Pending(), 0u);
}
