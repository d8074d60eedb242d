// NetMgr: keyed requests and replies over the web channel.
#include "framework/common/NetMgr.h"

#include "logging/XDebug.h"

namespace TavoBasic::Common {

namespace {
// Turns a main and sub id into the decimal tail of a request URL, substitutes the body bytes, and
// routes decoded replies to listeners. Quest hands OnDataCallBack to the channel, which OnUpdate
// polls; the key at the start of the reply, not the key that was asked, picks the listener in
// callBackLiseners. Register a listener before its reply can arrive, since a reply without one is
// dropped.
constexpr uint32_t kNet = 0x30000;
// Checks both ends of the table at compile time: 0 is sent as 89, and the receive table turns 89
// back into 0.
static_assert(NetMgr::g_RecvByteMap[NetMgr::g_SendByteMap[0]] == 0 &&
                  NetMgr::g_RecvByteMap[NetMgr::g_SendByteMap[255]] == 255,
              "the receive table undoes the send table");
}  // namespace

NetMgr::NetMgr(std::string url) : m_Url(std::move(url)), m_Channel(std::make_unique<WebChannel>()) {}

NetMgr::~NetMgr() { Clear(); }

std::vector<uint8_t>& NetMgr::HandleSendData(std::vector<uint8_t>& data) {
    for (uint8_t& byte : data) byte = g_SendByteMap[byte];
    return data;
}

void NetMgr::Send(uint32_t main, uint32_t sub, std::vector<uint8_t> data) {
    HandleSendData(data);
    // Main 3, sub 7 gives key 30007; sub has to stay below 10000, or it runs into the keys of the
    // next main.
    m_Channel->Send(m_Url + std::to_string(Key(main, sub)), std::move(data));
}

void NetMgr::Quest(uint32_t main, uint32_t sub, std::vector<uint8_t> data) {
    HandleSendData(data);
    m_Channel->Send(m_Url + std::to_string(Key(main, sub)), std::move(data),
                    [this](const std::string& erro, const std::vector<uint8_t>& reply) { OnDataCallBack(erro, reply); });
}

void NetMgr::OnDataCallBack(const std::string& erro, std::vector<uint8_t> data) {
    if (!erro.empty()) {
        ErrorCall(erro);
        return;
    }
    for (uint8_t& byte : data) byte = g_RecvByteMap[byte];
    if (data.size() < 4) return;  // no key, nobody to give it to
    // Low byte first: decoded bytes 55, 117, 0, 0 give 55 + 117 * 256 = 30007.
    const uint32_t key = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                         static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    auto found = callBackLiseners.find(key);
    if (found == callBackLiseners.end()) return;
    // A copy: the listener may unregister itself.
    Listener listener = found->second;
    listener(std::vector<uint8_t>(data.begin() + 4, data.end()));
}

void NetMgr::RegisterListener(uint32_t main, uint32_t sub, Listener call) {
    const uint32_t key = Key(main, sub);
    if (!callBackLiseners.count(key)) {
        callBackLiseners.emplace(key, std::move(call));
        return;
    }
    if (XDebug::Active(kNet)) {
        XDebug::LogError("NetMgr listener already registered: main " + std::to_string(main) + " sub " +
                             std::to_string(sub) + " rejected " + (call ? call.target_type().name() : "none"),
                         kNet);
    }
}

void NetMgr::UnRegisterListener(uint32_t main, uint32_t sub) { callBackLiseners.erase(Key(main, sub)); }

int NetMgr::ResisterErrorListener(std::function<void(const std::string&)> call) { return ErrorCall.Add(std::move(call)); }

void NetMgr::UnResisterErrorListener(int id) { ErrorCall.Remove(id); }

void NetMgr::OnUpdate() { m_Channel->OnUpdate(); }

// Pending replies and listeners go, while the ErrorCall subscribers stay.
void NetMgr::Clear() {
    m_Channel->Clear();
    callBackLiseners.clear();
}

}  // namespace TavoBasic::Common
