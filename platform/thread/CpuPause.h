// CpuPause: tells the processor the thread is waiting in a loop (it saves power and leaves the core's other
// thread its share); a no-op where the processor has no such hint.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

inline void CpuPause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace platform
