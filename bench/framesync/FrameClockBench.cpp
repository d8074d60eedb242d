// The host's frame clock on loopback with two players: how far each broadcast's arrival strays from
// the 33.3 ms frame. Runs 30 s by default (SALON_BENCH_SECONDS overrides).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/framesync/LanNetMgr.h"
#include "framework/framesync/Message.h"
#include "framework/message/MPInfo.h"
#include "framework/message/MessageDispatchCenter.h"

namespace {

using namespace TavoFrameSync::Network;
using Clock = std::chrono::steady_clock;

// Runs a host and two clients in one process, lets them exchange frames for a set time, then turns
// one client's arrival times into timing statistics. Each client's handler stamps a broadcast and
// sends back a prepared input, so the traffic continues while the benchmark thread sleeps. The
// stamps are shared between handler and benchmark under a mutex. All connections are closed before
// the stamps are evaluated.
template <class T>
TavoBasic::Net::MPInfo Info(int main, int sub, T body) {
    auto bytes = body.ByteArray().value_or(std::vector<uint8_t>{});
    // Taken before the move below, which leaves bytes without its content. A body that fails to
    // serialize yields an empty vector and size 0.
    auto size = static_cast<int64_t>(bytes.size());
    return TavoBasic::Net::MPInfo(std::move(bytes), size, main, sub, 0, 0, 0);
}

// A player that answers every broadcast with its input and notes when each arrived.
struct Player {
    // The input message is built once and resent for every broadcast, so serializing it adds
    // nothing to the handler's work.
    explicit Player(uint8_t key) : mgr(table) {
        CMD_C_UpdateFrame input;
        input.Data.KeyStatus = key;
        inputInfo = Info(Message::MDM_GF_GAME, Message::CMD_CLIENT::SUB_C_UPDATE_FRAME, input);
        table.RegisterRequest(Message::MDM_GF_GAME, Message::CMD_SERVER::SUB_S_UPDATE_FRAME, TavoBasic::Net::enSocketType::Game,
                              [this](const std::vector<uint8_t>&) {
                                  // Stamped before the lock, so time spent waiting for the mutex
                                  // does not count as lateness.
                                  auto now = Clock::now();
                                  {
                                      // The inner scope releases the mutex before SendData, so
                                      // sending never holds up a reader of arrivals.
                                      std::lock_guard lock(mutex);
                                      arrivals.push_back(now);
                                  }
                                  mgr.SendData(inputInfo);
                              });
    }
    void Join(int port) {
        mgr.CreatClient("127.0.0.1:" + std::to_string(port));
        auto until = Clock::now() + std::chrono::seconds(5);
        while (!mgr.IsConnect() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mgr.SendData(Info(Message::MDM_GF_FRAME, Message::SUB_GF_GAME_OPTION, CMD_GF_GameOption{}));
        mgr.SendData(TavoBasic::Net::MPInfo(std::vector<uint8_t>{}, 0, Message::MDM_GF_GAME, Message::CMD_CLIENT::SUB_C_GAME_READY, 0, 0, 0));
        mgr.SendData(TavoBasic::Net::MPInfo(std::vector<uint8_t>{1, 2, 3, 4}, 4, Message::MDM_GF_GAME,
                                            Message::CMD_CLIENT::SUB_C_PLAYERDATA, 0, 0, 0));
    }
    // Returns a copy made under the lock, which the caller can walk without holding it.
    std::vector<Clock::time_point> Arrivals() {
        std::lock_guard lock(mutex);
        return arrivals;
    }

    TavoBasic::Net::MessageDispatchCenter table;
    TavoBasic::Net::MPInfo inputInfo;
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    // Declared last on purpose of order: it is constructed from table, so table must exist first,
    // and it is destroyed before the members the handler uses.
    LanNetMgr mgr;
};

// Nearest-rank percentile on a sorted copy, 0 for an empty list. Ten values with p = 0.5 give
// ceil(5) - 1 = 4, the fifth smallest; p = 0.99 gives index 9, the largest. p must be above 0, or
// the index would be negative.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(std::min<double>(values.size() - 1, std::ceil(p * values.size()) - 1));
    return values[index];
}

void BM_FrameClockTwoPlayers(benchmark::State& state) {
    double seconds = 30;
    // atof gives 0 for text that is not a number, so such a value runs for the 1 s minimum.
    if (const char* env = std::getenv("SALON_BENCH_SECONDS")) seconds = std::max(1.0, std::atof(env));
    const double frame = 1.0 / 30;
    for (auto _ : state) {
        TavoBasic::Net::MessageDispatchCenter hostTable;
        LanNetMgr host(hostTable);
        // Port 0 lets the system choose a free port, which is why the players ask ListeningPort()
        // for the real one.
        host.HostPort = 0;
        host.BroadcastPort = 47991;
        host.HostJoinsLocally = false;
        if (!host.CreatHost("bench")) {
            state.SkipWithError("cannot host on loopback");
            return;
        }
        Player a(1), b(2);
        a.Join(host.ListeningPort());
        b.Join(host.ListeningPort());
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        a.mgr.Close();
        b.mgr.Close();
        host.Close();

        // Player a's arrivals (b's are the same broadcasts). Interval error: |gap - frame| / frame.
        // Slot error: arrival against its slot, slots laid from the first arrival at exact 1/30 s.
        auto times = a.Arrivals();
        if (times.size() < 3) {
            state.SkipWithError("too few frames");
            return;
        }
        std::vector<double> intervalError, slotError;
        for (std::size_t i = 1; i < times.size(); ++i) {
            // A gap of 35 ms against 33.3 ms gives an error of 0.05.
            double gap = std::chrono::duration<double>(times[i] - times[i - 1]).count();
            intervalError.push_back(std::abs(gap - frame) / frame);
        }
        std::vector<double> offsets;
        for (std::size_t i = 0; i < times.size(); ++i) {
            // Arrival 30 is due at 1.0 s; coming at 1.004 s it has an offset of 0.004. Unlike the
            // gaps, offsets reveal drift that builds up over many frames.
            offsets.push_back(std::chrono::duration<double>(times[i] - times[0]).count() - i * frame);
        }
        // The first arrival may itself be early or late and would shift every offset; subtracting
        // the median removes that common shift.
        double centre = Percentile(offsets, 0.5);
        for (double o : offsets) slotError.push_back(std::abs(o - centre) * 1000.0);
        double span = std::chrono::duration<double>(times.back() - times.front()).count();
        state.counters["frames"] = static_cast<double>(times.size());
        // n arrivals enclose n - 1 frames: 901 of them over 30 s make 30 fps.
        state.counters["fps"] = (times.size() - 1) / span;
        state.counters["interval_err_median"] = Percentile(intervalError, 0.5);
        state.counters["interval_err_p99"] = Percentile(intervalError, 0.99);
        state.counters["slot_err_p99_ms"] = Percentile(slotError, 0.99);
        state.counters["slot_err_max_ms"] = *std::max_element(slotError.begin(), slotError.end());
        state.counters["frames_b"] = static_cast<double>(b.Arrivals().size());
    }
}
// One iteration already lasts the whole run, and real time is used because the thread mostly
// sleeps.
BENCHMARK(BM_FrameClockTwoPlayers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
