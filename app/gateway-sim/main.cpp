// gateway-sim: local gateways in front of an echo game server, for developing and testing clients.
#include <chrono>
#include <thread>

#include "app/cli/CommandLine.h"
#include "app/cli/JsonLines.h"
#include "app/gateway-sim/GatewaySim.h"

using salon::cli::CommandLine;

// Turns the command line into simulator options, runs the simulator for a fixed time and reports
// as JSON lines. The bound addresses are printed only after Start has succeeded, so a program
// reading the output can connect as soon as it sees them. The main thread then just sleeps while
// the simulator's own threads serve clients, and the counts are taken before it is stopped.
int main(int argc, char** argv) {
    CommandLine cli(
        "gateway-sim",
        "gateway-sim: local gateways speaking the gateway protocol in front of an echo game server, with "
        "fault options (loopback addresses only). Prints {\"event\":\"listening\",\"gateway\":I,\"address\":A} "
        "per gateway once listening and {\"event\":\"done\",...} with the counts at the end, as JSON lines.");
    CLI::App& app = cli.App();
    salon::tools::GatewaySimOptions options;
    std::vector<salon::cli::HostPort> listen;
    double duration = 10;
    salon::cli::HostPortRule anyPort;
    // Port 0 is accepted only because this rule is passed to the list option below.
    anyPort.portZero = true;
    CommandLine::AddHostPortList(app, "--listen", listen, anyPort,
                                 "Where each gateway listens (port 0: any free port; repeatable)")
        ->required();
    app.add_flag("--plain", options.plain,
                 "Plain echo servers instead of gateways: no bind or registration, heartbeats answered");
    CommandLine::AddReal(app, "--duration", duration, 0.001, 86400, "Seconds to run (default 10)");
    // The smallest value is 0, so the default of -1, which means the fault is off, can only come
    // from leaving the option out. The same holds for --close-after.
    CommandLine::AddReal(app, "--no-heartbeat-after", options.noHeartbeatAfter, 0, 86400,
                         "Stop answering heartbeats this many seconds after start");
    auto* closeAfter = CommandLine::AddReal(app, "--close-after", options.closeAfter, 0, 86400,
                                            "The first gateway closes its connections this many seconds after start");
    // A reason is sent only with the timed close, so giving it without --close-after is a usage
    // error.
    CommandLine::AddInteger(app, "--reason", options.closeReason, 0, 255,
                            "The reason N carried by the CMD_GW_S_CloseConnect3 of --close-after")
        ->needs(closeAfter);
    CommandLine::AddInteger(app, "--refuse-bind", options.refuseBind, 0, 255, "Answer every bind with error N");
    CommandLine::AddInteger(app, "--drop-every", options.dropEvery, 0, 1000000,
                            "Drop every N-th game message sent on a connection");
    CommandLine::AddInteger(app, "--delay-ms", options.delayMs, 0, 60000,
                            "Delay every game message sent to a client by N ms");
    app.footer("Exit status: 0 ran its time, 1 could not listen (an address in use, or not loopback), 2 usage error.");
    if (auto status = cli.Parse(argc, argv)) return *status;
    for (const auto& address : listen) options.listen.push_back(address.ToString());

    salon::tools::GatewaySim sim;
    std::string error;
    if (!sim.Start(options, error)) return cli.Failure(error);
    salon::cli::JsonLines out;
    auto addresses = sim.Addresses();
    // Shows the bound addresses, not the requested ones: with port 0 this is where the caller
    // learns the real port.
    for (size_t i = 0; i < addresses.size(); ++i)
        out.Write({{"event", "listening"}, {"gateway", i}, {"address", addresses[i].ToString()}});
    std::this_thread::sleep_for(std::chrono::duration<double>(duration));
    // Taken while clients may still be connected, so it is a snapshot and traffic after it is not
    // reported.
    auto stats = sim.Stats();
    out.Write({{"event", "done"},
               {"accepted", stats.accepted},
               {"registered", stats.registered},
               {"received", stats.gameReceived},
               {"unique", stats.gameUnique},
               {"sent", stats.gameSent},
               {"heartbeats", stats.heartbeats}});
    sim.Stop();
    return 0;
}
