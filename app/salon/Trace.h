// `--trace` sinks: one JSON line per traced happening on standard error, stamped with the frame and
// the game time.
#pragma once

#include <string>
#include <vector>

// Installs the observers for the given kinds ("events", "analytics", "haptics").
void InstallTraces(const std::vector<std::string>& kinds);
void RemoveTraces();
