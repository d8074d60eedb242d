// One TCP stream socket with asynchronous connect, receive and send. Completions run on the IoService's
// threads, one at a time per socket (each socket has its own strand).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/tcp/EndPoint.h"

namespace platform::net {

class IoService;

class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
public:
    // `error` is 0 on success, else the platform's socket error number.
    using ConnectHandler = std::function<void(int error)>;
    // A peer that closed cleanly reports error 0 with 0 bytes.
    using IoHandler = std::function<void(int error, size_t bytes)>;

    static std::shared_ptr<TcpSocket> Create(IoService& service);
    ~TcpSocket();

    // No-delay is set once connected. The handler runs on a completion thread.
    void AsyncConnect(const EndPoint& remote, ConnectHandler handler);
    // `buffer` must stay valid until the handler runs. At most one receive and one send in flight.
    void AsyncReceive(uint8_t* buffer, size_t size, IoHandler handler);
    // Sends some of the bytes (like a single write call); the handler gets the count written.
    void AsyncSend(const uint8_t* data, size_t size, IoHandler handler);
    // Sends all the bytes before the handler runs.
    void AsyncSendAll(const uint8_t* data, size_t size, IoHandler handler);
    struct ConstBuffer {
        const uint8_t* data = nullptr;
        size_t size = 0;
    };
    static constexpr size_t kMaxGather = 64;
    // Sends some of the bytes of up to kMaxGather buffers in one gathering write (like AsyncSend). The
    // array is copied; the bytes must stay valid until the handler runs.
    void AsyncSendBuffers(const ConstBuffer* buffers, size_t count, IoHandler handler);
    // Cancels pending operations (their handlers run with an error) and closes. Safe from any thread.
    void Close();
    bool IsOpen() const;
    EndPoint Remote() const;

    struct Impl;
    explicit TcpSocket(std::unique_ptr<Impl> impl);
    Impl& Internal() { return *m_Impl; }

private:
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform::net
