// Fuzzes a MutilSession's handling of what gateways send: the input is a series of payloads (2-byte length
// prefix each) delivered on fake channels, with network ticks and main-thread drains in between.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/message/MessageDispatchCenter.h"
#include "framework/net/AChannel.h"
#include "framework/net/GatewayMessage.h"
#include "framework/net/MessagePacker.h"
#include "framework/net/MutilSession.h"
#include "framework/net/OneThreadSynchronizationContext.h"
#include "platform/log/Log.h"

using namespace TavoBasic::Net;

namespace {

// Runs a MutilSession over channels held in memory, with the harness playing the gateways.
// FakeService makes a FakeChannel for each connect and keeps it in a list, and the harness calls
// OnRead on those channels to deliver payloads. Addresses are set before GoConnect, then an
// optional bind goes to every channel, then the input's records go to the first or last channel.
// The main-thread queue is drained after each record and once more after Close.
class FakeChannel : public AChannel {
public:
    explicit FakeChannel(AService* service) : AChannel(service, ChannelType::Connect) {}
    bool IsConnect() const override { return true; }
    MemoryStream* Stream() override { return &m_Stream; }
    void Start() override {}
    void Send(const MemoryStream& stream) override { sentBytes += stream.Length(); }
    void Close() override { closed = true; }
    size_t sentBytes = 0;
    bool closed = false;

private:
    MemoryStream m_Stream;
};

// Remove does nothing, so the list holds a share of every channel until Dispose. A channel the
// session has dropped can therefore still receive a payload, as a late arrival would.
class FakeService : public AService {
public:
    std::shared_ptr<AChannel> GetChannel(int64_t) override { return nullptr; }
    std::shared_ptr<AChannel> ConnectChannel(const IPEndPoint&) override {
        auto channel = std::make_shared<FakeChannel>(this);
        channels.push_back(channel);
        return channel;
    }
    std::shared_ptr<AChannel> ConnectChannel(const std::string&) override { return ConnectChannel(IPEndPoint{}); }
    void Remove(int64_t) override {}
    void Update() override {}
    void Dispose() override { channels.clear(); }
    std::vector<std::shared_ptr<FakeChannel>> channels;
};

MemoryStream Payload(int mainId, int subId, uint32_t index, const std::vector<uint8_t>& body) {
    MPInfo info(body, static_cast<int64_t>(body.size()), mainId, subId, 0, index, 0);
    MessagePacker packer;
    auto& s = packer.SerializeTo(info);
    // SerializeTo hands back a reference and the packer ends with this function, so the bytes are
    // copied into a stream the caller owns.
    MemoryStream copy(s.Length());
    copy.Write(s.GetBuffer(), s.Length());
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    FakeService service;
    MessageDispatchCenter dispatch;
    size_t delivered = 0;
    dispatch.RegisterRequest(200, 1, enSocketType::Game, [&](const std::vector<uint8_t>&) { ++delivered; });
    auto session = std::make_shared<MutilSession>(enSocketType::Game, &service, &dispatch, 1.f);
    MutilSession::AddressInfo info;
    info.address = {GatewayAddress{1, "127.0.0.1", 1}, GatewayAddress{2, "127.0.0.1", 2}};
    info.sendCount = 2;
    session->SetAddress(info);
    session->GoConnect([](int) {});
    // Two addresses and a sendCount of 2 must have opened both channels by the time GoConnect
    // returns.
    if (service.channels.size() != 2) __builtin_trap();
    // Most inputs start with a good bind so that the registered paths get explored too.
    if (size > 0 && (data[0] & 1)) {
        CMD_GW_S_ResultBind3 bind;
        bind.nIDSocketGateway3 = 5;
        bind.nIDSocketClient = 6;
        auto body = bind.ByteArray();
        for (auto& channel : service.channels) {
            auto p = Payload(300, 401, 0, *body);
            channel->OnRead(p);
        }
    }
    // Byte 0 was spent on the choice of bind, so the records start at byte 1.
    size_t at = size > 0 ? 1 : 0;
    while (at + 3 <= size) {
        // The length has 14 bits and the top two bits of the second byte are flags. Bytes 05 C1
        // give 5 + 256 = 261, with both the last channel and a tick chosen.
        size_t length = data[at] | (static_cast<size_t>(data[at + 1] & 0x3F) << 8);
        bool second = (data[at + 1] & 0x40) != 0;
        bool tick = (data[at + 1] & 0x80) != 0;
        at += 2;
        // A record that claims more than is left is cut to the rest of the input, so it is still
        // delivered.
        length = std::min(length, size - at);
        MemoryStream payload(length);
        payload.Write(data + at, length);
        // Writing leaves the position at the end, so the stream is rewound for its reader.
        payload.Seek(0);
        at += length;
        // The copied list also keeps the chosen channel alive while OnRead runs, even if the
        // session changes the service's list meanwhile.
        auto channels = service.channels;  // reconnects add channels
        if (channels.empty()) break;
        channels[second ? channels.size() - 1 : 0]->OnRead(payload);
        if (tick) {
            session->OnUpdate();
            auto message = std::make_shared<MPInfo>(std::vector<uint8_t>{1}, 1, 200, 1, 0, 0, 0);
            session->Send(message);
        }
        OneThreadSynchronizationContext::Instance().Update();
    }
    session->Close();
    // The queue is a shared instance that outlives this call. Draining it here runs what is still
    // queued while the session, the dispatcher and the captured counter exist, and keeps it out of
    // the next input.
    OneThreadSynchronizationContext::Instance().Update();
    (void)delivered;
    return 0;
}
