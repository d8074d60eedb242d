// The loopback peers of the session benchmark, written on Asio directly: an echo server that reads what
// has arrived, cuts whole frames and writes everything pending in one call, and the reference client that
// queues each message into a pending buffer with one write in flight. The server runs on one I/O thread of
// its own; the client, like the framework's channels, on two completion threads with a strand per socket.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/net/SpinLock.h"

namespace salon::bench {

// The server numbers what it sends back from 0 (as the game server does), answers heartbeats, and in the
// gateway form speaks the gateway handshake first. Loopback only; one connection is served at a time or
// several, each on the same I/O thread.
class FrameEchoServer {
public:
    enum class Form { Plain, Gateway };
    explicit FrameEchoServer(Form form);
    ~FrameEchoServer();
    uint16_t Port() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

// The main thread's queue of the hand-off variant: callables posted by the I/O thread, run in order.
class HandOffQueue {
public:
    void Post(std::function<void()> work);
    // Runs what is queued; false when nothing was.
    bool Run();

private:
    TavoBasic::Net::SpinLock m_Mutex;
    std::vector<std::function<void()>> m_Queue;
    std::vector<std::function<void()>> m_Running;
};

// Sends `count` copies of one 64-byte frame per round and counts the echoes. The thread that runs the round
// queues the messages, keeping at most `depth` in flight, as a session's caller does. Without a hand-off
// queue the I/O thread counts the echoes; with one, it hands every echo to the round's thread as one
// callable, which counts it there.
class FairEchoClient {
public:
    FairEchoClient(uint16_t port, HandOffQueue* handOff);
    ~FairEchoClient();
    bool Connected() const;
    // Runs one round on the calling thread; false when the echoes did not all come back within the bound.
    bool Round(int64_t count, int64_t depth);

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace salon::bench
