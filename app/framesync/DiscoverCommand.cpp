// framesync discover: listen for hosts' broadcasts and print each host (again when its text changes).
#include <iostream>
#include <map>

#include "app/framesync/Commands.h"
#include "framework/framesync/LanNetMgr.h"
#include "framework/net/MessageDispatchCenter.h"

int RunDiscover(const FrameSyncOptions& o, JsonLines& out) {
    TavoBasic::Net::MessageDispatchCenter table;
    TavoFrameSync::Network::LanNetMgr mgr(table);
    mgr.DiscoveryListenAddress = o.discover.listen.host;
    mgr.BroadcastPort = o.discover.listen.port;
    std::map<std::string, std::string> printed;
    mgr.CreatClientDiscovery();
    if (!mgr.IsDiscovering()) {
        std::cerr << "framesync: cannot listen on " << o.discover.listen.host << ":" << o.discover.listen.port << "\n";
        return 1;
    }
    auto rooms = [&] {
        for (const auto& [address, text] : mgr.ServerRooms()) {
            auto it = printed.find(address);
            if (it != printed.end() && it->second == text) continue;
            printed[address] = text;
            out.Write({{"event", "host"}, {"address", address}, {"text", text}});
        }
    };
    // Polled at the network thread's pace; the list is re-read each time so a changed text shows too.
    WaitForStop(o.duration, [&] {
        mgr.OnUpdate();
        rooms();
    });
    mgr.Close();
    return 0;
}
