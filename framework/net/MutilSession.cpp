// MutilSession. Sections: connections and statistics; address and connect; receiving and the gateway
// handshake; sending and ordering; upkeep and closing.
#include "framework/net/MutilSession.h"

#include <algorithm>

#include "framework/net/TimeHelper.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

namespace {
// Runs one logical session over several gateway connections, sending a message on up to
// curMaxCount of them under one index. GoConnect opens the channels and the bind handshake
// registers them; the first registration moves the session to CState::Connect and flushes what
// Send had queued. OnReadBatch passes data messages through m_Receive into a DeliveryBatch and
// control messages to HandleControl, while OnUpdate drives heartbeats, timeouts and reconnects.
// m_Mutex guards connections and sending, m_RecvMutex the receive state and live channel ids;
// where both are needed, m_Mutex is taken first.
int64_t NowMs() { return TimeHelper::Now(TimeHelper::MS2T); }
}  // namespace

// ---- connections and statistics ----

void MutilSession::NetSpeed::Begin() { start = NowMs(); }

// delayArr is a ring of the last ten delays. Its slots fill from 0, so the first curCount entries
// are the valid ones: samples of 30 and 50 ms give (30 + 50) / 2 = 40, and an eleventh sample
// overwrites slot 0.
void MutilSession::NetSpeed::End() {
    delayArr[curIndex] = NowMs() - start;
    curIndex = (curIndex + 1) % 10;
    if (curCount < 10) ++curCount;
    int64_t sum = 0;
    for (int i = 0; i < curCount; ++i) sum += delayArr[i];
    delay = sum / curCount;
}

void MutilSession::NetSpeed::Reset() {
    // The largest value makes an unmeasured connection sort behind measured ones that are
    // otherwise equal.
    delay = std::numeric_limits<int64_t>::max();
    delayArr.fill(0);
    curCount = 0;
    curIndex = 0;
    start = 0;
}

// Tears down the channel but leaves connectDic, the live list and the session state alone.
// CloseConnect, CloseLocked and SetAddress look after those themselves.
void MutilSession::Connect::Close(int e) {
    if (channel) {
        // The callbacks go first, so that closing the channel does not report back into the
        // session.
        channel->ClearCallbacks();
        channel->Close();
        channel.reset();
    }
    registered = false;
    infoQueue.clear();
    if (e != MessageError::RemoteShut && e != MessageError::DataParser && e != MessageError::ClientClose)
        ++netLost.allCloseCount;
    reconnectTimer = ms->Now() + C_ReconnectTime;
}

void MutilSession::Connect::OnUpdate() {
    double now = ms->Now();
    if (channel) {
        // A heartbeat's reply deadline and the next heartbeat fall at the same time, and the
        // deadline is tested first. With HeartTime 5, one sent at 100 sets both to 105; a reply
        // puts heartTimer_rc back to kNoReply, otherwise the first update after 105 closes the
        // connection instead of sending again.
        if (ms->LongConnect() && registered && ms->mState == CState::Connect) {
            if (now > heartTimer_rc) {
                heartTimer_rc = kNoReply;
                ms->CloseConnect(*this, MessageError::HeartTimeOut);
            } else if (now > heart) {
                ms->_gatewHeartinfo.nTime = static_cast<uint32_t>(TimeHelper::Now(TimeHelper::S2T));
                ++netLost.allSendCount;
                netSpeed.Begin();
                heart = now + ms->HeartTime;
                heartTimer_rc = now + ms->HeartTime;
                ms->SendRaw(*this, ms->_gatewHeartinfo);
            }
        } else if (now > connectTimer) {
            // Applies while registering, once the session has left CState::Connect, and on
            // sessions without heartbeats, where SendOn pushes connectTimer forward with each
            // message.
            ms->CloseConnect(*this, MessageError::TimeOut);
        }
    } else if (ms->LongConnect() && ms->mState == CState::Connect) {
        if (now > reconnectTimer) {
            // CreatChannel needs the shared pointer and this object knows only its own address, so
            // its entry in the list is looked up.
            for (auto& c : ms->connects)
                if (c.get() == this) {
                    ms->CreatChannel(c);
                    break;
                }
        }
    }
}

