// framesync host: a LanNetMgr host (server, broadcast, idle local player unless dedicated).
#include <iostream>

#include "app/framesync/Commands.h"
#include "framework/framesync/LanNetMgr.h"
#include "framework/message/MessageDispatchCenter.h"
#include "platform/log/Log.h"

int RunHost(const FrameSyncOptions& o, salon::cli::JsonLines& out) {
    TavoBasic::Net::MessageDispatchCenter table;  // the local player handles nothing
    TavoFrameSync::Network::LanNetMgr mgr(table);
    mgr.BindAddress = o.host.listen.host;
    mgr.HostPort = o.host.listen.port;
    mgr.BroadcastAddress = o.host.broadcast.host;
    mgr.BroadcastPort = o.host.broadcast.port;
    mgr.HostJoinsLocally = !o.host.dedicated;
    mgr.HostRules.players = o.host.players;
    mgr.OnHostConnect = [&out](int id) { out.Write({{"event", "connect"}, {"id", id}}); };
    mgr.OnHostDisconnect = [&out](int id) { out.Write({{"event", "disconnect"}, {"id", id}}); };

    out.Hold();
    if (!mgr.CreatHost(o.host.text)) {
        out.Release();
        std::cerr << "framesync: cannot host on " << o.host.listen.ToString() << " broadcasting to "
                  << o.host.broadcast.ToString() << "\n";
        return 1;
    }
    // "listening" goes first; notices that raced ahead of it follow.
    nlohmann::ordered_json listening{{"event", "listening"}, {"port", mgr.ListeningPort()}};
    out.Release(&listening);
    WaitForStop(o.duration);
    mgr.Close();
    return 0;
}
