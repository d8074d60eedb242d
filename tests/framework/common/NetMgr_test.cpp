// The HTTP JSON channel against a real server on 127.0.0.1 that speaks the substituted body format:
// request URLs, replies routed by key, short and unknown replies, errors, time-outs, tracking.
#include "framework/common/NetMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include "framework/common/JsonMessage.h"
#include "logging/XDebug.h"
#include "tests/logging/LogCapture.h"
#include "tests/platform/net/http/TestHttpServer.h"

namespace {

using TavoBasic::Common::JsonMessage;
using TavoBasic::Common::JsonMessageOf;
using TavoBasic::Common::NetMgr;
using salon_test::TestHttpServer;
using Mode = TestHttpServer::Response::Mode;

// Runs NetMgr against a local HTTP server whose Route function picks a reply from the decoded
// request body. A request is posted to the base URL plus a key made from the main and sub ids,
// with each body byte swapped through a table. The reply carries the key in its first four bytes,
// and NetMgr uses it to find the listener, which gets the remaining bytes. Replies arrive only
// while the network is driven, so the tests send and then call Pump until a condition holds. The
// fixture collects error texts in one list.
struct LoginReq : JsonMessageOf<LoginReq> {
    // These are the ids the listeners below register for, so a LoginReq is posted to /30007 and
    // its reply finds them.
    SALON_MESSAGE_ID(3, 7);
    std::string Name;
    int Level = 0;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(LoginReq, Name), SALON_FIELD(LoginReq, Level));
    }
};

std::string Decode(const std::string& body) {
    std::string plain = body;
    // The cast to uint8_t matters because char may be signed: a byte of 0x80 or more would
    // otherwise become a negative index.
    for (char& c : plain) c = static_cast<char>(NetMgr::g_RecvByteMap[static_cast<uint8_t>(c)]);
    return plain;
}

// What the server sends back: the key, then the payload, through the table the client undoes.
std::string Encode(uint32_t key, const std::string& payload) {
    std::string plain;
    // The key goes out lowest byte first. 30007 is 0x7537, so the bytes before substitution are 37
    // 75 00 00.
    for (int i = 0; i < 4; ++i) plain.push_back(static_cast<char>((key >> (8 * i)) & 0xFF));
    plain += payload;
    // The server encodes with the send table because the client decodes replies with the receive
    // table, its inverse.
    for (char& c : plain) c = static_cast<char>(NetMgr::g_SendByteMap[static_cast<uint8_t>(c)]);
    return plain;
}

// Adds no key, which makes it possible to send a reply too short to hold one.
std::string EncodeRaw(const std::string& plain) {
    std::string out = plain;
    for (char& c : out) c = static_cast<char>(NetMgr::g_SendByteMap[static_cast<uint8_t>(c)]);
    return out;
}

TestHttpServer::Response Route(const TestHttpServer::Request& request) {
    const std::string body = Decode(request.body);
    if (body == "fail") return {500, "no"};
    // The request is left without an answer, which the time-out and Clear tests rely on.
    if (body == "hang") return {200, "", Mode::Hang};
    if (body == "short") return {200, EncodeRaw("abc")};
    if (body == "keyonly") return {200, Encode(NetMgr::Key(3, 7), "")};
    // The reply is well formed, but its key belongs to ids for which no listener is registered.
    if (body == "stranger") return {200, Encode(NetMgr::Key(9, 9), "lost")};
    // The key of the path, and the request body echoed.
    uint32_t key = static_cast<uint32_t>(std::stoul(request.path.substr(1)));
    return {200, Encode(key, "re:" + body)};
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class NetMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A server that failed to start stops the test here, before a manager is built on its
        // address.
        ASSERT_TRUE(server.ok());
        net = std::make_unique<NetMgr>(server.BaseUrl());
        net->ResisterErrorListener([this](const std::string& error) { errors.push_back(error); });
    }

    // Drives the channel until done() holds and returns false once the limit passes, so a missing
    // reply fails the test instead of hanging it. The condition is tested first, so one that
    // already holds returns at once. The steady clock keeps the limit unaffected by changes to the
    // system time.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            net->webchannel().Wait(20);
            net->OnUpdate();
        }
        return true;
    }

    TestHttpServer server{Route};
    std::unique_ptr<NetMgr> net;
    std::vector<std::string> errors;
};

TEST(NetMgrTables, SendTableIsAPermutationUndoneByTheReceiveTable) {
    std::set<int> seen;
    for (int i = 0; i < 256; ++i) {
        seen.insert(NetMgr::g_SendByteMap[i]);
        // Undoing each of the 256 values already implies that no two share an output; the set
        // shows the same from the other side.
        EXPECT_EQ(NetMgr::g_RecvByteMap[NetMgr::g_SendByteMap[i]], i);
    }
    EXPECT_EQ(seen.size(), 256u);
    // Not the identity: the bytes on the wire are not the message's.
    int moved = 0;
    // The comparison is done before the addition, so the count grows by one for each byte the
    // table changes.
    for (int i = 0; i < 256; ++i) moved += NetMgr::g_SendByteMap[i] != i;
    EXPECT_GT(moved, 200);
}