MutilSession::MutilSession(enSocketType type, AService* service, IMessageDispatch* dispatch, float heartTime)
    : Session(type, service), HeartTime(heartTime), messageDispatch(dispatch) {
    // The fixed parts of the heartbeat are set once; Connect::OnUpdate fills in nTime before each
    // send.
    _gatewHeartinfo.mainId = GatewayMessage::MDM_GW_GatewayServer;
    _gatewHeartinfo.subId = GatewayMessage::SUB_GW_C_HeartGateway2;
    _gatewHeartinfo.nIndex = GatewayMessage::SUB_GW_C_HeartGateway2;
    _checkHeartInfo.mainId = GatewayMessage::MDM_KN_COMMAND;
    _checkHeartInfo.subId = GatewayMessage::SUB_KN_DETECT_SOCKET;
}

// The channel callbacks hold only a weak_ptr, so they cannot revive a session that has reached
// this point.
MutilSession::~MutilSession() {
    std::lock_guard lock(m_Mutex);
    CloseLocked();
}

CState MutilSession::State() const {
    std::lock_guard lock(m_Mutex);
    return mState;
}

bool MutilSession::IsConnect() { return State() == CState::Connect; }

std::vector<std::pair<uint16_t, bool>> MutilSession::GetConnects() const {
    std::lock_guard lock(m_Mutex);
    std::vector<std::pair<uint16_t, bool>> list;
    for (auto& c : connects) list.emplace_back(c->id, c->registered);
    return list;
}

ClientConnectKey MutilSession::Key() const {
    std::lock_guard lock(m_Mutex);
    return m_nKeyRegister;
}

// The caller holds m_Mutex. Null means the channel was closed or replaced, and a late callback
// carrying its id is then ignored.
MutilSession::ConnectPtr MutilSession::FindByChannel(int64_t channelId) const {
    auto found = connectDic.find(channelId);
    return found == connectDic.end() ? nullptr : found->second;
}

// ---- address and connect ----

void MutilSession::SetAddress(const AddressInfo& info) {
    std::lock_guard lock(m_Mutex);
    connectDic.clear();
    ClearLive();
    // A message cannot use more connections than there are addresses: 3 addresses with a sendCount
    // of 5 give 3.
    curMaxCount = std::min(static_cast<int>(info.address.size()), info.sendCount);
    for (size_t i = 0; i < info.address.size(); ++i) {
        ConnectPtr c;
        // Connect objects are reused by position; a longer list adds new ones here and a shorter
        // one is trimmed below.
        if (i < connects.size()) {
            c = connects[i];
            if (c->IsConnect()) c->Close(MessageError::ClientClose);
        } else {
            c = std::make_shared<Connect>(this);
            connects.push_back(c);
        }
        c->id = info.address[i].nID;
        c->address = NetworkHelper::ToIPEndPoint(info.address[i].strAddress, info.address[i].nPort);
        c->netLost = NetLost{};
        c->netSpeed.Reset();
    }
    while (connects.size() > info.address.size()) {
        if (connects.back()->IsConnect()) connects.back()->Close(MessageError::ClientClose);
        connects.pop_back();
    }
    // The list holds raw pointers, some of which may refer to connections just removed.
    sendRecordList.clear();
}

void MutilSession::ResetData() {
    // With a new epoch, DeliveryBatch::Run drops messages of the previous connection that are
    // already queued for dispatch.
    NewEpoch();
    {
        std::lock_guard recv(m_RecvMutex);
        m_Receive.Reset();
        DropBatch();
    }
    // Numbering restarts together with the key, the index counts and the queue, so nothing left
    // from the earlier connection is matched against the new indexes.
    m_nIndexSend = 1;
    m_nKeyRegister.nIDSocketGateway3 = 0;
    m_nKeyRegister.nIDSocketClient = 0;
    m_nKeyRegister.nIDGateway3 = 0;
    indexCount.clear();
    infoQueue.clear();
}

