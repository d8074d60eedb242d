// ServerLogicMain on a simulated clock with a fake host: seats, start, frames, retransmits, pacing,
// and what a misbehaving client may not do.
#include <gtest/gtest.h>

#include <set>

#include "framework/framesync/ServerLogicMain.h"
#include "platform/net/lan/LanReader.h"

namespace TavoFrameSync::Server {
namespace {

using namespace TavoFrameSync::Network;
using platform::net::LanMessage;
using platform::net::LanMsgType;

// One outgoing message taken apart by FakeHost::Send. The body holds only what follows the inner
// length field, without prefix or header.
struct Sent {
    int conn;
    uint16_t main, sub;
    uint32_t nTime, nIndex;
    std::vector<uint8_t> body;
};

// Stands in for the network and records what the logic asks of it. Close neither removes the id
// from connected nor raises a disconnect notice, so a test that wants either must do it itself.
class FakeHost : public IServerHost {
public:
    bool IsConnected(int id) const override { return connected.count(id) != 0; }
    bool IsLocalConnection(int id) const override { return id == 0 && local; }
    void Send(int id, int channel, std::span<const uint8_t> bytes) override {
        EXPECT_EQ(channel, 0);
        raw.emplace_back(bytes.begin(), bytes.end());
        platform::net::LanReader r(bytes);
        uint16_t length = r.ReadUInt16();
        // The length prefix counts what follows the first four bytes (the length itself and the
        // 16-bit message id). A message with a one-byte body is 19 bytes long and carries 15 here.
        EXPECT_EQ(length, bytes.size() - 4) << "prefix length";
        EXPECT_EQ(r.ReadInt16(), 10000);
        // The braces matter: initialisers in a braced list are evaluated left to right, so the
        // reads follow the wire order. Arguments in an ordinary call would have no such guarantee.
        Sent s{id, r.ReadUInt16(), r.ReadUInt16(), r.ReadUInt32(), r.ReadUInt32(), {}};
        uint16_t n = r.ReadUInt16();
        auto body = r.ReadBytes(n);
        EXPECT_TRUE(r.Ok());
        // The inner body length has to use up the message exactly; a body cut short fails Ok, and
        // surplus bytes fail here.
        EXPECT_EQ(r.Remaining(), 0u);
        s.body.assign(body.begin(), body.end());
        sent.push_back(s);
    }
    void Close(int id) override { closed.push_back(id); }
    void Vouch(int id) override { vouched.push_back(id); }
    std::set<int> connected;
    std::vector<int> closed, vouched;
    bool local = false;
    std::vector<Sent> sent;
    std::vector<std::vector<uint8_t>> raw;
};

// The result of FromData is not looked at, so a body that is too short goes unreported here; tests
// that care about the length check the body's size as well.
template <class T>
T Unpack(const std::vector<uint8_t>& body) {
    T value;
    value.FromData(body.data(), static_cast<int64_t>(body.size()));
    return value;
}

// Takes its argument by value so that a temporary such as CMD_GF_GameOption{} can be passed, and
// turns a null ByteArray into an empty body.
template <class T>
std::vector<uint8_t> Pack(T value) {
    auto bytes = value.ByteArray();
    return bytes ? *bytes : std::vector<uint8_t>{};
}

// The payload a client sends: ids, nTime, nIndex, a body length (int16) and the body.
std::vector<uint8_t> ClientPayload(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body, int length = -1) {
    std::vector<uint8_t> p{static_cast<uint8_t>(main), static_cast<uint8_t>(main >> 8), static_cast<uint8_t>(sub),
                           static_cast<uint8_t>(sub >> 8), 0, 0, 0, 0, 0, 0, 0, 0};
    // A negative length means the body's true size. Any other value is written as it stands, low
    // byte first, so a test can claim more than it sends: 300 becomes 0x2C, 0x01 whatever the body
    // holds.
    int n = length < 0 ? static_cast<int>(body.size()) : length;
    p.push_back(static_cast<uint8_t>(n));
    p.push_back(static_cast<uint8_t>(n >> 8));
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

constexpr uint16_t kGame = Message::MDM_GF_GAME;

// Runs the logic in a single thread with no sockets and no real time: a test delivers notices and
// payloads by hand, moves now forward and calls OnUpdate. Nothing is sent and no limit expires
// unless a test does this.
class ServerLogicMainTest : public ::testing::Test {
protected:
    void Connect(int id) {
        // The host's view changes before the notice is delivered, here and in Disconnect, so
        // whatever the logic does in its handler already finds the right answer from IsConnected.
        host.connected.insert(id);
        logic.OnConnect({id, LanMsgType::Connect, {}, 0});
    }
    void Disconnect(int id) {
        host.connected.erase(id);
        logic.OnDisconnect({id, LanMsgType::Disconnect, {}, 0});
    }
    void ReceiveRaw(int id, const std::vector<uint8_t>& payload) { logic.OnReceiveData({id, 10000, payload, 0}); }
    void Receive(int id, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body = {}) {
        ReceiveRaw(id, ClientPayload(main, sub, body));
    }
    void Option(int id) { Receive(id, Message::MDM_GF_FRAME, Message::SUB_GF_GAME_OPTION, Pack(CMD_GF_GameOption{})); }
    // An input queues no message. It changes the frame that is open now, and is seen outside once
    // the next slot broadcasts that frame.
    void Input(int id, uint8_t key, uint8_t skill = 0) {
        CMD_C_UpdateFrame u;
        u.Data.KeyStatus = key;
        u.Data.SkillStatus = skill;
        Receive(id, kGame, Message::CMD_CLIENT::SUB_C_UPDATE_FRAME, Pack(u));
    }
    void Retransmit(int id, uint32_t from) {
        CMD_C_ReqRetransmit r;
        r.FromIndex = from;
        Receive(id, kGame, Message::CMD_CLIENT::SUB_C_REQUEST_RETRANSMIT, Pack(r));
    }
    // Ticks (1 ms apart) until the queue is empty; returns what was sent.
    std::vector<Sent> Drain() {
        // Remembers a position, not an iterator, because sent may reallocate while the ticks add
        // to it.
        std::size_t before = host.sent.size();
        // The cap ends the loop if the queue never empties. Each tick moves the clock by 1 ms, so
        // draining more than about 33 messages in a running match crosses a frame slot and adds
        // broadcasts to the result.
        for (int i = 0; i < 10000 && logic.QueuedCount() > 0; ++i) {
            now += 0.001;
            logic.OnUpdate();
        }
        return {host.sent.begin() + static_cast<long>(before), host.sent.end()};
    }
    // Moves to the next frame slot and ticks once; returns the frame broadcasts sent on that tick.
    std::vector<CMD_S_UpdateFrame> FrameTick() {
        // Jumps exactly onto the slot, so one frame closes and the next one opens. As a tick sends
        // one queued message, the broadcast shows up in the result only if the queue was empty
        // before; with two players the second copy waits for a later tick.
        now = logic.NextFrameTime();
        std::size_t before = host.sent.size();
        logic.OnUpdate();
        std::vector<CMD_S_UpdateFrame> frames;
        for (auto i = before; i < host.sent.size(); ++i) {
            if (host.sent[i].sub == Message::CMD_SERVER::SUB_S_UPDATE_FRAME) frames.push_back(Unpack<CMD_S_UpdateFrame>(host.sent[i].body));
        }
        return frames;
    }
    // Leaves the match running with an empty queue, the config and status already sent. It returns
    // void because ASSERT_EQ requires that; a failure there leaves this helper but does not by
    // itself end the calling test.
    void StartOnePlayer(int id = 1) {
        Connect(id);
        Option(id);
        Drain();
        ASSERT_EQ(logic.GameState(), 1);
    }
    // Keeps the order of the broadcast, so the first key belongs to the newest frame.
    static std::vector<int> Keys(const CMD_S_UpdateFrame& f, int chair = 0) {
        std::vector<int> keys;
        for (const auto& frame : f.Frames) keys.push_back(frame.UserFrames[chair].KeyStatus);
        return keys;
    }

    // The declaration order counts: members are built from top to bottom and destroyed in reverse,
    // so the clock value and the host exist for as long as the logic that uses them.
    double now = 1000.0;
    FakeHost host;
    ServerLogicMain logic{host, [this] { return now; }};
};

TEST_F(ServerLogicMainTest, OneClientStartsTheMatchAlone) {
    Connect(1);
    EXPECT_EQ(logic.ChairOf(1), 0);
    EXPECT_EQ(logic.GameState(), 0);
    Option(1);
    EXPECT_EQ(logic.GameState(), 1) << "chair 1 counts as opened too";
    auto sent = Drain();
    // One option is answered by two messages. The two ticks that send them take 2 ms, well short
    // of the first slot, so no frame broadcast is mixed in.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].main, kGame);
    EXPECT_EQ(sent[0].sub, Message::CMD_SERVER::SUB_S_GAME_CONFIG);
    auto config = Unpack<CMD_S_GameConfig>(sent[0].body);
    EXPECT_EQ(config.RndSeed, 100);
    EXPECT_EQ(config.FramePerSecond, 30);
    EXPECT_EQ(sent[1].main, Message::MDM_GF_FRAME);
    EXPECT_EQ(sent[1].sub, Message::SUB_GF_GAME_OPTION);
    EXPECT_EQ(sent[1].body, std::vector<uint8_t>(17, 0)) << "game status: online, scores 0 and 0";
    for (const auto& s : sent) {
        EXPECT_EQ(s.conn, 1);
        EXPECT_EQ(s.nTime, 0u);
        EXPECT_EQ(s.nIndex, 0u);
    }
    EXPECT_EQ(FrameTick().size(), 1u) << "frames flow to the lone player";
}

TEST_F(ServerLogicMainTest, BroadcastsCarryTheNewestFourFramesNewestFirst) {
    StartOnePlayer();
    std::vector<CMD_S_UpdateFrame> broadcasts;
    for (int frame = 0; frame < 11; ++frame) {
        Input(1, static_cast<uint8_t>(frame + 1));  // frame k holds key k+1
        auto got = FrameTick();
        ASSERT_EQ(got.size(), 1u);
        broadcasts.push_back(got[0]);
    }
    struct Case {
        int broadcast;
        uint32_t cur;
        // Before four frames exist, the oldest one fills the remaining places. Broadcast 1 carries
        // frames 1, 0, 0, 0 and so keys 2, 1, 1, 1; broadcast 10 carries frames 10, 9, 8, 7 and so
        // keys 11, 10, 9, 8.
        std::vector<int> keys;
    } cases[] = {
        {0, 0, {1, 1, 1, 1}},
        {1, 1, {2, 1, 1, 1}},
        {10, 10, {11, 10, 9, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broadcast);
        EXPECT_EQ(broadcasts[c.broadcast].CurIndex, c.cur);
        EXPECT_EQ(Keys(broadcasts[c.broadcast]), c.keys);
    }
    EXPECT_EQ(logic.FrameCount(), 12u) << "the frame opened by the last tick is already listed";
}

TEST_F(ServerLogicMainTest, InputsCarryOverUntilReplaced) {
    Connect(1);
    Connect(2);
    EXPECT_EQ(logic.ChairOf(2), 1);
    Option(1);
    Option(2);
    Drain();
    Input(1, 7, 3);
    Input(2, 9);
    FrameTick();
    // With the tick before, six slots have passed and frames 0 to 5 are closed, so client 2's next
    // input lands in frame 6. The seventh tick opens frame 7 as a copy of it, which gives eight
    // frames with the change at index 6.
    for (int i = 0; i < 5; ++i) FrameTick();
    Input(2, 4);
    FrameTick();
    auto frames = logic.Frames();
    ASSERT_EQ(frames.size(), 8u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].UserFrames[0].KeyStatus, 7);
        EXPECT_EQ(frames[i].UserFrames[0].SkillStatus, 3);
        EXPECT_EQ(frames[i].UserFrames[1].KeyStatus, i < 6 ? 9 : 4);
    }
}

TEST_F(ServerLogicMainTest, RetransmitReplyGoesToTheRequesterOnlyBetweenMarkers) {
    Connect(1);
    Connect(2);
    Option(1);
    Option(2);
    for (int frame = 0; frame < 11; ++frame) {
        // Each key equals the index of its frame. Eleven ticks close frames 0 to 10, and frame 11,
        // still open, inherits key 10.
        Input(1, static_cast<uint8_t>(frame));
        FrameTick();
    }
    // Two players get a broadcast per slot but a tick sends only one message, so a backlog has
    // built up. It has to go first, or it would come out ahead of the retransmit reply.
    Drain();
    ASSERT_EQ(logic.FrameCount(), 12u);
    Retransmit(2, 5);
    auto sent = Drain();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& s : sent) EXPECT_EQ(s.conn, 2);
    EXPECT_EQ(sent[0].sub, Message::CMD_SERVER::SUB_S_REUPDATE_FRMAE_BEGIN);
    EXPECT_EQ(sent[0].body, std::vector<uint8_t>{0}) << "a message without a body object carries one byte 0";
    EXPECT_EQ(sent[2].sub, Message::CMD_SERVER::SUB_S_REUPDATE_FRMAE_END);
    EXPECT_EQ(sent[2].body, std::vector<uint8_t>{0});
    ASSERT_EQ(sent[1].sub, Message::CMD_SERVER::SUB_S_REUPDATE_FRMAE);
    // Frames 5 to 11 are seven frames, the open one included: 6 + 4 * 7 = 34 bytes.
    EXPECT_EQ(sent[1].body.size(), 6u + 4 * 7);
    auto reply = Unpack<CMD_S_ReUpdateFrame>(sent[1].body);
    EXPECT_EQ(reply.CurIndex, 11u);
    ASSERT_EQ(reply.FrameCnt, 7);
    ASSERT_EQ(reply.Frames.size(), 7u);
    // The reply starts at the requested frame, so entry i is frame i + 5. Entries 0 to 5 hold keys
    // 5 to 10, and entry 6, the open frame 11, repeats 10.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reply.Frames[i].UserFrames[0].KeyStatus, i + 5 < 11 ? i + 5 : 10) << i;
}

TEST_F(ServerLogicMainTest, RetransmitFromTheFrameCountOrBeyondIsIgnored) {
    StartOnePlayer();
    for (int i = 0; i < 11; ++i) FrameTick();
    Drain();
    // Twelve frames have indexes 0 to 11, so 12 is the first that does not exist. Not even the
    // begin and end markers are queued for it.
    for (uint32_t from : {12u, 13u, 1000000u}) {
        SCOPED_TRACE(from);
        Retransmit(1, from);
        EXPECT_EQ(logic.QueuedCount(), 0u);
    }
}

TEST_F(ServerLogicMainTest, RetransmitReachingFurtherThanOneReplyGetsTheFirstReplyFull) {
    StartOnePlayer();
    // One frame is open from the start and each tick adds one, hence 2500 frames with 2499 as the
    // last index.
    for (int i = 0; i < 2499; ++i) {
        FrameTick();
        Drain();
    }
    ASSERT_EQ(logic.FrameCount(), 2500u);
    // Frames 100 to 2499 are 2400 in number. The first reply holds 100 to 2099, and the request
    // from 2100 below collects the remaining 400.
    Retransmit(1, 100);
    auto sent = Drain();
    ASSERT_EQ(sent.size(), 3u);
    auto reply = Unpack<CMD_S_ReUpdateFrame>(sent[1].body);
    EXPECT_EQ(reply.FrameCnt, Message::MaxFramePerPacket);
    EXPECT_EQ(reply.Frames.size(), 2000u);
    EXPECT_EQ(reply.CurIndex, 2499u) << "tells the client how far it still has to ask";
    EXPECT_EQ(sent[1].body.size(), 6u + 4 * 2000);
    // The client asks again from where the reply ended and gets the rest.
    Retransmit(1, 2100);
    sent = Drain();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(Unpack<CMD_S_ReUpdateFrame>(sent[1].body).FrameCnt, 400);
}

TEST_F(ServerLogicMainTest, ProfileIsKeptOnceAndListedForEveryone) {
    Connect(1);
    Connect(2);
    Receive(1, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {1, 2, 3});
    auto sent = Drain();
    // The chair number goes to the sender alone, then the list goes to both connections.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].conn, 1);
    EXPECT_EQ(sent[0].sub, Message::CMD_SERVER::SUB_S_PLAYERCHAIR);
    EXPECT_EQ(sent[0].body, std::vector<uint8_t>{0});
    // With one player standing in for both chairs, the list holds the profile twice.
    std::vector<uint8_t> list{0, 2, 0, 1, 1, 2, 3, 1, 2, 3};
    for (int i : {1, 2}) {
        EXPECT_EQ(sent[i].sub, Message::CMD_SERVER::SUB_S_PLAYERDATA);
        EXPECT_EQ(sent[i].body, list);
    }
    // The order in which the two copies go out is left open; a sum of 3 shows that connections 1
    // and 2 got one each.
    EXPECT_EQ(sent[1].conn + sent[2].conn, 3);

    Receive(1, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {9, 9, 9});
    EXPECT_EQ(logic.QueuedCount(), 0u) << "a second profile from the same chair is ignored";

    // The real player of chair 1 replaces the mirrored copy once, and is told its chair.
    Receive(2, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {6});
    sent = Drain();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].conn, 2);
    EXPECT_EQ(sent[0].body, std::vector<uint8_t>{1});
    EXPECT_EQ(sent[1].body, (std::vector<uint8_t>{0, 2, 0, 1, 1, 2, 3, 6}));
    Receive(2, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {7});
    EXPECT_EQ(logic.QueuedCount(), 0u);
}

