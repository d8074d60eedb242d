// NetMgr: the HTTP JSON channel. Messages are POSTed to a base URL followed by their decimal key
// (main * 10000 + sub), bodies substituted byte by byte through fixed tables; a reply starts with
// the key of the listener it is for.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/common/IMessage.h"
#include "framework/common/MessageIDAttribute.h"
#include "framework/common/Multicast.h"
#include "framework/common/WebChannel.h"

namespace TavoBasic::Common {

namespace net_detail {
// A fixed permutation of the byte values (odd multiplier, so every value appears once) and its
// inverse; the server uses the same two tables the other way round.
constexpr std::array<uint8_t, 256> MakeSendMap() {
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>((i * 167 + 89) & 0xFF);
    return map;
}
constexpr std::array<uint8_t, 256> Inverse(const std::array<uint8_t, 256>& map) {
    std::array<uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i) inverse[map[i]] = static_cast<uint8_t>(i);
    return inverse;
}
}  // namespace net_detail

// Main thread only: Send, Quest and OnUpdate run there, and so do listeners and error callbacks.
class NetMgr {
public:
    using Listener = std::function<void(const std::vector<uint8_t>& body)>;

    static constexpr uint32_t MAINNUM = 10000;
    static constexpr std::array<uint8_t, 256> g_SendByteMap = net_detail::MakeSendMap();
    static constexpr std::array<uint8_t, 256> g_RecvByteMap = net_detail::Inverse(g_SendByteMap);

    // Called with the error text of a request that failed.
    Multicast<const std::string&> ErrorCall;

    explicit NetMgr(std::string url);
    ~NetMgr();

    static uint32_t Key(uint32_t main, uint32_t sub) { return main * MAINNUM + sub; }

    // Fire and forget; the message class carries SALON_MESSAGE_ID.
    template <class T>
    void Send(const T& message) {
        static_assert(HasMessageID<T>, "a message class needs SALON_MESSAGE_ID(main, sub)");
        std::vector<uint8_t> bytes;
        message.ToData(bytes);
        Send(T::kMessageID.main, T::kMessageID.sub, std::move(bytes));
    }
    void Send(uint32_t main, uint32_t sub, std::vector<uint8_t> data);
    // Expects a reply, handed to the listener of the key the reply starts with.
    template <class T>
    void Quest(const T& message) {
        static_assert(HasMessageID<T>, "a message class needs SALON_MESSAGE_ID(main, sub)");
        std::vector<uint8_t> bytes;
        message.ToData(bytes);
        Quest(T::kMessageID.main, T::kMessageID.sub, std::move(bytes));
    }
    void Quest(uint32_t main, uint32_t sub, std::vector<uint8_t> data);

    // Substitutes every byte through the send table, in place.
    static std::vector<uint8_t>& HandleSendData(std::vector<uint8_t>& data);
    void OnDataCallBack(const std::string& erro, std::vector<uint8_t> data);

    // The first listener of a key stays; a second is refused (and logged on the network channel).
    void RegisterListener(uint32_t main, uint32_t sub, Listener call);
    void UnRegisterListener(uint32_t main, uint32_t sub);
    // Returns an id for UnResisterErrorListener.
    int ResisterErrorListener(std::function<void(const std::string&)> call);
    void UnResisterErrorListener(int id);

    void OnUpdate();
    void Clear();

    const std::string& url() const { return m_Url; }
    WebChannel& webchannel() { return *m_Channel; }

private:
    std::string m_Url;
    std::unique_ptr<WebChannel> m_Channel;
    std::map<uint32_t, Listener> callBackLiseners;
};

}  // namespace TavoBasic::Common
