// MessageDispatchCenter: handlers keyed by mainId * 100000 + subId, one table per socket kind.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "framework/message/IMessageDispatch.h"

namespace TavoBasic::Net {

// Meant for the main thread; a lock still guards the tables because the LAN client dispatches on the
// transport's thread. Handlers run outside the lock, so they may register and unregister.
class MessageDispatchCenter : public IMessageDispatch {
public:
    static constexpr int64_t MAIN_ID_MULT = 100000;
    static int64_t Key(int32_t mainId, int32_t subId) { return static_cast<int64_t>(mainId) * MAIN_ID_MULT + subId; }

    void RegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType, MessageCallback callBack) override;
    void UnRegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType,
                           const MessageCallback& callBack) override;
    void MessageDispatch(const MPInfo* info, enSocketType socketType) override;
    void Clear() override;

    int64_t LastPacketTimestamp() const;
    // The message whose handlers are running (null outside a dispatch), for handlers that need its header.
    const MPInfo* CurrentInfo() const { return m_CurrentInfo; }
    // Handlers stored under the ids (0 for an empty entry, -1 for none).
    int HandlerCount(int32_t mainId, int32_t subId, enSocketType socketType) const;

private:
    mutable std::mutex m_Mutex;
    std::map<enSocketType, std::map<int64_t, std::vector<MessageCallback>>> m_dirRequest_PacketBase;
    int64_t _lastPacketTimestamp = 0;
    const MPInfo* m_CurrentInfo = nullptr;  // set on the dispatching thread only
};

}  // namespace TavoBasic::Net
