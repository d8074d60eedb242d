// The channel base: callbacks and disposal.
#include "framework/net/AChannel.h"

#include "framework/net/IdGenerater.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

// Holds what concrete channels share: identity, error state and the owner's callbacks. Received
// data enters through OnRead or OnReadBatch, which hand it to the read callback or, failing that,
// to the batch callback. Setters and ClearCallbacks swap shared pointers under one mutex, while
// the On methods copy the pointer under that mutex and call it after unlocking. A running callback
// therefore stays alive when replaced, and may itself change callbacks without deadlocking.
AChannel::AChannel(AService* service, ChannelType type)
    : m_ChannelType(type), m_Id(IdGenerater::GenerateId()), m_Service(service) {}

void AChannel::OnRead(MemoryStream& stream) {
    ReadCallbacks callbacks = TakeReadCallbacks();
    // Both tests matter: the pointer is null when nothing was set, and a setter given an empty
    // function stores a non-null pointer to it.
    if (callbacks.read && *callbacks.read) {
        (*callbacks.read)(stream);
    } else if (callbacks.batch && *callbacks.batch) {
        // The payload is the whole stream from byte 0, whatever its position, and `none` leaves
        // the callback no storage to take.
        PayloadRef payload{stream.GetBuffer(), stream.Length()};
        ByteVector none;
        (*callbacks.batch)(*this, &payload, 1, none);
    }
}

void AChannel::OnReadBatch(const PayloadRef* payloads, size_t count, ByteVector* storage) {
    ReadCallbacks callbacks = TakeReadCallbacks();
    if (callbacks.read && *callbacks.read) {
        MemoryStream stream;
        for (size_t i = 0; i < count; ++i) {
            // One stream is reused, so a read callback must copy what it wants to keep before
            // returning.
            stream.Clear();
            stream.Write(payloads[i].data, payloads[i].size);
            stream.Seek(0);
            (*callbacks.read)(stream);
        }
    } else if (callbacks.batch && *callbacks.batch) {
        ByteVector none;
        (*callbacks.batch)(*this, payloads, count, storage ? *storage : none);
    }
}

AChannel::ReadCallbacks AChannel::TakeReadCallbacks() const {
    std::lock_guard lock(m_CallbackMutex);
    // Relaxed is enough because the generation is only bumped under this same mutex.
    return ReadCallbacks{readCallback, readBatchCallback, m_CallbackGeneration.load(std::memory_order_relaxed)};
}

void AChannel::Send(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize) {
    MemoryStream stream(headSize + bodySize);
    stream.Write(head, headSize);
    if (bodySize > 0) stream.Write(body, bodySize);
    // Rewound because the writes left the position at the end, where a consumer such as
    // CircularBuffer::Write would find nothing left.
    stream.Seek(0);
    Send(stream);
}

void AChannel::OnError(int code) {
    // Stored first, so Error() already returns the code inside the callback.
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
    // The exchange lets exactly one of several concurrent callers past this line.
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
    // Release pairs with the acquire load in CallbackGeneration(), which reads without the mutex.
    m_CallbackGeneration.fetch_add(1, std::memory_order_release);
}
void AChannel::SetReadBatchCallback(ReadBatchCallback callback) {
    std::lock_guard lock(m_CallbackMutex);
    readBatchCallback = std::make_shared<const ReadBatchCallback>(std::move(callback));
    m_CallbackGeneration.fetch_add(1, std::memory_order_release);
}
void AChannel::SetConnectCallback(ConnectCallback callback) {
    std::lock_guard lock(m_CallbackMutex);
    connectCallback = std::make_shared<const ConnectCallback>(std::move(callback));
}
void AChannel::ClearCallbacks() {
    std::lock_guard lock(m_CallbackMutex);
    errorCallback.reset();
    readCallback.reset();
    readBatchCallback.reset();
    connectCallback.reset();
    m_CallbackGeneration.fetch_add(1, std::memory_order_release);
}

}  // namespace TavoBasic::Net
