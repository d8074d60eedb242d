// The TCP channel's connect, receive and send cycles.
#include "framework/net/TChannel.h"

#include <stdexcept>

#include "framework/message/PacketFormat.h"
#include "framework/net/MessageError.h"
#include "framework/net/MessageResPool.h"
#include "framework/net/TService.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/net/tcp/IoService.h"
#include "platform/net/tcp/TcpSocket.h"

namespace TavoBasic::Net {

TChannel::TChannel(TService* service, const IPEndPoint& endPoint)
    : AChannel(service, ChannelType::Connect), m_Table(service->SharedTable()) {
    RemoteAddress = endPoint;
    socket = platform::net::TcpSocket::Create(service->Io());
    recvBuffer = MessageResPool::CreatCBuffer();
    sendBuffer = MessageResPool::CreatCBuffer();
    readStream = MessageResPool::CreatMemoryStream("message", Wire::kMaxPacket);
    recvStream = MessageResPool::CreatMemoryStream("message", Wire::kSocketBuffer);
    recvStream->SetLength(Wire::kSocketBuffer);
    parser = std::make_unique<PacketParser>(*recvBuffer, *sendBuffer, *readStream);
}

TChannel::TChannel(TService* service, std::shared_ptr<platform::net::TcpSocket> connected)
    : AChannel(service, ChannelType::Accept), m_Table(service->SharedTable()), socket(std::move(connected)) {
    RemoteAddress = socket->Remote();
    recvBuffer = MessageResPool::CreatCBuffer();
    sendBuffer = MessageResPool::CreatCBuffer();
    readStream = MessageResPool::CreatMemoryStream("message", Wire::kMaxPacket);
    recvStream = MessageResPool::CreatMemoryStream("message", Wire::kSocketBuffer);
    recvStream->SetLength(Wire::kSocketBuffer);
    parser = std::make_unique<PacketParser>(*recvBuffer, *sendBuffer, *readStream);
    isConnected = true;
}

TChannel::~TChannel() {
    if (socket) socket->Close();
    MessageResPool::ReleaseCBuffer(std::move(recvBuffer));
    MessageResPool::ReleaseCBuffer(std::move(sendBuffer));
    MessageResPool::ReleaseMemoryStream(std::move(readStream));
    MessageResPool::ReleaseMemoryStream(std::move(recvStream));
}

bool TChannel::IsSending() const {
    std::lock_guard lock(m_SendMutex);
    return isSending;
}

bool TChannel::IsCloseing() const {
    std::lock_guard lock(m_SendMutex);
    return m_IsCloseing;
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

void TChannel::RecvAsync() {
    auto self = std::static_pointer_cast<TChannel>(shared_from_this());
    socket->AsyncReceive(recvStream->GetBuffer(), Wire::kSocketBuffer,
                         [self](int error, size_t bytes) { self->OnRecvComplete(error, bytes); });
}

void TChannel::OnRecvComplete(int error, size_t bytes) {
    if (IsDisposed() || IsCloseing()) return;
    if (error != 0) {
        OnError(error);
        return;
    }
    if (bytes == 0) {
        OnError(MessageError::RemoteShut);
        return;
    }
    try {
        recvBuffer->Write(recvStream->GetBuffer(), 0, bytes);
        while (true) {
            if (parser->RecvHandle()) {
                MemoryStream& payload = parser->GetPacket();
                OnRead(payload);
                if (IsDisposed()) return;
            } else if (!parser->TakeRejected()) {
                break;  // waiting for more bytes
            }
        }
    } catch (const std::exception& e) {
        XDebug::LogError(e.what(), LogHelper::Net);
        OnError(MessageError::DataParser);
        return;
    }
    if (!IsDisposed()) RecvAsync();
}

void TChannel::Send(const MemoryStream& stream) { Send(stream.GetBuffer(), stream.Length()); }

void TChannel::Send(const uint8_t* payload, size_t length) {
    if (IsDisposed()) throw std::runtime_error("TChannel已经被Dispose, 不能发送消息");
    bool kick = false;
    {
        std::lock_guard lock(m_SendMutex);
        if (m_IsCloseing) return;
        parser->SendHandle(payload, length);
        // Starting at once instead of waiting for the next network tick only saves latency; a send in
        // flight picks the new bytes up when it completes.
        kick = isConnected && !isSending;
    }
    if (auto table = m_Table.lock()) table->MarkNeedStartSend(Id());
    if (kick) StartSend();
}

void TChannel::StartSend() {
    {
        std::lock_guard lock(m_SendMutex);
        if (IsDisposed() || (!isConnected && !m_IsCloseing)) return;
        if (isSending) return;
        if (sendBuffer->Length() == 0) {
            if (!m_IsCloseing) return;
        } else {
            isSending = true;
        }
    }
    if (!IsSending()) {
        RemoveFromService();  // closing and drained
        return;
    }
    SendAsync();
}

void TChannel::SendAsync() {
    const uint8_t* data = nullptr;
    size_t count = 0;
    {
        std::lock_guard lock(m_SendMutex);
        int64_t length = sendBuffer->Length();
        count = static_cast<size_t>(std::min<int64_t>(CircularBuffer::ChunkSize - sendBuffer->FirstIndex, length));
        data = sendBuffer->First() + sendBuffer->FirstIndex;
    }
    auto self = std::static_pointer_cast<TChannel>(shared_from_this());
    socket->AsyncSend(data, count, [self](int error, size_t bytes) { self->OnSendComplete(error, bytes); });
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
        sendBuffer->FirstIndex += static_cast<int>(bytes);
        if (sendBuffer->FirstIndex == CircularBuffer::ChunkSize) {
            sendBuffer->FirstIndex = 0;
            sendBuffer->RemoveFirst();
        }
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
        if (wasConnected && sendBuffer->Length() > 0) {
            m_IsCloseing = true;
            if (!isSending) isSending = true;  // this thread drives the drain
            else return;                       // the send in flight continues and removes at the end
        } else {
            m_IsCloseing = true;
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
