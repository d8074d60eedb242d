// framesync client: join, send option, ready and profile, then an input per frame; print each frame.
#include <algorithm>
#include <atomic>
#include <iostream>

#include "app/framesync/Commands.h"
#include "framework/framesync/LanNetMgr.h"
#include "framework/framesync/Message.h"
#include "framework/message/MPInfo.h"
#include "framework/message/MessageDispatchCenter.h"

namespace {

using namespace TavoFrameSync::Network;

// The tool's profile blob (the players list carries it raw; its size is the tool's own choice).
const std::vector<uint8_t> kProfile{'f', 's', 'y', 'n', 'c', 0, 0, 0};

template <class T>
TavoBasic::Net::MPInfo Info(int main, int sub, T body) {
    // A body that yields no bytes is sent as an empty message rather than dropped.
    auto bytes = body.ByteArray().value_or(std::vector<uint8_t>{});
    // The size is read before the move below; taken inside that call, it could be read from an
    // already emptied vector.
    auto size = static_cast<int64_t>(bytes.size());
    return TavoBasic::Net::MPInfo(std::move(bytes), size, main, sub, 0, 0, 0);
}

// Nests the inputs by frame and then by position in UserFrames, each as [key, skill]. One frame in
// which the first player sends 3:1 and the second 0:0 gives "frames":[[[3,1],[0,0]]].
nlohmann::ordered_json FrameLine(const CMD_S_UpdateFrame& update) {
    auto frames = nlohmann::ordered_json::array();
    for (const auto& frame : update.Frames) {
        auto chairs = nlohmann::ordered_json::array();
        for (const auto& input : frame.UserFrames) chairs.push_back({input.KeyStatus, input.SkillStatus});
        frames.push_back(chairs);
    }
    return {{"event", "frame"}, {"cur", update.CurIndex}, {"frames", frames}};
}

}  // namespace

// Frame broadcasts a client waits for its chair before it concludes it has none: the host answers a
// seated player's profile at once, long before this many frames have gone by.
constexpr int kChairWaitFrames = 30;

