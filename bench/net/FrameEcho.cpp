// The benchmark's echo server and reference client.
#include "bench/net/FrameEcho.h"

#include <array>
#include <asio.hpp>
#include <chrono>
#include <cstring>
#include <thread>

#include "framework/message/PacketFormat.h"
#include "framework/net/GatewayMessage.h"
#include "framework/net/MessagePacker.h"
#include "framework/net/PacketParser.h"
#include "framework/net/SpinLock.h"

namespace salon::bench {

using namespace TavoBasic::Net;
using asio::ip::tcp;

namespace {

// One read's limit. Input buffers are twice this: an unfinished frame left over is under 65535
// bytes, since its length is a 16-bit field, so a full read fits behind it.
constexpr size_t kReadSize = 64 * 1024;

// The payload (command part, then body) is written first, and framing then copies it behind an
// info header of kInfoSize bytes, hence the two buffer sizes.
std::vector<uint8_t> MakeFrame(int mainId, int subId, uint32_t index, const std::vector<uint8_t>& body) {
    MPInfo info(body, static_cast<int64_t>(body.size()), mainId, subId, 0, index, 0);
    std::vector<uint8_t> payload(Wire::kCommandSize + body.size());
    MessagePacker::WritePayload(info, payload.data());
    std::vector<uint8_t> frame(payload.size() + Wire::kInfoSize);
    PacketParser::Frame(payload.data(), payload.size(), frame.data());
    return frame;
}

// A body whose ByteArray() gives null is sent as an empty one, and the sequence number is 0.
template <class Body>
std::vector<uint8_t> MakeFrame(int mainId, int subId, Body& body) {
    auto bytes = body.ByteArray();
    return MakeFrame(mainId, subId, 0, bytes ? *bytes : std::vector<uint8_t>{});
}

// Length of the whole frame at `p` (header included), or 0 when fewer than `have` bytes hold it.
size_t WholeFrame(const uint8_t* p, size_t have) {
    if (have < Wire::kInfoSize) return 0;
    size_t size = Wire::ReadU16(p + Wire::kSizeOffset);
    // Without this minimum a length of 0 would look like "not whole yet" to the cutting loops,
    // which would then never get past it.
    if (size < Wire::kInfoSize) size = Wire::kInfoSize;  // a broken header is skipped over
    return have >= size ? size : 0;
}

// Low byte first, each byte decoded through the receive map before they are joined: decoded bytes
// 0xC8 and 0x00 give 200.
uint16_t MappedU16(const uint8_t* p) {
    return static_cast<uint16_t>(Wire::g_RecvByteMap[p[0]] | (Wire::g_RecvByteMap[p[1]] << 8));
}

// Rewrites the frame's sequence number in place, keeping the check byte right.
void Renumber(uint8_t* frame, uint32_t index) {
    // Sums of the decoded index bytes, old and new, modulo 256. Each old byte has to be read
    // before its place is overwritten.
    uint8_t before = 0, after = 0;
    for (int k = 0; k < 4; ++k) {
        uint8_t* b = frame + Wire::kIndexOffset + k;
        before = static_cast<uint8_t>(before + Wire::g_RecvByteMap[*b]);
        uint8_t value = static_cast<uint8_t>(index >> (8 * k));
        after = static_cast<uint8_t>(after + value);
        *b = Wire::g_SendByteMap[value];
    }
    // Moves the check byte by the difference alone, so the rest of the frame need not be summed
    // again. Going from index 1 to 258 (bytes 2, 1, 0, 0) gives before = 1 and after = 3, so the
    // check byte drops by 2.
    frame[Wire::kCheckOffset] = static_cast<uint8_t>(frame[Wire::kCheckOffset] + before - after);
}

}  // namespace

// ---- server ----

struct FrameEchoServer::Impl {
    // One accepted client. The pending read and write handlers each hold a shared_ptr to it, so it
    // lives until the last of them ends. Its handlers all run on the server's single io thread,
    // which is why the buffers and flags have no lock.
    struct Connection : std::enable_shared_from_this<Connection> {
        Connection(Impl& owner, tcp::socket s) : server(owner), socket(std::move(s)) { input.resize(2 * kReadSize); }

        void Start() {
            // In the gateway form the server speaks first: the bind result is queued before any
            // input is read.
            if (server.form == Form::Gateway) {
                CMD_GW_S_ResultBind3 bind;
                bind.nIDSocketGateway3 = 1;
                bind.nIDSocketClient = 1;
                Append(MakeFrame(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_ResultBind3, bind));
                Flush();
            }
            Read();
        }

        // Keeps one read outstanding, appending behind the `fill` bytes already held. Flushing
        // after the whole input is cut lets the answers to one read share a write. An error ends
        // the chain and drops its hold on the connection.
        void Read() {
            auto self = shared_from_this();
            socket.async_read_some(asio::buffer(input.data() + fill, kReadSize), [self](std::error_code ec, size_t n) {
                if (ec) return;
                self->fill += n;
                self->Cut();
                self->Flush();
                self->Read();
            });
        }

