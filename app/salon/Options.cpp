// Command-line parsing with CLI11; usage errors name the option and exit with status 2.
#include "app/salon/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

const char* const kTraceKinds[] = {"events", "analytics", "haptics"};

// "0x30000", "196608" or "0b11" to a 32-bit mask.
bool ParseMask(const std::string& text, uint32_t& out) {
    try {
        size_t used = 0;
        const unsigned long long value = std::stoull(text, &used, 0);
        if (used != text.size() || value > 0xFFFFFFFFull) return false;
        out = static_cast<uint32_t>(value);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::optional<int> ParseSalonOptions(int argc, char** argv, SalonOptions& o) {
    CLI::App app{"salon: the beautician game. Without --headless it opens a window; with it, it runs on a "
                 "simulated clock.",
                 "salon"};
    app.set_help_all_flag("--help-all", "Every option of every command");
    std::string traceList, mask;
    uint64_t seed = 0;
    app.add_flag("--headless", o.headless, "Run without a window on the simulated clock");
    app.add_option("--frames", o.frames, "Frames to run headless (default 600)")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", o.dataDir, "Folder of the saved data (default $XDG_DATA_HOME/salon)");
    app.add_option("--content", o.contentDir, "Content folder (default: next to the executable, or $SALON_CONTENT)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the game's randomness");
    app.add_option("--log-channels", mask, "Mask of active log channels, e.g. 0x30000");
    app.add_option("--trace", traceList, "Comma-separated traces to standard error: events, analytics, haptics");

    CLI::App* data = app.add_subcommand("data", "Inspect or reset the saved data");
    data->require_subcommand(1);
    CLI::App* list = data->add_subcommand("list", "Print every stored key with its kind and value");
    list->add_option("--data-dir", o.dataDir, "Folder of the saved data");
    CLI::App* reset = data->add_subcommand("reset", "Delete the saved progress");
    reset->add_option("--data-dir", o.dataDir, "Folder of the saved data");
    reset->add_flag("--yes", o.yes, "Do not ask");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "salon: " << e.what() << "\n";
        return 2;
    }
    if (*seedOpt) o.seed = seed;
    if (!mask.empty() && !ParseMask(mask, o.logChannels)) {
        std::cerr << "salon: --log-channels: \"" << mask << "\" is not a 32-bit number\n";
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
