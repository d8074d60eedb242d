// Handler table.
#include "framework/message/MessageDispatchCenter.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

namespace {
// The handler's callable type in full: for a lambda it names the function that made it.
std::string HandlerName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : type.name();
    std::free(name);
    return result;
}
}  // namespace

void MessageDispatchCenter::RegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType,
                                            MessageCallback callBack) {
    bool repeated = false;
    const std::type_info* stored = nullptr;
    {
        std::lock_guard lock(m_Mutex);
        auto& handlers = m_dirRequest_PacketBase[socketType][Key(mainId, subId)];
        repeated = !handlers.empty();
        if (repeated) stored = &handlers.front().TargetType();
        handlers.assign(1, std::move(callBack));
    }
    if (repeated && XDebug::Active(LogHelper::Net))
        XDebug::LogError(StringFormat("消息注册了多次回调:{0},{1},{2}", mainId, subId, HandlerName(*stored)),
                         LogHelper::Net);
}

void MessageDispatchCenter::UnRegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType,
                                              const MessageCallback& callBack) {
    std::lock_guard lock(m_Mutex);
    auto table = m_dirRequest_PacketBase.find(socketType);
    if (table == m_dirRequest_PacketBase.end()) return;
    auto entry = table->second.find(Key(mainId, subId));
    if (entry == table->second.end()) return;
    auto& handlers = entry->second;
    handlers.erase(std::remove(handlers.begin(), handlers.end(), callBack), handlers.end());
}

void MessageDispatchCenter::MessageDispatch(const MPInfo* info, enSocketType socketType) {
    if (info == nullptr) {
        if (XDebug::Active(LogHelper::Net)) XDebug::LogError(std::string("MessageDispatch:") + SocketTypeName(socketType), LogHelper::Net);
        return;
    }
    std::vector<MessageCallback> handlers;
    {
        std::lock_guard lock(m_Mutex);
        _lastPacketTimestamp = static_cast<int64_t>(info->nTimeReceive);
        auto table = m_dirRequest_PacketBase.find(socketType);
        if (table != m_dirRequest_PacketBase.end()) {
            auto entry = table->second.find(Key(info->mainId, info->subId));
            if (entry != table->second.end()) handlers = entry->second;
        }
    }
    if (!handlers.empty()) {
        if (XDebug::Active(LogHelper::Net))
            XDebug::Log(StringFormat("MessageDispatch(Register): {0}: mainID: {1} | subId:{2} | index:{3}",
                                     SocketTypeName(socketType), info->mainId, info->subId, info->nIndex),
                        LogHelper::Net);
        const MPInfo* outer = m_CurrentInfo;
        m_CurrentInfo = info;
        for (auto& handler : handlers) handler(info->data);
        m_CurrentInfo = outer;
        return;
    }
    if (XDebug::Active(LogHelper::Net))
        XDebug::Log(StringFormat("MessageDispatch(NoRegister): {0}: mainID: {1} | subId:{2} | index:{3}",
                                 SocketTypeName(socketType), info->mainId, info->subId, info->nIndex),
                    LogHelper::Net);
}

void MessageDispatchCenter::Clear() {
    std::lock_guard lock(m_Mutex);
    m_dirRequest_PacketBase.clear();
}

int64_t MessageDispatchCenter::LastPacketTimestamp() const {
    std::lock_guard lock(m_Mutex);
    return _lastPacketTimestamp;
}

int MessageDispatchCenter::HandlerCount(int32_t mainId, int32_t subId, enSocketType socketType) const {
    std::lock_guard lock(m_Mutex);
    auto table = m_dirRequest_PacketBase.find(socketType);
    if (table == m_dirRequest_PacketBase.end()) return -1;
    auto entry = table->second.find(Key(mainId, subId));
    return entry == table->second.end() ? -1 : static_cast<int>(entry->second.size());
}

}  // namespace TavoBasic::Net
