// A service whose channels go nowhere, for driving sessions by hand: a test delivers payloads as a
// receive would and reads back what the session sent.
#pragma once

#include <memory>
#include <vector>

#include "framework/net/AChannel.h"
#include "framework/net/ByteMapper.h"
#include "framework/message/MPInfo.h"
#include "framework/net/MessagePacker.h"

namespace nettest {

// Lets a test play both ends of a session without sockets. FakeService hands out FakeChannels,
// which decode whatever is sent on them into a list, while Receive works the other way and packs
// messages into one buffer for a channel's OnReadBatch. A test connects through the service, calls
// Add for each incoming message, then DeliverTo, and looks at the channel afterwards.
class FakeChannel : public TavoBasic::Net::AChannel {
public:
    explicit FakeChannel(TavoBasic::Net::AService* service) : AChannel(service, TavoBasic::Net::ChannelType::Connect) {}
    bool IsConnect() const override { return !closed; }
    TavoBasic::Net::MemoryStream* Stream() override { return nullptr; }
    void Start() override {}
    void Send(const TavoBasic::Net::MemoryStream& stream) override {
        TavoBasic::Net::MessagePacker packer;
        // A stream shorter than the message header decodes to null, so an entry can be null.
        sent.push_back(packer.DeserializeFrom(stream));
    }
    void Close() override { closed = true; }

    std::vector<TavoBasic::Net::MPInfoPtr> sent;
    bool closed = false;
};

class FakeService : public TavoBasic::Net::AService {
public:
    std::shared_ptr<TavoBasic::Net::AChannel> GetChannel(int64_t) override { return nullptr; }
    std::shared_ptr<TavoBasic::Net::AChannel> ConnectChannel(const TavoBasic::Net::IPEndPoint&) override {
        // Kept under the concrete type so that a test can reach `sent` and `closed`; ownership is
        // shared with the caller.
        channels.push_back(std::make_shared<FakeChannel>(this));
        return channels.back();
    }
    std::shared_ptr<TavoBasic::Net::AChannel> ConnectChannel(const std::string&) override {
        return ConnectChannel(TavoBasic::Net::IPEndPoint{});
    }
    void Remove(int64_t) override {}
    void Update() override {}
    void Dispose() override { channels.clear(); }

    std::vector<std::shared_ptr<FakeChannel>> channels;
};

// Payloads laid out back to back in one buffer, as one receive leaves them.
struct Receive {
    TavoBasic::Net::ByteVector storage;
    std::vector<TavoBasic::Net::PayloadRef> payloads;

    void Add(int mainId, int subId, uint32_t index, const std::vector<uint8_t>& body) { m_Parts.push_back({mainId, subId, index, body}); }
    // Lays the payloads out and hands them to the channel's owner in one batch.
    void DeliverTo(TavoBasic::Net::AChannel& channel) {
        storage.clear();
        std::vector<size_t> offsets;
        for (auto& part : m_Parts) {
            TavoBasic::Net::MPInfo info(part.body, static_cast<int64_t>(part.body.size()), part.mainId, part.subId, 0,
                                        part.index, 0);
            // Only the offset is noted here, because a later resize may move the buffer; pointers
            // are formed once it has its final size. With a 12-byte header, bodies of 3 and 0
            // bytes start at 0 and 15 and the buffer ends at 27.
            offsets.push_back(storage.size());
            storage.resize(storage.size() + TavoBasic::Net::MessagePacker::kHeaderSize + part.body.size());
            TavoBasic::Net::MessagePacker::WritePayload(info, storage.data() + offsets.back());
        }
        payloads.clear();
        for (size_t i = 0; i < m_Parts.size(); ++i)
            payloads.push_back({storage.data() + offsets[i], TavoBasic::Net::MessagePacker::kHeaderSize + m_Parts[i].body.size()});
        channel.OnReadBatch(payloads.data(), payloads.size(), &storage);
    }

private:
    struct Part {
        int mainId;
        int subId;
        uint32_t index;
        std::vector<uint8_t> body;
    };
    // Not cleared by DeliverTo, so a second delivery repeats the earlier messages.
    std::vector<Part> m_Parts;
};

}  // namespace nettest
