// A captured stack: the frame addresses of one thread at one moment, whose functions, files and lines
// are looked up only when asked for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct StackFrame {
    std::string function;  // demangled, may be empty when unknown
    std::string file;      // source file, empty without debug information
    int line = 0;
};

// Capturing costs about a tenth of a microsecond a frame; looking a frame up costs microseconds, so
// code that keeps traces captures them and looks up only the frames it writes. A captured trace is a
// plain value: copy it, keep it, and look it up later on any thread.
class StackTrace {
public:
    StackTrace() = default;

    // The calling thread's frames, innermost first, skipping `skip` frames above the caller.
    static StackTrace Capture(int skip = 0, int maxFrames = 64);
    // The calling thread's frames from the one whose return address is `returnAddress` outwards:
    // the frames inside the code that asks (a log hook, say) are left out whatever their depth. All
    // frames when none matches.
    static StackTrace CaptureFrom(const void* returnAddress, int maxFrames = 64);

    std::size_t size() const { return m_Frames.size(); }
    bool empty() const { return m_Frames.empty(); }
    const void* Address(std::size_t index) const { return m_Frames[index]; }

    // Function, line and (withFile) source file of one frame; index < size().
    StackFrame Frame(std::size_t index, bool withFile = true) const;
    std::vector<StackFrame> Frames() const;
    // One "function at file:line" per frame, "?" for an unknown function, the place only when known.
    std::string Text() const;

private:
    std::vector<const void*> m_Frames;
};

}  // namespace platform
