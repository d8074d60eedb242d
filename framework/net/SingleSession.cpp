// SingleSession: connect, heartbeat, in-order delivery.
#include "framework/net/SingleSession.h"

#include "framework/net/GatewayMessage.h"
#include "framework/net/TimeHelper.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

// Runs one channel at a time towards a stored address: GoConnect builds it, wires its callbacks
// and starts it. Outgoing messages are numbered and framed under the send lock; received payloads
// go through the sequence receiver into a batch that is posted once per receive. OnUpdate must be
// called regularly, since it drives heartbeats and timeouts and closes idle short connections.
// Callbacks carry the id of their channel, so a late one from a replaced channel is ignored.
SingleSession::SingleSession(enSocketType type, AService* service, IMessageDispatch* dispatch, float heartTime)
    : Session(type, service), HeartTime(heartTime), messageDispatch(dispatch) {
    _heartinfo.mainId = PlatformMessage::MDM_CS_Platform;
    _heartinfo.subId = PlatformMessage::SUB_CS_C_HeartLogic;
}

SingleSession::~SingleSession() {
    std::lock_guard lock(m_Mutex);
    CloseLocked();
}

// The send lock is enough to read the channel, as writers hold it too, so this does not wait for a
// connect or an update in progress.
bool SingleSession::IsConnect() {
    std::lock_guard lock(m_SendLock);
    return channel && channel->IsConnect();
}

// Nothing reconnects here; the new address is used by the next GoConnect.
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

