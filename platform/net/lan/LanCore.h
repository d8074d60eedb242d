// LanServerCore and LanClientCore (internal, include Asio): the state behind LanServer and LanClient,
// shared here because an in-process client and its server hand messages straight to each other.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "platform/net/lan/LanHandlerTable.h"
#include "platform/net/lan/LanServer.h"
#include "platform/net/lan/LanStream.h"

namespace platform::net {

struct LanClientCore;

// Runs an io_context on one thread of its own until Stop().
class LanIoThread : public std::enable_shared_from_this<LanIoThread> {
public:
    LanIoThread();
    ~LanIoThread();
    asio::io_context& Io() { return m_Io; }
    bool OnThread() const { return std::this_thread::get_id() == m_ThreadId.load(); }
    // Lets the queued work finish and joins (detaches when called on the thread itself).
    void Stop();

private:
    asio::io_context m_Io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_Work;
    std::thread m_Thread;
    std::atomic<std::thread::id> m_ThreadId{};
    // Set when stopped from its own thread: the thread keeps the object (and the io_context it is
    // running) alive until run() has returned.
    std::shared_ptr<LanIoThread> m_Self;
};

// Calls a handler, keeping an exception inside it from ending the transport thread.
void InvokeLanHandler(const LanHandlerTable& handlers, const LanMessage& message);

struct LanServerCore : std::enable_shared_from_this<LanServerCore> {
    std::shared_ptr<LanIoThread> thread;  // null until Listen
    std::optional<asio::ip::tcp::acceptor> acceptor;
    LanHandlerTable handlers;
    std::atomic<bool> listening{false};
    std::atomic<int> port{0};

    mutable std::mutex mutex;  // guards the connection maps and the limits below
    struct Remote {
        std::shared_ptr<LanStream> stream;
        std::string source;
        bool vouched = false;
    };
    std::map<int, Remote> remotes;  // ids grow with age, so the first entries are the oldest
    LanServerLimits limits;
    std::weak_ptr<LanClientCore> local;
    bool localConnected = false;
    int nextId = 1;

    void Accept();
    int CountLocked(const std::string& source) const;
    bool HasRoomLocked(const std::string& source) const;
    // Closes nothing itself: returns the connection to close (already forgotten) when that makes room.
    std::shared_ptr<LanStream> MakeRoomLocked(const std::string& source);
    // Transport thread.
    void Notice(int connectionId, int16_t type, int errorCode = 0);
    void DeliverFromLocal(int16_t type, const std::vector<uint8_t>& payload);
    void LocalGone();
};

struct LanClientCore : std::enable_shared_from_this<LanClientCore> {
    std::shared_ptr<LanIoThread> thread;      // remote connections only
    std::shared_ptr<LanServerCore> server;    // local connections only
    std::optional<asio::ip::tcp::resolver> resolver;
    std::optional<asio::ip::tcp::socket> connecting;
    std::optional<asio::steady_timer> connectTimer;
    LanHandlerTable handlers;
    std::atomic<bool> connected{false};
    std::atomic<bool> shutDown{false};

    mutable std::mutex mutex;  // guards stream
    std::shared_ptr<LanStream> stream;

    // Transport thread.
    void Notice(int16_t type, int errorCode = 0);
    void DeliverFromServer(int16_t type, const std::vector<uint8_t>& payload);
    void ServerGone();
};

}  // namespace platform::net
