// framesync: host, join or discover LAN frame-sync matches on the command line.
#include "app/framesync/Commands.h"

int main(int argc, char** argv) {
    FrameSyncOptions options;
    if (auto status = ParseFrameSyncOptions(argc, argv, options)) return *status;
    InstallStopSignals();
    salon::cli::JsonLines out;
    if (options.command == "host") return RunHost(options, out);
    if (options.command == "client") return RunClient(options, out);
    return RunDiscover(options, out);
}