TEST_F(ServerLogicMainTest, OneMessagePerTickInQueueOrder) {
    Connect(1);
    Receive(1, kGame, Message::CMD_CLIENT::SUB_C_GAME_READY);
    Receive(1, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {5});
    Option(1);
    // One message for ready, two for the profile (chair and list) and two for the option (config
    // and status).
    ASSERT_EQ(logic.QueuedCount(), 5u);
    std::vector<uint16_t> expected{Message::CMD_SERVER::SUB_S_GAME_READY, Message::CMD_SERVER::SUB_S_PLAYERCHAIR,
                                   Message::CMD_SERVER::SUB_S_PLAYERDATA, Message::CMD_SERVER::SUB_S_GAME_CONFIG,
                                   Message::SUB_GF_GAME_OPTION};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        std::size_t before = host.sent.size();
        now += 0.0001;  // well before the first frame slot
        logic.OnUpdate();
        ASSERT_EQ(host.sent.size(), before + 1);
        EXPECT_EQ(host.sent.back().sub, expected[i]);
    }
    // With one player enough for a match, the empty chair 1 is reported ready along with chair 0.
    EXPECT_EQ(Unpack<CMD_S_ReadyState>(host.sent[0].body).State, (std::array<uint8_t, 2>{1, 1}));
}

