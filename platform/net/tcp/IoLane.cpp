// A lane is a strand of the service's event loop.
#include "platform/net/tcp/IoLane.h"

#include "platform/net/tcp/IoService.h"
#include "platform/net/tcp/IoServiceImpl.h"

namespace platform::net {

struct IoLane::Impl {
    explicit Impl(asio::io_context& context) : strand(asio::make_strand(context)) {}
    asio::strand<asio::io_context::executor_type> strand;
};

IoLane::IoLane(IoService& service) : m_Impl(std::make_unique<Impl>(service.Internal().context)) {}

IoLane::~IoLane() = default;

void IoLane::Post(std::function<void()> work) { asio::post(m_Impl->strand, std::move(work)); }

}  // namespace platform::net