void MutilSession::GoConnect(std::function<void(int)> onresult) {
    std::lock_guard lock(m_Mutex);
    _onconnectcall = std::move(onresult);
    // Has to come before the channels are created: their handshakes fill in the key and their
    // messages enter m_Receive, both of which this clears.
    ResetData();
    mState = CState::Connecting;
    for (auto& c : connects)
        if (!c->IsConnect()) CreatChannel(c);
}

void MutilSession::CreatChannel(const ConnectPtr& c) {
    // Pushing the timer back keeps OnUpdate from retrying an unusable address on every call.
    if (!c->address.Valid()) {
        c->reconnectTimer = Now() + C_ReconnectTime;
        return;
    }
    auto channel = Service->ConnectChannel(c->address);
    int64_t id = channel->Id();
    // The callbacks carry a weak reference and the channel id, not the Connect, so a channel that
    // outlives its session or has been replaced finds nothing to act on.
    std::weak_ptr<Session> weak = weak_from_this();
    channel->SetErrorCallback([weak, id](AChannel&, int e) {
        if (auto self = std::static_pointer_cast<MutilSession>(weak.lock())) self->OnChannelError(id, e);
    });
    channel->SetReadBatchCallback([weak, id](AChannel&, const PayloadRef* payloads, size_t count, ByteVector& storage) {
        if (auto self = std::static_pointer_cast<MutilSession>(weak.lock())) self->OnReadBatch(id, payloads, count, storage);
    });
    c->channel = channel;
    c->registered = false;
    connectDic[id] = c;
    AddLive(id);
    // The first delay sample covers connecting and the bind reply; OnRegister ends it.
    c->netSpeed.Begin();
    double now = Now();
    c->heart = now + HeartTime;
    c->heartTimer_rc = kNoReply;
    c->connectTimer = now + C_RegisterTime;
    // Started last, so that an early callback already finds the id in connectDic and in the live
    // list.
    channel->Start();
}

// ---- receiving and the gateway handshake ----

void MutilSession::OnChannelError(int64_t channelId, int e) {
    std::lock_guard lock(m_Mutex);
    auto c = FindByChannel(channelId);
    if (!c) return;
    CloseConnect(*c, e);
}

// m_LiveChannels repeats the ids of connectDic under the receive lock, which lets OnReadBatch
// check a channel without waiting for m_Mutex.
void MutilSession::AddLive(int64_t channelId) {
    std::lock_guard recv(m_RecvMutex);
    m_LiveChannels.push_back(channelId);
}

void MutilSession::RemoveLive(int64_t channelId) {
    std::lock_guard recv(m_RecvMutex);
    std::erase(m_LiveChannels, channelId);
}

void MutilSession::ClearLive() {
    std::lock_guard recv(m_RecvMutex);
    m_LiveChannels.clear();
}