TEST_F(ServerLogicMainTest, FrameSlotsDoNotSlipWithACoarseTick) {
    StartOnePlayer();
    // Ticking every 20 ms (the network thread's pace) still yields 30 frames per second on average.
    std::size_t frames = 0;
    double start = now;
    // Slots are about 33.3 ms apart. If each were counted from the tick that served the one
    // before, it would be met only every second tick, about 40 ms apart, and three seconds would
    // give some 75 frames instead of 90.
    while (now - start < 3.0) {
        now += 0.020;
        std::size_t before = host.sent.size();
        logic.OnUpdate();
        Drain();
        // Counts from before the update, so broadcasts sent by OnUpdate and those sent by Drain
        // are both included.
        for (auto i = before; i < host.sent.size(); ++i) frames += host.sent[i].sub == Message::CMD_SERVER::SUB_S_UPDATE_FRAME;
    }
    EXPECT_NEAR(static_cast<double>(frames), 90.0, 1.0);
}

TEST_F(ServerLogicMainTest, ALongStallRestartsTheClockInsteadOfBursting) {
    StartOnePlayer();
    FrameTick();
    now += 10.0;
    // A single tick has to bring the schedule past the present. If the slot moved on by only one
    // frame, each tick after it would find another one overdue and the clients would get a burst
    // of old slots.
    logic.OnUpdate();
    Drain();
    EXPECT_GT(logic.NextFrameTime(), now) << "the next slot is after now, not 300 slots ago";
}

