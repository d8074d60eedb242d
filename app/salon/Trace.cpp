// Trace lines: {"frame":F,"time":T,"event":"NAME"} and the same shape for analytics keys.
#include "app/salon/Trace.h"

#include <cstdio>
#include <string>

#include "analytics/ICMgr.h"
#include "game/core/EventManager.h"
#include "platform/core/Engine.h"
#include "platform/haptics/Haptics.h"

namespace {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void Line(const char* field, const std::string& value) {
    platform::Engine* e = platform::Engine::TryCurrent();
    const long long frame = e ? static_cast<long long>(e->frameCount()) : 0;
    const double time = e ? e->time() : 0.0;
    std::fprintf(stderr, "{\"frame\":%lld,\"time\":%.6g,\"%s\":%s}\n", frame, time, field, JsonString(value).c_str());
}

}  // namespace

void InstallTraces(const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds) {
        if (kind == "events") EventManager::SetPostObserver([](const std::string& name) { Line("event", name); });
        if (kind == "haptics")
            platform::Haptics::SetObserver([](const platform::HapticPulse& pulse) {
                std::fprintf(stderr, "%s\n", platform::HapticTraceLine(pulse).c_str());
            });
        if (kind == "analytics")
            InformationCollection::ICMgr::SetObserver(
                [](const InformationCollection::ICMgr::Dispatched& d) { Line("analytics", d.call.key.empty() ? d.call.eventName : d.call.key); });
    }
}

void RemoveTraces() {
    EventManager::SetPostObserver(nullptr);
    InformationCollection::ICMgr::SetObserver(nullptr);
    platform::Haptics::SetObserver(nullptr);
}
