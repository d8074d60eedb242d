// The chunked byte queue.
#include "framework/net/CircularBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

// Queues bytes in fixed-size chunks, written at LastIndex in the last chunk and read at FirstIndex
// in the first. Writing adds a chunk when the last one is full; reading or consuming moves an
// emptied chunk to the cache, from which AddLast takes it back. The queue may hold no chunk at all
// after its last one is drained or after Dispose, so the writing methods add one on demand.
CircularBuffer::CircularBuffer() { AddLast(); }

int64_t CircularBuffer::Length() const {
    if (bufferQueue.empty()) return 0;
    // With three chunks, FirstIndex 100 and LastIndex 50, this gives 50 + 8192 * 2 - 100 = 16334.
    int64_t count = LastIndex + static_cast<int64_t>(ChunkSize) * (static_cast<int64_t>(bufferQueue.size()) - 1) - FirstIndex;
    if (count < 0)
        XDebug::LogError(StringFormat("CircularBuffer count < 0: {0}, {1}, {2}", bufferQueue.size(), LastIndex, FirstIndex),
                         LogHelper::Net);
    return count;
}

// Leaves LastIndex alone, so a caller must set it to 0 before writing into the new chunk.
void CircularBuffer::AddLast() {
    Chunk chunk;
    if (!bufferCache.empty()) {
        chunk = std::move(bufferCache.front());
        bufferCache.pop_front();
    } else {
        chunk = std::make_unique_for_overwrite<uint8_t[]>(ChunkSize);  // written before it is read
    }
    lastBuffer = chunk.get();
    bufferQueue.push_back(std::move(chunk));
}

// FirstIndex is reset here only when the queue empties; with chunks left, the caller must have set
// it for the new front. Cached chunks keep their memory until reused or disposed.
void CircularBuffer::RemoveFirst() {
    if (bufferQueue.empty()) return;
    bufferCache.push_back(std::move(bufferQueue.front()));
    bufferQueue.pop_front();
    if (bufferQueue.empty()) {
        lastBuffer = nullptr;
        FirstIndex = 0;
        LastIndex = 0;
    }
}

uint8_t* CircularBuffer::First() {
    if (bufferQueue.empty()) {
        AddLast();
        LastIndex = 0;
    }
    return bufferQueue.front().get();
}

uint8_t* CircularBuffer::Last() {
    if (bufferQueue.empty()) {
        AddLast();
        LastIndex = 0;
    }
    return lastBuffer;
}

void CircularBuffer::Write(const uint8_t* bytes, size_t offset, size_t count) {
    if (bufferQueue.empty()) {
        AddLast();
        LastIndex = 0;
    }
    size_t done = 0;
    while (done < count) {
        // A full chunk keeps LastIndex at ChunkSize until more bytes arrive. Writing 10000 bytes
        // to an empty queue copies 8192, adds a chunk, then copies 1808.
        if (LastIndex == ChunkSize) {
            AddLast();
            LastIndex = 0;
        }
        size_t n = std::min(count - done, static_cast<size_t>(ChunkSize - LastIndex));
        std::memcpy(lastBuffer + LastIndex, bytes + offset + done, n);
        LastIndex += static_cast<int>(n);
        done += n;
    }
}

void CircularBuffer::WriteByte(uint8_t b) { Write(&b, 0, 1); }

uint8_t* CircularBuffer::TailSpan(size_t count) {
    if (bufferQueue.empty()) {
        AddLast();
        LastIndex = 0;
    }
    // At LastIndex 8000 only 192 bytes remain, so a request for 200 returns null and the caller
    // has to use Write instead.
    if (static_cast<size_t>(ChunkSize - LastIndex) < count) return nullptr;
    return lastBuffer + LastIndex;
}

// Nothing is checked here: `count` must not exceed what the preceding TailSpan granted, with no
// other write in between.
void CircularBuffer::CommitTail(size_t count) { LastIndex += static_cast<int>(count); }

