// SingleSession: one TCP channel to one server, an optional heartbeat, and in-order delivery.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "framework/net/Session.h"

namespace TavoBasic::Net {

class SingleSession : public Session {
public:
    // `heartTime` > 0 makes a long connection with heartbeats every heartTime seconds.
    SingleSession(enSocketType type, AService* service, IMessageDispatch* messageDispatch, float heartTime);
    ~SingleSession() override;

    bool IsConnect() override;
    bool LongConnect() const { return HeartTime > 0; }
    void Send(const MPInfoPtr& info) override;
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
    void OnChannelRead(int64_t channelId, MemoryStream& payload);
    void CloseLocked();

    std::shared_ptr<AChannel> channel;
    IPEndPoint address;
    double heartTimer = -1;
    double connectTimer = -1;
    double heartTimer_rc = kNoReply;
    uint32_t m_nIndexSend = 1;
    SequenceReceiver m_Receive;
    std::function<void(int)> _onconnectcall;
    MPInfo _heartinfo;
};

}  // namespace TavoBasic::Net
