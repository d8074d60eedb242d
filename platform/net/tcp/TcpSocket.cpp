// Asynchronous TCP socket over Asio.
#include "platform/net/tcp/TcpSocket.h"

#include <algorithm>

#include "platform/net/tcp/IoServiceImpl.h"
#include "platform/net/tcp/TcpSocketImpl.h"

namespace platform::net {

namespace {
// Runs connects, reads and writes for one TCP socket and reports each result to a handler as an
// error number, 0 for success, plus a byte count for transfers. Each operation moves to the
// socket's strand, checks the open flag there and only then starts the Asio call; on a closed
// socket the handler gets operation_aborted instead. The handlers' captured self keeps the socket
// alive until they have run. Sent and received memory is not copied, so the caller must keep it
// valid until the handler is called.
int ErrorNumber(const asio::error_code& ec) { return ec ? (ec.value() != 0 ? ec.value() : -2) : 0; }

// A view of the socket's gather array as a buffer sequence, so the operation copies no vector.
struct GatherSequence {
    using value_type = asio::const_buffer;
    using const_iterator = const asio::const_buffer*;
    // Asio copies the sequence object into the operation, which costs just this pointer and count.
    // The array it points to lives in the socket's Impl, kept alive by the handler's self.
    const asio::const_buffer* first;
    size_t count;
    const_iterator begin() const { return first; }
    const_iterator end() const { return first + count; }
};
}  // namespace

std::shared_ptr<TcpSocket> TcpSocket::Create(IoService& service) {
    // Shared ownership is required: the operations call shared_from_this, which throws on a socket
    // no shared_ptr owns.
    return std::make_shared<TcpSocket>(std::make_unique<Impl>(service.Internal().context));
}

TcpSocket::TcpSocket(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
TcpSocket::~TcpSocket() = default;

void TcpSocket::AsyncConnect(const EndPoint& remote, ConnectHandler handler) {
    auto self = shared_from_this();
    asio::error_code ec;
    asio::ip::address address = asio::ip::make_address(remote.address, ec);
    m_Impl->remote = remote;
    if (ec) {
        // Posted rather than called, so the handler does not run inside AsyncConnect even when the
        // address is malformed.
        asio::post(m_Impl->strand, [handler, value = ErrorNumber(ec)] { handler(value); });
        return;
    }
    asio::post(m_Impl->strand, [self, handler, endpoint = asio::ip::tcp::endpoint(address, remote.port)] {
        // Checked on the strand because Close may have been called between the post and this
        // point.
        if (!self->m_Impl->open) {
            handler(ErrorNumber(asio::error::operation_aborted));
            return;
        }
        self->m_Impl->socket.async_connect(endpoint, [self, handler](const asio::error_code& error) {
            if (!error) {
                asio::error_code ignored;
                self->m_Impl->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            }
            handler(ErrorNumber(error));
        });
    });
}

// Completes with whatever has arrived, up to size bytes. When the caller is already on the strand,
// dispatch runs the body at once, so on a closed socket the handler is called before this returns.
void TcpSocket::AsyncReceive(uint8_t* buffer, size_t size, IoHandler handler) {
    auto self = shared_from_this();
    asio::dispatch(m_Impl->strand, [self, buffer, size, handler] {
        if (!self->m_Impl->open) {
            handler(ErrorNumber(asio::error::operation_aborted), 0);
            return;
        }
        self->m_Impl->socket.async_read_some(asio::buffer(buffer, size),
            [self, handler](const asio::error_code& error, size_t bytes) {
                // The peer's orderly end is reported as no error and 0 bytes. Callers should pass
                // a size above 0, since an empty read also completes with 0 bytes.
                if (error == asio::error::eof) {
                    handler(0, 0);
                    return;
                }
                handler(ErrorNumber(error), bytes);
            });
    });
}

// May send only part of the data: if bytes is 600 of 1000, the caller has to send the remaining
// 400 itself.
void TcpSocket::AsyncSend(const uint8_t* data, size_t size, IoHandler handler) {
    auto self = shared_from_this();
    asio::dispatch(m_Impl->strand, [self, data, size, handler] {
        if (!self->m_Impl->open) {
            handler(ErrorNumber(asio::error::operation_aborted), 0);
            return;
        }
        self->m_Impl->socket.async_write_some(asio::buffer(data, size),
            [self, handler](const asio::error_code& error, size_t bytes) { handler(ErrorNumber(error), bytes); });
    });
}

// Repeats partial writes until all is sent or an error occurs, so bytes falls short of size only
// on error. No other send may start before the handler runs, or its bytes could land in the middle
// of these.
void TcpSocket::AsyncSendAll(const uint8_t* data, size_t size, IoHandler handler) {
    auto self = shared_from_this();
    asio::dispatch(m_Impl->strand, [self, data, size, handler] {
        if (!self->m_Impl->open) {
            handler(ErrorNumber(asio::error::operation_aborted), 0);
            return;
        }
        asio::async_write(self->m_Impl->socket, asio::buffer(data, size),
            [self, handler](const asio::error_code& error, size_t bytes) { handler(ErrorNumber(error), bytes); });
    });
}

// Sends several buffers in one write, which may be partial. With buffers of 100 and 50 bytes and a
// result of 120, the next call starts 20 bytes into the second. Buffers beyond kMaxGather are left
// out, and the byte count does not include them.
void TcpSocket::AsyncSendBuffers(const ConstBuffer* buffers, size_t count, IoHandler handler) {
    // The previous send has completed (one in flight), so the array is free to refill here.
    count = std::min(count, kMaxGather);
    for (size_t i = 0; i < count; ++i) m_Impl->gather[i] = asio::const_buffer(buffers[i].data, buffers[i].size);
    m_Impl->gatherCount = count;
    auto self = shared_from_this();
    // The lambda is mutable so that the handler can be moved on into the completion instead of
    // copied.
    asio::dispatch(m_Impl->strand, [self, handler = std::move(handler)]() mutable {
        if (!self->m_Impl->open) {
            handler(ErrorNumber(asio::error::operation_aborted), 0);
            return;
        }
        self->m_Impl->socket.async_write_some(GatherSequence{self->m_Impl->gather.data(), self->m_Impl->gatherCount},
            [self, handler = std::move(handler)](const asio::error_code& error, size_t bytes) {
                handler(ErrorNumber(error), bytes);
            });
    });
}

void TcpSocket::Close() {
    auto self = shared_from_this();
    // Cleared before the dispatch, so operations still waiting on the strand see it and abort
    // instead of starting.
    m_Impl->open = false;
    asio::dispatch(m_Impl->strand, [self] {
        asio::error_code ignored;
        self->m_Impl->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        // Closing cancels the operations in progress; their handlers still run, with
        // operation_aborted.
        self->m_Impl->socket.close(ignored);
    });
}

bool TcpSocket::IsOpen() const { return m_Impl->open; }

EndPoint TcpSocket::Remote() const { return m_Impl->remote; }

}  // namespace platform::net
