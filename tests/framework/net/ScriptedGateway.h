// A gateway for tests that says exactly what the test tells it to: it listens on loopback, records every
// message a client sends, and sends what the test asks on the one connection it accepted.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/net/AChannel.h"
#include "framework/net/MessagePacker.h"
#include "framework/message/PacketFormat.h"
#include "framework/net/TChannel.h"
#include "framework/net/TService.h"

namespace nettest {

// Wraps a TService listener whose accept handler ties the client's channel to a shared State.
// Payloads from the client are unpacked and stored there on the network side, while the test reads
// them with Received and answers with Send; the mutex in State covers both directions. The accept
// handler also passes the gateway itself to the test's callback, so a script can answer before the
// test body goes on.
class ScriptedGateway {
public:
    // `onAccept` runs on a completion thread when the client connects (send the first messages there).
    explicit ScriptedGateway(std::function<void(ScriptedGateway&)> onAccept = {}) : m_State(std::make_shared<State>()) {
        m_State->onAccept = std::move(onAccept);
        // State owns the channel and the channel owns its read callback; a strong pointer in that
        // callback would close a circle and keep both alive.
        std::weak_ptr<State> weak = m_State;
        m_Service = std::make_unique<TavoBasic::Net::TService>(
            TavoBasic::Net::IPEndPoint{"127.0.0.1", 0},
            [this, weak](std::shared_ptr<TavoBasic::Net::AChannel> channel) {
                auto state = weak.lock();
                if (!state) return;
                channel->SetReadCallback([weak](TavoBasic::Net::MemoryStream& payload) {
                    auto live = weak.lock();
                    if (!live) return;
                    TavoBasic::Net::MessagePacker packer;
                    auto info = packer.DeserializeFrom(payload);
                    std::lock_guard lock(live->mutex);
                    if (info) live->received.push_back(info);
                });
                {
                    // The read callback and the channel are in place before Start, so no early
                    // payload is missed and onAccept can already Send.
                    std::lock_guard lock(state->mutex);
                    state->channel = channel;
                }
                channel->Start();
                // Called with the mutex free, because Send locks it again and std::mutex is not
                // recursive.
                if (state->onAccept) state->onAccept(*this);
            },
            false);
    }
    ~ScriptedGateway() { m_Service.reset(); }

    // The constructor asks for port 0, so the system picks a free port and clients must take it
    // from here.
    uint16_t Port() const { return m_Service->ListenAddress().port; }

    template <class Body>
    void Send(int mainId, int subId, Body& body) {
        auto bytes = body.ByteArray();
        // A null byte array is sent as an empty body.
        Send(mainId, subId, bytes ? *bytes : std::vector<uint8_t>{});
    }
    void Send(int mainId, int subId, const std::vector<uint8_t>& body, uint32_t index = 0) {
        TavoBasic::Net::MPInfo info(body, static_cast<int64_t>(body.size()), mainId, subId, 0, index, 0);
        std::vector<uint8_t> payload(TavoBasic::Net::Wire::kCommandSize + body.size());
        TavoBasic::Net::MessagePacker::WritePayload(info, payload.data());
        std::shared_ptr<TavoBasic::Net::AChannel> channel;
        {
            // Only the pointer is copied under the lock; the send itself runs outside it. Before a
            // client has connected the message is silently dropped.
            std::lock_guard lock(m_State->mutex);
            channel = m_State->channel;
        }
        if (channel) static_cast<TavoBasic::Net::TChannel&>(*channel).Send(payload.data(), payload.size());
    }

    // What the client sent with these ids, in order.
    std::vector<TavoBasic::Net::MPInfoPtr> Received(int mainId, int subId) const {
        std::lock_guard lock(m_State->mutex);
        std::vector<TavoBasic::Net::MPInfoPtr> out;
        for (auto& info : m_State->received)
            if (info->mainId == mainId && info->subId == subId) out.push_back(info);
        return out;
    }

private:
    struct State {
        std::mutex mutex;
        std::function<void(ScriptedGateway&)> onAccept;
        std::shared_ptr<TavoBasic::Net::AChannel> channel;
        std::vector<TavoBasic::Net::MPInfoPtr> received;
    };
    std::shared_ptr<State> m_State;
    std::unique_ptr<TavoBasic::Net::TService> m_Service;
};

}  // namespace nettest