// Expects m_Mutex to be held. Callbacks and receive state must be in place before Start, because
// results may arrive on another thread from then on.
void SingleSession::ConnectChannel() {
    CloseLocked();
    NewEpoch();
    if (!address.Valid()) {
        auto call = _onconnectcall;
        // The failure is posted rather than called, so the caller's handler does not run under
        // m_Mutex.
        if (call) PostToMain([call] { call(MessageError::DataParser); });
        return;
    }
    auto made = Service->ConnectChannel(address);
    int64_t id = made->Id();
    {
        // The channel and its numbering change together, so no message can go out on the new
        // channel with a number from the old one.
        std::lock_guard send(m_SendLock);
        channel = made;
        m_nIndexSend = 1;
    }
    // A weak pointer keeps the channel's callbacks from keeping the session alive.
    std::weak_ptr<Session> weak = weak_from_this();
    channel->SetErrorCallback([weak, id](AChannel&, int e) {
        if (auto self = std::static_pointer_cast<SingleSession>(weak.lock())) self->OnChannelError(id, e);
    });
    channel->SetReadBatchCallback([weak, id](AChannel&, const PayloadRef* payloads, size_t count, ByteVector& storage) {
        if (auto self = std::static_pointer_cast<SingleSession>(weak.lock())) self->OnChannelRead(id, payloads, count, storage);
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
    {
        // Order tracking restarts and payloads batched from the previous connection are dropped
        // before the new id is admitted.
        std::lock_guard recv(m_RecvMutex);
        m_Receive.Reset();
        DropBatch();
        m_RecvChannel = id;
    }
    made->Start();
}

// A short connection just loses its channel; a long one also reports the error.
void SingleSession::OnChannelError(int64_t channelId, int e) {
    std::lock_guard lock(m_Mutex);
    if (!channel || channel->Id() != channelId) return;
    if (LongConnect()) OnError(e);
    channel->ClearCallbacks();
    {
        std::lock_guard send(m_SendLock);
        channel.reset();
    }
    std::lock_guard recv(m_RecvMutex);
    m_RecvChannel = 0;
}

void SingleSession::OnChannelRead(int64_t channelId, const PayloadRef* payloads, size_t count, ByteVector& storage) {
    std::lock_guard recv(m_RecvMutex);
    // Zero or another id means the session has closed or replaced that channel, so its payloads
    // are discarded.
    if (m_RecvChannel != channelId) return;
    const auto received = static_cast<uint64_t>(TimeHelper::Now(TimeHelper::S2T));
    auto isHeartbeat = [](int32_t mainId, int32_t subId) {
        return mainId == PlatformMessage::MDM_CS_Platform && subId == PlatformMessage::SUB_CS_S_HeartLogic;
    };
    auto heartbeat = [this] {
        heartTimer_rc = kNoReply;
        XDebug::Log("heartget", LogHelper::Net);
    };
    for (size_t i = 0; i < count; ++i) {
        const PayloadRef& payload = payloads[i];
        MessagePacker::Header header;
        if (!MessagePacker::ReadHeader(payload.data, payload.size, header)) {
            XDebug::LogError(StringFormat("short packet:{0}", payload.size), LogHelper::Net);
            continue;
        }
        try {
            // Heartbeats pass through the receiver as well, since they carry an index too. The
            // three callables deliver straight from the received bytes, make a packet that can be
            // kept, and deliver a kept one.
            m_Receive.Receive(
                header.nIndex, payload.size - MessagePacker::kHeaderSize,
                [&] {
                    if (isHeartbeat(header.mainId, header.subId))
                        heartbeat();
                    else
                        OpenBatch(messageDispatch, storage).AddPayload(payload.data, payload.size, received);
                },
                [&] { return MessagePacker::Deserialize(payload.data, payload.size, received); },
                [&](const MPInfoPtr& held) {
                    if (isHeartbeat(held->mainId, held->subId))
                        heartbeat();
                    else
                        OpenBatch(messageDispatch, storage).Add(*held);
                });
        } catch (const std::exception& e) {
            // Caught per payload, so one bad packet does not cost the rest of the batch.
            XDebug::LogError(e.what(), LogHelper::Net);
        }
    }
    PostBatch();
}

void SingleSession::Send(const MPInfoPtr& info) {
    if (!info) return;
    std::lock_guard lock(m_SendLock);
    MessagePacker::Header header{info->mainId, info->subId, info->nTime, 0};
    const size_t size = info->dataSize > 0 ? static_cast<size_t>(info->dataSize) : 0;
    // The caller's nIndex stays untouched when nothing is connected.
    if (SendLocked(header, info->data.data(), size)) info->nIndex = header.nIndex;
}

void SingleSession::Send(const OutMessage& message) {
    std::lock_guard lock(m_SendLock);
    MessagePacker::Header header{message.mainId, message.subId, message.nTime, 0};
    SendLocked(header, message.data, message.dataSize);
}

bool SingleSession::SendLocked(MessagePacker::Header& header, const uint8_t* body, size_t size) {
    if (!channel || !channel->IsConnect()) return false;
    // Each send moves the idle deadline: sends at 100 and 105 set it to 110, then 115.
    if (!LongConnect()) connectTimer = Now() + 10;
    header.nIndex = m_nIndexSend++;
    uint8_t head[MessagePacker::kHeaderSize];
    MessagePacker::WriteHeader(header, head);
    try {
        channel->Send(head, sizeof(head), body, size);
    } catch (const std::exception& e) {
        // Too large for one packet, or the channel went away: dropped like any send on a dead link.
        XDebug::LogError(e.what(), LogHelper::Net);
    }
    return true;
}

// Expects m_Mutex to be held. Callbacks are cleared before Close so that closing does not call
// back into the session.
void SingleSession::CloseLocked() {
    if (!channel) return;
    channel->ClearCallbacks();
    channel->Close();
    {
        std::lock_guard send(m_SendLock);
        channel.reset();
    }
    std::lock_guard recv(m_RecvMutex);
    m_RecvChannel = 0;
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
        // Tested before the next heartbeat is due, because both deadlines are set to the same
        // time. With HeartTime 5, a beat at 105.1 sets both to 110.1; without a reply, an update
        // at 110.2 closes the channel instead of sending again and extending the deadline.
        if (now > heartTimer_rc) {
            CloseLocked();
            heartTimer_rc = kNoReply;
            OnError(MessageError::HeartTimeOut);
        } else if (now > heartTimer) {
            heartTimer = now + HeartTime;
            XDebug::Log("heartsend", LogHelper::Net);
            _heartinfo.nTime = static_cast<uint32_t>(TimeHelper::Now(TimeHelper::S2T));
            // Heartbeats bypass SendLocked and go out with index 0, using up no message number.
            _heartinfo.nIndex = 0;
            // The deadline before the heartbeat: the reply is taken on another thread and may come back
            // before this one gets past the send.
            heartTimer_rc = now + HeartTime;
            try {
                channel->Send(messagePacker.SerializeTo(_heartinfo));
            } catch (const std::exception& e) {
                XDebug::LogError(e.what(), LogHelper::Net);
            }
        }
    } else {
        double deadline;
        {
            std::lock_guard send(m_SendLock);
            // Copied so the lock is released before CloseLocked, which takes the same
            // non-recursive lock.
            deadline = connectTimer;
        }
        if (now > deadline) CloseLocked();
    }
}

}  // namespace TavoBasic::Net
