// LanIoThread and the guarded handler call shared by the LAN server, clients and discovery.
#include "platform/net/lan/LanCore.h"

#include <string>

#include "platform/log/Log.h"

namespace platform::net {

LanIoThread::LanIoThread() : m_Work(asio::make_work_guard(m_Io)) {
    m_Thread = std::thread([this] {
        m_ThreadId.store(std::this_thread::get_id());
        m_Io.run();
        // Only set by Stop() on this very thread, before run() could return.
        auto keep = std::move(m_Self);
    });
}

LanIoThread::~LanIoThread() { Stop(); }

void LanIoThread::Stop() {
    if (m_Thread.joinable() && OnThread()) {
        // A handler shut its own transport down: the thread ends once the current handler returns,
        // holding on to this object until then (owners always hold it by shared pointer).
        m_Self = weak_from_this().lock();
        m_Work.reset();
        m_Thread.detach();
        return;
    }
    m_Work.reset();
    if (m_Thread.joinable()) m_Thread.join();
}

void InvokeLanHandler(const LanHandlerTable& handlers, const LanMessage& message) {
    try {
        handlers.Invoke(message);
    } catch (const std::exception& e) {
        Log::Error(std::string("LAN handler for type ") + std::to_string(message.msgType) + " failed: " + e.what());
    } catch (...) {
        Log::Error("LAN handler for type " + std::to_string(message.msgType) + " failed");
    }
}

}  // namespace platform::net