TEST(NetMgrTables, HandleSendDataSubstitutesInPlace) {
    std::vector<uint8_t> data{0, 1, 255};
    std::vector<uint8_t>& out = NetMgr::HandleSendData(data);
    // The returned reference is the argument itself, so the caller's own bytes are overwritten and
    // must not be used as plain text afterwards.
    EXPECT_EQ(&out, &data);
    EXPECT_EQ(data, (std::vector<uint8_t>{NetMgr::g_SendByteMap[0], NetMgr::g_SendByteMap[1], NetMgr::g_SendByteMap[255]}));
    std::vector<uint8_t> empty;
    EXPECT_TRUE(NetMgr::HandleSendData(empty).empty());
}

TEST_F(NetMgrTest, QuestPostsToBaseUrlPlusKeyAndTheReplyReachesItsListener) {
    std::vector<std::string> got;
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>& body) { got.push_back(Text(body)); });
    net->Quest(3, 7, Bytes("hello"));
    // A Quest is tracked from the moment it is made, before any update, until its reply has been
    // handled.
    EXPECT_EQ(net->webchannel().Tracked(), 1u);
    ASSERT_TRUE(Pump([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"re:hello"});
    EXPECT_EQ(net->webchannel().Tracked(), 0u);
    ASSERT_EQ(server.RequestCount(), 1u);
    auto request = server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    // Main 3 and sub 7 form the key 30007, which becomes the path.
    EXPECT_EQ(request.path, "/30007");
    // The body travelled substituted.
    EXPECT_NE(request.body, "hello");
    EXPECT_EQ(Decode(request.body), "hello");
    EXPECT_TRUE(errors.empty());
}

TEST_F(NetMgrTest, SendIsFireAndForget) {
    bool called = false;
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>&) { called = true; });
    net->Send(3, 7, Bytes("ping"));
    // Unlike a Quest, a Send is in flight but not tracked. The server still answers with the key
    // the listener is registered for, and that answer must be ignored.
    EXPECT_EQ(net->webchannel().Tracked(), 0u);
    EXPECT_EQ(net->webchannel().InFlight(), 1u);
    ASSERT_TRUE(Pump([&] { return net->webchannel().InFlight() == 0; }));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/30007");
    EXPECT_EQ(Decode(server.Requests()[0].body), "ping");
    // Nobody was waiting for the reply.
    net->OnUpdate();
    EXPECT_FALSE(called);
}

TEST_F(NetMgrTest, MessageClassesTravelAsTheirJsonUnderTheirIds) {
    std::string got;
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>& body) { got = Text(body); });
    LoginReq request;
    request.Name = "ann";
    request.Level = 4;
    net->Quest(request);
    ASSERT_TRUE(Pump([&] { return !got.empty(); }));
    EXPECT_EQ(server.Requests()[0].path, "/30007");
    EXPECT_EQ(got, "re:{\"Name\":\"ann\",\"Level\":4}");
    // The first three characters are the server's "re:"; what follows is the message's own JSON
    // and reads back into the class.
    auto back = JsonMessage::Deserialize<LoginReq>(Bytes(got.substr(3)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Name, "ann");
    EXPECT_EQ(back->Level, 4);
}

TEST_F(NetMgrTest, RepliesWithoutAListenerOrAKeyAreDropped) {
    struct Case {
        const char* body;
        bool reachesListener;
        const char* payload;
    } cases[] = {{"short", false, ""}, {"stranger", false, ""}, {"keyonly", true, ""}};
    // "short" is three bytes, too few for the four-byte key, and is dropped. "keyonly" is exactly
    // four, so the listener is called with an empty payload.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        int calls = 0;
        // The starting text tells an empty payload that was delivered from a listener that was
        // never called.
        std::string payload = "unset";
        net->RegisterListener(3, 7, [&](const std::vector<uint8_t>& body) {
            ++calls;
            payload = Text(body);
        });
        // The server counts requests over all the cases, so each case compares with the count
        // before it.
        std::size_t before = server.RequestCount();
        net->Quest(3, 7, Bytes(c.body));
        ASSERT_TRUE(Pump([&] { return net->webchannel().Tracked() == 0; }));
        EXPECT_EQ(server.RequestCount(), before + 1);
        EXPECT_EQ(calls, c.reachesListener ? 1 : 0);
        if (c.reachesListener) {
            EXPECT_EQ(payload, c.payload);
        }
        // A dropped reply is not treated as an error; the error listener hears nothing.
        EXPECT_TRUE(errors.empty());
        // The listener refers to variables of this round, and a second one for the same ids would
        // be refused, so it must go before the next round.
        net->UnRegisterListener(3, 7);
    }
}