void MutilSession::OnReadBatch(int64_t channelId, const PayloadRef* payloads, size_t count, ByteVector& receive) {
    // A control message hands what came before it to the main thread before it is handled; the payloads
    // after it must then not lie in a buffer that went along, so such a receive keeps its buffer.
    bool control = false;
    for (size_t i = 0; i < count && !control; ++i) {
        MessagePacker::Header header;
        control = MessagePacker::ReadHeader(payloads[i].data, payloads[i].size, header) &&
                  (header.mainId == GatewayMessage::MDM_GW_GatewayServer || header.mainId == GatewayMessage::MDM_KN_COMMAND);
    }
    // Stays empty, which leaves a batch nothing to adopt, so AddPayload copies the payloads out of
    // the receive buffer.
    ByteVector kept;
    ByteVector& storage = control ? kept : receive;
    std::unique_lock recv(m_RecvMutex);
    const auto received = static_cast<uint64_t>(TimeHelper::Now(TimeHelper::S2T));
    for (size_t i = 0; i < count; ++i) {
        const PayloadRef& payload = payloads[i];
        // Tested again for each payload, because a control message handled without this lock may
        // have closed the channel midway.
        if (std::find(m_LiveChannels.begin(), m_LiveChannels.end(), channelId) == m_LiveChannels.end()) {
            XDebug::LogError("OnReadCallback No Connect:" + std::to_string(channelId), LogHelper::Net);
            continue;
        }
        MessagePacker::Header header;
        if (!MessagePacker::ReadHeader(payload.data, payload.size, header)) {
            XDebug::LogError(StringFormat("short packet:{0}", payload.size), LogHelper::Net);
            continue;
        }
        if (header.mainId == GatewayMessage::MDM_GW_GatewayServer || header.mainId == GatewayMessage::MDM_KN_COMMAND) {
            // What was delivered before it goes first; the handshake then runs without the receive lock
            // (it takes m_Mutex, which comes first).
            PostBatch();
            recv.unlock();
            HandleControl(channelId, payload, received);
            recv.lock();
            continue;
        }
        try {
            // The first callback adds the payload straight from its bytes, the second makes a copy
            // that can outlive this receive, and the third adds such a held message once it is
            // delivered.
            m_Receive.Receive(
                header.nIndex, payload.size - MessagePacker::kHeaderSize,
                [&] { OpenBatch(messageDispatch, storage).AddPayload(payload.data, payload.size, received); },
                [&] { return MessagePacker::Deserialize(payload.data, payload.size, received); },
                [&](const MPInfoPtr& held) { OpenBatch(messageDispatch, storage).Add(*held); });
        } catch (const std::exception& e) {
            // A failure costs this payload alone; the loop goes on with the next.
            XDebug::LogError(e.what(), LogHelper::Net);
        }
    }
    // Posted while the receive lock is still held, so that a receive on another channel cannot get
    // in between filling and posting.
    PostBatch();
}

void MutilSession::HandleControl(int64_t channelId, const PayloadRef& payload, uint64_t received) {
    std::lock_guard lock(m_Mutex);
    // The channel may have closed after the receive lock was released and before m_Mutex was
    // taken.
    auto c = FindByChannel(channelId);
    if (!c) {
        XDebug::LogError("OnReadCallback No Connect:" + std::to_string(channelId), LogHelper::Net);
        return;
    }
    try {
        // Not null here, as OnReadBatch has already read a full header from this payload.
        auto info = MessagePacker::Deserialize(payload.data, payload.size, received);
        if (info->mainId == GatewayMessage::MDM_GW_GatewayServer)
            HandleGateway(c, info);
        else if (info->subId == GatewayMessage::SUB_KN_DETECT_SOCKET && c->channel && c->registered)
            SendRaw(*c, _checkHeartInfo);
    } catch (const std::exception& e) {
        XDebug::LogError(e.what(), LogHelper::Net);
    }
}

