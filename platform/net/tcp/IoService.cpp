// The completion threads.
#include "platform/net/tcp/IoService.h"

#include "platform/net/tcp/IoServiceImpl.h"

namespace platform::net {

IoService::IoService(int threads) : m_Impl(std::make_unique<Impl>()) {
    if (threads < 1) threads = 1;
    for (int i = 0; i < threads; ++i) m_Impl->threads.emplace_back([this] { m_Impl->context.run(); });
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
