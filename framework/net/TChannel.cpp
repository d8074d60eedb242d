// The TCP channel's connect, receive and send cycles.
#include "framework/net/TChannel.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "framework/message/PacketFormat.h"
#include "framework/net/MessageError.h"
#include "framework/net/MessageResPool.h"
#include "framework/net/TService.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/net/tcp/IoService.h"

namespace TavoBasic::Net {

namespace {
// One receive takes up to four times the protocol's receive buffer: on a busy link each receive costs a
// system call and its acknowledgements, so fewer, larger ones carry more messages per call.
constexpr size_t kReceiveSize = 4 * Wire::kSocketBuffer;
// Receives at least this long go to the parse lane (when the link is busy); shorter ones are cut at once
// unless the lane still has blocks to cut.
constexpr size_t kHandOverBytes = Wire::kSocketBuffer;
}  // namespace

void TChannel::MakeBuffers(TService* service) {
    recvBuffer = MessageResPool::CreatCBuffer();
    sendBuffer = MessageResPool::CreatCBuffer();
    readStream = MessageResPool::CreatMemoryStream("message", Wire::kMaxPacket);
    for (auto& block : m_RecvBlocks) {
        block = MessageResPool::CreatMemoryStream("message", kReceiveSize);
        block->SetLength(kReceiveSize);
    }
    m_ParseLane = std::make_unique<platform::net::IoLane>(service->Io());
    parser = std::make_unique<PacketParser>(*recvBuffer, *sendBuffer, *readStream);
}

TChannel::TChannel(TService* service, const IPEndPoint& endPoint)
    : AChannel(service, ChannelType::Connect), m_Table(service->SharedTable()) {
    RemoteAddress = endPoint;
    socket = platform::net::TcpSocket::Create(service->Io());
    MakeBuffers(service);
}

TChannel::TChannel(TService* service, std::shared_ptr<platform::net::TcpSocket> connected)
    : AChannel(service, ChannelType::Accept), m_Table(service->SharedTable()), socket(std::move(connected)) {
    RemoteAddress = socket->Remote();
    MakeBuffers(service);
    isConnected = true;
}

// Completions hold the channel, so by now no operation is in flight and the buffers can go back.
TChannel::~TChannel() {
    if (socket) socket->Close();
    MessageResPool::ReleaseCBuffer(std::move(recvBuffer));
    MessageResPool::ReleaseCBuffer(std::move(sendBuffer));
    MessageResPool::ReleaseMemoryStream(std::move(readStream));
    for (auto& block : m_RecvBlocks) MessageResPool::ReleaseMemoryStream(std::move(block));
}

bool TChannel::IsSending() const {
    std::lock_guard lock(m_SendMutex);
    return isSending;
}

int64_t TChannel::PendingSend() const {
    std::lock_guard lock(m_SendMutex);
    return sendBuffer ? sendBuffer->Length() : 0;
}

void TChannel::Start() {
    if (IsDisposed()) return;
    if (!isConnected) {
        if (!m_Connecting.exchange(true)) ConnectAsync();
        return;
    }
    if (!isRecving.exchange(true)) RecvAsync();
    if (auto table = m_Table.lock()) table->MarkNeedStartSend(Id());
    StartSend();
}

void TChannel::ConnectAsync() {
    auto self = std::static_pointer_cast<TChannel>(shared_from_this());
    socket->AsyncConnect(RemoteAddress, [self](int error) {
        if (self->IsDisposed()) return;
        if (error != 0) {
            self->OnConnect(error);
            return;
        }
        self->isConnected = true;
        self->Start();
        self->OnConnect(0);
    });
}

// ---- receiving ----

void TChannel::RecvAsync() {
    auto self = std::static_pointer_cast<TChannel>(shared_from_this());
    socket->AsyncReceive(m_RecvBlocks[m_NextBlock]->GetBuffer(), kReceiveSize,
                         [self](int error, size_t bytes) { self->OnRecvComplete(error, bytes); });
}

void TChannel::OnRecvComplete(int error, size_t bytes) {
    if (IsDisposed() || IsCloseing()) return;
    auto self = std::static_pointer_cast<TChannel>(shared_from_this());
    if (error != 0 || bytes == 0) {
        // Behind the blocks already read: what arrived before the end is delivered first.
        m_ParseLane->Post([self, error] { self->OnRecvEnd(error); });
        return;
    }
    const int block = m_NextBlock;
    bool here = false;
    bool readOn = false;
    {
        std::lock_guard lock(m_BlockLock);
        // A short receive with nothing before it on the lane is cut where it was read: handing it over
        // would only add a wake-up to every message's way when few are in flight.
        here = m_OnLaneUncut == 0 && bytes < kHandOverBytes;
        if (!here) {
            ++m_OnLaneUncut;
            readOn = ++m_OnLane < kRecvBlocks;
            m_ReadPaused = !readOn;
        }
    }
    if (here) {
        if (Take(block, bytes)) Cut();
        if (!IsDisposed()) RecvAsync();
        return;
    }
    m_NextBlock = (m_NextBlock + 1) % kRecvBlocks;
    m_ParseLane->Post([self, block, bytes] { self->ParseBlock(block, bytes); });
    if (readOn) RecvAsync();
}

void TChannel::OnRecvEnd(int error) {
    if (IsDisposed() || IsCloseing()) return;
    OnError(error != 0 ? error : MessageError::RemoteShut);
}

void TChannel::ParseBlock(int block, size_t bytes) {
    if (!IsDisposed() && !IsCloseing() && Take(block, bytes)) {
        bool resume = false;
        {
            std::lock_guard lock(m_BlockLock);
            --m_OnLane;
            resume = std::exchange(m_ReadPaused, false);
        }
        if (resume) RecvAsync();
        Cut();
    }
    std::lock_guard lock(m_BlockLock);
    --m_OnLaneUncut;
}

bool TChannel::Take(int block, size_t bytes) {
    try {
        recvBuffer->Write(m_RecvBlocks[block]->GetBuffer(), 0, bytes);
        return true;
    } catch (const std::exception& e) {
        XDebug::LogError(e.what(), LogHelper::Net);
        OnError(MessageError::DataParser);
        return false;
    }
}

void TChannel::Cut() {
    try {
        ReadCallbacks callbacks = TakeReadCallbacks();
        if (callbacks.read && *callbacks.read)
            ReadEach(callbacks);
        else
            ReadBatch(callbacks);
    } catch (const std::exception& e) {
        XDebug::LogError(e.what(), LogHelper::Net);
        OnError(MessageError::DataParser);
    }
}

void TChannel::ReadEach(ReadCallbacks& callbacks) {
    while (true) {
        if (parser->RecvHandle()) {
            MemoryStream& payload = parser->GetPacket();
            if (CallbackGeneration() != callbacks.generation) callbacks = TakeReadCallbacks();
            if (callbacks.read && *callbacks.read) {
                (*callbacks.read)(payload);
            } else if (callbacks.batch && *callbacks.batch) {
                PayloadRef one{payload.GetBuffer(), payload.Length()};
                ByteVector none;
                (*callbacks.batch)(*this, &one, 1, none);
            }
            if (IsDisposed()) return;
        } else if (!parser->TakeRejected()) {
            return;  // waiting for more bytes
        }
    }
}

void TChannel::ReadBatch(ReadCallbacks& callbacks) {
    // Every payload fits in what the receive buffer holds, so the batch's bytes never move while it fills.
    const size_t room = static_cast<size_t>(recvBuffer->Length());
    if (m_BatchBytes.size() < room) m_BatchBytes.resize(room);
    m_Batch.clear();
    size_t used = 0;
    try {
        while (true) {
            used += parser->RecvFront(m_BatchBytes.data() + used, [&](const uint8_t* payload, size_t size) {
                m_Batch.push_back(PayloadRef{payload, size});
            });
            size_t size = 0;
            if (parser->RecvHandleInto(m_BatchBytes.data() + used, size)) {
                m_Batch.push_back(PayloadRef{m_BatchBytes.data() + used, size});
                used += size;
            } else if (!parser->TakeRejected()) {
                break;
            }
        }
    } catch (...) {
        DeliverBatch(callbacks);  // the packets before the bad one still reach the owner
        throw;
    }
    DeliverBatch(callbacks);
}

void TChannel::DeliverBatch(ReadCallbacks& callbacks) {
    if (m_Batch.empty()) return;
    if (CallbackGeneration() != callbacks.generation) callbacks = TakeReadCallbacks();
    if (callbacks.batch && *callbacks.batch) {
        (*callbacks.batch)(*this, m_Batch.data(), m_Batch.size(), m_BatchBytes);
    } else if (callbacks.read && *callbacks.read) {
        AChannel::OnReadBatch(m_Batch.data(), m_Batch.size());
    }
    m_Batch.clear();
}

// ---- sending ----

void TChannel::Send(const MemoryStream& stream) { Send(stream.GetBuffer(), stream.Length(), nullptr, 0); }

void TChannel::Send(const uint8_t* payload, size_t length) { Send(payload, length, nullptr, 0); }

void TChannel::Send(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize) {
    if (IsDisposed()) throw std::runtime_error("TChannel已经被Dispose, 不能发送消息");
    bool kick = false;
    bool mark = false;
    {
        std::lock_guard lock(m_SendMutex);
        if (m_IsCloseing) return;
        parser->SendHandle(head, headSize, body, bodySize);
        // With a send in flight its completion takes these bytes along; an idle connected channel starts one
        // now; a channel still connecting sends once it is connected.
        if (!isConnected) {
            mark = true;
        } else if (!isSending) {
            isSending = true;
            kick = true;
        }
    }
    if (mark)
        if (auto table = m_Table.lock()) table->MarkNeedStartSend(Id());
    if (kick) SendAsync();
}

void TChannel::StartSend() {
    bool removeNow = false;
    {
        std::lock_guard lock(m_SendMutex);
        if (IsDisposed() || (!isConnected && !m_IsCloseing)) return;
        if (isSending) return;
        if (sendBuffer->Length() == 0) {
            if (!m_IsCloseing) return;
            removeNow = true;  // closing and drained
        } else {
            isSending = true;
        }
    }
    if (removeNow)
        RemoveFromService();
    else
        SendAsync();
}

void TChannel::SendAsync() {
    size_t count = 0;
    bool drainedWhileClosing = false;
    {
        std::lock_guard lock(m_SendMutex);
        const size_t queued = static_cast<size_t>(sendBuffer->Length());
        count = sendBuffer->VisitQueued(0, queued, m_Gather.size(), [&](const uint8_t* data, size_t size) {
            m_Gather[count++] = platform::net::TcpSocket::ConstBuffer{data, size};
        });
        if (count == 0) {
            isSending = false;  // nothing to write after all
            drainedWhileClosing = m_IsCloseing;
        }
    }
    if (count == 0) {
        if (drainedWhileClosing) RemoveFromService();
        return;
    }
    auto self = std::static_pointer_cast<TChannel>(shared_from_this());
    socket->AsyncSendBuffers(m_Gather.data(), count, [self](int error, size_t bytes) { self->OnSendComplete(error, bytes); });
}

void TChannel::OnSendComplete(int error, size_t bytes) {
    if (IsDisposed()) return;
    if (error != 0) {
        OnError(error);
        return;
    }
    if (bytes == 0) {
        OnError(MessageError::RemoteShut);
        return;
    }
    bool more = false;
    bool drainedWhileClosing = false;
    {
        std::lock_guard lock(m_SendMutex);
        sendBuffer->Consume(bytes);
        if (sendBuffer->Length() > 0) {
            more = true;
        } else {
            isSending = false;
            drainedWhileClosing = m_IsCloseing;
        }
    }
    if (more)
        SendAsync();
    else if (drainedWhileClosing)
        RemoveFromService();
}

// ---- errors and closing ----

void TChannel::OnError(int code) {
    if (IsDisposed() || m_ErrorReported.exchange(true)) return;
    XDebug::LogError("TChanne OnError:" + std::to_string(code), LogHelper::Net);
    AChannel::OnError(code);
    isConnected = false;
    RemoveFromService();
}

void TChannel::Close() {
    bool removeNow = false;
    {
        std::lock_guard lock(m_SendMutex);
        if (m_IsCloseing) return;
        bool wasConnected = isConnected.exchange(false);
        m_IsCloseing = true;
        if (wasConnected && sendBuffer->Length() > 0) {
            if (isSending) return;  // the send in flight goes on and removes the channel when drained
            isSending = true;       // this thread drives the drain
        } else {
            removeNow = true;
        }
    }
    if (removeNow)
        RemoveFromService();
    else
        SendAsync();
}

// Once the service is gone its channels were disposed with it; nothing is left to remove.
void TChannel::RemoveFromService() {
    if (auto table = m_Table.lock())
        table->Remove(Id());
    else
        Dispose();
}

void TChannel::Dispose() {
    if (IsDisposed()) return;
    AChannel::Dispose();
    isConnected = false;
    ClearCallbacks();
    if (socket) socket->Close();
}

}  // namespace TavoBasic::Net
