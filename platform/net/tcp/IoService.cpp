// The completion threads.
#include "platform/net/tcp/IoService.h"

#include "platform/net/tcp/IoServiceImpl.h"

#include <chrono>

#include "platform/thread/CpuPause.h"

namespace platform::net {

namespace {
// A completion thread that just finished work looks for more for a short while before it sleeps: on a busy
// link the next completion or posted piece of work is usually microseconds away, and waking a thread that
// went to sleep in the kernel costs more than that (tens of microseconds on a loaded or virtual machine), on
// every hand-off between the socket's strand, the parse lanes and the senders. An idle service sleeps.
constexpr auto kLookFor = std::chrono::microseconds(50);
constexpr int kPausesBetweenLooks = 16;

void RunCompletions(asio::io_context& context) {
    using Clock = std::chrono::steady_clock;
    auto until = Clock::now() + kLookFor;
    while (!context.stopped()) {
        if (context.poll() > 0) {
            until = Clock::now() + kLookFor;
            continue;
        }
        if (Clock::now() < until) {
            for (int i = 0; i < kPausesBetweenLooks; ++i) CpuPause();
            continue;
        }
        context.run_one();  // sleeps until there is work, or the service stops
        until = Clock::now() + kLookFor;
    }
}
}  // namespace

IoService::IoService(int threads) : m_Impl(std::make_unique<Impl>()) {
    if (threads < 1) threads = 1;
    for (int i = 0; i < threads; ++i) m_Impl->threads.emplace_back([this] { RunCompletions(m_Impl->context); });
}

IoService::~IoService() {
    m_Impl->guard.reset();
    m_Impl->context.stop();
    for (auto& thread : m_Impl->threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

IoService& IoService::Default() {
    // Never destroyed: sockets may still complete while static destructors run.
    static IoService* service = new IoService(2);
    return *service;
}

void IoService::Post(std::function<void()> work) { asio::post(m_Impl->context, std::move(work)); }

}  // namespace platform::net
