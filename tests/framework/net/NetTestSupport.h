// Helpers for the network tests: a log capture and a bounded pump of the main-thread queue.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/net/OneThreadSynchronizationContext.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/log/Log.h"

namespace nettest {

class LogCapture {
public:
    LogCapture() {
        TavoBasic::LogHelper::Init();
        platform::Log::SetConsole(false);
        TavoBasic::XDebug::SetMask(TavoBasic::LogHelper::ALLLOG);
        // The platform may still call a removed hook from another thread, so its state outlives this object.
        m_Id = platform::Log::AddHook([state = m_State](const std::string& message, const std::string&, platform::LogLevel) {
            std::lock_guard lock(state->mutex);
            state->lines.push_back(message);
        });
    }
    ~LogCapture() {
        platform::Log::RemoveHook(m_Id);
        TavoBasic::XDebug::SetMask(0);
    }
    bool Contains(const std::string& text) const {
        std::lock_guard lock(m_State->mutex);
        for (auto& line : m_State->lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_State->mutex);
        return m_State->lines;
    }
    void Clear() {
        std::lock_guard lock(m_State->mutex);
        m_State->lines.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    int m_Id = 0;
    std::shared_ptr<State> m_State = std::make_shared<State>();
};

// Runs the main-thread queue until `done` or the time-out (real time: these tests wait for sockets).
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        TavoBasic::Net::OneThreadSynchronizationContext::Instance().Update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    TavoBasic::Net::OneThreadSynchronizationContext::Instance().Update();
    return done();
}

}  // namespace nettest
