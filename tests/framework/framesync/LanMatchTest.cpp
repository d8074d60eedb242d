// Whole matches on loopback through real sockets: two clients in lockstep, and a hostile client.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include <asio.hpp>

#include "framework/framesync/LanNetMgr.h"
#include "framework/framesync/LanSever.h"
#include "framework/framesync/Message.h"
#include "framework/net/MPInfo.h"
#include "tests/framework/framesync/FrameSyncTestSupport.h"

namespace TavoFrameSync::Network {
namespace {

using TavoFrameSync::testing::Eventually;
using TavoFrameSync::testing::Inbox;

template <class T>
TavoBasic::Net::MPInfo Info(int main, int sub, T body) {
    auto bytes = body.ByteArray().value_or(std::vector<uint8_t>{});
    auto size = static_cast<int64_t>(bytes.size());
    return TavoBasic::Net::MPInfo(std::move(bytes), size, main, sub, 0, 0, 0);
}

CMD_S_UpdateFrame Frame(const std::vector<uint8_t>& body) {
    CMD_S_UpdateFrame f;
    f.FromData(body.data(), static_cast<int64_t>(body.size()));
    return f;
}

// One player: its own handler table and LAN manager, joined to the host by address.
struct Player {
    explicit Player(uint8_t key) : key(key), mgr(table) {
        inbox.Watch(table, Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_UPDATE_FRAME);
        inbox.Watch(table, Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERCHAIR);
        inbox.Watch(table, Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_GAME_CONFIG);
    }
    void Join(int port) { mgr.CreatClient("127.0.0.1:" + std::to_string(port)); }
    void Play() {
        mgr.SendData(Info(Message::MDM_GF_FRAME, Message::SUB_GF_GAME_OPTION, CMD_GF_GameOption{}));
        TavoBasic::Net::MPInfo ready(std::vector<uint8_t>{}, 0, Message::MDM_GF_GAME, Message::CMD_CLIENT::SUB_C_GAME_READY, 0, 0, 0);
        mgr.SendData(ready);
        TavoBasic::Net::MPInfo profile(std::vector<uint8_t>{key, key, key, key}, 4, Message::MDM_GF_GAME,
                                       Message::CMD_CLIENT::SUB_C_PLAYERDATA, 0, 0, 0);
        mgr.SendData(profile);
        CMD_C_UpdateFrame input;
        input.Data.KeyStatus = key;
        mgr.SendData(Info(Message::MDM_GF_GAME, Message::CMD_CLIENT::SUB_C_UPDATE_FRAME, input));
    }
    std::vector<CMD_S_UpdateFrame> Frames() const {
        std::vector<CMD_S_UpdateFrame> out;
        for (const auto& body : inbox.Of(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_UPDATE_FRAME)) out.push_back(Frame(body));
        return out;
    }
    std::size_t FrameCount() const { return inbox.Count(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_UPDATE_FRAME); }

    uint8_t key;
    TavoBasic::Net::MessageDispatchCenter table;
    Inbox inbox;
    LanNetMgr mgr;
};

class LanMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.HostPort = 0;
        host.BroadcastPort = 47961;
        host.HostJoinsLocally = false;
        ASSERT_TRUE(host.CreatHost("match"));
        port = host.ListeningPort();
    }
    TavoBasic::Net::MessageDispatchCenter hostTable;
    LanNetMgr host{hostTable};
    int port = 0;
};

