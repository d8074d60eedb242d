// Private: the Asio socket behind TcpSocket.
#pragma once

#include <array>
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
    // The buffers of the gathering send in flight (one at a time).
    std::array<asio::const_buffer, TcpSocket::kMaxGather> gather;
    size_t gatherCount = 0;
};

}  // namespace platform::net
