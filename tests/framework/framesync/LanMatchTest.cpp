// Whole matches on loopback through real sockets: two clients in lockstep, connections that would lock
// the players out, and a hostile client.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <random>

#include <asio.hpp>

#include "framework/framesync/LanNetMgr.h"
#include "framework/framesync/LanSever.h"
#include "framework/framesync/Message.h"
#include "framework/message/MPInfo.h"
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
        SendInput();
    }
    // As a client does every frame; an input that reaches the host before its match starts has no frame
    // to land in.
    void SendInput() {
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

// The host's frame clock runs on a simulated clock that the test moves: frames are made only when the
// test says so, and only the delivery over the sockets is waited for (with a bound a loaded machine
// meets), so what a frame holds never depends on how busy the machine is.
class LanMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.HostPort = 0;
        host.BroadcastPort = 47961;
        host.HostJoinsLocally = false;
        host.HostTicksItself = false;
        host.HostClock = [this] { return now.load(); };
        ASSERT_TRUE(host.CreatHost("match"));
        port = host.ListeningPort();
    }
    Server::ServerLogicMain& Logic() { return *host.Sever()->Logic(); }
    // Sends everything queued (one message per tick), without reaching the next frame slot.
    void DrainQueue() {
        for (int i = 0; i < 100000 && Logic().QueuedCount() > 0; ++i) host.OnUpdate();
    }
    // Moves the clock to the next frame slot: one frame broadcast is queued, then everything is sent.
    void NextFrame() {
        now = Logic().NextFrameTime();
        host.OnUpdate();
        DrainQueue();
    }
    static bool Within(std::chrono::seconds limit, const std::function<bool()>& condition) {
        return Eventually(condition, std::chrono::milliseconds(limit));
    }

    std::atomic<double> now{1000.0};
    TavoBasic::Net::MessageDispatchCenter hostTable;
    LanNetMgr host{hostTable};
    int port = 0;
};

TEST_F(LanMatchTest, TwoClientsSeeTheSameFramesWithBothInputs) {
    Player a(11), b(22);
    a.Join(port);
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return a.mgr.IsConnect() && Logic().ChairOf(1) == 0; }));
    b.Join(port);
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return b.mgr.IsConnect() && Logic().ChairOf(2) == 1; }));
    a.Play();
    b.Play();
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return Logic().GameState() == 1; }));
    // Both inputs have reached the frame being filled before the first frame leaves (b's first one may
    // have come before a's game option started the match).
    a.SendInput();
    b.SendInput();
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
        auto frames = Logic().Frames();
        return !frames.empty() && frames.back().UserFrames[0].KeyStatus == 11 && frames.back().UserFrames[1].KeyStatus == 22;
    }));
    DrainQueue();
    constexpr std::size_t kFrames = 20;
    for (std::size_t i = 0; i < kFrames; ++i) NextFrame();
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return a.FrameCount() >= kFrames && b.FrameCount() >= kFrames; }));
    a.mgr.Close();
    b.mgr.Close();

    auto chairA = a.inbox.Of(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERCHAIR);
    auto chairB = b.inbox.Of(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERCHAIR);
    ASSERT_EQ(chairA.size(), 1u);
    ASSERT_EQ(chairB.size(), 1u);
    EXPECT_EQ(chairA[0], std::vector<uint8_t>{0});
    EXPECT_EQ(chairB[0], std::vector<uint8_t>{1});

    auto fa = a.Frames(), fb = b.Frames();
    ASSERT_EQ(fa.size(), kFrames);
    ASSERT_EQ(fb.size(), kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fa[i].CurIndex, i) << "every frame, in order, none skipped";
        EXPECT_EQ(fb[i].CurIndex, i);
        EXPECT_EQ(fa[i].Frames, fb[i].Frames);
        for (const auto& frame : fa[i].Frames) {
            EXPECT_EQ(frame.UserFrames[0].KeyStatus, 11);
            EXPECT_EQ(frame.UserFrames[1].KeyStatus, 22);
        }
    }
}