TEST_F(ServerLogicMainTest, DisconnectFreesTheChairForTheNextPlayer) {
    Connect(1);
    Connect(2);
    // The profile puts connection 2 into the players list, so its leaving changes what the others
    // have to be told.
    Receive(2, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {4, 4});
    Drain();
    Disconnect(2);
    auto sent = Drain();
    ASSERT_EQ(sent.size(), 1u) << "the players list, to those still here";
    EXPECT_EQ(sent[0].conn, 1);
    EXPECT_EQ(sent[0].sub, Message::CMD_SERVER::SUB_S_PLAYERDATA);
    Connect(3);
    EXPECT_EQ(logic.ChairOf(3), 1);
    Connect(4);
    EXPECT_EQ(logic.ChairOf(4), -1) << "a third player gets no chair";
    Receive(4, kGame, Message::CMD_CLIENT::SUB_C_GAME_READY);
    EXPECT_EQ(logic.QueuedCount(), 0u) << "and its messages are ignored";
}

TEST_F(ServerLogicMainTest, MalformedMessagesAreDropped) {
    StartOnePlayer();
    // In the first case -1 & 0xFFFF is 65535, which ClientPayload does not take for its "use the
    // true size" mark. It writes FF FF, and read as a signed 16-bit length that is -1.
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"negative body length", ClientPayload(kGame, Message::CMD_CLIENT::SUB_C_GAME_READY, {1, 2}, -1 & 0xFFFF)},
        {"body length beyond the message", ClientPayload(kGame, Message::CMD_CLIENT::SUB_C_GAME_READY, {1, 2}, 300)},
        {"truncated header", {0xC8, 0, 0, 0, 0}},
        {"empty", {}},
        {"retransmit without its index", ClientPayload(kGame, Message::CMD_CLIENT::SUB_C_REQUEST_RETRANSMIT, {1})},
        {"input without its bytes", ClientPayload(kGame, Message::CMD_CLIENT::SUB_C_UPDATE_FRAME, {})},
        {"unknown ids", ClientPayload(999, 77, {1, 2, 3})},
        {"game end is not handled", ClientPayload(kGame, Message::CMD_CLIENT::SUB_C_GAME_END, std::vector<uint8_t>(33, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiveRaw(1, c.payload);
        EXPECT_EQ(logic.QueuedCount(), 0u);
    }
    // An input changes the open frame and not the queue, so whether the one without bytes was
    // dropped can be seen only here.
    auto frames = logic.Frames();
    EXPECT_EQ(frames.back().UserFrames[0].KeyStatus, 0);
    EXPECT_EQ(FrameTick().size(), 1u) << "the clock keeps running";
}

TEST_F(ServerLogicMainTest, AFloodingClientDoesNotCrowdOutTheOther) {
    Connect(1);
    Connect(2);
    Option(1);
    Option(2);
    Drain();
    FrameTick();
    Drain();
    // Client 2 floods ready and retransmit requests; client 1 only plays.
    for (int i = 0; i < 5000; ++i) {
        Receive(2, kGame, Message::CMD_CLIENT::SUB_C_GAME_READY);
        Retransmit(2, 0);
    }
    // The clock stands still during the loop, so passing time grants client 2 nothing more. The
    // bound depends on the burst size and not on the 10000 requests sent.
    EXPECT_LE(logic.QueuedCount(), 2 * static_cast<std::size_t>(ServerLogicMain::kRequestBurst));
    Drain();
    // From now on client 2's requests cost the queue at most a few per second: even when they land
    // just before a slot, chair 0's broadcast leaves within 5 ticks (the host ticks every 1 ms).
    for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < 50; ++i) {
            Receive(2, kGame, Message::CMD_CLIENT::SUB_C_GAME_READY);
            Retransmit(2, 0);
        }
        now = logic.NextFrameTime();
        std::size_t before = host.sent.size();
        int ticks = 0;
        bool sentToOne = false;
        // The requests were made before the slot came due, so whatever was accepted stands ahead
        // of the broadcast. With one message per tick, five ticks leave room for four of them.
        while (!sentToOne && ticks < 5) {
            logic.OnUpdate();
            ++ticks;
            now += 0.001;
            for (auto i = before; i < host.sent.size(); ++i)
                sentToOne |= host.sent[i].conn == 1 && host.sent[i].sub == Message::CMD_SERVER::SUB_S_UPDATE_FRAME;
        }
        ASSERT_TRUE(sentToOne) << "frame " << frame;
        // Empties the queue so that each round measures only its own requests, not a backlog from
        // earlier frames.
        Drain();
    }
    EXPECT_EQ(logic.GameState(), 1);
}

