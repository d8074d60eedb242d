// AChannel: the abstract transport channel a session talks through; AService: the owner of channels.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "framework/net/ByteVector.h"
#include "framework/net/MemoryStream.h"
#include "framework/net/NetworkHelper.h"

namespace TavoBasic::Net {

enum class ChannelType { Connect = 0, Accept = 1 };

class AService;

// One payload of a batch; the bytes stay valid while the batch callback runs.
struct PayloadRef {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class AChannel : public std::enable_shared_from_this<AChannel> {
public:
    using ErrorCallback = std::function<void(AChannel& channel, int code)>;
    using ReadCallback = std::function<void(MemoryStream& payload)>;
    // Every payload one receive produced, in order, in one call (an owner that locks once per call
    // instead of once per payload). The payloads lie in `storage`, which the owner may take (swap with a
    // buffer of its own) to keep them without a copy. Set instead of the read callback; the read callback
    // wins if both are.
    using ReadBatchCallback =
        std::function<void(AChannel& channel, const PayloadRef* payloads, size_t count, ByteVector& storage)>;
    using ConnectCallback = std::function<void(AChannel& channel, int code)>;

    AChannel(AService* service, ChannelType type);
    virtual ~AChannel() = default;

    virtual bool IsConnect() const = 0;
    virtual MemoryStream* Stream() = 0;
    // The callbacks run on socket completion threads. Setting them is thread-safe; a callback cleared
    // while it runs finishes that call.
    virtual void OnRead(MemoryStream& stream);
    // `storage`, when given, holds the payloads and may be taken by the owner (see ReadBatchCallback).
    virtual void OnReadBatch(const PayloadRef* payloads, size_t count, ByteVector* storage = nullptr);
    virtual void OnError(int code);
    virtual void OnConnect(int code);
    virtual void Start() = 0;
    virtual void Send(const MemoryStream& stream) = 0;
    // One payload made of `head` followed by `body` (a command header and a message body), without
    // joining them first where the channel can.
    virtual void Send(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize);
    virtual void Close() = 0;
    virtual void Dispose();

    void SetErrorCallback(ErrorCallback callback);
    void SetReadCallback(ReadCallback callback);
    void SetReadBatchCallback(ReadBatchCallback callback);
    void SetConnectCallback(ConnectCallback callback);
    void ClearCallbacks();

    ChannelType GetChannelType() const { return m_ChannelType; }
    int64_t Id() const { return m_Id; }
    AService* Service() const { return m_Service; }
    int Error() const { return m_Error.load(); }
    IPEndPoint RemoteAddress;
    bool IsDisposed() const { return m_IsDisposed.load(); }

protected:
    // The read callbacks as they stand, taken once per receive rather than once per payload; a change
    // bumps the generation, which a reader checks between payloads.
    struct ReadCallbacks {
        std::shared_ptr<const ReadCallback> read;
        std::shared_ptr<const ReadBatchCallback> batch;
        uint32_t generation = 0;
    };
    ReadCallbacks TakeReadCallbacks() const;
    uint32_t CallbackGeneration() const { return m_CallbackGeneration.load(std::memory_order_acquire); }

    std::atomic<bool> m_IsDisposed{false};

private:
    ChannelType m_ChannelType;
    int64_t m_Id;
    AService* m_Service;
    std::atomic<int> m_Error{0};
    mutable std::mutex m_CallbackMutex;
    std::shared_ptr<const ErrorCallback> errorCallback;
    std::shared_ptr<const ReadCallback> readCallback;
    std::shared_ptr<const ReadBatchCallback> readBatchCallback;
    std::shared_ptr<const ConnectCallback> connectCallback;
    std::atomic<uint32_t> m_CallbackGeneration{0};
};

class AService {
public:
    using AcceptCallback = std::function<void(std::shared_ptr<AChannel> channel)>;
    virtual ~AService() = default;

    virtual std::shared_ptr<AChannel> GetChannel(int64_t id) = 0;
    virtual std::shared_ptr<AChannel> ConnectChannel(const IPEndPoint& endPoint) = 0;
    virtual std::shared_ptr<AChannel> ConnectChannel(const std::string& address) = 0;
    virtual void Remove(int64_t id) = 0;
    virtual void Update() = 0;
    virtual void Dispose() = 0;
    virtual void OnAccept(std::shared_ptr<AChannel> channel) {
        if (acceptCallback) acceptCallback(std::move(channel));
    }

    AcceptCallback acceptCallback;
    std::atomic<bool> IsDisposed{false};
};

}  // namespace TavoBasic::Net
