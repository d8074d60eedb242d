// Private: the Asio socket behind TcpSocket.
#pragma once

#include <asio.hpp>
#include <atomic>

#include "platform/net/tcp/TcpSocket.h"

namespace platform::net {

struct TcpSocket::Impl {
    explicit Impl(asio::io_context& context) : strand(asio::make_strand(context)), socket(strand) {}
    asio::strand<asio::io_context::executor_type> strand;
    asio::ip::tcp::socket socket;
    std::atomic<bool> open{true};
    EndPoint remote;
};

}  // namespace platform::net