// Connections that never speak take both chairs before the real player arrives; they are closed
// after the few seconds a connection has to speak, and the player that waited plays.
TEST_F(LanMatchTest, SilentConnectionsCannotLockTheRealPlayerOut) {
    asio::io_context io;
    std::vector<asio::ip::tcp::socket> silent;
    for (int i = 0; i < 2; ++i) {
        silent.emplace_back(io);
        silent.back().connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)});
    }
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return Logic().ChairOf(1) == 0 && Logic().ChairOf(2) == 1; }));
    Player real(7);
    real.Join(port);
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return real.mgr.IsConnect(); }));
    real.Play();
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return Logic().HasSpoken(3); }));
    EXPECT_EQ(Logic().ChairOf(3), -1);
    EXPECT_EQ(Logic().GameState(), 0);

    now = now + Logic().Settings().greetSeconds + 0.1;
    host.OnUpdate();
    EXPECT_EQ(Logic().ChairOf(3), 0);
    EXPECT_EQ(Logic().GameState(), 1);
    DrainQueue();
    real.SendInput();
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return Logic().Frames().back().UserFrames[0].KeyStatus == 7; }));
    for (int i = 0; i < 10; ++i) NextFrame();
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return real.FrameCount() >= 10; }));
    EXPECT_EQ(real.Frames().back().Frames[0].UserFrames[0].KeyStatus, 7);
    // The silent ones were closed by the host.
    for (auto& socket : silent) {
        std::array<uint8_t, 64> buffer{};
        asio::error_code error;
        while (!error) socket.read_some(asio::buffer(buffer), error);
        EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset) << error.message();
    }
}

// A hundred connections that never speak, from one address or from many: the host keeps only a few
// of them, and the real player still gets in and plays.
TEST_F(LanMatchTest, AHundredSilentConnectionsLeaveRoomForThePlayer) {
    for (bool manySources : {false, true}) {
        SCOPED_TRACE(manySources ? "from 100 addresses" : "from one address");
        TearDown();
        host.Close();
        SetUp();
        asio::io_context io;
        std::vector<asio::ip::tcp::socket> silent;
        for (int i = 0; i < 100; ++i) {
            silent.emplace_back(io);
            auto& socket = silent.back();
            socket.open(asio::ip::tcp::v4());
            if (manySources) socket.bind({asio::ip::make_address("127.0.1." + std::to_string(i + 1)), 0});
            asio::error_code error;
            socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)}, error);
        }
        auto& transport = host.Sever()->Transport();
        ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
            return static_cast<int>(transport.Connections().size()) <= transport.Limits().maxConnections;
        }));
        Player real(9);
        real.Join(port);
        ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return real.mgr.IsConnect(); }));
        real.Play();
        int id = 0;
        ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
            for (int c : transport.Connections())
                if (Logic().HasSpoken(c)) id = c;
            return id != 0;
        }));
        EXPECT_LE(static_cast<int>(transport.Connections().size()), transport.Limits().maxConnections);
        if (!manySources) {
            EXPECT_LE(static_cast<int>(transport.Connections().size()), transport.Limits().maxPerSource);
        }
        now = now + Logic().Settings().greetSeconds + 0.1;
        host.OnUpdate();
        const int chair = Logic().ChairOf(id);
        ASSERT_GE(chair, 0);
        ASSERT_EQ(Logic().GameState(), 1);
        DrainQueue();
        real.SendInput();
        ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return Logic().Frames().back().UserFrames[chair].KeyStatus == 9; }));
        for (int i = 0; i < 5; ++i) NextFrame();
        ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return real.FrameCount() >= 5; }));
        EXPECT_EQ(real.Frames().back().Frames[0].UserFrames[chair].KeyStatus, 9);
        real.mgr.Close();
    }
}

// The host here runs on its own tick and the steady clock, as in a real match.
class LanMatchRealTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.HostPort = 0;
        host.BroadcastPort = 47962;
        host.HostJoinsLocally = false;
        ASSERT_TRUE(host.CreatHost("match"));
        port = host.ListeningPort();
    }
    TavoBasic::Net::MessageDispatchCenter hostTable;
    LanNetMgr host{hostTable};
    int port = 0;
};

TEST_F(LanMatchRealTimeTest, HostileClientCannotDisturbTheOtherPlayer) {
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
