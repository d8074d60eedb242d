// LanClient: the game message layout on the way out, and dispatch through the handler table on the way in.
#include "framework/framesync/LanClient.h"

#include <chrono>

#include "framework/framesync/LanNetMgr.h"
#include "framework/message/IMessageDispatch.h"
#include "framework/message/MPInfo.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/net/lan/LanClient.h"
#include "platform/net/lan/LanReader.h"

namespace TavoFrameSync::Network {

using platform::net::LanMessage;
using platform::net::LanMsgType;

// Connects the transport client to the framework's handler table. Connect and disconnect notices
// go to the manager, data messages are unpacked by OnReceiveData into an MPInfo and dispatched,
// and SendData packs an MPInfo the other way. The handlers hold a bare this and are in place
// before Connect or ConnectLocal can be called, so that no early notice is missed; OnClose takes
// them out again.
LanClient::LanClient(LanNetMgr* mgr) : m_mgr(mgr), m_nc(std::make_shared<platform::net::LanClient>()) { RegisterHandlers(); }

void LanClient::Connect(const std::string& address, int port) { m_nc->Connect(address, port); }

void LanClient::ConnectLocal(platform::net::LanServer& localServer) { m_nc->ConnectLocal(localServer); }

LanClient::~LanClient() { OnClose(); }

void LanClient::RegisterHandlers() {
    m_nc->RegisterHandler(LanMsgType::Connect, [this](const LanMessage&) { m_mgr->OnClientConnect(); });
    m_nc->RegisterHandler(LanMsgType::Disconnect, [this](const LanMessage&) { m_mgr->OnClientDisconnect(); });
    m_nc->RegisterHandler(LanMsgType::Error, [](const LanMessage&) {});
    m_nc->RegisterHandler(LanNetMgr::DATAMSG, [this](const LanMessage& m) { OnReceiveData(m); });
}

bool LanClient::IsConnect() const { return m_nc->IsConnected(); }

void LanClient::OnReceiveData(const LanMessage& message) {
    platform::net::LanReader reader(message.payload);
    int32_t mainId = reader.ReadUInt16();
    int32_t subId = reader.ReadUInt16();
    uint32_t nTime = reader.ReadUInt32();
    uint32_t nIndex = reader.ReadUInt32();
    uint16_t length = reader.ReadUInt16();
    auto body = reader.ReadBytes(length);
    // One check covers all the reads above; nothing they gave leaves this method before it.
    if (!reader.Ok()) {
        TavoBasic::XDebug::LogWarning("LAN client: malformed message dropped", TavoBasic::LogHelper::Net);
        return;
    }
    auto received = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // Lives on the stack for this dispatch, so whoever wants the message later has to copy it.
    TavoBasic::Net::MPInfo info(std::vector<uint8_t>(body.begin(), body.end()), length, mainId, subId, nTime, nIndex, received);
    m_mgr->MessageDispatcher().MessageDispatch(&info, TavoBasic::Net::enSocketType::Game);
}

void LanClient::SendData(const TavoBasic::Net::MPInfo& info) {
    // The body length travels in 16 bits; a longer body cannot be described and is refused.
    int64_t size = info.dataSize;
    // The 14 header bytes count too, so the largest body is 65535 - 14 = 65521 bytes. The check
    // against data.size() keeps WriteBytes from reading past the vector.
    if (size < 0 || size > static_cast<int64_t>(info.data.size()) || size + 14 > 0xFFFF) {
        TavoBasic::XDebug::LogError("LAN client: message body does not fit the LAN message", TavoBasic::LogHelper::Net);
        return;
    }
    // Held until the send, because all callers build their message in the one _writer.
    std::lock_guard lock(m_WriterMutex);
    _writer.SeekZero();
    // Counts what follows the type: ids 2 + 2, nTime 4, nIndex 4, body length 2, then the body. A
    // body of 100 bytes gives 114.
    _writer.Write(static_cast<uint16_t>(size + 14));
    _writer.Write(LanNetMgr::DATAMSG);
    _writer.Write(static_cast<uint16_t>(info.mainId));
    _writer.Write(static_cast<uint16_t>(info.subId));
    _writer.Write(info.nTime);
    _writer.Write(info.nIndex);
    _writer.Write(static_cast<uint16_t>(size));
    _writer.WriteBytes(info.data.data(), static_cast<std::size_t>(size));
    m_nc->Send(platform::net::kLanChannelReliable, _writer.Bytes());
}

void LanClient::OnClose() {
    if (m_Closed) return;
    m_Closed = true;
    // The handlers go before the shutdown, so a disconnect notice it may cause does not reach the
    // manager.
    for (int16_t type : {LanMsgType::Connect, LanMsgType::Disconnect, LanMsgType::Error, LanNetMgr::DATAMSG}) {
        m_nc->UnregisterHandler(type);
    }
    m_nc->Shutdown();
}

}  // namespace TavoFrameSync::Network
