// SingleSession: connect, heartbeat, in-order delivery.
#include "framework/net/SingleSession.h"

#include "framework/net/GatewayMessage.h"
#include "framework/net/TChannel.h"
#include "framework/net/TimeHelper.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

SingleSession::SingleSession(enSocketType type, AService* service, IMessageDispatch* dispatch, float heartTime)
    : Session(type, service), HeartTime(heartTime), messageDispatch(dispatch) {
    _heartinfo.mainId = PlatformMessage::MDM_CS_Platform;
    _heartinfo.subId = PlatformMessage::SUB_CS_C_HeartLogic;
}

SingleSession::~SingleSession() {
    std::lock_guard lock(m_Mutex);
    CloseLocked();
}

bool SingleSession::IsConnect() {
    std::lock_guard lock(m_Mutex);
    return channel && channel->IsConnect();
}

void SingleSession::SetAddress(const IPEndPoint& endPoint) {
    std::lock_guard lock(m_Mutex);
    CloseLocked();
    address = endPoint;
}

void SingleSession::SetAddress(const std::string& text) { SetAddress(NetworkHelper::ToIPEndPoint(text)); }

void SingleSession::SetAddress(const std::string& host, int port) { SetAddress(NetworkHelper::ToIPEndPoint(host, port)); }

void SingleSession::GoConnect(std::function<void(int)> onresult) {
    std::lock_guard lock(m_Mutex);
    _onconnectcall = std::move(onresult);
    ConnectChannel();
}

void SingleSession::ConnectChannel() {
    CloseLocked();
    NewEpoch();
    if (!address.Valid()) {
        auto call = _onconnectcall;
        if (call) PostToMain([call] { call(MessageError::DataParser); });
        return;
    }
    channel = Service->ConnectChannel(address);
    int64_t id = channel->Id();
    std::weak_ptr<Session> weak = weak_from_this();
    channel->SetErrorCallback([weak, id](AChannel&, int e) {
        if (auto self = std::static_pointer_cast<SingleSession>(weak.lock())) self->OnChannelError(id, e);
    });
    channel->SetReadCallback([weak, id](MemoryStream& payload) {
        if (auto self = std::static_pointer_cast<SingleSession>(weak.lock())) self->OnChannelRead(id, payload);
    });
    channel->SetConnectCallback([weak, id](AChannel&, int re) {
        auto self = std::static_pointer_cast<SingleSession>(weak.lock());
        if (!self) return;
        std::function<void(int)> call;
        {
            std::lock_guard lock(self->m_Mutex);
            if (!self->channel || self->channel->Id() != id) return;
            call = self->_onconnectcall;
            // A failed connect leaves nothing to reuse; forget the channel so the next GoConnect starts clean.
            if (re != 0) self->CloseLocked();
        }
        if (call) self->PostToMain([call, re] { call(re); });
    });
    if (LongConnect()) heartTimer = Now() + HeartTime;
    heartTimer_rc = kNoReply;
    m_Receive.Reset();
    m_nIndexSend = 1;
    channel->Start();
}

void SingleSession::OnChannelError(int64_t channelId, int e) {
    std::lock_guard lock(m_Mutex);
    if (!channel || channel->Id() != channelId) return;
    if (LongConnect()) OnError(e);
    channel->ClearCallbacks();
    channel.reset();
}

void SingleSession::OnChannelRead(int64_t channelId, MemoryStream& payload) {
    std::lock_guard lock(m_Mutex);
    if (!channel || channel->Id() != channelId) return;
    try {
        auto info = messagePacker.DeserializeFrom(payload);
        if (!info) {
            XDebug::LogError(StringFormat("short packet:{0}", payload.Length()), LogHelper::Net);
            return;
        }
        m_Receive.Receive(info, [this](const MPInfoPtr& message) {
            if (message->mainId == PlatformMessage::MDM_CS_Platform && message->subId == PlatformMessage::SUB_CS_S_HeartLogic) {
                heartTimer_rc = kNoReply;
                XDebug::Log("heartget", LogHelper::Net);
                return;
            }
            PostDispatch(messageDispatch, message);
        });
    } catch (const std::exception& e) {
        XDebug::LogError(e.what(), LogHelper::Net);
    }
}

void SingleSession::Send(const MPInfoPtr& info) {
    std::lock_guard lock(m_Mutex);
    if (!channel || !channel->IsConnect()) return;
    if (!LongConnect()) connectTimer = Now() + 10;
    info->nIndex = m_nIndexSend++;
    try {
        channel->Send(messagePacker.SerializeTo(*info));
    } catch (const std::exception& e) {
        // Too large for one packet, or the channel went away: dropped like any send on a dead link.
        XDebug::LogError(e.what(), LogHelper::Net);
    }
}

void SingleSession::CloseLocked() {
    if (!channel) return;
    channel->ClearCallbacks();
    channel->Close();
    channel.reset();
}

void SingleSession::Close() {
    std::lock_guard lock(m_Mutex);
    CloseLocked();
}

void SingleSession::OnUpdate() {
    std::lock_guard lock(m_Mutex);
    if (!channel || !channel->IsConnect()) return;
    double now = Now();
    if (LongConnect()) {
        if (now > heartTimer_rc) {
            CloseLocked();
            heartTimer_rc = kNoReply;
            OnError(MessageError::HeartTimeOut);
        } else if (now > heartTimer) {
            heartTimer = now + HeartTime;
            XDebug::Log("heartsend", LogHelper::Net);
            _heartinfo.nTime = static_cast<uint32_t>(TimeHelper::Now(TimeHelper::S2T));
            _heartinfo.nIndex = 0;
            try {
                channel->Send(messagePacker.SerializeTo(_heartinfo));
            } catch (const std::exception& e) {
                XDebug::LogError(e.what(), LogHelper::Net);
            }
            heartTimer_rc = now + HeartTime;
        }
    } else if (now > connectTimer) {
        CloseLocked();
    }
}

}  // namespace TavoBasic::Net
