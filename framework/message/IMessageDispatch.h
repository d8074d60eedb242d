// IMessageDispatch: the table of message handlers by socket kind and command ids.
#pragma once

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <memory>
#include <vector>

#include "framework/message/MPInfo.h"

namespace TavoBasic::Net {

// A handler of one message kind; it takes the body bytes. Copies share one identity, which is what
// UnRegisterRequest compares, so keep the object you registered to remove it later.
class MessageCallback {
public:
    using Function = std::function<void(const std::vector<uint8_t>& data)>;
    MessageCallback() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const std::vector<uint8_t>&> &&
                                                !std::is_same_v<std::decay_t<F>, MessageCallback>>>
    MessageCallback(F&& function) : m_Function(std::make_shared<Function>(std::forward<F>(function))) {}

    void operator()(const std::vector<uint8_t>& data) const {
        if (m_Function && *m_Function) (*m_Function)(data);
    }
    explicit operator bool() const { return m_Function && *m_Function; }
    bool operator==(const MessageCallback& other) const { return m_Function == other.m_Function; }
    const void* Identity() const { return m_Function.get(); }
    // The wrapped callable's type, which names the function a handler was made in.
    const std::type_info& TargetType() const { return m_Function ? m_Function->target_type() : typeid(void); }

private:
    std::shared_ptr<Function> m_Function;
};

class IMessageDispatch {
public:
    virtual ~IMessageDispatch() = default;
    virtual void RegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType, MessageCallback callBack) = 0;
    virtual void UnRegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType,
                                   const MessageCallback& callBack) = 0;
    virtual void MessageDispatch(const MPInfo* info, enSocketType socketType) = 0;
    virtual void Clear() = 0;
};

}  // namespace TavoBasic::Net
