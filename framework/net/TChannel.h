// TChannel: an AChannel over one TCP socket — asynchronous connect, a receive loop that cuts packets, and a
// send loop that hands everything framed so far to the socket in one gathering write at a time.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/net/AChannel.h"
#include "framework/net/CircularBuffer.h"
#include "framework/net/PacketParser.h"
#include "framework/net/SpinLock.h"
#include "framework/net/TService.h"
#include "platform/net/tcp/IoLane.h"
#include "platform/net/tcp/TcpSocket.h"

namespace TavoBasic::Net {

// Threads: Send from any thread (frames the packet, substituted, into sendBuffer under the send lock); receive
// and send completions on the socket's strand; StartSend from the network thread or a completion. The send
// lock guards sendBuffer and isSending; one send is in flight at a time, driven by whoever set isSending, and
// it only hands the socket what is queued: the strand's time goes to reading.
// Receiving is two stages on a busy link. The socket's strand reads into one of a few blocks and hands each
// long receive, in order, to the channel's parse lane, reading on into the next block while that one is
// cut; the lane cuts the packets, restores them and delivers them (the read and callbacks). When every block
// waits on the lane, the socket's reads pause until the lane frees one. A short receive while the lane has
// nothing left to cut is cut on the socket's strand at once. Either way one stage at a time touches the
// receive side (recvBuffer, the parser, the batch), in the order the bytes came.
class TChannel : public AChannel {
public:
    TChannel(TService* service, const IPEndPoint& endPoint);
    TChannel(TService* service, std::shared_ptr<platform::net::TcpSocket> connected);
    ~TChannel() override;

    bool IsConnect() const override { return isConnected.load(); }
    MemoryStream* Stream() override { return readStream.get(); }
    bool IsSending() const;
    bool IsCloseing() const { return m_IsCloseing.load(); }

    void Start() override;
    // Throws "TChannel已经被Dispose, 不能发送消息" once disposed, and "send packet too large" for a payload
    // that does not fit one packet (nothing is queued then).
    void Send(const MemoryStream& stream) override;
    void Send(const uint8_t* payload, size_t length);
    void Send(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize) override;
    void Close() override;
    void Dispose() override;
    void OnError(int code) override;

    // Starts sending what sendBuffer holds unless a send is in flight (TService::Update calls it).
    void StartSend();
    // Bytes framed and not yet handed to the socket.
    int64_t PendingSend() const;

private:
    void ConnectAsync();
    // Reads into the next block (one read in flight: on the socket's strand, or on the lane to resume).
    void RecvAsync();
    void OnRecvComplete(int error, size_t bytes);
    // The parse lane: one block's bytes, in the order they were read; the end of the stream after them.
    void ParseBlock(int block, size_t bytes);
    void OnRecvEnd(int error);
    // A block's bytes into recvBuffer (false when they did not fit: the channel ends); then the packets
    // they complete cut, restored and delivered.
    bool Take(int block, size_t bytes);
    void Cut();
    // Both constructors: the pooled buffers, the receive blocks, the parse lane and the parser over them.
    void MakeBuffers(TService* service);
    // The payloads cut so far, one callback each (until the channel is gone) or all in one batch.
    void ReadEach(ReadCallbacks& callbacks);
    void ReadBatch(ReadCallbacks& callbacks);
    void DeliverBatch(ReadCallbacks& callbacks);
    // Called with isSending set by this thread: hands the queued bytes to the socket.
    void SendAsync();
    void OnSendComplete(int error, size_t bytes);
    void RemoveFromService();

    // The sending thread writes the send side for every message and the completion thread the receive side
    // for every packet, at the same time: each group has cache lines of its own, apart from the fields
    // both only read.
    alignas(64) std::weak_ptr<TService::Table> m_Table;
    std::shared_ptr<platform::net::TcpSocket> socket;
    std::unique_ptr<CircularBuffer> recvBuffer;
    std::unique_ptr<CircularBuffer> sendBuffer;
    std::unique_ptr<MemoryStream> readStream;
    std::unique_ptr<PacketParser> parser;
    std::atomic<bool> isConnected{false};
    std::atomic<bool> m_IsCloseing{false};

    alignas(64) mutable SpinLock m_SendMutex;
    bool isSending = false;
    std::array<platform::net::TcpSocket::ConstBuffer, platform::net::TcpSocket::kMaxGather> m_Gather{};

    // Blocks are filled and freed in turn, so the next one is free whenever fewer than all are on the lane.
    static constexpr int kRecvBlocks = 3;
    alignas(64) std::array<std::unique_ptr<MemoryStream>, kRecvBlocks> m_RecvBlocks;
    std::unique_ptr<platform::net::IoLane> m_ParseLane;
    int m_NextBlock = 0;            // the read in flight's (handed over with the read)
    SpinLock m_BlockLock;           // guards the three below
    int m_OnLane = 0;               // blocks handed to the lane and not yet given back
    int m_OnLaneUncut = 0;          // blocks handed to the lane whose packets are not yet all delivered
    bool m_ReadPaused = false;      // no read in flight: the lane starts the next when it frees a block

    alignas(64) ByteVector m_BatchBytes;  // the owner may take it with the batch; a new one grows here then
    std::vector<PayloadRef> m_Batch;
    std::atomic<bool> isRecving{false};
    std::atomic<bool> m_Connecting{false};
    std::atomic<bool> m_ErrorReported{false};
};

}  // namespace TavoBasic::Net