        void Cut() {
            size_t at = 0;
            while (size_t size = WholeFrame(input.data() + at, fill - at)) {
                Handle(input.data() + at, size);
                at += size;
            }
            // The tail of an unfinished frame moves to the front, where the next read continues
            // it. With 150 bytes held and frames of 64, two are handled and 22 bytes stay.
            std::memmove(input.data(), input.data() + at, fill - at);
            fill -= at;
        }

        void Handle(uint8_t* frame, size_t size) {
            // WholeFrame lets through frames as short as the info header, so the length is checked
            // before the ids are read.
            if (size < Wire::kHeadSize) return;
            int mainId = MappedU16(frame + Wire::kMainOffset);
            int subId = MappedU16(frame + Wire::kSubOffset);
            if (mainId == GatewayMessage::MDM_GW_GatewayServer) {
                if (subId == GatewayMessage::SUB_GW_C_Register2) {
                    CMD_GW_S_ResultRegister3 result;
                    Append(MakeFrame(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_ResultRegister3, result));
                } else if (subId == GatewayMessage::SUB_GW_C_HeartGateway2) {
                    Append(MakeFrame(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_HeartGateway2, 0, {}));
                }
                return;
            }
            // Dropped without an answer, and without using up a sequence number.
            if (mainId == GatewayMessage::MDM_KN_COMMAND) return;
            // Game messages and the plain heartbeat come back with the server's own numbering.
            Renumber(frame, nextIndex++);
            pending.insert(pending.end(), frame, frame + size);
        }

        void Append(const std::vector<uint8_t>& frame) { pending.insert(pending.end(), frame.begin(), frame.end()); }

        void Flush() {
            // Only one write may be in flight, or frames could interleave on the socket. Whatever
            // is appended meanwhile waits in `pending` for the Flush in the completion handler.
            if (writing || pending.empty()) return;
            writing = true;
            // `sending` must stay untouched until the write completes. The swap hands back the
            // previous, already sent buffer, which is cleared and keeps its capacity for reuse.
            sending.swap(pending);
            pending.clear();
            auto self = shared_from_this();
            asio::async_write(socket, asio::buffer(sending), [self](std::error_code ec, size_t) {
                self->writing = false;
                if (ec) return;
                self->Flush();
            });
        }

        Impl& server;
        tcp::socket socket;
        std::vector<uint8_t> input;
        size_t fill = 0;
        std::vector<uint8_t> pending, sending;
        bool writing = false;
        uint32_t nextIndex = 0;
    };

    // Port 0 lets the system pick a free port, which Port() reports. The first accept is queued
    // before the thread starts, because io.run() returns at once when it has no work.
    explicit Impl(Form f) : form(f), acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        Accept();
        thread = std::thread([this] { io.run(); });
    }
    ~Impl() {
        // Stopping makes run() return despite the pending accept and reads; the join then has to
        // finish before the members the handlers use are destroyed.
        io.stop();
        thread.join();
    }
    void Accept() {
        acceptor.async_accept([this](std::error_code ec, tcp::socket socket) {
            if (ec) return;
            socket.set_option(tcp::no_delay(true));
            std::make_shared<Connection>(*this, std::move(socket))->Start();
            Accept();
        });
    }

    Form form;
    asio::io_context io;
    tcp::acceptor acceptor;
    std::thread thread;
};

FrameEchoServer::FrameEchoServer(Form form) : m_Impl(std::make_unique<Impl>(form)) {}
FrameEchoServer::~FrameEchoServer() = default;
uint16_t FrameEchoServer::Port() const { return m_Impl->acceptor.local_endpoint().port(); }

// ---- hand-off queue ----

void HandOffQueue::Post(std::function<void()> work) {
    std::lock_guard lock(m_Mutex);
    m_Queue.push_back(std::move(work));
}

bool HandOffQueue::Run() {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Queue.empty()) return false;
        // Work is taken out under the lock but run outside it, so a work item may Post more, which
        // waits for the next Run. `m_Running` has no lock of its own: Run belongs to one thread
        // and must not be called from inside a work item.
        m_Running.swap(m_Queue);
    }
    for (auto& work : m_Running) work();
    m_Running.clear();
    return true;
}

// ---- reference client ----

