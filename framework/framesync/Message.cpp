// The hand-packed frame-sync bodies: game status, retransmit reply and players list.
#include "framework/framesync/Message.h"

namespace TavoFrameSync::Network {

namespace {
// Ends a hand-written ToData the way the automatic form does: 0 bytes when a write did not fit.
int64_t Finish(int64_t offset, bool overflow, int64_t& size) {
    size = overflow ? 0 : offset;
    return size;
}
}  // namespace

int64_t CMD_S_GameStatus::ToData(uint8_t* data, int64_t& size) {
    Reset(data, size > 0 ? size : 0);
    DataPacket(IsOffLine);
    for (int64_t score : FishScores) DataPacket(score);
    return Finish(_offset, m_Overflow, size);
}

int64_t CMD_S_GameStatus::FromData(const uint8_t* data, int64_t size) {
    Reset(data, size);
    DataPacketed(IsOffLine);
    for (int64_t& score : FishScores) DataPacketed(score);
    return _offset;
}

int64_t CMD_S_ReUpdateFrame::ToData(uint8_t* data, int64_t& size) {
    Reset(data, size > 0 ? size : 0);
    if (FrameCnt > Message::MaxFramePerPacket || Frames.size() < FrameCnt) {
        size = 0;
        return 0;
    }
    DataPacket(CurIndex);
    DataPacket(FrameCnt);
    for (uint16_t i = 0; i < FrameCnt; ++i) DataPacketAny(Frames[i]);
    return Finish(_offset, m_Overflow, size);
}

int64_t CMD_S_ReUpdateFrame::FromData(const uint8_t* data, int64_t size) {
    Reset(data, size);
    DataPacketed(CurIndex);
    DataPacketed(FrameCnt);
    Frames.clear();
    if (FrameCnt > Message::MaxFramePerPacket) return _offset;
    // Never more frames than the bytes hold; a short body shows up as a length mismatch instead.
    int64_t fit = (size - _offset) / 4;
    int64_t n = fit < FrameCnt ? (fit < 0 ? 0 : fit) : FrameCnt;
    Frames.resize(static_cast<std::size_t>(n));
    for (auto& frame : Frames) DataPacketedAny(frame);
    return _offset;
}

int64_t CMD_S_PlayersData::ToData(uint8_t* out, int64_t& size) {
    Reset(out, size > 0 ? size : 0);
    if (chairids.size() < count || data.size() < count) {
        size = 0;
        return 0;
    }
    DataPacket(roomowner);
    DataPacket(count);
    for (uint8_t i = 0; i < count; ++i) DataPacket(chairids[i]);
    // An empty profile writes nothing (the nested write would count as a failure).
    for (uint8_t i = 0; i < count; ++i)
        if (!data[i].data.empty()) DataPacketAny(data[i]);
    return Finish(_offset, m_Overflow, size);
}

int64_t CMD_S_PlayersData::FromData(const uint8_t* in, int64_t size) {
    Reset(in, size);
    DataPacketed(roomowner);
    DataPacketed(count);
    chairids.assign(count, 0);
    for (auto& id : chairids) DataPacketed(id);
    std::size_t profile = ProfileSize;
    if (profile == 0 && count > 0 && size > _offset) profile = static_cast<std::size_t>(size - _offset) / count;
    data.assign(count, CMD_DataShell{});
    for (auto& shell : data) {
        shell.data.assign(profile, 0);
        if (profile > 0) DataPacketedAny(shell);
    }
    return _offset;
}

}  // namespace TavoFrameSync::Network
