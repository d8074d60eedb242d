// The socket completion threads: an event loop run by a few threads on which every socket operation completes.
#pragma once

#include <functional>
#include <memory>

namespace platform::net {

class IoService {
public:
    // Starts `threads` completion threads (at least one). They run until the service is destroyed.
    explicit IoService(int threads = 2);
    ~IoService();
    IoService(const IoService&) = delete;
    IoService& operator=(const IoService&) = delete;

    // The process-wide service used when none is given; made on first use with two threads.
    static IoService& Default();

    // Runs `work` on a completion thread.
    void Post(std::function<void()> work);

    struct Impl;
    Impl& Internal() { return *m_Impl; }

private:
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform::net
