// Trace lines: {"frame":F,"time":T,"event":"NAME"}, and the same shape for analytics keys and haptics.
#include "app/salon/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "analytics/ICMgr.h"
#include "app/cli/JsonLines.h"
#include "game/core/EventManager.h"
#include "platform/core/Engine.h"
#include "platform/haptics/Haptics.h"

namespace {

// Writes traced events, analytics calls and haptic pulses to standard error as JSON lines.
// InstallTraces sets one observer per requested kind, and each observer ends in Line, which shares
// this one writer, made on first use. Haptic pulses carry their own frame and time; the other
// kinds take them from the current engine.
salon::cli::JsonLines& Out() {
    static salon::cli::JsonLines out(stderr);
    return out;
}

// Game time with six significant digits ("0.0166667"), as a number.
double ShortTime(double time) {
    // Rounds by printing and parsing back, so 123.456789 becomes 123.457.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", time);
    return std::strtod(text, nullptr);
}

void Line(int64_t frame, double time, const char* field, const std::string& value) {
    Out().Write({{"frame", frame}, {"time", ShortTime(time)}, {field, value}});
}

// With no current engine the line is still written, with frame 0 and time 0.
void Line(const char* field, const std::string& value) {
    platform::Engine* e = platform::Engine::TryCurrent();
    Line(e ? static_cast<int64_t>(e->frameCount()) : 0, e ? e->time() : 0.0, field, value);
}

}  // namespace

// An unknown kind is ignored, and a repeated one just sets its observer again.
void InstallTraces(const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds) {
        if (kind == "events") EventManager::SetPostObserver([](const std::string& name) { Line("event", name); });
        if (kind == "haptics")
            platform::Haptics::SetObserver([](const platform::HapticPulse& pulse) {
                Line(pulse.frame, pulse.time, "haptic", platform::HapticKindName(pulse.kind));
            });
        if (kind == "analytics")
            InformationCollection::ICMgr::SetObserver([](const InformationCollection::ICMgr::Dispatched& d) {
                // A call with an empty key is traced by its event name instead.
                Line("analytics", d.call.key.empty() ? d.call.eventName : d.call.key);
            });
    }
}

// Clears all three observers, whichever were installed.
void RemoveTraces() {
    EventManager::SetPostObserver(nullptr);
    InformationCollection::ICMgr::SetObserver(nullptr);
    platform::Haptics::SetObserver(nullptr);
}
