// The framesync tool's commands and options, and their parsing (usage errors exit with status 2).
#pragma once

#include <optional>
#include <string>

#include "app/cli/HostPort.h"

struct HostOptions {
    salon::cli::HostPort listen{"127.0.0.1", 7777};  // the server; discovery broadcasts from its address
    salon::cli::HostPort broadcast{"127.255.255.255", 47777};
    std::string text = "framesync";
    bool dedicated = false;
    int players = 1;  // chairs that must open the game before the frames start
};

struct ClientOptions {
    salon::cli::HostPort connect{"127.0.0.1", 7777};
    int frames = 0;  // 0: until --duration ends
    int key = 0, skill = 0;
};

struct DiscoverOptions {
    salon::cli::HostPort broadcast{"127.255.255.255", 47777};
};

struct FrameSyncOptions {
    std::string command;  // "host", "client" or "discover"
    double duration = 10;
    HostOptions host;
    ClientOptions client;
    DiscoverOptions discover;
};

// Returns an exit status when the process should end now (help, version: 0; usage error: 2).
std::optional<int> ParseFrameSyncOptions(int argc, char** argv, FrameSyncOptions& options);
