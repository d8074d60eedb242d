// Batches of delivered messages and their pool.
#include "framework/net/DeliveryBatch.h"

#include <algorithm>
#include <cstring>

#include "framework/net/Session.h"

namespace TavoBasic::Net {

namespace {
// A batch that once held an unusually large receive gives that memory back rather than keep it idle.
constexpr size_t kKeepBodyBytes = 256 * 1024;
// A count of records, not bytes: 4096 records of 16 bytes each come to 64 KiB.
constexpr size_t kKeepRecords = 4096;
// Run prefetches a payload this many records ahead, and the record itself four times as far, 24
// ahead, so that its offset is at hand when the payload's turn comes.
constexpr size_t kAhead = 6;
}  // namespace

// Swapping hands over the heap block itself, so payload pointers into the receive stay valid. Call
// this before AddPayload, whose range test otherwise finds nothing adopted and copies; once a
// batch has a buffer, a second one stays with the caller.
void DeliveryBatch::Adopt(ByteVector& storage) {
    if (!m_Adopted.empty() || storage.empty()) return;
    m_Adopted.swap(storage);
}

void DeliveryBatch::AddPayload(const uint8_t* payload, size_t size, uint64_t nTimeReceive) {
    const uint8_t* adopted = m_Adopted.data();
    // With 100 adopted bytes, a payload at offset 40 of size 60 still lies inside (40 + 60 <= 100)
    // and is recorded without a copy.
    if (!m_Adopted.empty() && payload >= adopted && payload + size <= adopted + m_Adopted.size()) {
        m_Records.push_back(Record{static_cast<uint32_t>(payload - adopted), static_cast<uint32_t>(size), 0, nTimeReceive});
        return;
    }
    // Records hold offsets, not pointers, because growing m_Copies can move its bytes.
    const size_t offset = m_Copies.size();
    m_Copies.insert(m_Copies.end(), payload, payload + size);
    m_Records.push_back(Record{static_cast<uint32_t>(offset), static_cast<uint32_t>(size), 1, nTimeReceive});
}

void DeliveryBatch::Add(const MPInfo& info) {
    const size_t body = info.dataSize > 0 ? static_cast<size_t>(info.dataSize) : 0;
    const size_t offset = m_Copies.size();
    m_Copies.resize(offset + MessagePacker::kHeaderSize + body);
    MessagePacker::WriteHeader(MessagePacker::Header{info.mainId, info.subId, info.nTime, info.nIndex}, m_Copies.data() + offset);
    if (body > 0) std::memcpy(m_Copies.data() + offset + MessagePacker::kHeaderSize, info.data.data(), body);
    m_Records.push_back(
        Record{static_cast<uint32_t>(offset), static_cast<uint32_t>(MessagePacker::kHeaderSize + body), 1, info.nTimeReceive});
}

void DeliveryBatch::Run() {
    auto session = m_Session.lock();
    if (!session || !m_Dispatch) {
        m_Next = m_Records.size();
        return;
    }
    while (m_Next < m_Records.size()) {
        if (!session->IsCurrent(m_Epoch)) {
            m_Next = m_Records.size();
            return;
        }
        // The batch was filled on another processor: asking for the messages a few ahead lets those
        // transfers overlap the handlers instead of each read waiting its turn.
        if (m_Next + kAhead < m_Records.size()) {
            const Record& ahead = m_Records[m_Next + kAhead];
            __builtin_prefetch((ahead.copied ? m_Copies.data() : m_Adopted.data()) + ahead.offset);
            __builtin_prefetch(&m_Records[std::min(m_Next + 4 * kAhead, m_Records.size() - 1)]);
        }
        // Advanced before the handler runs, so a Run cut short by an exception would resume after
        // that message instead of repeating it.
        const Record& r = m_Records[m_Next++];
        const uint8_t* payload = (r.copied ? m_Copies.data() : m_Adopted.data()) + r.offset;
        MessagePacker::Header header;
        // Relies on r.size being at least 12, or the body size below would wrap around.
        // OnReadBatch turns shorter payloads away before AddPayload, and Add writes a whole
        // header.
        MessagePacker::ReadHeader(payload, r.size, header);
        m_Info.mainId = header.mainId;
        m_Info.subId = header.subId;
        m_Info.nTime = header.nTime;
        m_Info.nIndex = header.nIndex;
        m_Info.nTimeReceive = r.nTimeReceive;
        m_Info.data.assign(payload + MessagePacker::kHeaderSize, payload + r.size);
        m_Info.dataSize = static_cast<int64_t>(r.size - MessagePacker::kHeaderSize);
        m_Dispatch->MessageDispatch(&m_Info, m_Type);
    }
}

// The batch must not be touched after this call, since it goes back to its pool or deletes itself.
// Clearing keeps the capacity for reuse; swapping with a temporary is what frees an oversized
// buffer.
void DeliveryBatch::Recycle() {
    m_Adopted.clear();
    m_Copies.clear();
    m_Records.clear();
    if (m_Adopted.capacity() > kKeepBodyBytes) ByteVector().swap(m_Adopted);
    if (m_Copies.capacity() > kKeepBodyBytes) ByteVector().swap(m_Copies);
    if (m_Records.capacity() > kKeepRecords) std::vector<Record>().swap(m_Records);
    m_Next = 0;
    m_Session.reset();
    m_Dispatch = nullptr;
    // Taken out of the member so that an idle batch holds no reference to the pool that owns it, a
    // cycle that would keep both alive. The local pointer keeps the pool alive until Release
    // returns.
    auto pool = std::move(m_Pool);
    if (pool)
        pool->Release(this);
    else
        delete this;
}

// Idle batches are all there is to free, since a batch in use holds a shared_ptr to the pool and
// so delays this destructor.
DeliveryBatch::Pool::~Pool() {
    for (DeliveryBatch* batch : m_Idle) delete batch;
}

DeliveryBatch* DeliveryBatch::Pool::Acquire(std::weak_ptr<Session> session, uint64_t epoch, IMessageDispatch* dispatch,
                                            enSocketType type) {
    DeliveryBatch* batch = nullptr;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Idle.empty()) {
            batch = m_Idle.back();
            m_Idle.pop_back();
        }
    }
    if (!batch) batch = new DeliveryBatch();
    batch->m_Session = std::move(session);
    batch->m_Epoch = epoch;
    batch->m_Dispatch = dispatch;
    batch->m_Type = type;
    // Requires the pool itself to be owned by a shared_ptr.
    batch->m_Pool = shared_from_this();
    return batch;
}

void DeliveryBatch::Pool::Release(DeliveryBatch* batch) {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Idle.size() < kMaxIdle) {
            m_Idle.push_back(batch);
            return;
        }
    }
    delete batch;
}

size_t DeliveryBatch::Pool::Idle() const {
    std::lock_guard lock(m_Mutex);
    return m_Idle.size();
}

}  // namespace TavoBasic::Net
