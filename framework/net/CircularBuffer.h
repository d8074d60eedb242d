// CircularBuffer: an unbounded FIFO of bytes kept as a queue of 8192-byte chunks, with a cache of spares.
// Not thread-safe: its owner serializes access.
#pragma once

#include <algorithm>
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

    // Room for `count` bytes in one piece at the end of the last chunk, or null when it has less (no chunk
    // is added); CommitTail(count) then appends what was written there.
    uint8_t* TailSpan(size_t count);
    void CommitTail(size_t count);
    // Calls visit(data, size) for queued bytes [begin, end) (counted from the front) in order, one piece per
    // chunk, at most `maxChunks` pieces; returns how many pieces it visited. The pieces point into the
    // chunks, which stay where they are while bytes are appended behind them.
    template <class Visit>
    size_t VisitQueued(size_t begin, size_t end, size_t maxChunks, Visit&& visit);
    // Drops `count` queued bytes from the front (at most Length()); emptied chunks go to the cache.
    void Consume(size_t count);
    // The queued bytes that follow each other in the first chunk: sets `data` and returns their count (0
    // when nothing is queued).
    size_t FrontSpan(const uint8_t*& data) const;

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

template <class Visit>
size_t CircularBuffer::VisitQueued(size_t begin, size_t end, size_t maxChunks, Visit&& visit) {
    size_t visited = 0;
    const size_t chunks = bufferQueue.size();
    size_t at = 0;  // queued bytes before the current chunk's first one
    for (size_t i = 0; i < chunks && visited < maxChunks && at < end; ++i) {
        size_t from = i == 0 ? static_cast<size_t>(FirstIndex) : 0;
        size_t to = i + 1 == chunks ? static_cast<size_t>(LastIndex) : static_cast<size_t>(ChunkSize);
        if (to <= from) continue;
        const size_t size = to - from;
        const size_t skip = begin > at ? std::min(begin - at, size) : 0;
        const size_t take = std::min(size - skip, end > at + skip ? end - at - skip : 0);
        if (take > 0) {
            visit(bufferQueue[i].get() + from + skip, take);
            ++visited;
        }
        at += size;
    }
    return visited;
}

}  // namespace TavoBasic::Net
