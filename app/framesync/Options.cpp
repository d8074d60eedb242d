// Command-line parsing with CLI11 for the framesync tool.
#include "app/framesync/Options.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "app/cli/NumberArg.h"

bool ParseAddress(const std::string& text, bool portRequired, int fallbackPort, Address& out) {
    auto colon = text.rfind(':');
    std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    if (host.empty()) return false;
    int port = fallbackPort;
    if (colon != std::string::npos) {
        auto value = salon::cli::ParseInteger(text.substr(colon + 1), 1, 65535);
        if (!value) return false;
        port = static_cast<int>(*value);
    } else if (portRequired) {
        return false;
    }
    out = {host, port};
    return true;
}

namespace {

int Usage(const std::string& message) {
    std::cerr << "framesync: " << message << "\n";
    return 2;
}

// "KEY:SKILL", each 0..255.
bool ParseInput(const std::string& text, int& key, int& skill) {
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    auto number = [](const std::string& s, int& out) {
        auto value = salon::cli::ParseInteger(s, 0, 255);
        if (value) out = static_cast<int>(*value);
        return value.has_value();
    };
    return number(text.substr(0, colon), key) && number(text.substr(colon + 1), skill);
}

}  // namespace

std::optional<int> ParseFrameSyncOptions(int argc, char** argv, FrameSyncOptions& o) {
    CLI::App app{"framesync: host, join or discover a LAN frame-sync match; reports JSON lines on standard output.",
                 "framesync"};
    app.require_subcommand(1);
    std::string broadcast, connect, input, listen;
    // Numbers are taken as text and checked by the tools' shared helper (finite, whole, in range).
    std::string port, players, frames, duration;

    CLI::App* host = app.add_subcommand("host", "Host a match: server, discovery broadcast and an idle local player");
    host->add_option("--bind", o.host.bind, "Address to listen and broadcast from (default 127.0.0.1)");
    host->add_option("--port", port, "Port to listen on (default 7777; 0 picks a free one)");
    host->add_option("--broadcast", broadcast, "Discovery broadcast ADDR:PORT (default 127.255.255.255:47777)");
    host->add_option("--text", o.host.text, "Text of the discovery broadcast (default \"framesync\")");
    host->add_flag("--dedicated", o.host.dedicated, "Server and broadcast only, without the local player");
    host->add_option("--players", players, "Players the match waits for before its frames start, 1 or 2 (default 1)");
    host->add_option("--duration", duration, "Seconds to run (default 10)");

    CLI::App* client = app.add_subcommand("client", "Join a match, play a fixed input and print every frame broadcast");
    client->add_option("--connect", connect, "Host to join, HOST[:PORT] (port 7777 by default)")->required();
    client->add_option("--frames", frames, "Exit after this many frame broadcasts");
    client->add_option("--input", input, "Input sent every frame, KEY:SKILL (0-255 each, default 0:0)");
    client->add_option("--duration", duration, "Seconds to run at most (default 10)");

    CLI::App* discover = app.add_subcommand("discover", "Listen for hosts' broadcasts and print each host heard");
    discover->add_option("--listen", listen, "ADDR:PORT to listen on (default 127.255.255.255:47777)");
    discover->add_option("--duration", duration, "Seconds to listen (default 10)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            std::cout << app.help();
            return 0;
        }
        return Usage(e.what());
    }
    std::string error;
    if (!duration.empty() && !salon::cli::ParseRealOption("--duration", duration, 0.001, 86400, o.duration, error))
        return Usage(error);
    if (host->parsed()) {
        o.command = "host";
        if (!broadcast.empty() && !ParseAddress(broadcast, true, 0, o.host.broadcast))
            return Usage("--broadcast: \"" + broadcast + "\" is not ADDR:PORT");
        if (o.host.bind.empty()) return Usage("--bind: empty address");
        if (!port.empty() && !salon::cli::ParseIntegerOption("--port", port, 0, 65535, o.host.port, error)) return Usage(error);
        if (!players.empty() && !salon::cli::ParseIntegerOption("--players", players, 1, 2, o.host.players, error))
            return Usage(error);
    } else if (client->parsed()) {
        o.command = "client";
        if (!ParseAddress(connect, false, 7777, o.client.connect)) return Usage("--connect: \"" + connect + "\" is not HOST[:PORT]");
        if (!frames.empty() && !salon::cli::ParseIntegerOption("--frames", frames, 1, 100000000, o.client.frames, error))
            return Usage(error);
        if (!input.empty() && !ParseInput(input, o.client.key, o.client.skill))
            return Usage("--input: \"" + input + "\" is not KEY:SKILL with 0-255 each");
    } else {
        o.command = "discover";
        if (!listen.empty() && !ParseAddress(listen, true, 0, o.discover.listen))
            return Usage("--listen: \"" + listen + "\" is not ADDR:PORT");
    }
    return std::nullopt;
}
