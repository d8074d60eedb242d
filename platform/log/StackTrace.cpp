// Stack capture and lookup through Boost.Stacktrace's backtrace backend (file and line information).
#include "platform/log/StackTrace.h"

#include <algorithm>
#include <sstream>

#ifndef BOOST_STACKTRACE_LINK
#define BOOST_STACKTRACE_LINK
#endif
#include <boost/stacktrace.hpp>

namespace platform {

// Not inlined: `skip` counts from this frame, whoever calls it.
__attribute__((noinline)) StackTrace StackTrace::Capture(int skip, int maxFrames) {
    // The extra one drops this function's own frame, so skip 0 starts at the caller and skip 2
    // starts two frames further out.
    boost::stacktrace::stacktrace trace(static_cast<std::size_t>(skip + 1), static_cast<std::size_t>(maxFrames));
    StackTrace out;
    out.m_Frames.reserve(trace.size());
    for (const auto& frame : trace) out.m_Frames.push_back(frame.address());
    return out;
}

__attribute__((noinline)) StackTrace StackTrace::CaptureFrom(const void* returnAddress, int maxFrames) {
    // A few frames more than asked for: those of the asking code are dropped below.
    constexpr int kAskingFrames = 16;
    boost::stacktrace::stacktrace trace(1, static_cast<std::size_t>(maxFrames + kAskingFrames));
    StackTrace out;
    auto first = std::find_if(trace.begin(), trace.end(),
                              [returnAddress](const auto& frame) { return frame.address() == returnAddress; });
    // The address may be missing, for instance when it lies deeper than the captured window. The
    // trace then starts at the asking code rather than coming out empty.
    if (first == trace.end()) first = trace.begin();
    // The window is up to 16 frames longer than the result may be, so the count is limited again
    // here. With maxFrames 64 and a match at position 5, positions 5 to 68 are kept.
    for (auto it = first; it != trace.end() && static_cast<int>(out.m_Frames.size()) < maxFrames; ++it)
        out.m_Frames.push_back(it->address());
    return out;
}

StackFrame StackTrace::Frame(std::size_t index, bool withFile) const {
    // Only the address was stored, so a library frame is rebuilt from it to do the lookup. The
    // index is not checked here.
    const boost::stacktrace::frame frame(m_Frames[index]);
    StackFrame out;
    out.function = frame.name();
    // Without withFile the file stays empty, but the line is still looked up.
    if (withFile) out.file = frame.source_file();
    out.line = static_cast<int>(frame.source_line());
    return out;
}

std::vector<StackFrame> StackTrace::Frames() const {
    std::vector<StackFrame> frames;
    frames.reserve(m_Frames.size());
    for (std::size_t i = 0; i < m_Frames.size(); ++i) frames.push_back(Frame(i));
    return frames;
}

std::string StackTrace::Text() const {
    std::ostringstream text;
    for (const StackFrame& frame : Frames()) {
        text << (frame.function.empty() ? "?" : frame.function);
        if (!frame.file.empty()) text << " at " << frame.file << ":" << frame.line;
        text << "\n";
    }
    return text.str();
}

}  // namespace platform
