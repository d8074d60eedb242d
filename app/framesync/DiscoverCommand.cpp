// framesync discover: listen for hosts' broadcasts and print each host (again when its text or port
// changes, or when it comes back after it was forgotten).
#include <iostream>
#include <map>

#include "app/framesync/Commands.h"
#include "framework/framesync/LanNetMgr.h"
#include "framework/message/MessageDispatchCenter.h"

int RunDiscover(const FrameSyncOptions& o, salon::cli::JsonLines& out) {
    TavoBasic::Net::MessageDispatchCenter table;
    TavoFrameSync::Network::LanNetMgr mgr(table);
    mgr.DiscoveryListenAddress = o.discover.broadcast.host;
    mgr.BroadcastPort = o.discover.broadcast.port;
    // Only what is listed now is remembered, so the memory stays that of the bounded list.
    std::map<std::string, TavoFrameSync::Network::LanNetMgr::ServerRoom> printed;
    mgr.CreatClientDiscovery();
    if (!mgr.IsDiscovering()) {
        std::cerr << "framesync: cannot listen on " << o.discover.broadcast.ToString() << "\n";
        return 1;
    }
    auto rooms = [&] {
        auto now = mgr.ServerRoomList();
        std::erase_if(printed, [&](const auto& entry) { return !now.count(entry.first); });
        for (const auto& [address, room] : now) {
            auto it = printed.find(address);
            if (it != printed.end() && it->second.text == room.text && it->second.port == room.port) continue;
            printed[address] = room;
            out.Write({{"event", "host"}, {"address", address}, {"port", room.port}, {"text", room.text}});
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
