// The frame-sync message bodies: sizes, byte layouts and the hand-packed ones' limits.
#include <gtest/gtest.h>

#include "framework/framesync/Message.h"

namespace TavoFrameSync::Network {
namespace {

// Writes into a 20000-byte scratch buffer and trims it to the count ToData returns, so a refusal
// that returns 0 comes back as an empty vector. The room is well above the 6 + 4 * 2001 = 8010
// bytes of the largest body tried here, so a refusal there cannot come from lack of space.
template <class T>
std::vector<uint8_t> Pack(T& value) {
    std::vector<uint8_t> buffer(20000);
    int64_t size = static_cast<int64_t>(buffer.size());
    int64_t written = value.ToData(buffer.data(), size);
    buffer.resize(static_cast<std::size_t>(written));
    return buffer;
}

TEST(FrameSyncMessageTest, FixedBodiesHaveTheirSizes) {
    UserFrameData a;
    OneFrame b;
    CMD_C_UpdateFrame c;
    CMD_C_ReqRetransmit d;
    CMD_GF_GameOption e;
    CMD_S_GameConfig f;
    CMD_S_GameStatus g;
    CMD_S_ReadyState h;
    CMD_S_UpdateFrame i;
    CMD_S_PlayerChaire j;
    GameEndData k;
    // The size is what ToData really wrote, so padding inside a struct would not count.
    // CMD_S_UpdateFrame, for example, is a 4-byte index plus 4 frames of 4 bytes, which makes 20.
    struct Case {
        const char* name;
        std::size_t size, expected;
    } cases[] = {
        {"UserFrameData", Pack(a).size(), 2},       {"OneFrame", Pack(b).size(), 4},
        {"CMD_C_UpdateFrame", Pack(c).size(), 2},   {"CMD_C_ReqRetransmit", Pack(d).size(), 4},
        {"CMD_GF_GameOption", Pack(e).size(), 9},   {"CMD_S_GameConfig", Pack(f).size(), 5},
        {"CMD_S_GameStatus", Pack(g).size(), 17},   {"CMD_S_ReadyState", Pack(h).size(), 2},
        {"CMD_S_UpdateFrame", Pack(i).size(), 20},  {"CMD_S_PlayerChaire", Pack(j).size(), 1},
        {"GameEndData", Pack(k).size(), 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.size, c.expected);
    }
}

TEST(FrameSyncMessageTest, UpdateFrameLaysOutIndexThenFramesByChair) {
    CMD_S_UpdateFrame u;
    u.CurIndex = 0x01020304;
    u.Frames[0].UserFrames[0] = {};
    u.Frames[0].UserFrames[0].KeyStatus = 5;
    u.Frames[0].UserFrames[1].SkillStatus = 6;
    u.Frames[3].UserFrames[1].KeyStatus = 7;
    auto bytes = Pack(u);
    // Little-endian index first, then per frame two bytes (key, skill) for chair 0 and two for
    // chair 1. The key of frame 3, chair 1 therefore lands at 4 + 3 * 4 + 2 = 18.
    std::vector<uint8_t> expected{4, 3, 2, 1, 5, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0};
    EXPECT_EQ(bytes, expected);
    CMD_S_UpdateFrame back;
    EXPECT_EQ(back.FromData(bytes.data(), 20), 20);
    EXPECT_EQ(back.CurIndex, u.CurIndex);
    EXPECT_EQ(back.Frames, u.Frames);
}

TEST(FrameSyncMessageTest, GameStatusIsByteThenTwoScores) {
    CMD_S_GameStatus s;
    s.IsOffLine = 1;
    s.FishScores = {2, -1};
    std::vector<uint8_t> expected{1, 2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Pack(s), expected);
}

TEST(FrameSyncMessageTest, ReUpdateFrameRefusesMoreThanOneReplyHolds) {
    CMD_S_ReUpdateFrame r;
    r.CurIndex = 9;
    r.FrameCnt = 2;
    r.Frames.resize(2);
    r.Frames[1].UserFrames[0].KeyStatus = 3;
    auto bytes = Pack(r);
    // Four bytes of index, two of count, then four per frame: 6 + 2 * 4 = 14, with frame 1's first
    // key at offset 10.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0}));
    CMD_S_ReUpdateFrame back;
    EXPECT_EQ(back.FromData(bytes.data(), static_cast<int64_t>(bytes.size())), 14);
    EXPECT_EQ(back.Frames, r.Frames);

    r.FrameCnt = 2001;
    // The vector grows along with the count, so the limit of 2000 is the only reason left to
    // refuse.
    r.Frames.resize(2001);
    EXPECT_TRUE(Pack(r).empty());
    std::vector<uint8_t> tooMany{0, 0, 0, 0, 0xD1, 0x07};  // 2001
    tooMany.resize(6 + 4 * 2001);
    // Only the 6 header bytes are consumed. The two frames left in this object by the read above
    // must go as well, or a caller would take them for the reply.
    EXPECT_EQ(back.FromData(tooMany.data(), static_cast<int64_t>(tooMany.size())), 6);
    EXPECT_TRUE(back.Frames.empty());

    r.FrameCnt = 3;
    r.Frames.resize(2);
    EXPECT_TRUE(Pack(r).empty()) << "fewer frames than FrameCnt says";
    // The count claims 50 frames but only four bytes follow the header, which is enough for one.
    std::vector<uint8_t> shortBody{0, 0, 0, 0, 50, 0, 1, 2, 3, 4};
    back.FromData(shortBody.data(), static_cast<int64_t>(shortBody.size()));
    EXPECT_EQ(back.Frames.size(), 1u) << "never more frames than the bytes hold";
}

TEST(FrameSyncMessageTest, PlayersDataWritesOnlyCountEntries) {
    CMD_S_PlayersData p;
    p.count = 1;
    p.chairids = {1, 0};
    CMD_DataShell shell;
    shell.data = {7, 8, 9};
    p.data = {shell, shell};
    // The second chair id and shell are present but lie beyond count, so they stay out of the
    // bytes.
    EXPECT_EQ(Pack(p), (std::vector<uint8_t>{0, 1, 1, 7, 8, 9}));

    // The entries carry no length of their own: after the leading byte, the count and two chair
    // ids, the six bytes left come back as three for each chair.
    std::vector<uint8_t> two{0, 2, 0, 1, 1, 2, 3, 4, 5, 6};
    CMD_S_PlayersData back;
    EXPECT_EQ(back.FromData(two.data(), 10), 10);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(back.chairids, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(back.data[0].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(back.data[1].data, (std::vector<uint8_t>{4, 5, 6}));
}

}  // namespace
}  // namespace TavoFrameSync::Network
