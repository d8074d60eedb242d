// ServerLogicMain: handlers by command ids, the frame clock and the paced send queue.
#include "framework/framesync/ServerLogicMain.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "framework/framesync/LanNetMgr.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/net/lan/LanReader.h"

namespace TavoFrameSync::Server {

using namespace TavoFrameSync::Network;
using TavoBasic::XDebug;
using TavoBasic::LogHelper;

namespace {
// Runs the host's side of a match: it seats connections in two chairs, waits until the chairs are
// opened, then samples the players' inputs on a fixed frame clock and sends the frames to
// everyone. Transport notices and ticks enter under m_Mutex, and the handlers and the Locked
// methods rely on it being held. A received command goes through Handle, with curnc and
// curplayerchair naming its sender. Answers are queued in message_stack, from which OnUpdate sends
// at most one per call. gamestate is 0 while waiting, 1 during a match and -1 once closed.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

ServerLogicMain::ServerLogicMain(IServerHost& server, Clock clock, HostSettings settings)
    : FrameTime(1.0f / FrmaeOneSecond),
      m_Clock(clock ? std::move(clock) : Clock(SteadySeconds)),
      m_Settings(settings),
      m_ls(&server) {
    gamestate = -1;
    Init();
}

// Takes effect at the next OnUpdate, where PoliceLocked reads the limits.
void ServerLogicMain::SetSettings(const HostSettings& settings) {
    std::lock_guard lock(m_Mutex);
    m_Settings = settings;
}

HostSettings ServerLogicMain::Settings() const {
    std::lock_guard lock(m_Mutex);
    return m_Settings;
}

// Takes m_Mutex itself, so it must not be called with the lock held. Connections, their request
// budgets and queued messages are kept; a connection that loses its chair here is seated again by
// its next valid message.
void ServerLogicMain::Init() {
    std::lock_guard lock(m_Mutex);
    FramesList.clear();
    chairdic.clear();
    readystate = CMD_S_ReadyState{};
    gameopentinstate = {};
    playerstates = {};
    playerdatas = {};
    m_OwnProfile = {};
    gamestate = 0;
}

void ServerLogicMain::OnConnect(const platform::net::LanMessage& message) {
    std::lock_guard lock(m_Mutex);
    int id = message.connectionId;
    // A repeated notice must not restart the time allowed for the first valid message.
    if (connectdic.count(id)) return;
    connectdic[id] = id;
    m_Peers[id].connectedAt = m_Clock();
    SeatLocked(id);
}

// Gives the lowest free chair: with chair 0 taken, the newcomer gets chair 1. Fails when both are
// taken, when the connection already sits, or once the match has left the waiting state.
bool ServerLogicMain::SeatLocked(int id) {
    if (gamestate != 0 || chairdic.count(id)) return false;
    for (int chair = 0; chair < Message::MaxUserCnt; ++chair) {
        if (!playerstates[chair]) {
            playerstates[chair] = true;
            chairdic[id] = chair;
            return true;
        }
    }
    return false;
}

void ServerLogicMain::OnDisconnect(const platform::net::LanMessage& message) {
    std::lock_guard lock(m_Mutex);
    int id = message.connectionId;
    // An unknown or already removed connection has nothing to release.
    if (!connectdic.erase(id)) return;
    m_Budgets.erase(id);
    m_Peers.erase(id);
    // Comes after the erasures, so the one leaving is neither sent the new players list nor
    // considered for the free chair.
    FreeChairLocked(id);
}

// The chair is emptied completely before a waiting connection may take it, or the newcomer would
// inherit the old profile and opened flag. The start check comes last because the chair, refilled
// or empty, may now satisfy it.
void ServerLogicMain::FreeChairLocked(int id) {
    auto seat = chairdic.find(id);
    if (seat == chairdic.end()) return;
    int chair = seat->second;
    chairdic.erase(seat);
    playerdatas[chair].reset();
    m_OwnProfile[chair] = false;
    playerstates[chair] = false;
    gameopentinstate[chair] = false;
    BroadcastPlayers();
    SeatWaitingLocked();
    CheckStartLocked();
}

void ServerLogicMain::SeatWaitingLocked() {
    // Ids grow with age: the first greeted, unseated, live connection has waited longest.
    for (auto& [id, peer] : m_Peers) {
        if (peer.closing || peer.lastValid < 0 || chairdic.count(id)) continue;
        // If this one cannot be seated, no later one can: the chairs are full or the match has
        // begun.
        if (!SeatLocked(id)) return;
        std::vector<Pending> waiting = std::move(peer.waiting);
        peer.waiting.clear();
        // No message is being received here, so the sender the handlers act for has to be set by
        // hand before the replay.
        curplayerchair = chairdic[id];
        curnc = id;
        for (const Pending& p : waiting) Handle(p.main, p.sub, p.body);
        return;
    }
}

// Applies two time limits, and the in-process connection is exempt from both. With greetSeconds at
// 5, a connection made at 100.0 that has sent nothing valid is dropped once the clock passes
// 105.0. The silence limit covers seated connections; one that has spoken and waits for a chair
// may stay quiet.
void ServerLogicMain::PoliceLocked(double now) {
    std::vector<std::pair<int, const char*>> drops;
    for (auto& [id, peer] : m_Peers) {
        if (peer.closing || m_ls->IsLocalConnection(id)) continue;
        const char* why = nullptr;
        if (peer.lastValid < 0) {
            if (now - peer.connectedAt > m_Settings.greetSeconds) why = "no valid message";
        } else if (chairdic.count(id) && now - peer.lastValid > m_Settings.seatSilenceSeconds) {
            why = "silent in its chair";
        }
        if (!why) continue;
        // Every one of them is marked first, so that none is sent the players lists of the others.
        peer.closing = true;
        drops.emplace_back(id, why);
    }
    for (const auto& [id, why] : drops) {
        XDebug::LogWarning(std::string("LAN host: connection ") + std::to_string(id) + " closed: " + why, LogHelper::Net);
        // Freed now rather than at the disconnect notice, so a waiting player can move up at once.
        // When that notice arrives, FreeChairLocked finds no seat and returns.
        FreeChairLocked(id);
        m_ls->Close(id);
    }
}

// The client ids run from 0 to SUB_C_GAME_END without gaps, so one upper bound is enough; a new id
// beyond it must move the bound. SUB_C_GAME_END passes here although Handle has no case for it, so
// it still counts as a sign of life.
bool ServerLogicMain::IsClientCommand(uint16_t main, uint16_t sub) {
    if (main == Message::MDM_GF_FRAME) return sub == Message::SUB_GF_GAME_OPTION;
    return main == Message::MDM_GF_GAME && sub <= Message::CMD_CLIENT::SUB_C_GAME_END;
}

void ServerLogicMain::OnReceiveData(const platform::net::LanMessage& message) {
    // The header takes 14 bytes: two ids, two 32-bit numbers and the body length. A 16-byte
    // payload may thus announce a body of up to 2 bytes. It is parsed before the lock, as it
    // touches no shared state.
    platform::net::LanReader reader(message.payload);
    uint16_t main = reader.ReadUInt16();
    uint16_t sub = reader.ReadUInt16();
    reader.ReadUInt32();  // nTime
    reader.ReadUInt32();  // nIndex
    int16_t length = reader.ReadInt16();
    // A length below 0 or beyond what arrived would read outside the message: drop it.
    if (!reader.Ok() || length < 0 || static_cast<std::size_t>(length) > reader.Remaining()) {
        XDebug::LogWarning("LAN host: malformed message dropped", LogHelper::Net);
        return;
    }
    auto body = reader.ReadBytes(static_cast<std::size_t>(length));

    // Tested before lastValid is touched, so unknown commands do not keep a silent connection
    // alive.
    if (!IsClientCommand(main, sub)) return;

    std::lock_guard lock(m_Mutex);
    const int id = message.connectionId;
    auto peer = m_Peers.find(id);
    if (peer == m_Peers.end() || peer->second.closing) return;
    // lastValid below 0 means nothing valid has come yet, so the transport hears of this once per
    // connection, at its first valid message.
    if (peer->second.lastValid < 0) m_ls->Vouch(id);
    peer->second.lastValid = m_Clock();
    auto seat = chairdic.find(id);
    if (seat == chairdic.end() && SeatLocked(id)) {
        // Seated now: what it sent while it waited comes first.
        seat = chairdic.find(id);
        curplayerchair = seat->second;
        curnc = id;
        std::vector<Pending> waiting = std::move(peer->second.waiting);
        peer->second.waiting.clear();
        for (const Pending& p : waiting) Handle(p.main, p.sub, p.body);
    }
    if (seat == chairdic.end()) {
        // Ignored for now, as for any connection without a chair; remembered in case one frees up.
        const bool remembered = (main == Message::MDM_GF_FRAME) || sub == Message::CMD_CLIENT::SUB_C_GAME_READY ||
                                sub == Message::CMD_CLIENT::SUB_C_PLAYERDATA || sub == Message::CMD_CLIENT::SUB_C_UPDATE_FRAME;
        if (!remembered || body.size() > kMaxProfileBytes) return;
        auto& waiting = peer->second.waiting;
        // Keeps the latest message of each kind, so a connection without a chair holds at most
        // four bodies, each within kMaxProfileBytes.
        std::erase_if(waiting, [&](const Pending& p) { return p.main == main && p.sub == sub; });
        waiting.push_back({main, sub, std::vector<uint8_t>(body.begin(), body.end())});
        return;
    }
    curplayerchair = seat->second;
    curnc = id;
    Handle(main, sub, body);
}

// The caller must have set curnc and curplayerchair, because the handlers answer the one and write
// to the other.
void ServerLogicMain::Handle(uint16_t main, uint16_t sub, std::span<const uint8_t> body) {
    if (main == Message::MDM_GF_FRAME && sub == Message::SUB_GF_GAME_OPTION) {
        if (TakeRequestBudget(curnc)) {
            m_Peers[curnc].opened = true;
            OnGameOption();
        }
    } else if (main == Message::MDM_GF_GAME) {
        switch (sub) {
            case Message::CMD_CLIENT::SUB_C_GAME_READY:
                if (TakeRequestBudget(curnc)) OnClientReady();
                break;
            // Not charged to the budget: an input overwrites a value in place and queues no
            // answer, unlike the requests around it.
            case Message::CMD_CLIENT::SUB_C_UPDATE_FRAME: OnClientUpdateFrame(body); break;
            case Message::CMD_CLIENT::SUB_C_REQUEST_RETRANSMIT:
                if (TakeRequestBudget(curnc)) OnClientReqRetransmit(body);
                break;
            case Message::CMD_CLIENT::SUB_C_PLAYERDATA:
                if (TakeRequestBudget(curnc)) OnPlayerData(body);
                break;
            default: break;
        }
    }
}

// A token bucket for each connection. Half a second after the last request, half of
// kRequestsPerSecond is added, capped at kRequestBurst. A request costs one token; a refused one
// costs nothing, and the fraction gained so far is kept.
bool ServerLogicMain::TakeRequestBudget(int connectionId) {
    double now = m_Clock();
    auto [it, fresh] = m_Budgets.try_emplace(connectionId);
    Budget& budget = it->second;
    if (fresh) budget.last = now;
    budget.tokens = std::min(kRequestBurst, budget.tokens + (now - budget.last) * kRequestsPerSecond);
    budget.last = now;
    if (budget.tokens < 1) {
        XDebug::LogWarning("LAN host: request dropped, connection over its request rate", LogHelper::Net);
        return false;
    }
    budget.tokens -= 1;
    return true;
}

// Every player who asks is given the same seed and frame rate. Asking again during a match is
// answered too, but CheckStartLocked then does nothing.
void ServerLogicMain::OnGameOption() {
    auto config = std::make_shared<CMD_S_GameConfig>();
    config->RndSeed = 100;
    config->FramePerSecond = FrmaeOneSecond;
    SendData(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_GAME_CONFIG, config);
    gameopentinstate[curplayerchair] = true;
    if (Mirrors()) gameopentinstate[1] = true;
    CheckStartLocked();
}

void ServerLogicMain::CheckStartLocked() {
    if (gamestate != 0) return;
    // A player alone may run the match: chair 1 counts as opened with chair 0, and (for a player who
    // sits in chair 1 because chair 0 was taken when it came) a chair left empty counts too.
    const bool anyOpened = gameopentinstate[0] || gameopentinstate[1];
    for (int chair = 0; chair < Message::MaxUserCnt; ++chair) {
        const bool empty = !playerstates[chair];
        // An occupied chair that has not opened holds the match back; an empty one does so unless
        // mirroring is on and the other chair has opened.
        if (!gameopentinstate[chair] && !(Mirrors() && anyOpened && empty)) return;
    }
    auto status = std::make_shared<CMD_S_GameStatus>();
    // Queued before the state changes, so it leaves ahead of the first frame.
    SendDataAll(Message::MDM_GF_FRAME, Message::SUB_GF_GAME_OPTION, status);
    GoState(1);
}

// Readiness is only recorded and announced; the start depends on the opened flags instead.
void ServerLogicMain::OnClientReady() {
    readystate.State[curplayerchair] = 1;
    if (Mirrors()) readystate.State[1] = 1;
    // A copy: the queued message says what was true when it was queued.
    SendDataAll(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_GAME_READY, std::make_shared<CMD_S_ReadyState>(readystate));
}

void ServerLogicMain::OnClientUpdateFrame(std::span<const uint8_t> body) {
    // There is no current frame before the match starts or after closing, so such inputs are
    // dropped.
    if (body.size() < 2 || !curFrameData) return;
    CMD_C_UpdateFrame update;
    update.FromData(body.data(), static_cast<int64_t>(body.size()));
    // curFrameData is the same object as the last entry of FramesList, so this writes straight
    // into the newest frame. Of several inputs within one slot, the last one counts.
    curFrameData->UserFrames[curplayerchair] = update.Data;
}

void ServerLogicMain::OnClientReqRetransmit(std::span<const uint8_t> body) {
    if (body.size() < 4) return;
    CMD_C_ReqRetransmit request;
    request.FromData(body.data(), static_cast<int64_t>(body.size()));
    std::size_t total = FramesList.size();
    if (request.FromIndex >= total) return;
    // One answer to a connection at a time: a repeated request while one is queued adds nothing.
    for (const auto& queued : message_stack) {
        if (queued.retransmit && queued.origin == curnc) return;
    }
    // One reply holds at most MaxFramePerPacket frames; a client reaching further back gets the
    // first of them and asks again from where the reply ends (CurIndex tells it how far to go).
    std::size_t from = request.FromIndex;
    // With 5000 frames and a request from 1000, n is min(4000, 2000) = 2000. The reply holds
    // frames 1000 to 2999 with CurIndex 4999, and the client's next request starts at 3000.
    std::size_t n = std::min<std::size_t>(total - from, Message::MaxFramePerPacket);
    auto reply = std::make_shared<CMD_S_ReUpdateFrame>();
    reply->CurIndex = static_cast<uint32_t>(total - 1);
    reply->FrameCnt = static_cast<uint16_t>(n);
    reply->Frames.reserve(n);
    for (std::size_t i = from; i < from + n; ++i) reply->Frames.push_back(*FramesList[i]);
    // All three parts carry the retransmit flag, so a repeated request is ignored until the end
    // marker has left the queue.
    SendData(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_REUPDATE_FRMAE_BEGIN, nullptr, true);
    SendData(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_REUPDATE_FRMAE, reply, true);
    SendData(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_REUPDATE_FRMAE_END, nullptr, true);
}

void ServerLogicMain::OnPlayerData(std::span<const uint8_t> body) {
    // A chair's profile is kept once; one that only mirrors chair 0 (ONEPLAY) gives way to the real
    // player of chair 1, who would otherwise never learn its chair.
    if (playerdatas[curplayerchair] && m_OwnProfile[curplayerchair]) return;
    if (body.size() > kMaxProfileBytes) {
        XDebug::LogWarning("LAN host: profile too large, dropped", LogHelper::Net);
        return;
    }
    auto shell = std::make_shared<CMD_DataShell>();
    shell->data.assign(body.begin(), body.end());
    playerdatas[curplayerchair] = shell;
    m_OwnProfile[curplayerchair] = true;
    // m_OwnProfile[1] stays false for the mirrored copy, which lets a real player in chair 1
    // replace it later.
    if (Mirrors() && !m_OwnProfile[1]) playerdatas[1] = shell;
    auto chair = std::make_shared<CMD_S_PlayerChaire>();
    chair->playerchair = static_cast<uint8_t>(curplayerchair);
    // Queued before the players list, so a client knows its own chair when the list arrives.
    SendData(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERCHAIR, chair);
    BroadcastPlayers();
}

// Lists just the chairs that have a profile, keeping both lists in step: with chair 1 alone, count
// is 1, chairids is {1} and data[0] is its profile.
void ServerLogicMain::BroadcastPlayers() {
    auto players = std::make_shared<CMD_S_PlayersData>();
    players->roomowner = 0;
    for (int chair = 0; chair < Message::MaxUserCnt; ++chair) {
        if (!playerdatas[chair]) continue;
        players->chairids.push_back(static_cast<uint8_t>(chair));
        players->data.push_back(*playerdatas[chair]);
    }
    players->count = static_cast<uint8_t>(players->chairids.size());
    SendDataAll(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERDATA, players);
}

// Addresses the connection in curnc. The packet is shared and not packed until it is sent, so it
// must not be changed after this call.
void ServerLogicMain::SendData(uint16_t main, uint16_t sub, std::shared_ptr<TavoBasic::Net::Packet> packet, bool retransmit) {
    message_stack.push_back({main, sub, std::move(packet), {curnc}, curnc, retransmit});
}

// The recipients are fixed now, not at sending: a connection that arrives while the message waits
// does not get it.
void ServerLogicMain::SendDataAll(uint16_t main, uint16_t sub, std::shared_ptr<TavoBasic::Net::Packet> packet) {
    MessageStruct message{main, sub, std::move(packet), {}, curnc, false};
    for (const auto& [id, conn] : connectdic) {
        auto peer = m_Peers.find(id);
        if (peer == m_Peers.end() || !peer->second.closing) message.ncs.push_back(conn);
    }
    message_stack.push_back(std::move(message));
}

void ServerLogicMain::GoState(int state) {
    if (gamestate == state) return;
    gamestate = state;
    if (state != 1) return;
    frametimer = m_Clock() + FrameTime;
    FramesList.clear();
    // SetFrameData copies from the current frame, so a blank one has to exist before frame 0 is
    // opened.
    curFrameData = std::make_shared<OneFrame>();
    SetFrameData();
}

// Opens the next frame with the previous inputs, so a player who sends nothing repeats the last
// ones. It must be a new object, because the earlier frame stays in FramesList as history.
void ServerLogicMain::SetFrameData() {
    auto next = std::make_shared<OneFrame>();
    for (int chair = 0; chair < Message::MaxUserCnt; ++chair) next->UserFrames[chair] = curFrameData->UserFrames[chair];
    curFrameData = next;
    FramesList.push_back(next);
}

void ServerLogicMain::OnUpdate() {
    std::lock_guard lock(m_Mutex);
    PoliceLocked(m_Clock());
    // The clock runs first so that a frame due on this tick leaves on it when nothing is waiting.
    InnerOnUpdate();
    HandData();
}

void ServerLogicMain::InnerOnUpdate() {
    if (gamestate != 1) return;
    double now = m_Clock();
    if (now < frametimer) return;
    // Slots are accumulated, not re-armed from now, so a late tick does not push every later
    // frame back; after a long stall the clock starts again from now instead of bursting.
    frametimer += FrameTime;
    if (now - frametimer > kMaxFrameLag) frametimer = now + FrameTime;
    SendFrameData();
}

void ServerLogicMain::SendFrameData() {
    auto update = std::make_shared<CMD_S_UpdateFrame>();
    int64_t cur = static_cast<int64_t>(FramesList.size()) - 1;
    update->CurIndex = static_cast<uint32_t>(cur);
    // At frame 10 this sends 10, 9, 8 and 7. Near the start the index stops at 0, so frame 1 goes
    // out as 1, 0, 0, 0.
    for (int i = 0; i < Message::MaxCurFrameCache; ++i) update->Frames[i] = *FramesList[std::max<int64_t>(0, cur - i)];
    int saved = curnc;
    // A frame answers no connection, so its origin is -1; the previous sender is put back
    // afterwards.
    curnc = -1;
    SendDataAll(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_UPDATE_FRAME, update);
    curnc = saved;
    // Must follow the copying above: from here on, inputs go into the next frame.
    SetFrameData();
}

void ServerLogicMain::HandData() {
    --count;
    // Each way out leaves count at 0, so the next call brings it to -1 and may send.
    if (count >= 0 || message_stack.empty()) {
        count = 0;
        return;
    }
    count = 0;
    MessageStruct message = std::move(message_stack.front());
    message_stack.pop_front();

    std::vector<uint8_t> body;
    int64_t size = 0;
    if (message.packet) {
        auto packed = message.packet->ByteArray(size);
        if (!packed) return;  // logged by ByteArray; an unpackable message helps no one
        body = std::move(*packed);
    } else {
        // A message without a packet still carries a body of one zero byte.
        body = {0};
        size = 1;
    }
    _writer.SeekZero();
    // Counts the 14-byte header and the body, but not this field or the message id after it. A
    // 20-byte frame update gives 34 here and 38 bytes in all.
    _writer.Write(static_cast<uint16_t>(size + 14));
    _writer.Write(LanNetMgr::DATAMSG);
    _writer.Write(message.main);
    _writer.Write(message.sub);
    _writer.Write(uint32_t{0});
    _writer.Write(uint32_t{0});
    _writer.Write(static_cast<uint16_t>(size));
    _writer.WriteBytes(body.data(), static_cast<std::size_t>(size));
    for (int nc : message.ncs) {
        // Checked again because a recipient may have left while the message was queued.
        if (m_ls->IsConnected(nc) || m_ls->IsLocalConnection(nc)) m_ls->Send(nc, platform::net::kLanChannelReliable, _writer.Bytes());
    }
}

void ServerLogicMain::OnClose() {
    std::lock_guard lock(m_Mutex);
    playerdatas = {};
    m_OwnProfile = {};
    gameopentinstate = {};
    FramesList.clear();
    curFrameData.reset();
    message_stack.clear();
    // At -1 nobody is seated, no match starts and no frame falls due, so a late tick or notice
    // cannot revive the match.
    gamestate = -1;
}

double ServerLogicMain::NextFrameTime() const {
    std::lock_guard lock(m_Mutex);
    // Infinity lets the tick loop take the smaller of two times without a special case for having
    // no match.
    return gamestate == 1 ? frametimer : std::numeric_limits<double>::infinity();
}

int ServerLogicMain::GameState() const {
    std::lock_guard lock(m_Mutex);
    return gamestate;
}

std::size_t ServerLogicMain::FrameCount() const {
    std::lock_guard lock(m_Mutex);
    return FramesList.size();
}

std::size_t ServerLogicMain::QueuedCount() const {
    std::lock_guard lock(m_Mutex);
    return message_stack.size();
}

// Gives -1 for a connection that is unknown or has no chair.
int ServerLogicMain::ChairOf(int connectionId) const {
    std::lock_guard lock(m_Mutex);
    auto it = chairdic.find(connectionId);
    return it == chairdic.end() ? -1 : it->second;
}

bool ServerLogicMain::HasSpoken(int connectionId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Peers.find(connectionId);
    return it != m_Peers.end() && it->second.lastValid >= 0;
}

// Returns copies, so the caller can read them without the lock while the match goes on. During a
// match the last entry is the frame still taking inputs.
std::vector<OneFrame> ServerLogicMain::Frames() const {
    std::lock_guard lock(m_Mutex);
    std::vector<OneFrame> out;
    out.reserve(FramesList.size());
    for (const auto& frame : FramesList) out.push_back(*frame);
    return out;
}

}  // namespace TavoFrameSync::Server
