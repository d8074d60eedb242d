// SingleSession: one TCP channel to one server, an optional heartbeat, and in-order delivery.
#pragma once

#include <atomic>
#include <limits>
#include <memory>
#include <string>

#include "framework/net/Session.h"

namespace TavoBasic::Net {

// Threads: lifecycle calls (connect, close, address), the network thread's OnUpdate and the channel's error
// and connect callbacks take m_Mutex; Send takes only m_SendLock, and the channel's receives only
// m_RecvMutex (once per receive), so sending, receiving and upkeep hardly ever wait on each other. The
// channel and the send counters are written under m_Mutex and m_SendLock both.
class SingleSession : public Session {
public:
    // `heartTime` > 0 makes a long connection with heartbeats every heartTime seconds.
    SingleSession(enSocketType type, AService* service, IMessageDispatch* messageDispatch, float heartTime);
    ~SingleSession() override;

    bool IsConnect() override;
    bool LongConnect() const { return HeartTime > 0; }
    void Send(const MPInfoPtr& info) override;
    void Send(const OutMessage& message) override;
    void Close() override;
    void GoConnect(std::function<void(int)> onresult) override;
    void OnUpdate() override;

    // Closes any current channel. An invalid end point leaves the session without an address.
    void SetAddress(const IPEndPoint& endPoint);
    void SetAddress(const std::string& address);
    void SetAddress(const std::string& host, int port);

    float HeartTime;
    IMessageDispatch* messageDispatch;
    static constexpr double kNoReply = std::numeric_limits<float>::max();

private:
    void ConnectChannel();
    void OnChannelError(int64_t channelId, int e);
    void OnChannelRead(int64_t channelId, const PayloadRef* payloads, size_t count, ByteVector& storage);
    // Stamps and sends one message (m_SendLock held); false when there is no connected channel.
    bool SendLocked(MessagePacker::Header& header, const uint8_t* body, size_t size);
    void CloseLocked();

    alignas(64) SpinLock m_SendLock;
    std::shared_ptr<AChannel> channel;
    IPEndPoint address;
    double heartTimer = -1;
    double connectTimer = -1;  // under m_SendLock
    // Also written by the receive side (a heartbeat reply), read by the network thread.
    std::atomic<double> heartTimer_rc{kNoReply};
    uint32_t m_nIndexSend = 1;  // under m_SendLock
    std::function<void(int)> _onconnectcall;
    MPInfo _heartinfo;

    // Receive side, under m_RecvMutex: the channel whose payloads are taken (0: none) and the order.
    alignas(64) int64_t m_RecvChannel = 0;
    SequenceReceiver m_Receive;
};

}  // namespace TavoBasic::Net