void MutilSession::HandleGateway(const ConnectPtr& c, const MPInfoPtr& info) {
    const std::string kind = SocketTypeName(ScocketType);
    switch (info->subId) {
        case GatewayMessage::SUB_GW_S_ResultBind3: {
            auto body = Packet::Deserialize<CMD_GW_S_ResultBind3>(&info->data, info->dataSize);
            if (body->eError != GatewayErrorType_Success) {
                XDebug::LogError(StringFormat("OnSUB_GW_S_ResultBind3:{0},{1},{2}", kind, c->id,
                                              GatewayErrorTypeName(body->eError)),
                                 LogHelper::Net);
                CloseConnect(*c, MessageError::RemoteShut);
                return;
            }
            // The first successful bind supplies the socket ids for the session. Later connections
            // register with that same pair and differ only in nIDGateway3.
            if (m_nKeyRegister.nIDSocketGateway3 == 0) {
                m_nKeyRegister.nIDSocketGateway3 = body->nIDSocketGateway3;
                m_nKeyRegister.nIDSocketClient = body->nIDSocketClient;
                XDebug::Log(StringFormat("m_nKeyRegister:{0},{1},{2}", m_nKeyRegister.nIDSocketGateway3,
                                         m_nKeyRegister.nIDSocketClient, m_nKeyRegister.nIDGateway3),
                            LogHelper::Net);
            }
            m_nKeyRegister.nIDGateway3 = c->id;
            CMD_GW_C_Register2 reg;
            reg.nKey = m_nKeyRegister;
            auto bytes = reg.ByteArray();
            // A null result from ByteArray is sent as an empty body of size 0.
            MPInfo msg(bytes ? *bytes : std::vector<uint8_t>(), bytes ? static_cast<int64_t>(bytes->size()) : 0,
                       GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_C_Register2,
                       static_cast<uint32_t>(TimeHelper::Now(TimeHelper::S2T)), GatewayMessage::SUB_GW_C_Register2, 0);
            SendRaw(*c, msg);
            // The connection counts as registered as soon as the request is sent. A refusal comes
            // later, as SUB_GW_S_ResultRegister2 or SUB_GW_S_ResultRegister3, and closes it then.
            OnRegister(c);
            return;
        }
        case GatewayMessage::SUB_GW_S_ResultRegister3: {
            auto body = Packet::Deserialize<CMD_GW_S_ResultRegister3>(&info->data, info->dataSize);
            if (body->eResult != GatewayErrorType_Success) {
                XDebug::LogError(StringFormat("OnSUB_GW_S_ResultRegister3:{0},{1},{2}", kind, c->id,
                                              GatewayErrorTypeName(body->eResult)),
                                 LogHelper::Net);
                CloseConnect(*c, MessageError::GatewayClose_RegisterFail3);
            }
            return;
        }
        case GatewayMessage::SUB_GW_S_ResultRegister2: {
            auto body = Packet::Deserialize<CMD_GW_S_ResultRegister2>(&info->data, info->dataSize);
            if (body->eResult != GatewayErrorType_Success) {
                if (body->eResult == GatewayErrorType_IPUnsame) XDebug::LogError("串流到其他玩家的通信通道上了!", LogHelper::Net);
                CloseAll(MessageError::GatewayClose_RegisterFail2);
            }
            return;
        }
        case GatewayMessage::SUB_GW_S_ResultBind2: {
            auto body = Packet::Deserialize<CMD_GW_S_ResultBind2>(&info->data, info->dataSize);
            if (body->eError != GatewayErrorType_Success) {
                XDebug::LogError(StringFormat("OnSUB_GW_S_ResultBind2:{0},{1},{2}", kind, c->id,
                                              GatewayErrorTypeName(body->eError)),
                                 LogHelper::Net);
                CloseAll(MessageError::RemoteShut);
            }
            return;
        }
        case GatewayMessage::SUB_GW_S_CloseConnect3: {
            auto body = Packet::Deserialize<CMD_GW_S_CloseConnect3>(&info->data, info->dataSize);
            // Reason 1 becomes 300003, and an unknown reason such as 7 becomes 300005.
            int code = CloseReasonCode(body->eReason);
            XDebug::LogError(StringFormat("OnSUB_GW_S_CloseConnect3:{0},{1},{2}", kind, c->id, code), LogHelper::Net);
            CloseConnect(*c, code);
            return;
        }
        case GatewayMessage::SUB_GW_S_CloseConnect2: {
            auto body = Packet::Deserialize<CMD_GW_S_CloseConnect2>(&info->data, info->dataSize);
            GoRemoteShut(*c, CloseReasonCode(body->eReason));
            return;
        }
        case GatewayMessage::SUB_GW_S_HeartGateway2:
            // Ends the sample begun when the heartbeat was sent; the next line then lifts the
            // reply deadline.
            c->netSpeed.End();
            c->heartTimer_rc = kNoReply;
            return;
        default:
            XDebug::Log(StringFormat("gateway message not handled:{0}", info->subId), LogHelper::Net);
            return;
    }
}

void MutilSession::OnRegister(const ConnectPtr& c) {
    c->netSpeed.End();
    // Set before OnRegisterFun, whose flush sends only on registered connections and would
    // otherwise put the messages into this connection's own queue.
    c->registered = true;
    OnRegisterFun();
    // OnRegisterFun may have sent some of these already (through the normal path); SendMessageFun skips
    // whatever reached its count.
    std::deque<MPInfoPtr> queued;
    // Swapped out first, so the loop walks a list that sending cannot change.
    queued.swap(c->infoQueue);
    for (auto& info : queued)
        if (c->channel) SendMessageFun(*c, info);
}

