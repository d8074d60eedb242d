// ServerLogicMain: the lockstep host of a two-player LAN match — seats, option/ready/profile
// exchange, the 30 frames/s frame clock, retransmits, and the paced send queue.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "framework/framesync/Message.h"
#include "platform/net/lan/LanMessage.h"
#include "platform/net/lan/LanWriter.h"

namespace TavoFrameSync::Server {

using Network::CMD_DataShell;
using Network::CMD_S_ReadyState;
using Network::OneFrame;

// What the server logic needs of the LAN host it runs in (LanSever; a fake in tests).
class IServerHost {
public:
    virtual ~IServerHost() = default;
    virtual bool IsConnected(int connectionId) const = 0;
    virtual bool IsLocalConnection(int connectionId) const = 0;
    virtual void Send(int connectionId, int channel, std::span<const uint8_t> bytes) = 0;
    // Ends a connection; its disconnect notice follows later. Never calls back into the logic. (A host
    // that cannot close one still has the logic take its chair away.)
    virtual void Close(int connectionId) { (void)connectionId; }
    // The connection spoke the protocol: the transport may stop treating it as a stranger.
    virtual void Vouch(int connectionId) { (void)connectionId; }
};

// Who may hold a chair, and for how long. The in-process connection of the hosting device is trusted
// and exempt from the time limits.
struct HostSettings {
    // Chairs that must open the game before the frames start: 1 lets one player run a match alone
    // (every open, ready and profile counts for chair 1 too), 2 waits for two players.
    int players = 1;
    // A connection that has sent no valid message this long after connecting is closed.
    double greetSeconds = 3.0;
    // A seated player that has sent nothing valid for this long loses the chair (and is closed): no
    // match lasts longer.
    double seatSilenceSeconds = Network::Message::MaxSecond;
};

// Thread contract: OnConnect, OnDisconnect and OnReceiveData run where the transport delivers,
// OnUpdate on the host's tick thread, OnClose and the queries on any thread; one lock serialises
// them all (the host's sends and closes are posted by the transport, so none re-enters this object).
//
// Admission: chairs are given at connect while the match waits for players, as the protocol has it.
// A connection that holds a chair without ever speaking, or goes silent while seated (HostSettings),
// is closed, and its chair goes to the connection that has waited longest after speaking: what that
// one sent while it waited (its game option, ready, profile and input) is handled then, so an honest player
// who joined behind silent connections still gets its match. An unseated connection that speaks when
// a chair is free takes it at once.
class ServerLogicMain {
public:
    // The game time in seconds the frame clock runs on.
    using Clock = std::function<double()>;

    static constexpr bool ONEPLAY = true;
    static constexpr int FrmaeOneSecond = 30;
    // Requests that make the host answer (option, ready, profile, retransmit) a connection may send
    // in a burst, and per second after it; more are dropped so one client cannot crowd the queue.
    static constexpr double kRequestBurst = 16;
    static constexpr double kRequestsPerSecond = 8;
    // Largest profile blob kept (the players list must fit one message for two chairs).
    static constexpr std::size_t kMaxProfileBytes = 4096;
    // Frame clock lag after which it starts again from now instead of catching up.
    static constexpr double kMaxFrameLag = 0.5;

    struct MessageStruct {
        uint16_t main = 0;
        uint16_t sub = 0;
        std::shared_ptr<TavoBasic::Net::Packet> packet;  // none: a one-byte body of 0
        std::vector<int> ncs;
        int origin = -1;  // the connection whose request caused it, -1 for the host's own
        bool retransmit = false;
    };

    // `clock` defaults to the steady clock in seconds.
    explicit ServerLogicMain(IServerHost& server, Clock clock = {}, HostSettings settings = {});
    // Takes effect from the next message and tick.
    void SetSettings(const HostSettings& settings);
    HostSettings Settings() const;

    void Init();
    void OnConnect(const platform::net::LanMessage& message);
    void OnDisconnect(const platform::net::LanMessage& message);
    void OnReceiveData(const platform::net::LanMessage& message);
    // One tick: run the frame clock, then send at most one queued message.
    void OnUpdate();
    void OnClose();

    // Game time of the next frame (infinity unless the frame clock runs), so a tick can be timed to it.
    double NextFrameTime() const;

    // Snapshots for tools and tests.
    int GameState() const;
    std::size_t FrameCount() const;
    std::size_t QueuedCount() const;
    int ChairOf(int connectionId) const;  // -1: no chair
    bool HasSpoken(int connectionId) const;  // a valid message came from it
    std::vector<OneFrame> Frames() const;

    const float FrameTime;

private:
    void GoState(int state);
    void SetFrameData();
    void InnerOnUpdate();
    void SendFrameData();
    void HandData();
    void SendData(uint16_t main, uint16_t sub, std::shared_ptr<TavoBasic::Net::Packet> packet, bool retransmit = false);
    void SendDataAll(uint16_t main, uint16_t sub, std::shared_ptr<TavoBasic::Net::Packet> packet);
    bool TakeRequestBudget(int connectionId);
    bool Mirrors() const { return ONEPLAY && m_Settings.players < 2; }

    // Admission (see the class comment).
    struct Pending {
        uint16_t main = 0, sub = 0;
        std::vector<uint8_t> body;
    };
    struct Peer {
        double connectedAt = 0;
        double lastValid = -1;  // game time of the last valid message; < 0: none yet
        bool opened = false;    // has sent its game option while seated
        bool closing = false;
        std::vector<Pending> waiting;  // option, ready, profile and input sent while unseated, latest of each
    };
    static bool IsClientCommand(uint16_t main, uint16_t sub);
    bool SeatLocked(int connectionId);
    void Handle(uint16_t main, uint16_t sub, std::span<const uint8_t> body);
    void FreeChairLocked(int connectionId);
    void SeatWaitingLocked();
    void CheckStartLocked();
    void PoliceLocked(double now);

    void OnGameOption();
    void OnClientReady();
    void OnClientUpdateFrame(std::span<const uint8_t> body);
    void OnClientReqRetransmit(std::span<const uint8_t> body);
    void OnPlayerData(std::span<const uint8_t> body);
    void BroadcastPlayers();

    mutable std::mutex m_Mutex;
    Clock m_Clock;
    HostSettings m_Settings;
    std::map<int, Peer> m_Peers;
    IServerHost* m_ls;
    std::deque<MessageStruct> message_stack;
    platform::net::LanWriter _writer;
    std::map<int, int> connectdic;  // connection id -> connection (ids stand for connections here)
    int count = 0;
    int curplayerchair = -1;
    int curnc = -1;
    double frametimer = 0;
    int gamestate = -1;
    std::map<int, int> chairdic;  // connection -> chair
    CMD_S_ReadyState readystate;
    std::array<bool, 2> gameopentinstate{};
    std::array<bool, 2> playerstates{};
    std::array<std::shared_ptr<CMD_DataShell>, 2> playerdatas{};
    std::array<bool, 2> m_OwnProfile{};  // the chair's profile came from its own player
    std::shared_ptr<OneFrame> curFrameData;
    std::vector<std::shared_ptr<OneFrame>> FramesList;

    struct Budget {
        double tokens = kRequestBurst;
        double last = 0;
    };
    std::map<int, Budget> m_Budgets;
};

}  // namespace TavoFrameSync::Server
