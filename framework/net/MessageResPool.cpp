// The shared pools.
#include "framework/net/MessageResPool.h"

#include <mutex>
#include <vector>

#include "framework/common/ObjectPool.h"

namespace TavoBasic::Net {

namespace {
// Keeps circular buffers and memory streams for reuse behind one mutex in a single process-wide
// instance, which Instance() creates on first use. Ownership moves with the unique_ptr: a Creat
// call hands an object to the caller and a Release call gives it back. A request that finds
// nothing suitable idle gets a new object.
struct Pools {
    std::mutex mutex;
    Common::ObjectPool<std::unique_ptr<CircularBuffer>> argsCBuffer{
        [](std::function<void(std::unique_ptr<CircularBuffer>)> callback) { callback(std::make_unique<CircularBuffer>()); },
        [](std::unique_ptr<CircularBuffer> buffer) { buffer->Dispose(); }};
    std::vector<std::unique_ptr<MemoryStream>> streams;
    Pools() { argsCBuffer.SetMaxLimit(256); }
};
Pools& Instance() {
    static Pools* pools = new Pools();  // outlives channels disposed during static destruction
    return *pools;
}
// Once this many streams are idle, ReleaseMemoryStream lets the returned one be freed.
constexpr size_t kMaxIdleStreams = 256;
}  // namespace

std::unique_ptr<CircularBuffer> MessageResPool::CreatCBuffer() {
    auto& pools = Instance();
    std::lock_guard lock(pools.mutex);
    auto buffer = pools.argsCBuffer.Get();
    return buffer ? std::move(*buffer) : std::make_unique<CircularBuffer>();
}

void MessageResPool::ReleaseCBuffer(std::unique_ptr<CircularBuffer> buffer) {
    if (!buffer) return;
    // Cleared before the lock is taken, since the buffer still belongs to this call alone.
    buffer->Clear();
    auto& pools = Instance();
    std::lock_guard lock(pools.mutex);
    pools.argsCBuffer.Add(std::move(buffer));
}

std::unique_ptr<MemoryStream> MessageResPool::CreatMemoryStream(const std::string& tag, size_t requiredSize) {
    auto& pools = Instance();
    {
        std::lock_guard lock(pools.mutex);
        // Takes the first stream that is big enough, not the tightest fit: with idle capacities
        // 1024 and 8192, a request for 2000 skips the first and takes the second.
        for (size_t i = 0; i < pools.streams.size(); ++i) {
            if (pools.streams[i]->Capacity() >= requiredSize) {
                auto stream = std::move(pools.streams[i]);
                // The move left a null pointer in this slot, which the next search would
                // dereference.
                pools.streams.erase(pools.streams.begin() + static_cast<long>(i));
                stream->Clear();
                stream->SetTag(tag);
                return stream;
            }
        }
    }
    return std::make_unique<MemoryStream>(requiredSize, tag);
}

void MessageResPool::ReleaseMemoryStream(std::unique_ptr<MemoryStream> stream) {
    if (!stream) return;
    auto& pools = Instance();
    std::lock_guard lock(pools.mutex);
    if (pools.streams.size() < kMaxIdleStreams) pools.streams.push_back(std::move(stream));
}

size_t MessageResPool::IdleBuffers() {
    auto& pools = Instance();
    std::lock_guard lock(pools.mutex);
    return pools.argsCBuffer.Count();
}

}  // namespace TavoBasic::Net
