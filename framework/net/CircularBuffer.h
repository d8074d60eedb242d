// CircularBuffer: an unbounded FIFO of bytes kept as a queue of 8192-byte chunks, with a cache of spares.
// Not thread-safe: its owner serializes access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "framework/net/MemoryStream.h"

namespace TavoBasic::Net {

class CircularBuffer {
public:
    static constexpr int ChunkSize = 8192;
    using Chunk = std::unique_ptr<uint8_t[]>;

    CircularBuffer();

    int64_t Length() const;
    // Append.
    void Write(const uint8_t* bytes, size_t offset, size_t count);
    void WriteByte(uint8_t b);
    // The stream's bytes from its position to its end.
    void Write(const MemoryStream& stream);
    // Reads min(count, Length()) bytes into bytes[offset...]; throws when offset + count exceeds `capacity`.
    int Read(uint8_t* bytes, size_t capacity, size_t offset, size_t count);
    // Appends exactly `count` bytes to the stream; throws when fewer are queued.
    void Read(MemoryStream& stream, size_t count);
    // Hands exactly `count` queued bytes to copy(src, dst, n) chunk by chunk, filling dst[0, count);
    // throws when fewer are queued. Lets a reader transform while it copies.
    template <class Copy>
    void ReadInto(uint8_t* dst, size_t count, Copy&& copy);

    uint8_t* First();
    uint8_t* Last();
    void AddLast();
    void RemoveFirst();
    void Clear();
    void Dispose();

    size_t ChunkCount() const { return bufferQueue.size(); }
    size_t CacheCount() const { return bufferCache.size(); }

    int FirstIndex = 0;
    int LastIndex = 0;

private:
    [[noreturn]] void ThrowShort(size_t count) const;

    std::deque<Chunk> bufferQueue;
    std::deque<Chunk> bufferCache;
    uint8_t* lastBuffer = nullptr;
};

template <class Copy>
void CircularBuffer::ReadInto(uint8_t* dst, size_t count, Copy&& copy) {
    if (Length() < static_cast<int64_t>(count)) ThrowShort(count);
    size_t done = 0;
    while (done < count) {
        size_t n = count - done;
        if (n > static_cast<size_t>(ChunkSize - FirstIndex)) n = static_cast<size_t>(ChunkSize - FirstIndex);
        copy(First() + FirstIndex, dst + done, n);
        FirstIndex += static_cast<int>(n);
        done += n;
        if (FirstIndex == ChunkSize) {
            FirstIndex = 0;
            RemoveFirst();
        }
    }
}

}  // namespace TavoBasic::Net
