// TService: owns the TCP channels, starts their pending sends each network tick, and (in its listening
// form) accepts connections.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "framework/net/AChannel.h"

namespace platform::net {
class IoService;
class TcpListener;
}

namespace TavoBasic::Net {

class TChannel;

class TService : public AService {
public:
    // The client form. Channels complete on `io` (the process-wide completion threads by default).
    explicit TService(platform::net::IoService* io = nullptr);
    // The listening form: accepted sockets become Accept channels announced through OnAccept. With
    // `acceptOnMainThread` the announcement is posted to the main-thread queue; otherwise it runs on the
    // completion thread (servers without a frame loop).
    TService(const IPEndPoint& endPoint, AcceptCallback callback, bool acceptOnMainThread = true,
             platform::net::IoService* io = nullptr);
    ~TService() override;

    std::shared_ptr<AChannel> GetChannel(int64_t id) override;
    std::shared_ptr<AChannel> ConnectChannel(const IPEndPoint& endPoint) override;
    std::shared_ptr<AChannel> ConnectChannel(const std::string& address) override;
    void Remove(int64_t id) override;
    void Update() override;
    void Dispose() override;

    void MarkNeedStartSend(int64_t id);
    platform::net::IoService& Io() { return *m_Io; }

    // The channel table, shared with the channels so that a completion running after the service is gone
    // finds it closed instead of touching freed memory.
    struct Table {
        std::mutex mutex;
        bool disposed = false;
        std::map<int64_t, std::shared_ptr<TChannel>> idChannels;
        std::set<int64_t> needStartSendChannel;
        void Remove(int64_t id);
        void MarkNeedStartSend(int64_t id);
    };
    std::shared_ptr<Table> SharedTable() const { return m_Table; }
    // The bound address of the listening form (port filled in when 0 was asked).
    IPEndPoint ListenAddress() const;
    size_t ChannelCount() const;

private:
    platform::net::IoService* m_Io;
    std::shared_ptr<Table> m_Table = std::make_shared<Table>();
    std::unique_ptr<platform::net::TcpListener> acceptor;
};

}  // namespace TavoBasic::Net
