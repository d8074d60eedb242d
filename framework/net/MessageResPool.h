// MessageResPool: pools of circular buffers and of memory streams shared by every channel.
#pragma once

#include <memory>
#include <string>

#include "framework/net/CircularBuffer.h"
#include "framework/net/MemoryStream.h"

namespace TavoBasic::Net {

// Thread-safe: channels are made and disposed on several threads.
class MessageResPool {
public:
    static std::unique_ptr<CircularBuffer> CreatCBuffer();
    // Clears the buffer and keeps it for reuse.
    static void ReleaseCBuffer(std::unique_ptr<CircularBuffer> buffer);
    // A stream whose buffer holds at least `requiredSize` bytes, length 0.
    static std::unique_ptr<MemoryStream> CreatMemoryStream(const std::string& tag, size_t requiredSize);
    static void ReleaseMemoryStream(std::unique_ptr<MemoryStream> stream);
    static size_t IdleBuffers();
};

}  // namespace TavoBasic::Net
