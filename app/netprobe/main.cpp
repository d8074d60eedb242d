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

#include "framework/net/MutilSession.h"
#include "framework/net/NetMgr.h"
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

bool ParseInt(const std::string& text, long min, long max, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && value >= min && value <= max;
}

bool ParseDouble(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

struct Outgoing {
    int main = 0, sub = 0;
    std::vector<uint8_t> body;
};

struct Options {
    std::vector<GatewayAddress> gateways;
    std::string server;
    long sendCount = -1;
    double heartbeat = 5;
    std::vector<std::pair<int, int>> listen;
    std::vector<Outgoing> send;
    long repeat = 1;
    double duration = 5;
};

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        std::string v = argv[++i];
        long n = 0;
        if (arg == "--gateway") {
            size_t at = v.find('@');
            std::string host;
            uint16_t port = 0;
            if (at == std::string::npos || !ParseInt(v.substr(0, at), 0, 65535, n) ||
                !platform::net::SplitHostPort(v.substr(at + 1), host, port)) {
                error = "bad --gateway (want ID@HOST:PORT): " + v;
                return false;
            }
            o.gateways.push_back(GatewayAddress{static_cast<uint16_t>(n), host, port});
        } else if (arg == "--server") {
            o.server = v;
        } else if (arg == "--send-count") {
            if (!ParseInt(v, 1, 64, n)) return error = "bad --send-count: " + v, false;
            o.sendCount = n;
        } else if (arg == "--heartbeat") {
            if (!ParseDouble(v, o.heartbeat) || o.heartbeat < 0) return error = "bad --heartbeat: " + v, false;
        } else if (arg == "--listen") {
            size_t colon = v.find(':');
            long m = 0, s = 0;
            if (colon == std::string::npos || !ParseInt(v.substr(0, colon), 0, 65535, m) ||
                !ParseInt(v.substr(colon + 1), 0, 65535, s))
                return error = "bad --listen (want MAIN:SUB): " + v, false;
            o.listen.emplace_back(static_cast<int>(m), static_cast<int>(s));
        } else if (arg == "--send") {
            size_t c1 = v.find(':'), c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
            Outgoing out;
            long m = 0, s = 0;
            if (c2 == std::string::npos || !ParseInt(v.substr(0, c1), 0, 65535, m) ||
                !ParseInt(v.substr(c1 + 1, c2 - c1 - 1), 0, 65535, s) || !ParseHex(v.substr(c2 + 1), out.body))
                return error = "bad --send (want MAIN:SUB:HEX): " + v, false;
            if (out.body.size() > 16364) return error = "--send body longer than 16364 bytes", false;
            out.main = static_cast<int>(m);
            out.sub = static_cast<int>(s);
            o.send.push_back(std::move(out));
        } else if (arg == "--repeat") {
            if (!ParseInt(v, 1, 100000000, n)) return error = "bad --repeat: " + v, false;
            o.repeat = n;
        } else if (arg == "--duration") {
            if (!ParseDouble(v, o.duration) || o.duration <= 0 || o.duration > 86400)
                return error = "bad --duration: " + v, false;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    if (o.gateways.empty() == o.server.empty()) {
        error = "give either --gateway (one or more) or --server";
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
        std::fprintf(stderr, "netprobe: %s\n%s", error.c_str(), kUsage);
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
            info.sendCount = o.sendCount > 0 ? static_cast<int>(o.sendCount) : static_cast<int>(o.gateways.size());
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
        net.GoConnect(type, [&connected](int code) {
            Line("{\"event\":\"connect\",\"code\":" + std::to_string(code) + "}");
            if (code == 0) connected = true;
        });
        bool sent = false;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.duration);
        while (std::chrono::steady_clock::now() < end) {
            net.OnUpdate();
            if (connected && !sent) {
                sent = true;
                for (long r = 0; r < o.repeat; ++r)
                    for (auto& out : o.send) net.SendPacket(out.body, out.main, out.sub, type);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        net.OnUpdate();
        net.RemoveSocketErrorCallBack(&o);
        net.ClearAll();
        net.OnCLose();
    }
    return result;
}
