// Listening socket over Asio.
#include "platform/net/tcp/TcpListener.h"

#include <chrono>
#include <future>
#include <mutex>

#include "platform/net/tcp/IoServiceImpl.h"
#include "platform/net/tcp/TcpSocketImpl.h"

namespace platform::net {

// Accepts connections one at a time and passes each on as a ready TcpSocket. Listen binds and then
// posts the first AcceptNext; each completion calls onAccept and starts the next accept, until
// Close closes the acceptor and the chain ends. The acceptor is built on the strand, so its
// completions, onAccept and the close never overlap, and a slow onAccept holds up the next accept.
// The pending accept shares ownership of this state, which therefore outlives the TcpListener if
// need be.
struct TcpListener::Impl : std::enable_shared_from_this<TcpListener::Impl> {
    explicit Impl(asio::io_context& context) : context(context), strand(asio::make_strand(context)), acceptor(strand) {}
    asio::io_context& context;
    asio::strand<asio::io_context::executor_type> strand;
    asio::ip::tcp::acceptor acceptor;
    AcceptHandler onAccept;
    EndPoint local;

    void AcceptNext() {
        auto impl = std::make_unique<TcpSocket::Impl>(context);
        // Taken before the move hands impl to the socket; it stays valid because the completion
        // handler holds the socket.
        auto socketImpl = impl.get();
        auto socket = std::make_shared<TcpSocket>(std::move(impl));
        auto self = shared_from_this();
        acceptor.async_accept(socketImpl->socket, [self, socket, socketImpl](const asio::error_code& error) {
            if (error) {
                // Closing the acceptor cancels the pending accept, and returning here drops the
                // last accept's hold on the state.
                if (error == asio::error::operation_aborted || !self->acceptor.is_open()) return;
            } else {
                asio::error_code ec;
                socketImpl->socket.set_option(asio::ip::tcp::no_delay(true), ec);
                auto remote = socketImpl->socket.remote_endpoint(ec);
                // The lookup fails if the peer has already gone; the socket is still handed on,
                // with its remote left unset.
                if (!ec) socketImpl->remote = EndPoint{remote.address().to_string(), remote.port()};
                self->onAccept(socket);
            }
            self->AcceptNext();
        });
    }
};

std::unique_ptr<TcpListener> TcpListener::Listen(IoService& service, const EndPoint& local, AcceptHandler onAccept,
                                                 int* error) {
    auto impl = std::make_shared<Impl>(service.Internal().context);
    impl->onAccept = std::move(onAccept);
    asio::error_code ec;
    asio::ip::address address = asio::ip::make_address(local.address, ec);
    if (!ec) {
        asio::ip::tcp::endpoint endpoint(address, local.port);
        // Each step runs only if the ones before it succeeded, so ec keeps the first failure.
        // Address reuse has to be set before bind to have an effect.
        impl->acceptor.open(endpoint.protocol(), ec);
        if (!ec) impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) impl->acceptor.bind(endpoint, ec);
        if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) {
            // Asks the system for the bound address, since with port 0 only it knows the port
            // chosen. The value is not written again, so Local() needs no lock.
            auto bound = impl->acceptor.local_endpoint(ec);
            impl->local = EndPoint{bound.address().to_string(), bound.port()};
        }
    }
    if (ec) {
        if (error) *error = ec.value();
        return nullptr;
    }
    asio::post(impl->strand, [impl] { impl->AcceptNext(); });
    return std::make_unique<TcpListener>(impl);
}

TcpListener::TcpListener(std::shared_ptr<Impl> impl) : m_Impl(std::move(impl)) {}

TcpListener::~TcpListener() { Close(); }

// Waits (briefly) for the close so that once it returns the port refuses connections.
void TcpListener::Close() {
    auto impl = m_Impl;
    // On the strand itself, waiting for posted work would block the very thread meant to run it,
    // so the close happens directly.
    if (impl->strand.running_in_this_thread()) {
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        return;
    }
    // Shared with the posted work, which may still set it after the wait below has timed out.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    asio::post(impl->strand, [impl, done] {
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        done->set_value();
    });
    future.wait_for(std::chrono::seconds(1));
}

EndPoint TcpListener::Local() const { return m_Impl->local; }

}  // namespace platform::net
