// Handler table, command header packing, the main-thread queue, addresses, in-order delivery.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "framework/message/MessageDispatchCenter.h"
#include "framework/net/IdGenerater.h"
#include "framework/net/MessagePacker.h"
#include "framework/net/NetworkHelper.h"
#include "framework/net/OneThreadSynchronizationContext.h"
#include "framework/net/Session.h"
#include "framework/net/TimeHelper.h"

using namespace TavoBasic::Net;

// Exercises the pieces between a received payload and its handler, without a session or a server.
// The dispatch tests build an MPInfo by hand, pass it to MessageDispatch and judge the result by
// what the handlers captured and by log text, for which a LogCapture must exist before the call.
// The main-thread queue and the id generator's AppId are shared by the whole process, so the tests
// that use them drain or reset them.
TEST(MessageDispatchCenter, HandlerKeys) {
    // The expected key is 30000401: the main id moved up five decimal digits, so a sub id below
    // 100000 cannot run into the next main id.
    EXPECT_EQ(MessageDispatchCenter::Key(300, 401), 300 * 100000 + 401);
    EXPECT_EQ(MessageDispatchCenter::Key(0, 1), 1);
}

TEST(MessageDispatchCenter, RegisterReplacesUnregisterEmptiesTheEntry) {
    nettest::LogCapture log;
    MessageDispatchCenter center;
    int first = 0, second = 0;
    MessageCallback a = [&](const std::vector<uint8_t>&) { ++first; };
    MessageCallback b = [&](const std::vector<uint8_t>& body) { second += static_cast<int>(body.size()); };
    center.RegisterRequest(200, 2, enSocketType::Game, a);
    center.RegisterRequest(200, 2, enSocketType::Game, b);
    // The replaced handler is named by its type, which names the function it was made in (how the
    // lambda itself is named differs between compilers).
    EXPECT_TRUE(log.Contains("消息注册了多次回调:200,2,MessageDispatchCenter_RegisterReplacesUnregisterEmptiesTheEntry_Test::TestBody()::"));
    // The last argument is the receive time, and it is this 77 that LastPacketTimestamp returns,
    // not the zero passed before the index.
    MPInfo info(std::vector<uint8_t>{1, 2, 3}, 3, 200, 2, 0, 4, 77);
    center.MessageDispatch(&info, enSocketType::Game);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(center.LastPacketTimestamp(), 77);
    EXPECT_TRUE(log.Contains("MessageDispatch(Register): Game: mainID: 200 | subId:2 | index:4"));

    center.UnRegisterRequest(200, 2, enSocketType::Game, a);  // not the stored one: nothing changes
    EXPECT_EQ(center.HandlerCount(200, 2, enSocketType::Game), 1);
    center.UnRegisterRequest(200, 2, enSocketType::Game, b);
    EXPECT_EQ(center.HandlerCount(200, 2, enSocketType::Game), 0);
    center.MessageDispatch(&info, enSocketType::Game);
    EXPECT_EQ(second, 3);
    EXPECT_TRUE(log.Contains("MessageDispatch(NoRegister): Game: mainID: 200 | subId:2 | index:4"));

    // Tables are separate for each socket type, so the same message finds nothing under Login.
    center.MessageDispatch(&info, enSocketType::Login);  // no table for Login at all
    EXPECT_TRUE(log.Contains("MessageDispatch(NoRegister): Login"));
    // A null message must end in a log line and not be dereferenced.
    center.MessageDispatch(nullptr, enSocketType::Game);
    EXPECT_TRUE(log.Contains("MessageDispatch:Game"));
}

TEST(MessagePacker, HeaderOnlyAndBodyRoundTrip) {
    MessagePacker packer;
    // Each byte of the four fields differs, so a swapped field or a wrong byte order shows up in
    // the comparison below.
    MPInfo empty(std::vector<uint8_t>{}, 0, 0x1234, 0x5678, 0x01020304, 0x0A0B0C0D, 0);
    auto& s = packer.SerializeTo(empty);
    ASSERT_EQ(s.Length(), 12u);
    const uint8_t* p = s.GetBuffer();
    // Two 16-bit ids, then two 32-bit fields, all little-endian: 0x1234 becomes 34 12, and the
    // index fills the last four bytes.
    EXPECT_EQ((std::vector<uint8_t>(p, p + 12)),
              (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A}));
    auto back = packer.DeserializeFrom(s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mainId, 0x1234);
    EXPECT_EQ(back->subId, 0x5678);
    EXPECT_EQ(back->nIndex, 0x0A0B0C0Du);
    EXPECT_TRUE(back->data.empty());
    EXPECT_EQ(back->dataSize, 0);
    // The 12 header bytes have no room for a receive time, so it is set while decoding and the
    // zero given to `empty` is not carried over.
    EXPECT_GT(back->nTimeReceive, 1600000000u);

    MPInfo withBody(std::vector<uint8_t>{9, 8, 7, 6}, 3, 1, 2, 3, 4, 0);  // only 3 bytes are the body
    auto again = packer.DeserializeFrom(packer.SerializeTo(withBody));
    EXPECT_EQ(again->data, (std::vector<uint8_t>{9, 8, 7}));

    MemoryStream tooShort(16);
    // One byte short of the header: the result must be null, not a half-filled message.
    tooShort.SetLength(11);
    EXPECT_EQ(packer.DeserializeFrom(tooShort), nullptr);
}