TEST_F(ServerLogicMainTest, OnCloseStopsEverything) {
    StartOnePlayer();
    FrameTick();
    logic.OnClose();
    EXPECT_EQ(logic.GameState(), -1);
    EXPECT_EQ(logic.FrameCount(), 0u);
    std::size_t before = host.sent.size();
    // A second is worth thirty slots, so a match still running would have sent a broadcast on this
    // tick.
    now += 1.0;
    logic.OnUpdate();
    Input(1, 3);  // no current frame any more: ignored, not a crash
    EXPECT_EQ(host.sent.size(), before);
}

TEST_F(ServerLogicMainTest, LocalConnectionIsServedAndGoneConnectionsAreSkipped) {
    host.local = true;
    logic.OnConnect({0, LanMsgType::Connect, {}, 0});  // the host's own seat, never in `connected`
    Connect(5);
    Option(0);
    // The messages are queued already and no disconnect notice follows, so the logic has to ask
    // the host when a message leaves, not just when it is queued.
    host.connected.erase(5);  // gone without its notice yet
    auto sent = Drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].conn, 0);
    EXPECT_EQ(sent[1].conn, 0) << "the status broadcast skips the connection that went away";
}

// ---- admission: silent connections, waiting players, the two-player start -------------------------

TEST_F(ServerLogicMainTest, SilentChairHoldersAreClosedAndTheWaitingPlayerGetsItsMatch) {
    Connect(1);
    Connect(2);  // both chairs taken by connections that never speak
    Connect(3);
    EXPECT_EQ(logic.ChairOf(3), -1);
    Receive(3, kGame, Message::CMD_CLIENT::SUB_C_GAME_READY);
    Option(3);
    Receive(3, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {3, 3});
    Input(3, 42);
    EXPECT_EQ(logic.QueuedCount(), 0u) << "without a chair its messages are not handled yet";
    // Four messages from connection 3 vouch for it once, and the two silent connections are not
    // vouched for at all.
    EXPECT_EQ(host.vouched, std::vector<int>{3});

    now += logic.Settings().greetSeconds - 0.01;
    logic.OnUpdate();
    EXPECT_TRUE(host.closed.empty()) << "a few seconds to speak";
    // The clock now stands 0.01 s past the limit, after the tick above stood 0.01 s short of it.
    // All three connected at the same moment, so it is having spoken that spares connection 3.
    now += 0.02;
    logic.OnUpdate();
    EXPECT_EQ(host.closed, (std::vector<int>{1, 2}));
    EXPECT_EQ(logic.ChairOf(3), 0) << "the player that waited takes the first chair";
    EXPECT_EQ(logic.GameState(), 1) << "its game option, sent while it waited, opened the game";
    auto sent = Drain();
    // A set, because what matters is that each request made while waiting was answered after
    // seating; the order and number of the messages are left open.
    std::set<uint16_t> subs;
    for (const auto& m : sent) {
        EXPECT_EQ(m.conn, 3);
        subs.insert(m.sub);
    }
    EXPECT_TRUE(subs.count(Message::CMD_SERVER::SUB_S_GAME_READY));
    EXPECT_TRUE(subs.count(Message::CMD_SERVER::SUB_S_GAME_CONFIG));
    EXPECT_TRUE(subs.count(Message::CMD_SERVER::SUB_S_PLAYERCHAIR));
    Disconnect(1);  // the notices of the closes arrive later and change nothing
    Disconnect(2);
    Input(3, 42);
    auto frames = FrameTick();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Frames[0].UserFrames[0].KeyStatus, 42);
}

