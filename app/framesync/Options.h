// The framesync tool's commands and options, and their parsing (usage errors exit with status 2).
#pragma once

#include <optional>
#include <string>

struct Address {
    std::string host;
    int port = 0;
};

struct HostOptions {
    std::string bind = "127.0.0.1";
    int port = 7777;
    Address broadcast{"127.255.255.255", 47777};
    std::string text = "framesync";
    bool dedicated = false;
    int players = 1;  // chairs that must open the game before the frames start
};

struct ClientOptions {
    Address connect{"127.0.0.1", 7777};
    int frames = 0;  // 0: until --duration ends
    int key = 0, skill = 0;
};

struct DiscoverOptions {
    Address listen{"127.255.255.255", 47777};
};

struct FrameSyncOptions {
    std::string command;  // "host", "client" or "discover"
    double duration = 10;
    HostOptions host;
    ClientOptions client;
    DiscoverOptions discover;
};

// Returns an exit status when the process should end now (help: 0, usage error: 2).
std::optional<int> ParseFrameSyncOptions(int argc, char** argv, FrameSyncOptions& options);

// "HOST:PORT" (port required) or "HOST[:PORT]" (port optional, `fallbackPort` otherwise).
bool ParseAddress(const std::string& text, bool portRequired, int fallbackPort, Address& out);
