// The salon command line: options of windowed play, of a headless run and of the data commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SalonOptions {
    enum class Command { Play, DataList, DataReset };
    Command command = Command::Play;
    bool headless = false;
    int frames = 600;
    bool framesGiven = false;  // windowed play runs until the window closes unless --frames is given
    int width = 540, height = 960;  // the window, and the size of headless pictures
    std::string screenshot;         // the last frame as PNG
    std::string screenshotsDir;     // a PNG at each step's entry and exit and at the end panel
    std::string dataDir;
    std::string contentDir;
    std::optional<uint64_t> seed;
    uint32_t logChannels = 0;
    std::vector<std::string> trace;  // "events", "analytics", "haptics"
    bool yes = false;                // data reset without asking
    bool autoplay = false;           // the built-in player plays (headless)
    int levels = 1;                  // levels the built-in player plays; 0 for every level of the content
    std::string record;              // the run's pointer input, written as JSON lines
    std::string replay;              // a recorded input played back instead of a player (headless)
    bool quiet = false;              // no progress line per level on standard error
};

// Parses argv. Returns the exit code to leave with (0 after --help, 2 on a usage error) or nothing
// to go on; messages go to standard output (help) or standard error (errors).
std::optional<int> ParseSalonOptions(int argc, char** argv, SalonOptions& options);