struct FairEchoClient::Impl {
    Impl(uint16_t port, HandOffQueue* queue) : handOff(queue), strand(asio::make_strand(io)), socket(strand) {
        std::error_code ec;
        // The connect blocks, and a failure is only recorded in `connected` instead of being
        // thrown.
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        connected = !ec;
        if (connected) socket.set_option(tcp::no_delay(true));
        std::vector<uint8_t> body(64 - Wire::kHeadSize, 0x42);
        // Built once and copied for each message, so every message carries the same sequence
        // number, 1.
        frame = MakeFrame(200, 2, 1, body);
        input.resize(2 * kReadSize);
        for (auto& thread : threads)
            thread = std::thread([this] {
                // Keeps run() from returning while nothing is queued, as is the case until the
                // first Round posts the read.
                auto guard = asio::make_work_guard(io);
                io.run();
            });
    }
    ~Impl() {
        io.stop();
        for (auto& thread : threads) thread.join();
    }

    // Any thread: queues `count` messages and starts a write unless one is in flight.
    void Queue(int64_t count) {
        if (count <= 0) return;
        bool start = false;
        {
            std::lock_guard lock(mutex);
            for (int64_t i = 0; i < count; ++i) pending.insert(pending.end(), frame.begin(), frame.end());
            // Set under the same lock as the insert, so of several callers only one starts the
            // write chain.
            if (!writing) start = writing = true;
        }
        if (start) asio::dispatch(strand, [this] { Write(); });
    }

    void Write() {
        {
            // Finding `pending` empty and clearing `writing` are one step under the lock.
            // Otherwise a message queued between the two would see a write in flight and be left
            // lying.
            std::lock_guard lock(mutex);
            if (pending.empty()) {
                writing = false;
                return;
            }
            sending.swap(pending);
            pending.clear();
        }
        asio::async_write(socket, asio::buffer(sending), [this](std::error_code ec, size_t) {
            if (ec) return;
            Write();
        });
    }

    void Read() {
        socket.async_read_some(asio::buffer(input.data() + fill, kReadSize), [this](std::error_code ec, size_t n) {
            if (ec) return;
            fill += n;
            size_t at = 0;
            int64_t echoes = 0;
            while (size_t size = WholeFrame(input.data() + at, fill - at)) {
                at += size;
                ++echoes;
                // Each echo becomes its own work item, counted only when Round runs the queue. The
                // item captures this client, so the queue must not be run after the client is
                // gone.
                if (handOff) handOff->Post([this] { OnEchoHandedOff(); });
            }
            std::memmove(input.data(), input.data() + at, fill - at);
            fill -= at;
            // Without a queue the echoes of one read are added in a single step, here on the
            // completion thread.
            if (!handOff) received.fetch_add(echoes, std::memory_order_release);
            Read();
        });
    }

    // The hand-off thread.
    void OnEchoHandedOff() { received.fetch_add(1, std::memory_order_relaxed); }

    // The calling thread is the producer: it tops the messages in flight up to `depth`, one at a time.
    bool Round(int64_t count, int64_t depth) {
        // `received` is never reset, so the goal is set relative to the count at the start of the
        // round.
        const int64_t goal = received.load() + count;
        int64_t sentThisRound = 0;
        if (!reading) {
            // The read chain renews itself and lasts across rounds; a second one would write into
            // the same input buffer.
            reading = true;
            asio::post(strand, [this] { Read(); });
        }
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (true) {
            if (handOff) handOff->Run();
            int64_t done = received.load(std::memory_order_acquire);
            if (done >= goal) return true;
            // `goal - done` echoes are still to come, so the bracket is what this round got back.
            // With count 500, goal 1500, done 1100 and 164 sent, 100 are back and 64 are in
            // flight.
            int64_t inFlight = sentThisRound - (count - (goal - done));
            bool queued = false;
            while (sentThisRound < count && inFlight < depth) {
                Queue(1);
                ++sentThisRound;
                ++inFlight;
                queued = true;
            }
            // After sending, the echoes are checked again at once; the clock is read and the
            // thread yields only on passes that queued nothing.
            if (queued) continue;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::yield();
        }
    }

    // Not owned; null means echoes are counted on the completion threads.
    HandOffQueue* handOff;
    asio::io_context io;
    // Two completion threads and a strand for the socket, as the framework's channels have.
    asio::strand<asio::io_context::executor_type> strand;
    tcp::socket socket;
    bool connected = false;
    bool reading = false;
    std::vector<uint8_t> frame;
    TavoBasic::Net::SpinLock mutex;  // the lock the framework's channels use for the same job
    // The lock guards `pending` and `writing`; `sending` is touched only by the write chain on the
    // strand.
    std::vector<uint8_t> pending, sending;
    bool writing = false;
    std::vector<uint8_t> input;
    size_t fill = 0;
    std::atomic<int64_t> received{0};
    std::thread threads[2];
};

FairEchoClient::FairEchoClient(uint16_t port, HandOffQueue* handOff) : m_Impl(std::make_unique<Impl>(port, handOff)) {}
FairEchoClient::~FairEchoClient() = default;
bool FairEchoClient::Connected() const { return m_Impl->connected; }
bool FairEchoClient::Round(int64_t count, int64_t depth) { return m_Impl->Round(count, depth); }

}  // namespace salon::bench