void MutilSession::OnRegisterFun() {
    // Later registrations, such as a reconnect, return here; the session queue and the connect
    // result belong to the first one.
    if (mState != CState::Connecting) return;
    mState = CState::Connect;
    std::deque<MPInfoPtr> queued;
    queued.swap(infoQueue);
    for (auto& info : queued) {
        // Index and time start at 0 and are assigned by SendInfoEx in queue order, so waiting
        // messages are numbered before anything the connect callback sends.
        Outgoing out{MessagePacker::Header{info->mainId, info->subId, 0, 0}, info->data.data(),
                     info->dataSize > 0 ? static_cast<size_t>(info->dataSize) : 0, info};
        SendInfoEx(out);
    }
    if (_onconnectcall) _onconnectcall(0);
}

// ---- sending and ordering ----

void MutilSession::Send(const MPInfoPtr& info) {
    if (!info) return;
    std::lock_guard lock(m_Mutex);
    switch (mState) {
        case CState::Disconnect:
        case CState::RemoteShut: return;
        // Waits without an index until the first connection registers.
        case CState::Connecting: infoQueue.push_back(info); return;
        case CState::Connect: {
            Outgoing out{MessagePacker::Header{info->mainId, info->subId, 0, 0}, info->data.data(),
                         info->dataSize > 0 ? static_cast<size_t>(info->dataSize) : 0, info};
            SendInfoEx(out);
            return;
        }
    }
}

void MutilSession::Send(const OutMessage& message) {
    std::lock_guard lock(m_Mutex);
    switch (mState) {
        case CState::Disconnect:
        case CState::RemoteShut: return;
        case CState::Connecting:
            // The message has to outlast this call, so it waits as an MPInfo.
            infoQueue.push_back(std::make_shared<MPInfo>(message.data, static_cast<int64_t>(message.dataSize),
                                                         message.mainId, message.subId, message.nTime, 0, 0));
            return;
        case CState::Connect: {
            Outgoing out{MessagePacker::Header{message.mainId, message.subId, 0, 0}, message.data, message.dataSize, nullptr};
            SendInfoEx(out);
            return;
        }
    }
}

void MutilSession::SendInfoEx(Outgoing& message) {
    // One clock reading for the stamp (whole seconds), the sort and the connections' timers (seconds long):
    // the coarse clock is fine for all three.
    const int64_t ms = TimeHelper::CoarseNow(TimeHelper::MS2T);
    const double now = static_cast<double>(ms - _opentime) / 1000.0;
    MessagePacker::Header& header = message.header;
    // Taken once per message, so the copies sent on several connections carry the same index.
    header.nIndex = m_nIndexSend++;
    header.nTime = static_cast<uint32_t>(ms / 1000);
    // Queued copies build their header from the MPInfo later, so it must hold the same index and
    // time.
    if (message.owned) {
        message.owned->nIndex = header.nIndex;
        message.owned->nTime = header.nTime;
    }
    uint8_t head[MessagePacker::kHeaderSize];
    MessagePacker::WriteHeader(header, head);
    ConnectsSort(false, now);
    // A message is counted on the connections it went out on; only one that still lacks copies after this
    // loop (some went into the queues of connections still registering) keeps an entry in indexCount.
    int sent = 0;
    bool queued = false;
    for (auto& c : connects) {
        // ConnectsSort puts preferred connections at the front, so stopping at the limit leaves
        // out the less favoured ones.
        if (sent >= curMaxCount) break;
        if (!c->channel) CreatChannel(c);
        // An invalid address leaves the connection without a channel, and it is passed over.
        if (!c->channel) continue;
        if (c->registered) {
            SendOn(*c, head, message.body, message.size, now);
            ++sent;
        } else {
            // Built only when a copy has to wait, then shared by the queues of the connections
            // still registering.
            if (!message.owned)
                message.owned = std::make_shared<MPInfo>(message.body, static_cast<int64_t>(message.size), header.mainId,
                                                         header.subId, header.nTime, header.nIndex, 0);
            c->infoQueue.push_back(message.owned);
            queued = true;
        }
    }
    // Say curMaxCount is 2, with one connection registered and one registering: sent is 1, and the
    // entry stays until SendMessageFun sends the queued copy, raises it to 2 and erases it. When
    // the loop reached the limit there is no entry, and leftover queued copies are skipped.
    if (queued && sent < curMaxCount) {
        indexCount[header.nIndex] = sent;
        PruneIndexCount();
    }
}

