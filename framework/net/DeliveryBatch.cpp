// Batches of delivered messages and their pool.
#include "framework/net/DeliveryBatch.h"

#include "framework/net/Session.h"

namespace TavoBasic::Net {

namespace {
// A batch that once held an unusually large receive gives that memory back rather than keep it idle.
constexpr size_t kKeepBodyBytes = 256 * 1024;
constexpr size_t kKeepRecords = 4096;
}  // namespace

void DeliveryBatch::Add(const MessagePacker::Header& header, const uint8_t* body, size_t size, uint64_t nTimeReceive) {
    const size_t offset = m_Bodies.size();
    if (size > 0) m_Bodies.insert(m_Bodies.end(), body, body + size);
    m_Records.push_back(Record{header.mainId, header.subId, header.nTime, header.nIndex, nTimeReceive, offset, size});
}

void DeliveryBatch::Add(const MPInfo& info) {
    const size_t size = info.dataSize > 0 ? static_cast<size_t>(info.dataSize) : 0;
    Add(MessagePacker::Header{info.mainId, info.subId, info.nTime, info.nIndex}, info.data.data(), size, info.nTimeReceive);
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
        const Record& r = m_Records[m_Next++];
        m_Info.mainId = r.mainId;
        m_Info.subId = r.subId;
        m_Info.nTime = r.nTime;
        m_Info.nIndex = r.nIndex;
        m_Info.nTimeReceive = r.nTimeReceive;
        m_Info.data.assign(m_Bodies.data() + r.offset, m_Bodies.data() + r.offset + r.size);
        m_Info.dataSize = static_cast<int64_t>(r.size);
        m_Dispatch->MessageDispatch(&m_Info, m_Type);
    }
}

void DeliveryBatch::Recycle() {
    m_Bodies.clear();
    m_Records.clear();
    if (m_Bodies.capacity() > kKeepBodyBytes) std::vector<uint8_t>().swap(m_Bodies);
    if (m_Records.capacity() > kKeepRecords) std::vector<Record>().swap(m_Records);
    m_Next = 0;
    m_Session.reset();
    m_Dispatch = nullptr;
    auto pool = std::move(m_Pool);
    if (pool)
        pool->Release(this);
    else
        delete this;
}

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
