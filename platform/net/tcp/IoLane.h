// IoLane: a serial lane of an IoService. Work posted to one lane runs on the service's completion threads
// one piece at a time, in the order posted; different lanes (and a socket's own completions) run beside it.
#pragma once

#include <functional>
#include <memory>

namespace platform::net {

class IoService;

class IoLane {
public:
    explicit IoLane(IoService& service);
    ~IoLane();
    IoLane(const IoLane&) = delete;
    IoLane& operator=(const IoLane&) = delete;

    // Any thread. Runs after everything posted to this lane before it, never at the same time as it.
    void Post(std::function<void()> work);

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform::net