// Copies queued on connections that never registered would keep their entries forever.
void MutilSession::PruneIndexCount() {
    // With a next index of 70000, entry 4463 goes (a distance of 65537) and entry 4464 stays
    // (65536).
    constexpr uint32_t kKeep = 65536;
    while (!indexCount.empty() && m_nIndexSend - indexCount.begin()->first > kKeep) indexCount.erase(indexCount.begin());
}

void MutilSession::SendMessageFun(Connect& c, const MPInfoPtr& info) {
    auto found = indexCount.find(info->nIndex);
    if (found == indexCount.end() || found->second >= curMaxCount) return;
    uint8_t head[MessagePacker::kHeaderSize];
    MessagePacker::WriteHeader(MessagePacker::Header{info->mainId, info->subId, info->nTime, info->nIndex}, head);
    SendOn(c, head, info->data.data(), info->dataSize > 0 ? static_cast<size_t>(info->dataSize) : 0, Now());
    if (++found->second >= curMaxCount) indexCount.erase(found);
}

void MutilSession::SendOn(Connect& c, const uint8_t* head, const uint8_t* body, size_t size, double now) {
    // Notes each connection used since the last sort once; ConnectsSort ranks these ahead of
    // unused ones.
    if (std::find(sendRecordList.begin(), sendRecordList.end(), &c) == sendRecordList.end()) sendRecordList.push_back(&c);
    if (c.channel) {
        try {
            c.channel->Send(head, MessagePacker::kHeaderSize, body, size);
        } catch (const std::exception& e) {
            XDebug::LogError(e.what(), LogHelper::Net);
        }
    }
    ++c.netLost.allSendCount;
    // Sending counts as activity: without heartbeats, a connection is closed once C_ConnectTimeOut
    // passes with nothing sent.
    c.connectTimer = now + C_ConnectTimeOut;
}

// Carries handshake and heartbeat messages. It keeps the index found in `info` and leaves the send
// count, connectTimer and sendRecordList untouched.
void MutilSession::SendRaw(Connect& c, const MPInfo& info) {
    if (!c.channel) return;
    uint8_t head[MessagePacker::kHeaderSize];
    MessagePacker::WriteHeader(MessagePacker::Header{info.mainId, info.subId, info.nTime, info.nIndex}, head);
    try {
        c.channel->Send(head, sizeof(head), info.data.data(), info.dataSize > 0 ? static_cast<size_t>(info.dataSize) : 0);
    } catch (const std::exception& e) {
        XDebug::LogError(e.what(), LogHelper::Net);
    }
}

void MutilSession::ConnectsSort(bool force, double now) {
    // Sorts at most once in 60 seconds unless forced, as when CloseConnect loses a recently used
    // connection.
    if (!force && now < __sortTimer) return;
    __sortTimer = now + 60;
    auto inRecord = [this](const Connect* c) {
        return std::find(sendRecordList.begin(), sendRecordList.end(), c) != sendRecordList.end();
    };
    // Registration outweighs recent use, recent use outweighs delay, and the loss rate decides
    // only between equal delays.
    auto better = [&](const Connect* a, const Connect* b) {
        if (a->registered != b->registered) return a->registered;
        bool ra = inRecord(a), rb = inRecord(b);
        if (ra != rb) return ra;
        if (a->netSpeed.delay != b->netSpeed.delay) return a->netSpeed.delay < b->netSpeed.delay;
        return a->netLost.Rate() < b->netLost.Rate();
    };
    // Sorted as a copy because better() searches sendRecordList meanwhile. Cutting it to two lets
    // an unused connection move up: with used ones at 40, 80 and 120 ms and an unused one at 20,
    // all registered, the order becomes 40, 80, 20, 120.
    std::vector<Connect*> record = sendRecordList;
    std::stable_sort(record.begin(), record.end(), better);
    if (record.size() > 2) record.resize(2);
    sendRecordList = record;
    std::stable_sort(connects.begin(), connects.end(),
                     [&](const ConnectPtr& a, const ConnectPtr& b) { return better(a.get(), b.get()); });
    // Starts a new period of recorded use, and with it a fresh choice at the next sort.
    sendRecordList.clear();
}

