// A listening TCP socket that hands each accepted connection to a callback on a completion thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/net/tcp/EndPoint.h"
#include "platform/net/tcp/TcpSocket.h"

namespace platform::net {

class TcpListener {
public:
    using AcceptHandler = std::function<void(std::shared_ptr<TcpSocket> socket)>;

    // Binds (address reuse on) and starts accepting. Port 0 picks a free port (see Local()). Returns null
    // when binding fails; `error` then holds the platform error number.
    static std::unique_ptr<TcpListener> Listen(IoService& service, const EndPoint& local, AcceptHandler onAccept,
                                               int* error = nullptr);
    ~TcpListener();
    // Stops accepting (done when it returns, unless called from a completion thread that is busy); already
    // accepted sockets live on.
    void Close();
    EndPoint Local() const;

    struct Impl;
    explicit TcpListener(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> m_Impl;
};

}  // namespace platform::net
