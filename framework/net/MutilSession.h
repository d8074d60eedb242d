// MutilSession: one logical link over several gateways. Each message goes out on up to curMaxCount
// registered connections; the receiver keeps the first copy by sequence number, so losing single gateways
// loses nothing. Each connection registers through the gateway handshake, keeps its own heartbeat,
// measures its round trip and loss rate, and reconnects by itself.
#pragma once

#include <array>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/net/GatewayMessage.h"
#include "framework/net/Session.h"

namespace TavoBasic::Net {

struct GatewayAddress {
    uint16_t nID = 0;
    std::string strAddress;
    uint16_t nPort = 0;
};

enum class CState { Connect = 0, Disconnect = 1, Connecting = 2, RemoteShut = 3 };

// Threads: Send on the caller's thread, OnUpdate on the network thread and the gateway handshake on the
// completion threads take m_Mutex; game data from the gateways takes only m_RecvMutex (once per receive).
class MutilSession : public Session {
public:
    static constexpr double C_ReconnectTime = 3.0;
    static constexpr double C_RegisterTime = 3.0;
    static constexpr double C_ConnectTimeOut = 8.0;
    static constexpr double C_ShutWaitTime = 1.0;
    static constexpr double kNoReply = std::numeric_limits<float>::max();

    struct AddressInfo {
        std::vector<GatewayAddress> address;
        int sendCount = 1;
    };

    struct NetLost {
        int64_t allSendCount = 10;
        int64_t allCloseCount = 0;
        float Rate() const { return static_cast<float>(allCloseCount) / static_cast<float>(allSendCount); }
    };

    struct NetSpeed {
        int64_t delay = std::numeric_limits<int64_t>::max();
        std::array<int64_t, 10> delayArr{};
        int curCount = 0;
        int curIndex = 0;
        int64_t start = 0;
        void Begin();
        void End();
        void Reset();
    };

    // One gateway connection. Its fields are guarded by the owning session's lock.
    class Connect {
    public:
        explicit Connect(MutilSession* owner) : ms(owner) {}
        bool IsConnect() const { return channel != nullptr; }
        void Close(int e);
        void OnUpdate();

        MutilSession* ms;
        uint16_t id = 0;
        double heart = 0;
        double heartTimer_rc = kNoReply;
        double connectTimer = 0;
        double reconnectTimer = 0;
        NetLost netLost;
        NetSpeed netSpeed;
        std::shared_ptr<AChannel> channel;
        IPEndPoint address;
        std::deque<MPInfoPtr> infoQueue;
        bool registered = false;
    };

    MutilSession(enSocketType type, AService* service, IMessageDispatch* messageDispatch, float heartTime);
    ~MutilSession() override;

    void SetAddress(const AddressInfo& info);
    void GoConnect(std::function<void(int)> onresult) override;
    void Send(const MPInfoPtr& info) override;
    void Send(const OutMessage& message) override;
    void Close() override;
    void CloseAll(int e);
    bool IsConnect() override;
    bool LongConnect() const { return HeartTime > 0; }
    void OnUpdate() override;
    void OnError(int e) override;

    CState State() const;
    // Gateway ids in the current quality order, and which of them are registered (for tools and tests).
    std::vector<std::pair<uint16_t, bool>> GetConnects() const;
    ClientConnectKey Key() const;

    float HeartTime;
    IMessageDispatch* messageDispatch;

private:
    friend class Connect;
    using ConnectPtr = std::shared_ptr<Connect>;
    // One message on its way out: the header to stamp, the body where the caller keeps it, and the MPInfo
    // that holds it once one exists (made on demand when a copy has to wait in a queue).
    struct Outgoing {
        MessagePacker::Header header;
        const uint8_t* body = nullptr;
        size_t size = 0;
        MPInfoPtr owned;
    };

    void CreatChannel(const ConnectPtr& c);
    // Completion threads: every payload of one receive. Game data takes only m_RecvMutex; gateway traffic
    // goes through HandleControl under m_Mutex.
    void OnReadBatch(int64_t channelId, const PayloadRef* payloads, size_t count, ByteVector& storage);
    void HandleControl(int64_t channelId, const PayloadRef& payload, uint64_t received);
    void OnChannelError(int64_t channelId, int e);
    void HandleGateway(const ConnectPtr& c, const MPInfoPtr& info);
    void OnRegister(const ConnectPtr& c);
    void OnRegisterFun();
    void SendInfoEx(Outgoing& message);
    void SendMessageFun(Connect& c, const MPInfoPtr& info);
    void SendOn(Connect& c, const uint8_t* head, const uint8_t* body, size_t size, double now);
    void SendRaw(Connect& c, const MPInfo& info);
    void ConnectsSort(bool force, double now);
    void CloseConnect(Connect& c, int e);
    void GoRemoteShut(Connect& c, int reason);
    void CloseLocked();
    void ResetData();
    void PruneIndexCount();
    ConnectPtr FindByChannel(int64_t channelId) const;
    // connectDic's channel ids as the receive side sees them (changed under both locks).
    void AddLive(int64_t channelId);
    void RemoveLive(int64_t channelId);
    void ClearLive();

    CState mState = CState::Disconnect;
    int curMaxCount = 0;
    std::deque<MPInfoPtr> infoQueue;
    std::vector<ConnectPtr> connects;
    std::map<int64_t, ConnectPtr> connectDic;
    ClientConnectKey m_nKeyRegister;
    uint32_t m_nIndexSend = 1;

    // Sequence number -> connections it went out on; an entry goes once the message reached curMaxCount.
    std::map<uint32_t, int> indexCount;
    std::function<void(int)> _onconnectcall;
    std::vector<Connect*> sendRecordList;
    double __sortTimer = 0;
    MPInfo _gatewHeartinfo;
    MPInfo _checkHeartInfo;

    // Receive side, under m_RecvMutex, on cache lines of its own.
    alignas(64) SequenceReceiver m_Receive;
    std::vector<int64_t> m_LiveChannels;
};

}  // namespace TavoBasic::Net
