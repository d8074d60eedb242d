// gateway-sim: local gateways in front of an echo game server, for developing and testing clients.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/gateway-sim/GatewaySim.h"

namespace {
const char* kUsage =
    "usage: gateway-sim --listen HOST:PORT[,HOST:PORT...] [--duration S]\n"
    "                   [--no-heartbeat-after S] [--close-after S --reason R] [--refuse-bind E]\n"
    "                   [--drop-every K] [--delay-ms D]\n"
    "       gateway-sim --server HOST:PORT[,...]   plain echo servers (no gateway protocol)\n"
    "Loopback addresses only. --close-after closes the first gateway's connections with a\n"
    "CMD_GW_S_CloseConnect3 carrying reason R. Prints one JSON line per gateway once listening.\n";
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    salon::tools::GatewaySimOptions options;
    double duration = 0;
    std::string error;
    if (!salon::tools::ParseGatewaySimArgs(argc, argv, options, duration, error)) {
        std::fprintf(stderr, "gateway-sim: %s (see --help)\n", error.c_str());
        return 2;
    }
    salon::tools::GatewaySim sim;
    if (!sim.Start(options, error)) {
        std::fprintf(stderr, "gateway-sim: %s\n", error.c_str());
        return 1;
    }
    auto addresses = sim.Addresses();
    for (size_t i = 0; i < addresses.size(); ++i)
        std::cout << "{\"event\":\"listening\",\"gateway\":" << i << ",\"address\":\"" << addresses[i].ToString()
                  << "\"}" << std::endl;
    std::this_thread::sleep_for(std::chrono::duration<double>(duration));
    auto stats = sim.Stats();
    std::cout << "{\"event\":\"done\",\"accepted\":" << stats.accepted << ",\"registered\":" << stats.registered
              << ",\"received\":" << stats.gameReceived << ",\"unique\":" << stats.gameUnique
              << ",\"sent\":" << stats.gameSent << ",\"heartbeats\":" << stats.heartbeats << "}" << std::endl;
    sim.Stop();
    return 0;
}