TEST_F(ServerLogicMainTest, TimeLimitsApplyToStrangersAndSilentPlayersOnly) {
    HostSettings settings;
    settings.seatSilenceSeconds = 5;
    logic.SetSettings(settings);
    host.local = true;
    logic.OnConnect({0, LanMsgType::Connect, {}, 0});  // the host's own seat: trusted, never closed
    Connect(1);
    Connect(2);  // a spectator that never speaks
    Option(1);
    Drain();
    struct Step {
        double after;  // seconds since the start
        bool playerSpeaks;
        // Lists all closes up to this step, as FakeHost never clears its record.
        std::vector<int> closed;
    } steps[] = {
        {1.0, true, {}},
        {3.5, true, {2}},  // the silent stranger goes after greetSeconds
        {8.0, true, {2}},  // the player speaks often enough
        {13.5, false, {2, 1}},  // then stops for longer than a seat allows
    };
    const double start = now;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        // Half-second steps keep the player far inside its 5 seconds. It last speaks at 8.0, so by
        // 13.5 it has been silent for 5.5 seconds and is closed.
        while (now < start + step.after) {
            now += 0.5;
            if (step.playerSpeaks) Input(1, 1);
            logic.OnUpdate();
        }
        EXPECT_EQ(host.closed, step.closed);
    }
    // No Disconnect was delivered, so the chair was freed by the logic itself when it closed the
    // connection.
    EXPECT_EQ(logic.ChairOf(1), -1) << "the silent player lost its chair at once";
    EXPECT_EQ(logic.ChairOf(0), 0);
}

