// netprobe: connects a session through a NetMgr against a game server or gateways and reports, as JSON
// lines, the connect result, every delivery of the watched messages and every error.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/CommandLine.h"
#include "app/cli/JsonLines.h"
#include "framework/net/MutilSession.h"
#include "framework/net/NetMgr.h"
#include "framework/net/NetworkHelper.h"
#include "framework/net/SingleSession.h"
#include "platform/log/Log.h"

using namespace TavoBasic::Net;
using salon::cli::CommandLine;

namespace {

// Each byte becomes two lowercase digits, high half first, so 0x3f gives "3f" and an empty body
// gives an empty string.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Appends to `out` and does not clear it. A bad digit returns false with the bytes before it
// already appended, so the caller must drop `out` then. Empty text succeeds and adds nothing.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
    // The even length also keeps text[i + 1] inside the string below.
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
        // Both halves are 0..15 here, so the sum stays within a byte: "1F" gives 1 * 16 + 15 = 31.
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

struct Outgoing {
    int main = 0, sub = 0;
    std::vector<uint8_t> body;
};

// The initial values are the defaults for options that are not given. After Parse succeeds, a
// non-empty `server` selects the plain session in main and an empty one the gateways.
struct Options {
    std::vector<GatewayAddress> gateways;
    std::string server;
    // -1 means "all gateways". The option itself accepts only 1..64, so a user cannot enter it.
    int sendCount = -1;
    double heartbeat = 5;
    std::vector<std::pair<int, int>> watch;
    std::vector<Outgoing> send;
    int repeat = 1;
    double duration = 5;
};

// All --send bodies times --repeat are queued at once; more than this is refused rather than held.
constexpr std::size_t kMaxQueuedBytes = 64u << 20;
constexpr std::size_t kMaxBody = 16364;

// "MAIN:SUB" ids, each 0..65535; `rest` gets what follows a third colon when `withRest`.
void ParseIds(const std::string& option, const std::string& text, bool withRest, int& mainId, int& subId,
              std::string* rest) {
    const std::string form = withRest ? "MAIN:SUB:HEX" : "MAIN:SUB";
    const size_t c1 = text.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
    // The second colon is required only for the form with a body. Otherwise everything after the
    // first colon is handed on as the sub id.
    if (c1 == std::string::npos || (withRest && c2 == std::string::npos))
        throw CLI::ValidationError(option + ": \"" + text + "\" is not " + form);
    std::string error;
    // "12:7:0aff" has its colons at 2 and 4, so the sub id is the one character from 3, "7", and
    // the rest starts at 5, "0aff".
    const std::string sub = withRest ? text.substr(c1 + 1, c2 - c1 - 1) : text.substr(c1 + 1);
    // The sub id is parsed only once the main id has passed, so `error` describes the first bad
    // one.
    if (!salon::cli::ParseIntegerOption(option + " main id", text.substr(0, c1), 0, 65535, mainId, error) ||
        !salon::cli::ParseIntegerOption(option + " sub id", sub, 0, 65535, subId, error))
        throw CLI::ValidationError(error);
    // Only the `withRest` check above guarantees a second colon, so pass `rest` only together with
    // `withRest`.
    if (rest) *rest = text.substr(c2 + 1);
}

// The exit status to leave with now, or none to go on.
std::optional<int> Parse(int argc, char** argv, Options& o) {
    CommandLine cli("netprobe",
                    "netprobe: connects a session through the network manager, to a plain game server (--connect) or "
                    "through gateways (--gateway), and reports what happens as JSON lines on standard output: "
                    "{\"event\":\"connect\",\"code\":C}, {\"event\":\"message\",\"main\":M,\"sub\":S,\"index\":I,"
                    "\"time\":T,\"body\":\"HEX\"} for each watched message, {\"event\":\"error\",\"code\":C}.");
    CLI::App& app = cli.App();
    // Filled while cli.Parse runs, so it is read only after that call.
    salon::cli::HostPort serverAddress;
    auto* gateway =
        app.add_option_function<std::vector<std::string>>(
               "--gateway",
               [&o](const std::vector<std::string>& texts) {
                   for (const std::string& text : texts) {
                       // The first '@' splits the text: "3@host:900" gives id "3" and address
                       // "host:900".
                       const size_t at = text.find('@');
                       if (at == std::string::npos)
                           throw CLI::ValidationError("--gateway: \"" + text + "\" is not ID@HOST:PORT");
                       uint16_t id = 0;
                       std::string error;
                       if (!salon::cli::ParseIntegerOption("--gateway id", text.substr(0, at), 0, 65535, id, error))
                           throw CLI::ValidationError(error);
                       auto end = salon::cli::ParseHostPort("--gateway", text.substr(at + 1), {}, error);
                       if (!end) throw CLI::ValidationError(error);
                       o.gateways.push_back(GatewayAddress{id, end->host, end->port});
                   }
               },
               "A gateway to connect through, by its id (repeatable)")
            ->type_name("ID@HOST:PORT");
    // Excluding --gateway keeps the two kinds of session apart; main builds exactly one of them.
    auto* server = CommandLine::AddHostPort(app, "--connect", serverAddress, {},
                                            "A plain game server to connect to, without gateways")
                       ->excludes(gateway);
    CommandLine::AddInteger(app, "--send-count", o.sendCount, 1, 64,
                            "Gateways each message is sent through (default: all of them)")
        ->needs(gateway);
    CommandLine::AddReal(app, "--heartbeat", o.heartbeat, 0, 3600, "Seconds between heartbeats (default 5)");
    app.add_option_function<std::vector<std::string>>(
           "--watch",
           [&o](const std::vector<std::string>& texts) {
               for (const std::string& text : texts) {
                   int m = 0, s = 0;
                   ParseIds("--watch", text, false, m, s, nullptr);
                   o.watch.emplace_back(m, s);
               }
           },
           "Report every delivery of this message (repeatable)")
        ->type_name("MAIN:SUB");
    app.add_option_function<std::vector<std::string>>(
           "--send",
           [&o](const std::vector<std::string>& texts) {
               for (const std::string& text : texts) {
                   // A fresh object for each text, because ParseHex appends to the body.
                   Outgoing out;
                   std::string hex;
                   ParseIds("--send", text, true, out.main, out.sub, &hex);
                   // "1:2:" passes with an empty body, so a message can be sent without content.
                   if (!ParseHex(hex, out.body)) throw CLI::ValidationError("--send: \"" + hex + "\" is not hex bytes");
                   if (out.body.size() > kMaxBody)
                       throw CLI::ValidationError("--send: a body longer than " + std::to_string(kMaxBody) + " bytes");
                   o.send.push_back(std::move(out));
               }
           },
           "Send this message once connected (repeatable)")
        ->type_name("MAIN:SUB:HEX");
    CommandLine::AddInteger(app, "--repeat", o.repeat, 1, 1000000,
                            "Send the --send messages this many times (default 1)");
    CommandLine::AddReal(app, "--duration", o.duration, 0.001, 86400, "Seconds to run (default 5)");
    app.footer(
        "Exit status: 0 connected and ran its time, 1 no connection (refused, failed or not within --duration), "
        "2 usage error.");
    // A status here ends the run. The checks below need the options filled in, so they come after
    // it.
    if (auto status = cli.Parse(argc, argv)) return status;

    if (server->count() > 0) o.server = serverAddress.ToString();
    if (o.gateways.empty() && o.server.empty())
        return cli.UsageError("give --connect HOST:PORT or --gateway ID@HOST:PORT");
    std::size_t bytes = 0;
    // The 16 added per message makes empty bodies count too. Four of them with --repeat 1000000
    // come to 64,000,000 bytes and pass; five come to 80,000,000, above the limit of 67,108,864.
    for (const auto& out : o.send) bytes += out.body.size() + 16;
    if (bytes * static_cast<std::size_t>(o.repeat) > kMaxQueuedBytes)
        return cli.UsageError("--send with --repeat queues more than " + std::to_string(kMaxQueuedBytes >> 20) +
                              " MiB at once");
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (auto status = Parse(argc, argv, o)) return *status;
    platform::Log::SetConsole(false);

    int result = 0;
    // Declared outside the block so that it outlives `net`, whose callbacks write to it by
    // reference.
    salon::cli::JsonLines out;
    {
        NetMgr net;
        const auto type = enSocketType::Game;
        if (!o.server.empty()) {
            // The session is given pointers into `net`, so it must not be used after `net` is
            // gone.
            auto session =
                std::make_shared<SingleSession>(type, &net.Service(), &net.Dispatch(), static_cast<float>(o.heartbeat));
            net.AddSession(type, session);
            net.SetSessionAddress(type, o.server);
        } else {
            auto session =
                std::make_shared<MutilSession>(type, &net.Service(), &net.Dispatch(), static_cast<float>(o.heartbeat));
            net.AddSession(type, session);
            MutilSession::AddressInfo info;
            info.address = o.gateways;
            // Without --send-count, three gateways give a sendCount of 3.
            info.sendCount = o.sendCount > 0 ? o.sendCount : static_cast<int>(o.gateways.size());
            net.SetSessionAddress(type, info);
        }
        // The handlers are registered before GoConnect, so they are in place before the connection
        // starts.
        for (auto [mainId, subId] : o.watch) {
            // The ids come from the dispatcher's current message, not from the watch entry, and
            // are read while the callback runs. Without a current message the four numbers are
            // written as 0.
            net.RegisterRequest(mainId, subId, type, [&net, &out](const std::vector<uint8_t>& body) {
                const MPInfo* info = net.Dispatch().CurrentInfo();
                out.Write({{"event", "message"},
                           {"main", info ? info->mainId : 0},
                           {"sub", info ? info->subId : 0},
                           {"index", info ? info->nIndex : 0},
                           {"time", info ? info->nTime : 0},
                           {"body", Hex(body)}});
            });
        }
        // The address of `o` is the key under which the callback is removed below. Errors are only
        // reported: they neither end the loop nor change the exit status.
        net.AddSocketErrorCallBack(&o, [&out](enSocketType, int code) {
            out.Write({{"event", "error"}, {"code", code}});
        });
        // The multi-gateway session reports success on the thread that registered; sending waits for the
        // main loop.
        std::atomic<bool> connected{false};
        std::atomic<int> failure{0};
        // Code 0 means connected. Another code counts as failure only while no connection was
        // made: 7 at first ends the loop with status 1, but 0 followed by 7 writes two connect
        // lines and the run goes on.
        net.GoConnect(type, [&connected, &failure, &out](int code) {
            out.Write({{"event", "connect"}, {"code", code}});
            if (code == 0)
                connected = true;
            else if (!connected)
                failure = code;
        });
        bool sent = false;
        // The time starts here, so connecting uses up part of --duration. The steady clock keeps
        // changes of the system time from altering it.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.duration);
        while (std::chrono::steady_clock::now() < end && failure == 0) {
            net.OnUpdate();
            // `sent` limits the sending to one pass, however often success is reported.
            if (connected && !sent) {
                sent = true;
                // The whole list is repeated, not each message: A and B with --repeat 2 go out as
                // A, B, A, B. No OnUpdate runs in between, which is why Parse limits the total.
                for (int r = 0; r < o.repeat; ++r)
                    for (auto& message : o.send) net.SendPacket(message.body, message.main, message.sub, type);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more round after the last sleep, while the callbacks are still registered; the flags
        // are read only after it.
        net.OnUpdate();
        net.RemoveSocketErrorCallBack(&o);
        // `connected` and `failure` are declared after `net` and so are destroyed before it.
        // Shutting down here happens while the connect callback's references are still valid.
        net.ClearAll();
        net.OnCLose();
        const std::string where = o.server.empty() ? "the gateways" : o.server;
        // Failure is tested first, so a failed attempt gives status 1 even if a success was
        // reported after it.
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
