// LanStream (internal, includes Asio): one TCP connection cut into whole LAN messages, with a bounded
// send queue. Used by LanServer and LanClient; everything runs on the owning io_context's one thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include <asio.hpp>

#include "platform/net/lan/LanMessage.h"

namespace platform::net {

class LanStream : public std::enable_shared_from_this<LanStream> {
public:
    // A peer that stops reading may not make us hold more than this for it; past it, it is cut off.
    static constexpr std::size_t kMaxQueuedBytes = 1u << 20;

    using MessageFn = std::function<void(int16_t type, std::span<const uint8_t> payload)>;
    // Called once, when the stream ends for any reason but Close(); `error` is empty on a clean end.
    using ClosedFn = std::function<void(std::error_code error)>;

    LanStream(asio::ip::tcp::socket socket, MessageFn onMessage, ClosedFn onClosed)
        : m_Socket(std::move(socket)), m_OnMessage(std::move(onMessage)), m_OnClosed(std::move(onClosed)) {
        asio::error_code ignored;
        m_Socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    }

    void Start() { ReadPrefix(); }

    // Any thread. The bytes are a whole message, prefix included.
    void Send(std::vector<uint8_t> bytes) {
        asio::post(m_Socket.get_executor(), [self = shared_from_this(), bytes = std::move(bytes)]() mutable {
            self->QueueOnThread(std::move(bytes));
        });
    }

    // Any thread. Ends the stream without raising the closed callback.
    void Close() {
        asio::post(m_Socket.get_executor(), [self = shared_from_this()] { self->CloseOnThread(false, {}); });
    }
    // Any thread. Ends the stream and raises the closed callback (as a normal disconnect).
    void Disconnect() {
        asio::post(m_Socket.get_executor(), [self = shared_from_this()] { self->CloseOnThread(true, {}); });
    }

private:
    void ReadPrefix() {
        asio::async_read(m_Socket, asio::buffer(m_Prefix),
                         [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                             if (self->m_Closed) return;
                             if (error) return self->CloseOnThread(true, error);
                             std::size_t length = self->m_Prefix[0] | (std::size_t{self->m_Prefix[1]} << 8);
                             self->m_Body.resize(length);
                             if (length == 0) return self->Deliver();
                             self->ReadBody();
                         });
    }
    void ReadBody() {
        asio::async_read(m_Socket, asio::buffer(m_Body), [self = shared_from_this()](const asio::error_code& error, std::size_t) {
            if (self->m_Closed) return;
            if (error) return self->CloseOnThread(true, error);
            self->Deliver();
        });
    }
    void Deliver() {
        if (m_Closed) return;
        auto type = static_cast<int16_t>(m_Prefix[2] | (m_Prefix[3] << 8));
        if (type >= 0 && m_OnMessage) m_OnMessage(type, m_Body);
        if (!m_Closed) ReadPrefix();
    }

    void QueueOnThread(std::vector<uint8_t> bytes) {
        if (m_Closed) return;
        if (m_QueuedBytes + bytes.size() > kMaxQueuedBytes) {
            return CloseOnThread(true, std::make_error_code(std::errc::no_buffer_space));
        }
        m_QueuedBytes += bytes.size();
        m_Queue.push_back(std::move(bytes));
        if (m_Queue.size() == 1) WriteFront();
    }
    void WriteFront() {
        asio::async_write(m_Socket, asio::buffer(m_Queue.front()),
                          [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                              // A write that finished just before a close: the queue is gone already.
                              if (self->m_Closed) return;
                              if (error) return self->CloseOnThread(true, error);
                              self->m_QueuedBytes -= self->m_Queue.front().size();
                              self->m_Queue.pop_front();
                              if (!self->m_Queue.empty()) self->WriteFront();
                          });
    }

    void CloseOnThread(bool notify, std::error_code error) {
        if (m_Closed) return;
        m_Closed = true;
        asio::error_code ignored;
        m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
        m_Queue.clear();
        m_QueuedBytes = 0;
        if (error == asio::error::eof || error == asio::error::connection_reset) error = {};
        auto onClosed = std::move(m_OnClosed);
        m_OnMessage = nullptr;
        if (notify && onClosed) onClosed(error);
    }

    asio::ip::tcp::socket m_Socket;
    MessageFn m_OnMessage;
    ClosedFn m_OnClosed;
    std::array<uint8_t, kLanPrefixSize> m_Prefix{};
    std::vector<uint8_t> m_Body;
    std::deque<std::vector<uint8_t>> m_Queue;
    std::size_t m_QueuedBytes = 0;
    bool m_Closed = false;
};

// Checks that `bytes` is one whole message whose prefix states its own length.
inline bool IsWholeLanMessage(std::span<const uint8_t> bytes) {
    if (bytes.size() < kLanPrefixSize || bytes.size() > kLanPrefixSize + kLanMaxPayload) return false;
    std::size_t length = bytes[0] | (std::size_t{bytes[1]} << 8);
    return length == bytes.size() - kLanPrefixSize;
}

}  // namespace platform::net
