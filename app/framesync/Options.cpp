// Command-line parsing of the framesync tool.
#include "app/framesync/Options.h"

#include "app/cli/CommandLine.h"

using salon::cli::CommandLine;

namespace {

// "KEY:SKILL", each 0..255.
bool ParseInput(const std::string& text, int& key, int& skill) {
    // Splits at the first colon, so "1:2:3" leaves "2:3" as the skill, which ParseInteger refuses.
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    auto number = [](const std::string& s, int& out) {
        auto value = salon::cli::ParseInteger(s, 0, 255);
        if (value) out = static_cast<int>(*value);
        return value.has_value();
    };
    // The key is stored before the skill is checked: "5:300" returns false with key already 5. The
    // caller must treat false as the end of the parse.
    return number(text.substr(0, colon), key) && number(text.substr(colon + 1), skill);
}

// Every command binds the same o.duration, which works because only one command is accepted per
// run. The lower bound of 0.001 refuses a duration of 0.
void AddDuration(CLI::App& command, FrameSyncOptions& o, const char* what) {
    CommandLine::AddReal(command, "--duration", o.duration, 0.001, 86400, what);
}

}  // namespace

// Declares the three commands with their options bound to fields of `o`, then lets Parse fill them
// in. Fields whose option is not given keep the values they came with, so the defaults named in
// the help texts have to match those in `o`. A returned status means exit now, with o.command not
// set; no value means go on.
std::optional<int> ParseFrameSyncOptions(int argc, char** argv, FrameSyncOptions& o) {
    CommandLine cli("framesync",
                    "framesync: host, join or discover a LAN frame-sync match; reports JSON lines on "
                    "standard output, problems on standard error.");
    CLI::App& app = cli.App();
    // Exactly one command must be given; the choice of o.command at the end relies on it.
    app.require_subcommand(1);
    app.footer(
        "Exit status: 0 done, 1 could not listen, broadcast or connect, or a client that got no chair or too few "
        "frames, 2 usage error. See app/framesync/README.md.");
    salon::cli::HostPortRule listen;
    listen.defaultPort = 7777;
    listen.portZero = true;
    salon::cli::HostPortRule connect;
    connect.defaultPort = 7777;

    CLI::App* host = app.add_subcommand("host", "Host a match: server, discovery broadcast and an idle local player");
    CommandLine::AddHostPort(*host, "--listen", o.host.listen, listen,
                             "Where the server listens and the broadcast is sent from (default 127.0.0.1:7777; port 0 "
                             "picks a free one)");
    CommandLine::AddHostPort(*host, "--broadcast", o.host.broadcast, {},
                             "Where the discovery broadcast goes (default 127.255.255.255:47777)");
    host->add_option("--text", o.host.text, "Text of the discovery broadcast (default \"framesync\")");
    host->add_flag("--dedicated", o.host.dedicated, "Server and broadcast only, without the local player");
    CommandLine::AddInteger(*host, "--players", o.host.players, 1, 2,
                            "Players the match waits for before its frames start, 1 or 2 (default 1)");
    AddDuration(*host, o, "Seconds to run (default 10)");

    CLI::App* client = app.add_subcommand("client", "Join a match, play a fixed input and print every frame broadcast");
    CommandLine::AddHostPort(*client, "--connect", o.client.connect, connect, "Host to join (port 7777 by default)")
        ->required();
    // The minimum is 1, so the 0 that RunClient reads as "no limit" cannot be typed; it can only
    // come from the field's initial value.
    CommandLine::AddInteger(*client, "--frames", o.client.frames, 1, 100000000,
                            "Exit after this many frame broadcasts");
    client
        ->add_option_function<std::string>(
            "--input",
            [&o](const std::string& text) {
                // Throwing ends the parse, so a key stored before a bad skill was found is never
                // played.
                if (!ParseInput(text, o.client.key, o.client.skill))
                    throw CLI::ValidationError("--input: \"" + text + "\" is not KEY:SKILL with 0-255 each");
            },
            "Input sent every frame, 0-255 each (default 0:0)")
        ->type_name("KEY:SKILL");
    AddDuration(*client, o, "Seconds to run at most (default 10)");

    CLI::App* discover = app.add_subcommand("discover", "Listen for hosts' broadcasts and print each host heard");
    CommandLine::AddHostPort(*discover, "--broadcast", o.discover.broadcast, {},
                             "The broadcast address and port to hear (default 127.255.255.255:47777)");
    AddDuration(*discover, o, "Seconds to listen (default 10)");

    // The option callbacks hold references to `o` and run inside this call, so its fields are
    // final only once it returns.
    if (auto status = cli.Parse(argc, argv)) return status;
    // "discover" needs no test of its own: one command was required, and the other two are ruled
    // out by then.
    o.command = host->parsed() ? "host" : client->parsed() ? "client" : "discover";
    return std::nullopt;
}
