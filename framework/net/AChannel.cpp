// The channel base: callbacks and disposal.
#include "framework/net/AChannel.h"

#include "framework/net/IdGenerater.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

AChannel::AChannel(AService* service, ChannelType type)
    : m_ChannelType(type), m_Id(IdGenerater::GenerateId()), m_Service(service) {}

void AChannel::OnRead(MemoryStream& stream) {
    std::shared_ptr<const ReadCallback> callback;
    {
        std::lock_guard lock(m_CallbackMutex);
        callback = readCallback;
    }
    if (callback && *callback) (*callback)(stream);
}

void AChannel::OnError(int code) {
    m_Error = code;
    std::shared_ptr<const ErrorCallback> callback;
    {
        std::lock_guard lock(m_CallbackMutex);
        callback = errorCallback;
    }
    if (callback && *callback) (*callback)(*this, code);
}

void AChannel::OnConnect(int code) {
    std::shared_ptr<const ConnectCallback> callback;
    {
        std::lock_guard lock(m_CallbackMutex);
        callback = connectCallback;
    }
    if (callback && *callback) (*callback)(*this, code);
}

void AChannel::Dispose() {
    if (m_IsDisposed.exchange(true)) return;
    XDebug::Log("AChannel Dispose", 1);
}

void AChannel::SetErrorCallback(ErrorCallback callback) {
    std::lock_guard lock(m_CallbackMutex);
    errorCallback = std::make_shared<const ErrorCallback>(std::move(callback));
}
void AChannel::SetReadCallback(ReadCallback callback) {
    std::lock_guard lock(m_CallbackMutex);
    readCallback = std::make_shared<const ReadCallback>(std::move(callback));
}
void AChannel::SetConnectCallback(ConnectCallback callback) {
    std::lock_guard lock(m_CallbackMutex);
    connectCallback = std::make_shared<const ConnectCallback>(std::move(callback));
}
void AChannel::ClearCallbacks() {
    std::lock_guard lock(m_CallbackMutex);
    errorCallback.reset();
    readCallback.reset();
    connectCallback.reset();
}

}  // namespace TavoBasic::Net