TEST(MPInfo, BodySizeBeyondDataBecomesZero) {
    nettest::LogCapture log;
    // The claimed size of 5 exceeds the single byte held, so it falls to 0 and not to 1; the log
    // keeps the claimed value.
    MPInfo info(std::vector<uint8_t>{1}, 5, 1, 1, 0, 0, 0);
    EXPECT_EQ(info.dataSize, 0);
    EXPECT_TRUE(log.Contains("dataSize!=0:5"));
}

TEST(OneThreadSynchronizationContext, RunsPostsFromOtherThreadsInOrderOnTheCaller) {
    auto& context = OneThreadSynchronizationContext::Instance();
    // Runs whatever earlier tests left in the shared queue, so that only the posts below are
    // counted.
    context.Update();
    std::vector<int> order;
    std::thread::id ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) context.Post([&order, &ranOn, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        });
    });
    // Joining first means that all 100 posts are queued before Update starts; `order` and `ranOn`
    // are then touched by this thread alone and need no lock.
    poster.join();
    int state = 5;
    context.Post([](void* s) { ++*static_cast<int*>(s); }, &state);
    context.Post([&] { context.Post([&] { order.push_back(1000); }); });  // posted while running: runs too
    context.Update();
    // 100 numbered posts plus the nested one. The post that changes `state` and the outer post add
    // no entry.
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(order.back(), 1000);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(state, 6);
}

TEST(NetworkHelper, NumericAddressesNeedNoLookup) {
    auto e = NetworkHelper::ToIPEndPoint("10.0.0.5:8300");
    EXPECT_EQ(e.address, "10.0.0.5");
    EXPECT_EQ(e.port, 8300);
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // dropped from the result.
    auto v6 = NetworkHelper::ToIPEndPoint("[::1]:80");
    EXPECT_EQ(v6.address, "::1");
    nettest::LogCapture log;
    // Three refusals, each reported through Valid(): a host that is not numeric, a port above
    // 65535 and a missing port.
    EXPECT_FALSE(NetworkHelper::ToIPEndPoint("not-an-address", 1).Valid());
    EXPECT_FALSE(NetworkHelper::ToIPEndPoint("127.0.0.1:99999").Valid());
    EXPECT_FALSE(NetworkHelper::ToIPEndPoint("127.0.0.1").Valid());
}

TEST(IdGenerater, IdsAreUniqueAndCarryTheAppId) {
    IdGenerater::AppId = 3;
    int64_t a = IdGenerater::GenerateId(), b = IdGenerater::GenerateId();
    EXPECT_NE(a, b);
    EXPECT_EQ(IdGenerater::GetAppIdFromId(a), 3);
    // AppId is static, so it is put back to zero for whatever runs next in this process.
    IdGenerater::AppId = 0;
    EXPECT_EQ(TimeHelper::Now(0), 0);
    // The clock is read twice, and a second may tick over between the two calls, hence the
    // tolerance of one.
    EXPECT_NEAR(static_cast<double>(TimeHelper::Now(TimeHelper::S2T)), static_cast<double>(TimeHelper::Now(TimeHelper::MS2T) / 1000), 1.0);
}

namespace {
MPInfoPtr Numbered(uint32_t n) { return std::make_shared<MPInfo>(std::vector<uint8_t>{}, 0, 200, 1, 0, n, 0); }
}  // namespace

