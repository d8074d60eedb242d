// The frame-sync protocol: its constants, command ids and message bodies (packed by VPacketBase).
// Host, clients and tools include this one header, so the two ends cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/message/VPacketBase.h"
#include "platform/serial/Fields.h"

namespace TavoFrameSync::Network {

using TavoBasic::Net::VPacket;
using TavoBasic::Net::VPacketBase;

class Message {
public:
    static constexpr int MaxCurFrameCache = 4;
    static constexpr int MaxFramePerSecond = 20;
    static constexpr int MaxFramePerPacket = 2000;
    static constexpr int MaxSecond = 1200;
    static constexpr int MaxUserCnt = 2;
    static constexpr int LenCheckCode = 33;
    static constexpr uint16_t MDM_GF_FRAME = 100;
    static constexpr uint16_t SUB_GF_GAME_OPTION = 1;
    static constexpr uint16_t MDM_GF_GAME = 200;

    // Client -> host, under MDM_GF_GAME.
    struct CMD_CLIENT {
        static constexpr uint16_t SUB_C_GAME_READY = 0;
        static constexpr uint16_t SUB_C_UPDATE_FRAME = 1;
        static constexpr uint16_t SUB_C_REQUEST_RETRANSMIT = 2;
        static constexpr uint16_t SUB_C_PLAYERDATA = 3;
        static constexpr uint16_t SUB_C_GAME_END = 4;
    };
    // Host -> client, under MDM_GF_GAME.
    struct CMD_SERVER {
        static constexpr uint16_t SUB_S_GAME_CONFIG = 0;
        static constexpr uint16_t SUB_S_GAME_READY = 1;
        static constexpr uint16_t SUB_S_UPDATE_FRAME = 2;
        static constexpr uint16_t SUB_S_REUPDATE_FRMAE_BEGIN = 3;
        static constexpr uint16_t SUB_S_REUPDATE_FRMAE = 4;
        static constexpr uint16_t SUB_S_REUPDATE_FRMAE_END = 5;
        static constexpr uint16_t SUB_S_PLAYERDATA = 6;
        static constexpr uint16_t SUB_S_PLAYERCHAIR = 7;
        static constexpr uint16_t SUB_S_GAME_END = 8;
    };
};

// One player's input in one frame (2 bytes).
struct UserFrameData : VPacket<UserFrameData> {
    uint8_t KeyStatus = 0;
    uint8_t SkillStatus = 0;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(UserFrameData, KeyStatus), SALON_FIELD(UserFrameData, SkillStatus));
    }
    bool operator==(const UserFrameData& o) const { return KeyStatus == o.KeyStatus && SkillStatus == o.SkillStatus; }
};

// Both players' inputs, chair 0 then chair 1 (4 bytes).
struct OneFrame : VPacket<OneFrame> {
    std::array<UserFrameData, Message::MaxUserCnt> UserFrames{};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(OneFrame, UserFrames)); }
    bool operator==(const OneFrame& o) const { return UserFrames == o.UserFrames; }
};

struct CMD_C_UpdateFrame : VPacket<CMD_C_UpdateFrame> {
    UserFrameData Data;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_C_UpdateFrame, Data)); }
};

struct CMD_C_ReqRetransmit : VPacket<CMD_C_ReqRetransmit> {
    uint32_t FromIndex = 0;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_C_ReqRetransmit, FromIndex)); }
};

struct CMD_GF_GameOption : VPacket<CMD_GF_GameOption> {
    uint8_t cbAllowLookon = 0;
    uint32_t dwFrameVersion = 0;
    uint32_t dwClientVersion = 0;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(CMD_GF_GameOption, cbAllowLookon), SALON_FIELD(CMD_GF_GameOption, dwFrameVersion),
                                   SALON_FIELD(CMD_GF_GameOption, dwClientVersion));
    }
};

struct CMD_S_GameConfig : VPacket<CMD_S_GameConfig> {
    int32_t RndSeed = 0;
    uint8_t FramePerSecond = 0;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(CMD_S_GameConfig, RndSeed), SALON_FIELD(CMD_S_GameConfig, FramePerSecond));
    }
};

// Packed by hand (17 bytes).
struct CMD_S_GameStatus : VPacketBase {
    uint8_t IsOffLine = 0;
    std::array<int64_t, Message::MaxUserCnt> FishScores{};
    int64_t ToData(uint8_t* data, int64_t& size) override;
    int64_t FromData(const uint8_t* data, int64_t size) override;
};

struct CMD_S_ReadyState : VPacket<CMD_S_ReadyState> {
    std::array<uint8_t, Message::MaxUserCnt> State{};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_S_ReadyState, State)); }
};

// The newest frames, newest first (20 bytes).
struct CMD_S_UpdateFrame : VPacket<CMD_S_UpdateFrame> {
    uint32_t CurIndex = 0;
    std::array<OneFrame, Message::MaxCurFrameCache> Frames{};
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(CMD_S_UpdateFrame, CurIndex), SALON_FIELD(CMD_S_UpdateFrame, Frames));
    }
};

// A run of past frames, oldest first: 6 + 4 x FrameCnt bytes, packed by hand. A FrameCnt above
// MaxFramePerPacket packs to nothing and unpacks only the first 6 bytes.
struct CMD_S_ReUpdateFrame : VPacketBase {
    uint32_t CurIndex = 0;
    uint16_t FrameCnt = 0;
    std::vector<OneFrame> Frames;
    int64_t ToData(uint8_t* data, int64_t& size) override;
    int64_t FromData(const uint8_t* data, int64_t size) override;
};

struct CMD_S_PlayerChaire : VPacket<CMD_S_PlayerChaire> {
    uint8_t playerchair = 0;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_S_PlayerChaire, playerchair)); }
};

// A player's profile: raw bytes, no length on the wire (both ends agree on the size). Reading fills
// as many bytes as `data` already holds.
struct CMD_DataShell : VPacket<CMD_DataShell> {
    std::vector<uint8_t> data;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_DataShell, data)); }
};

// Packed by hand: roomowner, count, count chair ids, count profiles.
struct CMD_S_PlayersData : VPacketBase {
    uint8_t roomowner = 0;
    uint8_t count = 0;
    std::vector<uint8_t> chairids;
    std::vector<CMD_DataShell> data;
    // Profile size used when unpacking; 0 shares the bytes after the chair ids equally.
    std::size_t ProfileSize = 0;
    int64_t ToData(uint8_t* data, int64_t& size) override;
    int64_t FromData(const uint8_t* data, int64_t size) override;
};

struct GameEndData : VPacket<GameEndData> {
    std::array<uint8_t, Message::LenCheckCode> CheckCode{};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(GameEndData, CheckCode)); }
};

}  // namespace TavoFrameSync::Network
