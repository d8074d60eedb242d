// Private: the Asio context behind IoService (included by the socket sources only).
#pragma once

#include <asio.hpp>
#include <thread>
#include <vector>

#include "platform/net/tcp/IoService.h"

namespace platform::net {

struct IoService::Impl {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    std::vector<std::thread> threads;
};

}  // namespace platform::net
