// Fuzzes the LAN host's logic as a peer sees it: the input is a script of connects, disconnects,
// messages (length-prefixed payloads, as the transport delivers them), clock steps and ticks, run on a
// fake transport and a fake clock. Whatever a peer sends, every message the host sends must be one
// whole LAN message, a chair has one holder, and the send queue stays bounded.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "framework/framesync/ServerLogicMain.h"
#include "platform/log/Log.h"
#include "platform/net/lan/LanMessage.h"

using namespace TavoFrameSync;

namespace {

class FakeHost : public Server::IServerHost {
public:
    bool IsConnected(int id) const override { return connected.count(id) != 0; }
    bool IsLocalConnection(int id) const override { return id == 0 && connected.count(0) != 0; }
    void Send(int id, int channel, std::span<const uint8_t> bytes) override {
        if (channel != 0 || bytes.size() < 4) __builtin_trap();
        const std::size_t length = bytes[0] | (std::size_t{bytes[1]} << 8);
        if (length != bytes.size() - 4) __builtin_trap();  // not one whole message
        if (!IsConnected(id)) __builtin_trap();            // sent to a connection that is gone
    }
    void Close(int id) override { closing.push_back(id); }
    std::set<int> connected;
    std::vector<int> closing;
};

// Reads the script; the byte after each opcode is its argument.
struct Script {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    double now = 1000.0;
    FakeHost host;
    Server::ServerLogicMain logic(host, [&now] { return now; });
    Script script{data, size};
    int nextId = 1;
    std::vector<uint8_t> payload;
    while (script.More()) {
        const uint8_t op = script.Byte();
        const uint8_t arg = script.Byte();
        switch (op % 8) {
            case 0: {  // a connection arrives (id 0 is the in-process one)
                int id = arg % 4 == 0 && !host.connected.count(0) ? 0 : nextId++;
                host.connected.insert(id);
                logic.OnConnect({id, platform::net::LanMsgType::Connect, {}, 0});
                break;
            }
            case 1: {  // one goes away
                int id = arg % (nextId + 1);
                host.connected.erase(id);
                logic.OnDisconnect({id, platform::net::LanMsgType::Disconnect, {}, 0});
                break;
            }
            case 2:
            case 3: {  // a message: the next `arg` bytes of the script, from a connection
                int id = script.Byte() % (nextId + 1);
                payload.assign(script.data + script.at, script.data + std::min(script.size, script.at + arg));
                script.at = std::min(script.size, script.at + arg);
                logic.OnReceiveData({id, 10000, payload, 0});
                break;
            }
            case 4: now += arg * 0.01; break;  // time passes
            case 5: {
                if (logic.NextFrameTime() < now + 3600) now = logic.NextFrameTime();
                break;
            }
            case 6: {  // the closes the host asked for come back as notices
                for (int id : host.closing) {
                    host.connected.erase(id);
                    logic.OnDisconnect({id, platform::net::LanMsgType::Disconnect, {}, 0});
                }
                host.closing.clear();
                break;
            }
            default: {
                Server::HostSettings settings;
                settings.players = 1 + (arg & 1);
                settings.greetSeconds = 1 + (arg >> 4);
                settings.seatSilenceSeconds = 5 + (arg >> 1);
                logic.SetSettings(settings);
                break;
            }
        }
        logic.OnUpdate();
        // Two chairs, each held once; and a queue that a peer cannot grow without bound.
        std::set<int> chairs;
        for (int id = 0; id < nextId; ++id) {
            int chair = logic.ChairOf(id);
            if (chair < -1 || chair > 1 || (chair >= 0 && !chairs.insert(chair).second)) __builtin_trap();
        }
        if (logic.QueuedCount() > 100000) __builtin_trap();
    }
    logic.OnClose();
    return 0;
}
