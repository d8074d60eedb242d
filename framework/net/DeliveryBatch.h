// DeliveryBatch: messages a session delivered from one receive, carried to the main thread as one piece of
// queued work and dispatched there in order; its pool keeps the batches (and their buffers) for reuse.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/net/ByteVector.h"
#include "framework/message/IMessageDispatch.h"
#include "framework/message/MPInfo.h"
#include "framework/net/MessagePacker.h"
#include "framework/net/OneThreadSynchronizationContext.h"
#include "framework/net/SpinLock.h"

namespace TavoBasic::Net {

class Session;

class DeliveryBatch final : public OneThreadSynchronizationContext::Work {
public:
    class Pool;

    // Takes the receive's buffer of payloads (`storage`, swapped with this batch's own empty one) unless the
    // batch already has one: payloads that lie in it are then kept where they are instead of copied. The
    // adopted bytes are never moved while the batch fills, so pointers into them stay good.
    void Adopt(ByteVector& storage);
    // One message as a payload (command header, then body): kept in place when it lies in the adopted
    // buffer, copied otherwise.
    void AddPayload(const uint8_t* payload, size_t size, uint64_t nTimeReceive);
    void Add(const MPInfo& info);
    size_t Count() const { return m_Records.size(); }

    // Main thread: dispatches each message unless the session is gone, has connected again or dropped what
    // was pending since the batch was made (a handler that reconnects it stops the rest).
    void Run() override;
    void Recycle() override;

private:
    friend class Pool;
    struct Record {
        uint32_t offset;
        uint32_t size : 31;
        uint32_t copied : 1;  // in m_Copies, else in m_Adopted
        uint64_t nTimeReceive;
    };

    ByteVector m_Adopted;
    ByteVector m_Copies;
    std::vector<Record> m_Records;
    size_t m_Next = 0;
    std::weak_ptr<Session> m_Session;
    uint64_t m_Epoch = 0;
    IMessageDispatch* m_Dispatch = nullptr;
    enSocketType m_Type = enSocketType::Login;
    MPInfo m_Info;  // what handlers see, refilled per message
    std::shared_ptr<Pool> m_Pool;
};

// Thread-safe. Batches that go back while the pool is full are freed.
class DeliveryBatch::Pool : public std::enable_shared_from_this<Pool> {
public:
    static constexpr size_t kMaxIdle = 64;
    ~Pool();
    DeliveryBatch* Acquire(std::weak_ptr<Session> session, uint64_t epoch, IMessageDispatch* dispatch, enSocketType type);
    void Release(DeliveryBatch* batch);
    size_t Idle() const;

private:
    mutable SpinLock m_Mutex;
    std::vector<DeliveryBatch*> m_Idle;
};

}  // namespace TavoBasic::Net