TEST_F(ServerLogicMainTest, AStrangerThatSpeaksWhenAChairIsFreeTakesIt) {
    Connect(1);
    Connect(2);
    Connect(3);
    Disconnect(2);
    // Connection 3 has not spoken yet, so the freed chair stays empty. A waiting player that had
    // already spoken, as in the silent chair holders' test, is seated without sending anything
    // more.
    EXPECT_EQ(logic.ChairOf(3), -1) << "seated at connect only";
    // Clears whatever the disconnect queued, so that the first message below is the answer to the
    // profile.
    Drain();
    Receive(3, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {9});
    EXPECT_EQ(logic.ChairOf(3), 1);
    auto sent = Drain();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].conn, 3);
    EXPECT_EQ(sent[0].sub, Message::CMD_SERVER::SUB_S_PLAYERCHAIR);
    EXPECT_EQ(sent[0].body, std::vector<uint8_t>{1});
}

TEST_F(ServerLogicMainTest, WithTwoPlayersTheMatchWaitsForBothChairs) {
    HostSettings settings;
    // Requiring two players ends the standing in for an absent one: chair 1 is no longer counted
    // as opened or ready, nor given a copy of chair 0's profile.
    settings.players = 2;
    logic.SetSettings(settings);
    Connect(1);
    Option(1);
    Receive(1, kGame, Message::CMD_CLIENT::SUB_C_GAME_READY);
    Receive(1, kGame, Message::CMD_CLIENT::SUB_C_PLAYERDATA, {1});
    EXPECT_EQ(logic.GameState(), 0) << "chair 1 does not count as opened";
    auto sent = Drain();
    std::vector<uint8_t> readyBody, playersBody;
    for (const auto& m : sent) {
        if (m.sub == Message::CMD_SERVER::SUB_S_GAME_READY) readyBody = m.body;
        if (m.sub == Message::CMD_SERVER::SUB_S_PLAYERDATA) playersBody = m.body;
    }
    // Chair 1 stays at 0 here, where the same request in a one-player match reports {1, 1}.
    EXPECT_EQ(readyBody, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(playersBody, (std::vector<uint8_t>{0, 1, 0, 1})) << "only chair 0's profile";
    Connect(2);
    Option(2);
    EXPECT_EQ(logic.GameState(), 1);
    EXPECT_EQ(logic.ChairOf(2), 1);
}

}  // namespace
}  // namespace TavoFrameSync::Server
