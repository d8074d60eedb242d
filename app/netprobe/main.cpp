// netprobe: connects a session through a NetMgr against a game server or gateways and reports, as JSON
// lines, the connect result, every delivery of the listened messages and every error.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/NumberArg.h"
#include "framework/net/MutilSession.h"
#include "framework/net/NetMgr.h"
#include "framework/net/NetworkHelper.h"
#include "framework/net/SingleSession.h"
#include "platform/log/Log.h"

using namespace TavoBasic::Net;

namespace {

const char* kUsage =
    "usage: netprobe (--gateway ID@HOST:PORT ... | --server HOST:PORT) [--send-count N] [--heartbeat S]\n"
    "                [--listen MAIN:SUB ...] [--send MAIN:SUB:HEX ... [--repeat N]] [--duration S]\n"
    "Output: {\"event\":\"connect\",\"code\":C}, {\"event\":\"message\",...}, {\"event\":\"error\",\"code\":C}.\n";

std::mutex g_Out;
void Line(const std::string& text) {
    std::lock_guard lock(g_Out);
    std::cout << text << '\n' << std::flush;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

struct Outgoing {
    int main = 0, sub = 0;
    std::vector<uint8_t> body;
};

struct Options {
    std::vector<GatewayAddress> gateways;
    std::string server;
    int sendCount = -1;
    double heartbeat = 5;
    std::vector<std::pair<int, int>> listen;
    std::vector<Outgoing> send;
    int repeat = 1;
    double duration = 5;
};

// "HOST:PORT" with a numeric host (or a name the helper looks up) and a port that can be connected to.
bool ParseEndPoint(const std::string& option, const std::string& text, IPEndPoint& out, std::string& error) {
    std::string host;
    uint16_t port = 0;
    if (!platform::net::SplitHostPort(text, host, port)) {
        error = option + ": \"" + text + "\" is not HOST:PORT with a port from 1 to 65535";
        return false;
    }
    if (port == 0) {
        error = option + ": \"" + text + "\": port 0 cannot be connected to";
        return false;
    }
    out = NetworkHelper::ToIPEndPoint(host, port);
    if (!out.Valid()) {
        error = option + ": \"" + host + "\" is not a host address";
        return false;
    }
    return true;
}

// All --send bodies times --repeat are queued at once; more than this is refused rather than held.
constexpr std::size_t kMaxQueuedBytes = 64u << 20;

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    using salon::cli::ParseIntegerOption;
    using salon::cli::ParseRealOption;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        std::string v = argv[++i];
        if (arg == "--gateway") {
            size_t at = v.find('@');
            uint16_t id = 0;
            IPEndPoint end;
            if (at == std::string::npos) {
                error = "--gateway: \"" + v + "\" is not ID@HOST:PORT";
                return false;
            }
            if (!ParseIntegerOption("--gateway id", v.substr(0, at), 0, 65535, id, error) ||
                !ParseEndPoint("--gateway", v.substr(at + 1), end, error))
                return false;
            o.gateways.push_back(GatewayAddress{id, end.address, end.port});
        } else if (arg == "--server") {
            IPEndPoint end;
            if (!ParseEndPoint("--server", v, end, error)) return false;
            o.server = end.ToString();
        } else if (arg == "--send-count") {
            if (!ParseIntegerOption("--send-count", v, 1, 64, o.sendCount, error)) return false;
        } else if (arg == "--heartbeat") {
            if (!ParseRealOption("--heartbeat", v, 0, 3600, o.heartbeat, error)) return false;
        } else if (arg == "--listen") {
            size_t colon = v.find(':');
            int m = 0, s = 0;
            if (colon == std::string::npos) return error = "--listen: \"" + v + "\" is not MAIN:SUB", false;
            if (!ParseIntegerOption("--listen main id", v.substr(0, colon), 0, 65535, m, error) ||
                !ParseIntegerOption("--listen sub id", v.substr(colon + 1), 0, 65535, s, error))
                return false;
            o.listen.emplace_back(m, s);
        } else if (arg == "--send") {
            size_t c1 = v.find(':'), c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
            Outgoing out;
            if (c2 == std::string::npos) return error = "--send: \"" + v + "\" is not MAIN:SUB:HEX", false;
            if (!ParseIntegerOption("--send main id", v.substr(0, c1), 0, 65535, out.main, error) ||
                !ParseIntegerOption("--send sub id", v.substr(c1 + 1, c2 - c1 - 1), 0, 65535, out.sub, error))
                return false;
            if (!ParseHex(v.substr(c2 + 1), out.body)) return error = "--send: \"" + v.substr(c2 + 1) + "\" is not hex bytes", false;
            if (out.body.size() > 16364) return error = "--send body longer than 16364 bytes", false;
            o.send.push_back(std::move(out));
        } else if (arg == "--repeat") {
            if (!ParseIntegerOption("--repeat", v, 1, 1000000, o.repeat, error)) return false;
        } else if (arg == "--duration") {
            if (!ParseRealOption("--duration", v, 0.001, 86400, o.duration, error)) return false;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    if (o.gateways.empty() == o.server.empty()) {
        error = "give either --gateway (one or more) or --server";
        return false;
    }
    std::size_t bytes = 0;
    for (const auto& out : o.send) bytes += out.body.size() + 16;
    if (bytes * static_cast<std::size_t>(o.repeat) > kMaxQueuedBytes) {
        error = "--send with --repeat queues more than " + std::to_string(kMaxQueuedBytes >> 20) + " MiB at once";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "netprobe: %s (see --help)\n", error.c_str());
        return 2;
    }
    platform::Log::SetConsole(false);

    int result = 0;
    {
        NetMgr net;
        const auto type = enSocketType::Game;
        if (!o.server.empty()) {
            auto session = std::make_shared<SingleSession>(type, &net.Service(), &net.Dispatch(), static_cast<float>(o.heartbeat));
            net.AddSession(type, session);
            net.SetSessionAddress(type, o.server);
        } else {
            auto session = std::make_shared<MutilSession>(type, &net.Service(), &net.Dispatch(), static_cast<float>(o.heartbeat));
            net.AddSession(type, session);
            MutilSession::AddressInfo info;
            info.address = o.gateways;
            info.sendCount = o.sendCount > 0 ? o.sendCount : static_cast<int>(o.gateways.size());
            net.SetSessionAddress(type, info);
        }
        for (auto [mainId, subId] : o.listen) {
            net.RegisterRequest(mainId, subId, type, [&net](const std::vector<uint8_t>& body) {
                const MPInfo* info = net.Dispatch().CurrentInfo();
                Line("{\"event\":\"message\",\"main\":" + std::to_string(info ? info->mainId : 0) +
                     ",\"sub\":" + std::to_string(info ? info->subId : 0) + ",\"index\":" +
                     std::to_string(info ? info->nIndex : 0) + ",\"time\":" + std::to_string(info ? info->nTime : 0) +
                     ",\"body\":\"" + Hex(body) + "\"}");
            });
        }
        net.AddSocketErrorCallBack(&o, [](enSocketType, int code) {
            Line("{\"event\":\"error\",\"code\":" + std::to_string(code) + "}");
        });
        // The multi-gateway session reports success on the thread that registered; sending waits for the
        // main loop.
        std::atomic<bool> connected{false};
        std::atomic<int> failure{0};
        net.GoConnect(type, [&connected, &failure](int code) {
            Line("{\"event\":\"connect\",\"code\":" + std::to_string(code) + "}");
            if (code == 0) connected = true;
            else if (!connected) failure = code;
        });
        bool sent = false;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.duration);
        while (std::chrono::steady_clock::now() < end && failure == 0) {
            net.OnUpdate();
            if (connected && !sent) {
                sent = true;
                for (int r = 0; r < o.repeat; ++r)
                    for (auto& out : o.send) net.SendPacket(out.body, out.main, out.sub, type);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        net.OnUpdate();
        net.RemoveSocketErrorCallBack(&o);
        net.ClearAll();
        net.OnCLose();
        const std::string where = o.server.empty() ? "the gateways" : o.server;
        if (failure != 0) {
            std::fprintf(stderr, "netprobe: cannot connect to %s (code %d)\n", where.c_str(), failure.load());
            result = 1;
        } else if (!connected) {
            std::fprintf(stderr, "netprobe: no connection to %s within %g s\n", where.c_str(), o.duration);
            result = 1;
        }
    }
    return result;
}