TEST_F(LanMatchTest, TwoClientsSeeTheSameFramesWithBothInputs) {
    Player a(11), b(22);
    a.Join(port);
    ASSERT_TRUE(Eventually([&] { return a.mgr.IsConnect() && host.Sever()->Logic()->ChairOf(1) == 0; }));
    b.Join(port);
    ASSERT_TRUE(Eventually([&] { return b.mgr.IsConnect() && host.Sever()->Logic()->ChairOf(2) == 1; }));
    a.Play();
    b.Play();
    // A loaded machine may deliver b's input some frames after a's: wait for a frame that carries both.
    auto bothInputs = [](const Player& p) {
        auto frames = p.Frames();
        if (frames.empty() || frames.back().Frames.empty()) return false;
        const auto& newest = frames.back().Frames[0];
        return newest.UserFrames[0].KeyStatus == 11 && newest.UserFrames[1].KeyStatus == 22;
    };
    ASSERT_TRUE(Eventually([&] { return a.FrameCount() >= 20 && b.FrameCount() >= 20 && bothInputs(a) && bothInputs(b); }));
    a.mgr.Close();
    b.mgr.Close();

    auto chairA = a.inbox.Of(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERCHAIR);
    auto chairB = b.inbox.Of(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERCHAIR);
    ASSERT_EQ(chairA.size(), 1u);
    ASSERT_EQ(chairB.size(), 1u);
    EXPECT_EQ(chairA[0], std::vector<uint8_t>{0});
    EXPECT_EQ(chairB[0], std::vector<uint8_t>{1});

    auto fa = a.Frames(), fb = b.Frames();
    std::size_t n = std::min(fa.size(), fb.size());
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fa[i].CurIndex, i) << "every frame, in order, none skipped";
        EXPECT_EQ(fa[i].CurIndex, fb[i].CurIndex);
        EXPECT_EQ(fa[i].Frames, fb[i].Frames);
    }
    const auto& last = fa[n - 1].Frames[0];
    EXPECT_EQ(last.UserFrames[0].KeyStatus, 11);
    EXPECT_EQ(last.UserFrames[1].KeyStatus, 22);
}

TEST_F(LanMatchTest, HostileClientCannotDisturbTheOtherPlayer) {
    Player good(5);
    good.Join(port);
    ASSERT_TRUE(Eventually([&] { return good.mgr.IsConnect(); }));

    // The hostile peer takes chair 1 through a raw socket and never reads what it is sent.
    asio::io_context io;
    asio::ip::tcp::socket bad(io);
    bad.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)});
    ASSERT_TRUE(Eventually([&] { return host.Sever()->Logic()->ChairOf(2) == 1; }));
    good.Play();
    ASSERT_TRUE(Eventually([&] { return good.FrameCount() >= 5; }));

    auto message = [](uint16_t sub, std::vector<uint8_t> body, int length) {
        std::vector<uint8_t> m{0, 0, 0x10, 0x27, 200, 0, static_cast<uint8_t>(sub), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        m.insert(m.end(), body.begin(), body.end());
        std::size_t n = m.size() - 4;
        m[0] = static_cast<uint8_t>(n);
        m[1] = static_cast<uint8_t>(n >> 8);
        return m;
    };
    std::vector<uint8_t> flood;
    for (int i = 0; i < 2000; ++i) {
        auto ready = message(0, {}, 0);
        auto retransmit = message(2, {0, 0, 0, 0}, 4);
        auto negative = message(0, {1, 2}, 0xFFFF);
        auto oversize = message(1, {1, 2}, 999);
        for (const auto* part : {&ready, &retransmit, &negative, &oversize}) flood.insert(flood.end(), part->begin(), part->end());
    }
    std::mt19937 random(7);
    std::vector<uint8_t> garbage(200000);
    for (auto& byte : garbage) byte = static_cast<uint8_t>(random());
    flood.insert(flood.end(), garbage.begin(), garbage.end());

    std::size_t before = good.FrameCount();
    asio::error_code error;
    asio::write(bad, asio::buffer(flood), error);
    // The good player keeps getting every frame, in order, while the flood goes on and after it.
    ASSERT_TRUE(Eventually([&] { return good.FrameCount() >= before + 30; }));
    bad.close();
    ASSERT_TRUE(Eventually([&] { return good.FrameCount() >= before + 45; }));
    auto frames = good.Frames();
    for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i].CurIndex, i);
    EXPECT_EQ(frames.back().Frames[0].UserFrames[0].KeyStatus, 5);
    EXPECT_EQ(host.Sever()->Logic()->GameState(), 1);
    EXPECT_LT(host.Sever()->Logic()->QueuedCount(), 64u);
}

}  // namespace
}  // namespace TavoFrameSync::Network