TEST_F(NetMgrTest, HttpErrorGoesToTheErrorCallbackOnly) {
    bool called = false;
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>&) { called = true; });
    net->Quest(3, 7, Bytes("fail"));
    ASSERT_TRUE(Pump([&] { return !errors.empty(); }));
    // The error text must contain the HTTP status. Its other wording is left open.
    EXPECT_NE(errors[0].find("500"), std::string::npos) << errors[0];
    EXPECT_FALSE(called);
    EXPECT_EQ(net->webchannel().Tracked(), 0u);
}

TEST_F(NetMgrTest, TimeOutGoesToTheErrorCallbackOnly) {
    bool called = false;
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>&) { called = true; });
    // Quest, Send and Get each have their own limit; these lines pin the defaults before the test
    // changes one.
    EXPECT_FLOAT_EQ(net->webchannel().questTimeout, 15.0f);
    EXPECT_FLOAT_EQ(net->webchannel().sendTimeout, 30.0f);
    EXPECT_FLOAT_EQ(net->webchannel().getTimeout, 600.0f);
    // A short stand-in for the 15 s so the test stays fast.
    net->webchannel().questTimeout = 0.3f;
    net->Quest(3, 7, Bytes("hang"));
    ASSERT_TRUE(Pump([&] { return !errors.empty(); }));
    EXPECT_FALSE(errors[0].empty());
    EXPECT_FALSE(called);
    EXPECT_EQ(net->webchannel().Tracked(), 0u);
}

TEST_F(NetMgrTest, SecondListenerForTheSameIdsIsRefusedAndLogged) {
    LogCapture capture;
    // Logging is switched on just around the two registrations and set back to 0 afterwards, so
    // the later calls run with the mask off.
    TavoBasic::XDebug::SetMask(0x30000);
    std::vector<std::string> calls;
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>&) { calls.push_back("first"); });
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>&) { calls.push_back("second"); });
    TavoBasic::XDebug::SetMask(0);
    bool logged = false;
    for (const LoggedLine& line : capture.Lines())
        logged |= line.level == platform::LogLevel::Error && line.text.find("main 3 sub 7") != std::string::npos;
    EXPECT_TRUE(logged);
    net->Quest(3, 7, Bytes("x"));
    ASSERT_TRUE(Pump([&] { return !calls.empty(); }));
    // The first listener stays in place; the second neither replaces it nor runs beside it.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(NetMgrTest, UnregisteredErrorListenerIsNotCalled) {
    int other = 0;
    // The id returned by the registration is the only handle for removing this listener; the
    // fixture's own one stays registered and must still be called.
    int id = net->ResisterErrorListener([&](const std::string&) { ++other; });
    net->UnResisterErrorListener(id);
    // Calling the handler directly with an error text stands for a failed request and needs no
    // network.
    net->OnDataCallBack("boom", {});
    EXPECT_EQ(errors, std::vector<std::string>{"boom"});
    EXPECT_EQ(other, 0);
}

TEST_F(NetMgrTest, ClearDropsOutstandingRequestsAndListeners) {
    bool called = false;
    net->RegisterListener(3, 7, [&](const std::vector<uint8_t>&) { called = true; });
    net->Quest(3, 7, Bytes("hang"));
    // Waiting until the server has seen the request makes sure it is really outstanding when Clear
    // runs.
    ASSERT_TRUE(Pump([&] { return server.RequestCount() == 1; }));
    net->Clear();
    EXPECT_EQ(net->webchannel().Tracked(), 0u);
    EXPECT_EQ(net->webchannel().InFlight(), 0u);
    // Feeds in by hand a valid reply such as could arrive after Clear. Its key matched the old
    // listener, which must be gone by now.
    net->OnDataCallBack("", Bytes(Encode(NetMgr::Key(3, 7), "late")));
    EXPECT_FALSE(called);
    EXPECT_TRUE(errors.empty());
}

TEST_F(NetMgrTest, GetIsTrackedAndReportsTheBytes) {
    std::string got;
    std::string error = "unset";
    // The path is joined straight onto the base URL, which therefore has to end in a slash.
    net->webchannel().Get(server.BaseUrl() + "30007", [&](const std::string& e, const std::vector<uint8_t>& data) {
        error = e;
        got = Text(data);
    });
    EXPECT_EQ(net->webchannel().Tracked(), 1u);
    ASSERT_TRUE(Pump([&] { return net->webchannel().Tracked() == 0; }));
    EXPECT_EQ(error, "");
    // Get hands over the bytes as they came: still substituted and with the key in front. A GET
    // has no body, so the server's echo is just "re:".
    EXPECT_EQ(got, Encode(30007, "re:"));
    EXPECT_EQ(server.Requests()[0].method, "GET");
}

}  // namespace
