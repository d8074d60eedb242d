// Command-line parsing with CLI11; usage errors name the option and exit with status 2.
#include "app/salon/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/cli/NumberArg.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace {

const char* const kTraceKinds[] = {"events", "analytics", "haptics"};

// A non-negative decimal number, nothing else.
bool ParseWhole(const std::string& text, uint64_t& out) {
    auto value = salon::cli::ParseUnsigned(text, UINT64_MAX);
    if (value) out = *value;
    return value.has_value();
}

// "WxH" (or with "×"), each side a whole number from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
    size_t split = text.find('x');
    size_t skip = 1;
    if (split == std::string::npos) {
        split = text.find("\u00d7");
        skip = 2;
    }
    if (split == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!ParseWhole(text.substr(0, split), w) || !ParseWhole(text.substr(split + skip), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

std::optional<int> ParseSalonOptions(int argc, char** argv, SalonOptions& o) {
    CLI::App app{"salon: the beautician game. Without --headless it opens a window (the mouse is the finger); "
                 "with it, it runs on a simulated clock.",
                 "salon"};
    app.set_help_all_flag("--help-all", "Every option of every command");
    app.footer(
        "Data commands:\n"
        "  salon data list [--data-dir DIR]         every stored key with its kind and value, sorted by key\n"
        "  salon data reset [--data-dir DIR] [--yes]  delete the saved progress (asks unless --yes)\n"
        "\nExit status: 0 done, 1 failure (no content, no display, no GL, a shader that does not compile, a level the"
        " built-in player or a replay could not finish, a recording that cannot be read), 2 usage error.");
    std::string traceList, mask, frames, seed, size, levels;
    app.add_flag("--headless", o.headless, "Run without a window on the simulated clock");
    app.add_option("--frames", frames, "Frames to run (headless: default 600; windowed: until the window closes)")->type_name("N");
    app.add_option("--size", size, "Window size in pixels, also the size of headless pictures (default 540x960)")->type_name("WxH");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as PNG")->type_name("FILE");
    app.add_option("--screenshots", o.screenshotsDir,
                   "Headless: write a PNG at each step's entry and exit and at the end panel")->type_name("DIR");
    app.add_option("--data-dir", o.dataDir, "Folder of the saved data (default $XDG_DATA_HOME/salon)")->type_name("DIR");
    app.add_option("--content", o.contentDir, "Content folder (default: next to the executable, or $SALON_CONTENT)")->type_name("DIR");
    app.add_option("--seed", seed, "Seed of the game's randomness")->type_name("N");
    app.add_option("--log-channels", mask, "Mask of active log channels, e.g. 0x30000")->type_name("MASK");
    app.add_option("--trace", traceList, "Comma-separated traces to standard error: events, analytics, haptics")->type_name("KINDS");
    app.add_flag("--autoplay", o.autoplay,
                 "Headless: the built-in player plays through the pointer; one JSON line per finished level on standard output");
    app.add_option("--levels", levels, "Levels the built-in player plays (default 1; all: every level of the content)")
        ->type_name("N|all");
    app.add_option("--record", o.record, "Write the run's pointer input as JSON lines")->type_name("FILE");
    app.add_option("--replay", o.replay, "Headless: play a recorded input back instead of a player")->type_name("FILE");
    app.add_flag("--quiet", o.quiet, "No progress line per finished level on standard error");

    CLI::App* data = app.add_subcommand("data", "Inspect or reset the saved data");
    data->require_subcommand(1);
    CLI::App* list = data->add_subcommand("list", "Print every stored key with its kind and value");
    list->add_option("--data-dir", o.dataDir, "Folder of the saved data")->type_name("DIR");
    CLI::App* reset = data->add_subcommand("reset", "Delete the saved progress");
    reset->add_option("--data-dir", o.dataDir, "Folder of the saved data")->type_name("DIR");
    reset->add_flag("--yes", o.yes, "Do not ask");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "salon: " << e.what() << "\n";
        return 2;
    }
    if (!frames.empty()) {
        uint64_t n = 0;
        if (!ParseWhole(frames, n) || n > 0x7FFFFFFF) {
            std::cerr << "salon: --frames: \"" << frames << "\" is not a whole number of frames\n";
            return 2;
        }
        o.frames = static_cast<int>(n);
        o.framesGiven = true;
    }
    if (!size.empty() && !ParseSize(size, o.width, o.height)) {
        std::cerr << "salon: --size: \"" << size << "\" is not a size WxH (for example 540x960)\n";
        return 2;
    }
    if (!o.screenshotsDir.empty() && !o.headless) {
        std::cerr << "salon: --screenshots needs --headless\n";
        return 2;
    }
    if (!levels.empty()) {
        uint64_t n = 0;
        if (levels == "all") {
            o.levels = 0;
        } else if (ParseWhole(levels, n) && n >= 1 && n <= 1000000) {
            o.levels = static_cast<int>(n);
        } else {
            std::cerr << "salon: --levels: \"" << levels << "\" is neither a number of levels from 1 nor \"all\"\n";
            return 2;
        }
        if (!o.autoplay) {
            std::cerr << "salon: --levels needs --autoplay\n";
            return 2;
        }
    }
    if ((o.autoplay || !o.replay.empty()) && !o.headless) {
        std::cerr << "salon: " << (o.autoplay ? "--autoplay" : "--replay")
                  << " needs --headless (it plays on the simulated clock)\n";
        return 2;
    }
    if (o.autoplay && !o.replay.empty()) {
        std::cerr << "salon: --autoplay and --replay: a run has one player\n";
        return 2;
    }
    if (!o.record.empty() && !o.replay.empty()) {
        std::cerr << "salon: --record and --replay: a replay is already recorded\n";
        return 2;
    }
    if (!o.replay.empty() && !o.dataDir.empty()) {
        std::cerr << "salon: --replay plays on the saved data it recorded (in memory); --data-dir does not apply\n";
        return 2;
    }
    if (!seed.empty()) {
        uint64_t n = 0;
        if (!ParseWhole(seed, n)) {
            std::cerr << "salon: --seed: \"" << seed << "\" is not a whole number\n";
            return 2;
        }
        o.seed = n;
    }
    TavoBasic::LogHelper::Init();  // channel names may be given instead of numbers
    if (!mask.empty() && !TavoBasic::XDebug::ParseMask(mask, o.logChannels)) {
        std::cerr << "salon: --log-channels: \"" << mask << "\" is not a channel mask (a 32-bit number, or channel names joined by \",\")\n";
        return 2;
    }
    if (!traceList.empty()) {
        std::stringstream in(traceList);
        std::string kind;
        while (std::getline(in, kind, ',')) {
            bool known = false;
            for (const char* k : kTraceKinds) known = known || kind == k;
            if (!known) {
                std::cerr << "salon: --trace: unknown kind \"" << kind << "\" (events, analytics, haptics)\n";
                return 2;
            }
            o.trace.push_back(kind);
        }
    }
    if (list->parsed()) o.command = SalonOptions::Command::DataList;
    if (reset->parsed()) o.command = SalonOptions::Command::DataReset;
    return std::nullopt;
}