TEST(SequenceReceiver, HoldsAheadDropsDuplicatesAndBoundsTheCache) {
    SequenceReceiver r;
    std::vector<uint32_t> delivered;
    auto deliver = [&](const MPInfoPtr& m) { delivered.push_back(m->nIndex); };
    // The rows share one receiver and build on each other, so their order matters. After 0 the
    // receiver waits for 1: 2 is held, and a second 2 is a duplicate although it has not been
    // delivered yet. Then 1 releases both 1 and 2, which makes 3 the next number. From there 3 +
    // kMaxAhead is the furthest that is still held, and one more is refused.
    struct Case {
        uint32_t n;
        SequenceReceiver::Outcome outcome;
        std::vector<uint32_t> delivered;
    } cases[] = {
        {0, SequenceReceiver::Outcome::Delivered, {0}},
        {2, SequenceReceiver::Outcome::Held, {0}},
        {2, SequenceReceiver::Outcome::Duplicate, {0}},
        {1, SequenceReceiver::Outcome::Delivered, {0, 1, 2}},
        {1, SequenceReceiver::Outcome::Duplicate, {0, 1, 2}},
        {3 + SequenceReceiver::kMaxAhead + 1, SequenceReceiver::Outcome::TooFarAhead, {0, 1, 2}},
        {3 + SequenceReceiver::kMaxAhead, SequenceReceiver::Outcome::Held, {0, 1, 2}},
    };
    nettest::LogCapture log;
    for (auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(r.Receive(Numbered(c.n), deliver), c.outcome);
        EXPECT_EQ(delivered, c.delivered);
    }
    // A flood of far-ahead numbers never grows the cache past its window.
    for (uint32_t n = 100000; n < 102000; ++n) r.Receive(Numbered(n), deliver);
    // Number 3 never arrived, so the message held by the last row is still cached; the check is
    // therefore for an upper bound and not for zero.
    EXPECT_LE(r.Cached(), static_cast<size_t>(SequenceReceiver::kMaxAhead));
}

// Handlers that change the table while it is dispatching: the message being dispatched finishes with the
// handlers it started with; the next one sees the change.
TEST(MessageDispatchCenter, AHandlerMayChangeTheTableItRunsFrom) {
    MessageDispatchCenter center;
    std::vector<std::string> calls;
    MessageCallback second = [&](const std::vector<uint8_t>&) { calls.push_back("second"); };
    MessageCallback first = [&](const std::vector<uint8_t>&) {
        calls.push_back("first");
        center.RegisterRequest(200, 3, enSocketType::Game, second);
        // The entry running at this moment is overwritten, so dispatch must not depend on the
        // table entry staying in place until the handler returns.
        center.RegisterRequest(200, 2, enSocketType::Game, second);  // replaces this very handler
    };
    center.RegisterRequest(200, 2, enSocketType::Game, first);
    MPInfo two(std::vector<uint8_t>{}, 0, 200, 2, 0, 0, 0), three(std::vector<uint8_t>{}, 0, 200, 3, 0, 0, 0);
    center.MessageDispatch(&two, enSocketType::Game);
    center.MessageDispatch(&three, enSocketType::Game);
    center.MessageDispatch(&two, enSocketType::Game);
    // The first message runs `first`, which adds 200,3 and swaps 200,2; the next two messages both
    // reach `second`.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
    center.Clear();
    center.MessageDispatch(&two, enSocketType::Game);
    EXPECT_EQ(calls.size(), 3u);
}

// Dispatching on two threads (the main thread and a LAN transport) while the table changes.
TEST(MessageDispatchCenter, DispatchesFromSeveralThreadsWhileHandlersChange) {
    MessageDispatchCenter center;
    // Atomic because the handler runs on both dispatching threads at once.
    std::atomic<int> handled{0};
    MessageCallback count = [&](const std::vector<uint8_t>& body) { handled += static_cast<int>(body.size()); };
    center.RegisterRequest(200, 2, enSocketType::Game, count);
    // Start gate: both threads spin until it opens, so that their loops overlap with each other
    // and with the table changes.
    std::atomic<bool> go{false};
    auto dispatcher = [&] {
        MPInfo info(std::vector<uint8_t>{1}, 1, 200, 2, 0, 0, 0);
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 20000; ++i) center.MessageDispatch(&info, enSocketType::Game);
    };
    std::thread a(dispatcher), b(dispatcher);
    go = true;
    for (int i = 0; i < 200; ++i) {
        // Only main id 201 is added and removed. The entry for 200,2 stays registered throughout,
        // so no dispatch has an excuse to miss it.
        center.RegisterRequest(201, i, enSocketType::Game, count);
        center.UnRegisterRequest(201, i, enSocketType::Game, count);
    }
    a.join();
    b.join();
    // Two threads times 20000 messages with a one-byte body; a lower total would mean a lost
    // dispatch.
    EXPECT_EQ(handled.load(), 40000);
}
