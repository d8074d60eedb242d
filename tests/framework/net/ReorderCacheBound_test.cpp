// The reorder cache's byte bound: a peer that withholds one sequence number and sends the rest cannot
// make the client hold more than the bound, and what was held still comes out in order.
#include <gtest/gtest.h>

#include "framework/net/Session.h"
#include "tests/framework/net/NetTestSupport.h"

using namespace TavoBasic::Net;

namespace {
MPInfoPtr Packet(uint32_t n, size_t body) {
    return std::make_shared<MPInfo>(std::vector<uint8_t>(body, static_cast<uint8_t>(n)), static_cast<int64_t>(body), 200, 1, 0, n, 0);
}
}  // namespace

TEST(SequenceReceiver, HeldBytesStayWithinTheBoundWhileOneNumberIsWithheld) {
    SequenceReceiver r;
    ASSERT_EQ(r.MaxHeldBytes(), SequenceReceiver::kDefaultMaxHeldBytes);
    std::vector<uint32_t> delivered;
    auto deliver = [&](const MPInfoPtr& m) { delivered.push_back(m->nIndex); };
    nettest::LogCapture log;
    // 4096 packets of the largest body a packet can carry, all ahead of the withheld number 0.
    constexpr size_t kBody = 65535 - 16;
    size_t held = 0, refused = 0;
    for (uint32_t n = 1; n <= SequenceReceiver::kMaxAhead; ++n) {
        auto outcome = r.Receive(Packet(n, kBody), deliver);
        held += outcome == SequenceReceiver::Outcome::Held;
        refused += outcome == SequenceReceiver::Outcome::NoRoom;
    }
    EXPECT_LE(r.HeldBytes(), SequenceReceiver::kDefaultMaxHeldBytes);
    EXPECT_EQ(held, r.Cached());
    EXPECT_EQ(held + refused, SequenceReceiver::kMaxAhead);
    EXPECT_GT(held, 0u);
    size_t logged = 0;
    for (const auto& line : log.Lines()) logged += line.find("reorder cache full") != std::string::npos;
    EXPECT_GE(logged, 1u);
    EXPECT_LE(logged, 4u) << "the drop is logged sparingly";

    // Number 0 arrives: it and every held successor come out in order, and the cache is empty again.
    EXPECT_EQ(r.Receive(Packet(0, 8), deliver), SequenceReceiver::Outcome::Delivered);
    ASSERT_EQ(delivered.size(), held + 1);
    for (size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], i);
    EXPECT_EQ(r.HeldBytes(), 0u);
    EXPECT_EQ(r.Cached(), 0u);
    // Room again: a later gap holds packets once more.
    EXPECT_EQ(r.Receive(Packet(static_cast<uint32_t>(held) + 5, kBody), deliver), SequenceReceiver::Outcome::Held);
}

TEST(SequenceReceiver, TheBoundIsASetting) {
    const size_t before = SequenceReceiver::DefaultMaxHeldBytes();
    SequenceReceiver::SetDefaultMaxHeldBytes(10000);
    SequenceReceiver r;
    SequenceReceiver::SetDefaultMaxHeldBytes(before);
    EXPECT_EQ(r.MaxHeldBytes(), 10000u);
    auto deliver = [](const MPInfoPtr&) {};
    nettest::LogCapture log;
    EXPECT_EQ(r.Receive(Packet(1, 4000), deliver), SequenceReceiver::Outcome::Held);
    EXPECT_EQ(r.Receive(Packet(2, 4000), deliver), SequenceReceiver::Outcome::Held);
    EXPECT_EQ(r.Receive(Packet(3, 4000), deliver), SequenceReceiver::Outcome::NoRoom);
    r.SetMaxHeldBytes(1 << 20);
    EXPECT_EQ(r.Receive(Packet(3, 4000), deliver), SequenceReceiver::Outcome::Held);
    r.Reset();
    EXPECT_EQ(r.HeldBytes(), 0u);
}