// ---- upkeep and closing ----

void MutilSession::OnUpdate() {
    std::lock_guard lock(m_Mutex);
    // A disconnected session does not reconnect by itself; GoConnect has to start it again.
    if (mState == CState::Disconnect) return;
    auto list = connects;  // a connection may close (and the list re-sort) during its upkeep
    for (auto& c : list) {
        if (mState == CState::Disconnect) break;
        c->OnUpdate();
    }
}

void MutilSession::CloseConnect(Connect& c, int e) {
    if (c.channel) {
        // Done before c.Close, which drops the channel and with it the id.
        connectDic.erase(c.channel->Id());
        RemoveLive(c.channel->Id());
    }
    XDebug::Log(StringFormat("MutilSessionCloseConnect:{0},{1},{2},{3}", c.id, c.netSpeed.delay, c.netLost.Rate(), e),
                LogHelper::Net);
    c.Close(e);
    auto it = std::find(sendRecordList.begin(), sendRecordList.end(), &c);
    if (it != sendRecordList.end()) {
        sendRecordList.erase(it);
        ConnectsSort(true, Now());
    }
    bool anyLeft = false;
    for (auto& other : connects)
        if (other->IsConnect()) anyLeft = true;
    // Losing the last connection ends the session. The state changes before the report, so that a
    // further close does not report a second time.
    if (!anyLeft && mState != CState::Disconnect) {
        CState before = mState;
        mState = CState::Disconnect;
        sendRecordList.clear();
        if (before == CState::Connecting) {
            // A connect that never succeeded is a connect result, whatever the heartbeat setting.
            auto call = _onconnectcall;
            if (call) PostToMain([call, e] { call(e); });
        } else if (LongConnect()) {
            Session::OnError(e);
        }
    }
}

void MutilSession::GoRemoteShut(Connect& c, int reason) {
    if (mState == CState::RemoteShut) return;
    // Set first, so that Send drops new messages and OnUpdate opens no new channels while the
    // remaining connections wind down.
    mState = CState::RemoteShut;
    double now = Now();
    // A copy, since CloseConnect may re-sort `connects` during the loop.
    auto list = connects;
    for (auto& other : list) {
        if (other.get() == &c || !other->IsConnect()) continue;
        // Registered connections get C_ShutWaitTime, after which their upkeep closes them; the
        // others close at once.
        if (other->registered)
            other->connectTimer = now + C_ShutWaitTime;
        else
            CloseConnect(*other, reason);
    }
    // Closed last, so that the loop above does not find the session empty and end it early.
    CloseConnect(c, reason);
}

// The caller holds m_Mutex. Connections are closed directly and not through CloseConnect, so a
// close asked for here reports no error.
void MutilSession::CloseLocked() {
    for (auto& c : connects)
        if (c->IsConnect()) c->Close(MessageError::ClientClose);
    connectDic.clear();
    ClearLive();
    mState = CState::Disconnect;
    sendRecordList.clear();
}

void MutilSession::Close() {
    std::lock_guard lock(m_Mutex);
    CloseLocked();
}

// Close() first, so the error of a long connection goes to the error callback even while connecting.
void MutilSession::CloseAll(int e) {
    // Still held when OnError locks it again, so m_Mutex has to be a recursive mutex.
    std::lock_guard lock(m_Mutex);
    CloseLocked();
    if (LongConnect()) OnError(e);
}

void MutilSession::OnError(int e) {
    std::lock_guard lock(m_Mutex);
    if (mState == CState::Connecting) {
        // Copied, because another GoConnect may replace the member before the posted call runs.
        auto call = _onconnectcall;
        if (call) PostToMain([call, e] { call(e); });
        return;
    }
    Session::OnError(e);
}

}  // namespace TavoBasic::Net