size_t CircularBuffer::FrontSpan(const uint8_t*& data) const {
    if (bufferQueue.empty()) return 0;
    // Only the last chunk ends at LastIndex; a chunk with others behind it is filled to ChunkSize.
    const int end = bufferQueue.size() == 1 ? LastIndex : ChunkSize;
    data = bufferQueue.front().get() + FirstIndex;
    return end > FirstIndex ? static_cast<size_t>(end - FirstIndex) : 0;
}

void CircularBuffer::Consume(size_t count) {
    int64_t length = Length();
    if (static_cast<int64_t>(count) > length) count = static_cast<size_t>(length < 0 ? 0 : length);
    while (count > 0) {
        size_t n = std::min(count, static_cast<size_t>(ChunkSize - FirstIndex));
        FirstIndex += static_cast<int>(n);
        count -= n;
        if (FirstIndex == ChunkSize) {
            // Reset before RemoveFirst so the next chunk is read from its start. A chunk drained
            // short of ChunkSize stays queued, with FirstIndex equal to LastIndex.
            FirstIndex = 0;
            RemoveFirst();
        }
    }
}

void CircularBuffer::Write(const MemoryStream& stream) {
    // The test also keeps the subtraction from going below zero when the position is past the end.
    if (stream.Position() < stream.Length())
        Write(stream.GetBuffer(), stream.Position(), stream.Length() - stream.Position());
}

int CircularBuffer::Read(uint8_t* bytes, size_t capacity, size_t offset, size_t count) {
    // Checked before any byte is taken, so a throw leaves the queue unchanged.
    if (offset + count > capacity)
        throw std::runtime_error(StringFormat("bufferList length < coutn, buffer length: {0} {1} {2}", capacity, offset, count));
    int64_t length = Length();
    size_t total = std::min(count, static_cast<size_t>(length < 0 ? 0 : length));
    size_t done = 0;
    while (done < total) {
        size_t n = std::min(total - done, static_cast<size_t>(ChunkSize - FirstIndex));
        std::memcpy(bytes + offset + done, First() + FirstIndex, n);
        FirstIndex += static_cast<int>(n);
        done += n;
        if (FirstIndex == ChunkSize) {
            FirstIndex = 0;
            RemoveFirst();
        }
    }
    return static_cast<int>(total);
}

void CircularBuffer::ThrowShort(size_t count) const {
    throw std::runtime_error(StringFormat("bufferList length < count,{0} {1}", Length(), count));
}

void CircularBuffer::Read(MemoryStream& stream, size_t count) {
    int64_t length = Length();
    // Unlike the array overload, which returns fewer bytes, this one refuses a short queue before
    // consuming anything.
    if (length < static_cast<int64_t>(count))
        throw std::runtime_error(StringFormat("bufferList length < count,{0} {1}", length, count));
    size_t done = 0;
    while (done < count) {
        size_t n = std::min(count - done, static_cast<size_t>(ChunkSize - FirstIndex));
        stream.Write(First() + FirstIndex, n);
        FirstIndex += static_cast<int>(n);
        done += n;
        if (FirstIndex == ChunkSize) {
            FirstIndex = 0;
            RemoveFirst();
        }
    }
}

void CircularBuffer::Clear() {
    while (bufferQueue.size() > 1) RemoveFirst();
    // One chunk always stays queued, so the next write needs no allocation; the others went to the
    // cache.
    if (bufferQueue.empty()) AddLast();
    lastBuffer = bufferQueue.back().get();
    FirstIndex = 0;
    LastIndex = 0;
}

// Frees the spares too, unlike Clear. The buffer remains usable, since the next write finds the
// queue empty and adds a chunk.
void CircularBuffer::Dispose() {
    bufferQueue.clear();
    bufferCache.clear();
    lastBuffer = nullptr;
    FirstIndex = 0;
    LastIndex = 0;
}

}  // namespace TavoBasic::Net