// Works through callbacks: connecting sends the opening messages, each frame broadcast is counted,
// printed and answered with the input, and the chair message marks the client as seated. Meanwhile
// this function blocks in WaitForStop until a callback or a signal sets g_Stop or the time is up.
// The counters and flags are atomic because the callbacks and the waiting code share them.
// Afterwards they decide the exit status, which is 0 only for a client that got a chair and enough
// frames.
int RunClient(const FrameSyncOptions& o, salon::cli::JsonLines& out) {
    TavoBasic::Net::MessageDispatchCenter table;
    std::atomic<int> received{0};
    std::atomic<int> chair{-1};
    std::atomic<bool> everConnected{false}, lost{false};
    LanNetMgr mgr(table);

    CMD_C_UpdateFrame input;
    input.Data.KeyStatus = static_cast<uint8_t>(o.client.key);
    input.Data.SkillStatus = static_cast<uint8_t>(o.client.skill);
    // Built once and reused, as the key and skill stay the same for the whole run.
    const auto inputInfo = Info(Message::MDM_GF_GAME, Message::CMD_CLIENT::SUB_C_UPDATE_FRAME, input);

    table.RegisterRequest(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_UPDATE_FRAME, TavoBasic::Net::enSocketType::Game,
                          [&](const std::vector<uint8_t>& body) {
                              // Broadcasts that arrive after the stop are neither counted nor
                              // answered, so the totals reported at the end stay put.
                              if (g_Stop) return;
                              int n = ++received;
                              const bool seated = chair >= 0;
                              // This limit holds whatever --frames says: with --frames 100 and no
                              // chair, the client gives up at broadcast 30.
                              if (!seated && n >= kChairWaitFrames) {
                                  g_Stop = true;  // a spectator: its input would never count
                                  return;
                              }
                              // Zero means no limit. With --frames 5 and no chair yet, broadcasts
                              // from the sixth on are still counted and answered but not printed.
                              if (o.client.frames == 0 || n <= o.client.frames) {
                                  CMD_S_UpdateFrame update;
                                  update.FromData(body.data(), static_cast<int64_t>(body.size()));
                                  out.Write(FrameLine(update));
                              }
                              // Done once it has its frames and knows it played them in a chair.
                              if (o.client.frames > 0 && n >= o.client.frames && seated) {
                                  g_Stop = true;
                                  return;
                              }
                              // Answering each broadcast with one send is what paces the input to
                              // the host's frames.
                              mgr.SendData(inputInfo);
                          });
    table.RegisterRequest(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_PLAYERCHAIR, TavoBasic::Net::enSocketType::Game,
                          [&](const std::vector<uint8_t>& body) {
                              // The first chair counts and later messages are ignored; the empty
                              // check protects body[0].
                              if (g_Stop || body.empty() || chair >= 0) return;
                              chair = body[0];
                              out.Write({{"event", "chair"}, {"chair", body[0]}});
                              // The chair may come after the wanted frames: with --frames 5 and a
                              // chair after the seventh broadcast, the client stops here instead
                              // of waiting for an eighth.
                              if (o.client.frames > 0 && received >= o.client.frames) g_Stop = true;
                          });
    mgr.OnConnectCall = [&](int state) {
        // State 0 ends the run; any other state is taken as connected.
        if (state == 0) {
            lost = true;
            g_Stop = true;
            return;
        }
        everConnected = true;
        mgr.SendData(Info(Message::MDM_GF_FRAME, Message::SUB_GF_GAME_OPTION, CMD_GF_GameOption{}));
        mgr.SendData(TavoBasic::Net::MPInfo(std::vector<uint8_t>{}, 0, Message::MDM_GF_GAME, Message::CMD_CLIENT::SUB_C_GAME_READY, 0, 0, 0));
        mgr.SendData(TavoBasic::Net::MPInfo(kProfile, static_cast<int64_t>(kProfile.size()), Message::MDM_GF_GAME,
                                            Message::CMD_CLIENT::SUB_C_PLAYERDATA, 0, 0, 0));
        // The first input has to go out here, since the frame handler sends only in answer to a
        // broadcast.
        mgr.SendData(inputInfo);
    };
    mgr.CreatClient(o.client.connect.ToString());
    WaitForStop(o.duration);
    // Closed before the flags are judged and before inputInfo goes: it is declared after mgr, so
    // it is destroyed first, while the frame handler still refers to it.
    mgr.Close();

    std::string where = o.client.connect.ToString();
    // The causes are tested from the earliest stage on, so a client that never connected is not
    // reported as one without a chair.
    if (!everConnected) {
        std::cerr << "framesync: cannot connect to " << where << "\n";
        return 1;
    }
    if (chair < 0) {
        // Its input never counted: say so rather than pass off watching as playing.
        if (received > 0) {
            // received also counts broadcasts beyond the print limit, so 30 received with --frames
            // 5 is reported as 5.
            int shown = o.client.frames > 0 ? std::min<int>(received, o.client.frames) : received.load();
            std::cerr << "framesync: no chair at " << where << " (the match is full or already running); watched " << shown
                      << " frames\n";
        } else if (lost) {
            std::cerr << "framesync: connection to " << where << " lost before it got a chair\n";
        } else {
            std::cerr << "framesync: no chair at " << where << " within " << o.duration << " s\n";
        }
        return 1;
    }
    // A connection lost after the last wanted frame still counts as success. With frames at 0, a
    // client that got a chair succeeds whatever ended the run.
    bool enough = o.client.frames == 0 || received >= o.client.frames;
    if (lost && !enough) {
        std::cerr << "framesync: connection to " << where << " lost after " << received << " frames\n";
        return 1;
    }
    if (!enough) {
        std::cerr << "framesync: only " << received << " of " << o.client.frames << " frames within " << o.duration << " s\n";
        return 1;
    }
    return 0;
}
