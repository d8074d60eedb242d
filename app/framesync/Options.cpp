// Command-line parsing with CLI11 for the framesync tool.
#include "app/framesync/Options.h"

#include <CLI/CLI.hpp>

#include <iostream>

bool ParseAddress(const std::string& text, bool portRequired, int fallbackPort, Address& out) {
    auto colon = text.rfind(':');
    std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    if (host.empty()) return false;
    int port = fallbackPort;
    if (colon != std::string::npos) {
        std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        port = std::stoi(digits);
        if (port < 1 || port > 65535) return false;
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
        if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(s);
        return out <= 255;
    };
    return number(text.substr(0, colon), key) && number(text.substr(colon + 1), skill);
}

}  // namespace

std::optional<int> ParseFrameSyncOptions(int argc, char** argv, FrameSyncOptions& o) {
    CLI::App app{"framesync: host, join or discover a LAN frame-sync match; reports JSON lines on standard output.",
                 "framesync"};
    app.require_subcommand(1);
    std::string broadcast, connect, input, listen;

    CLI::App* host = app.add_subcommand("host", "Host a match: server, discovery broadcast and an idle local player");
    host->add_option("--bind", o.host.bind, "Address to listen and broadcast from (default 127.0.0.1)");
    host->add_option("--port", o.host.port, "Port to listen on (default 7777; 0 picks a free one)")->check(CLI::Range(0, 65535));
    host->add_option("--broadcast", broadcast, "Discovery broadcast ADDR:PORT (default 127.255.255.255:47777)");
    host->add_option("--text", o.host.text, "Text of the discovery broadcast (default \"framesync\")");
    host->add_flag("--dedicated", o.host.dedicated, "Server and broadcast only, without the local player");
    host->add_option("--duration", o.duration, "Seconds to run (default 10)")->check(CLI::PositiveNumber);

    CLI::App* client = app.add_subcommand("client", "Join a match, play a fixed input and print every frame broadcast");
    client->add_option("--connect", connect, "Host to join, HOST[:PORT] (port 7777 by default)")->required();
    client->add_option("--frames", o.client.frames, "Exit after this many frame broadcasts")->check(CLI::PositiveNumber);
    client->add_option("--input", input, "Input sent every frame, KEY:SKILL (0-255 each, default 0:0)");
    client->add_option("--duration", o.duration, "Seconds to run at most (default 10)")->check(CLI::PositiveNumber);

    CLI::App* discover = app.add_subcommand("discover", "Listen for hosts' broadcasts and print each host heard");
    discover->add_option("--listen", listen, "ADDR:PORT to listen on (default 127.255.255.255:47777)");
    discover->add_option("--duration", o.duration, "Seconds to listen (default 10)")->check(CLI::PositiveNumber);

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
    if (host->parsed()) {
        o.command = "host";
        if (!broadcast.empty() && !ParseAddress(broadcast, true, 0, o.host.broadcast))
            return Usage("--broadcast: \"" + broadcast + "\" is not ADDR:PORT");
        if (o.host.bind.empty()) return Usage("--bind: empty address");
    } else if (client->parsed()) {
        o.command = "client";
        if (!ParseAddress(connect, false, 7777, o.client.connect)) return Usage("--connect: \"" + connect + "\" is not HOST[:PORT]");
        if (!input.empty() && !ParseInput(input, o.client.key, o.client.skill))
            return Usage("--input: \"" + input + "\" is not KEY:SKILL with 0-255 each");
    } else {
        o.command = "discover";
        if (!listen.empty() && !ParseAddress(listen, true, 0, o.discover.listen))
            return Usage("--listen: \"" + listen + "\" is not ADDR:PORT");
    }
    return std::nullopt;
}
