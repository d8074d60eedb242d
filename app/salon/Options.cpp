// Command-line parsing of salon; usage errors name the option and exit with status 2.
#include "app/salon/Options.h"

#include <cstdio>
#include <sstream>

#include "app/cli/CommandLine.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

using salon::cli::CommandLine;

namespace {

// Turns argv into a SalonOptions. ParseSalonOptions registers the options with the CLI library,
// which stores plain values straight into the struct and hands the text of the others to lambdas;
// these check it, mostly through the small parsers below, and throw a ValidationError naming the
// option when it does not fit. Rules that join several options are tested only after a successful
// parse, since they need the final values. Logging is initialised before registration because the
// help text lists the channel names.
const char* const kTraceKinds[] = {"events", "analytics", "haptics"};

// A non-negative decimal number, nothing else.
bool ParseWhole(const std::string& text, uint64_t& out) {
    // `out` keeps its old value when the text does not parse.
    auto value = salon::cli::ParseUnsigned(text, UINT64_MAX);
    if (value) out = *value;
    return value.has_value();
}

// "WxH" (or with "×"), each side a whole number from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
    // Offsets are in bytes: for "540x960" the split is 3 and the height starts at 4. The sign ×
    // takes two bytes in UTF-8, hence the skip of 2 when no plain x is found.
    size_t split = text.find('x');
    size_t skip = 1;
    if (split == std::string::npos) {
        split = text.find("\u00d7");
        skip = 2;
    }
    if (split == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!ParseWhole(text.substr(0, split), w) || !ParseWhole(text.substr(split + skip), h)) return false;
    // Checked as 64-bit values before the casts, so a huge number is refused instead of wrapping
    // into an accepted int. Width and height are written only once both sides pass, so a refused
    // size leaves the caller's values alone.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The registered channel names with their keys, for --help: "dev1 (0x1), ..., sys (0x40000)".
std::string ChannelNames() {
    std::string text;
    // Reads the channel table as it stands, so the names have to be registered before this runs.
    for (const auto& [key, name] : TavoBasic::XDebug::keyDic) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", key);
        text += (text.empty() ? "" : ", ") + name + " (" + hex + ")";
    }
    return text;
}

}  // namespace

// Returning nothing means the options are parsed and agree with each other; on a status the caller
// leaves, and `o` may be partly filled. The lambdas hold `o` by reference and run inside
// cli.Parse, within this call. Options not given keep their defaults in `o`, which is why the
// parser is asked for presence where a default and a given value look alike.
std::optional<int> ParseSalonOptions(int argc, char** argv, SalonOptions& o) {
    TavoBasic::LogHelper::Init();  // channel names may be given instead of numbers, and --help lists them
    CommandLine cli("salon",
                    "salon: the beautician game. Without --headless it opens a window (540x960 unless --size) and "
                    "plays on the real clock until the window is closed, the mouse being the finger; it needs a "
                    "display (an X or Wayland server) and exits 1 without one. With --headless it runs without a "
                    "window on a simulated clock for --frames frames (600 unless given), as fast as it can.");
    cli.ShowAllOnHelp();
    CLI::App& app = cli.App();
    app.footer(
        "Data commands:\n"
        "  salon data list [--data-dir DIR]         every stored key with its kind and value, sorted by key\n"
        "  salon data reset [--data-dir DIR] [--yes]  delete the saved progress (asks unless --yes); a store that\n"
        "                                           cannot be read is removed as a whole file\n"
        "\nLog lines (the engine's and those of the channels --log-channels switches on) and --trace lines go to\n"
        "standard error; --autoplay's level lines go to standard output. No log file is written.\n"
        "\nExit status: 0 done, 1 failure (no content, no display, no GL, a shader that does not compile, a level the"
        " built-in player or a replay could not finish, a recording that cannot be read), 2 usage error.");
    app.add_flag("--headless", o.headless, "Run without a window on the simulated clock");
    // The option object is kept because o.frames alone cannot tell an explicit 600 from the
    // default; its count is read after the parse.
    auto* frames = CommandLine::AddInteger(app, "--frames", o.frames, 0, 0x7FFFFFFF,
                                           "Frames to run (headless: default 600; windowed: until the window closes)");
    app.add_option_function<std::string>(
           "--size",
           [&o](const std::string& text) {
               if (!ParseSize(text, o.width, o.height))
                   throw CLI::ValidationError("--size: \"" + text + "\" is not a size WxH (for example 540x960)");
           },
           "Window size in pixels, also the size of headless pictures (default 540x960)")
        ->type_name("WxH");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as PNG")->type_name("FILE");
    app.add_option("--screenshots", o.screenshotsDir,
                   "Headless: write a PNG at each step's entry and exit and at the end panel")
        ->type_name("DIR");
    app.add_option("--data-dir", o.dataDir, "Folder of the saved data (default $XDG_DATA_HOME/salon)")
        ->type_name("DIR");
    app.add_option("--content", o.contentDir, "Content folder (default: next to the executable, or $SALON_CONTENT)")
        ->type_name("DIR");
    app.add_option_function<std::string>(
           "--seed",
           [&o](const std::string& text) {
               // Parsed into a local first, so the optional is set only by a valid number. --seed
               // 0 is thus a real seed, distinct from no seed at all.
               uint64_t n = 0;
               if (!ParseWhole(text, n))
                   throw CLI::ValidationError("--seed: \"" + text +
                                              "\" is not a whole number from 0 to 18446744073709551615");
               o.seed = n;
           },
           "Seed of the game's randomness")
        ->type_name("N");
    app.add_option_function<std::string>(
           "--log-channels",
           [&o](const std::string& text) {
               if (!TavoBasic::XDebug::ParseMask(text, o.logChannels))
                   throw CLI::ValidationError("--log-channels: \"" + text +
                                              "\" is not a channel mask (a 32-bit number, all, none, or channel names "
                                              "joined by \",\")");
           },
           "Log channels to switch on, their messages going to standard error: a 32-bit number (0x30000: the network "
           "stack), all, none, or names joined by \",\": " +
               ChannelNames())
        ->type_name("MASK");
    app.add_option_function<std::vector<std::string>>(
           "--trace",
           [&o](const std::vector<std::string>& kinds) {
               // The library has already split the list at commas, so "events,haptics" arrives as
               // two kinds. Each must match an entry of kTraceKinds exactly; the first that does
               // not ends the parse. Repeats are kept, so a kind given twice is in o.trace twice.
               for (const std::string& kind : kinds) {
                   bool known = false;
                   for (const char* k : kTraceKinds) known = known || kind == k;
                   if (!known)
                       throw CLI::ValidationError("--trace: unknown kind \"" + kind +
                                                  "\" (events, analytics, haptics)");
                   o.trace.push_back(kind);
               }
           },
           "Traces as JSON lines on standard error: events, analytics, haptics (comma-separated, repeatable). "
           "Analytics "
           "are sent as a level starts and ends, so a run that stays in the hall traces none")
        ->delimiter(',')
        ->type_name("KINDS");
    app.add_flag(
        "--autoplay", o.autoplay,
        "Headless: the built-in player plays through the pointer; one JSON line per finished level on standard output");
    app.add_option_function<std::string>(
           "--levels",
           [&o](const std::string& text) {
               uint64_t n = 0;
               // 0 stands for every level, so a typed 0 has to be refused: the range starts at 1,
               // and its top of 1000000 keeps the cast to int exact.
               if (text == "all") {
                   o.levels = 0;
               } else if (ParseWhole(text, n) && n >= 1 && n <= 1000000) {
                   o.levels = static_cast<int>(n);
               } else {
                   throw CLI::ValidationError("--levels: \"" + text +
                                              "\" is neither a number of levels from 1 nor \"all\"");
               }
           },
           "Levels the built-in player plays (default 1; all: every level of the content)")
        ->type_name("N|all");
    app.add_option("--record", o.record, "Write the run's pointer input as JSON lines")->type_name("FILE");
    app.add_option("--replay", o.replay, "Headless: play a recorded input back instead of a player")->type_name("FILE");
    app.add_flag("--quiet", o.quiet, "No progress line per finished level on standard error");

    CLI::App* data = app.add_subcommand("data", "Inspect or reset the saved data");
    // Exactly one of list and reset must follow data, so at most one of the two can be marked as
    // parsed below.
    data->require_subcommand(1);
    CLI::App* list = data->add_subcommand("list", "Print every stored key with its kind and value");
    // Declared again on the subcommand, because options written after a subcommand's name are
    // looked up there. Either position fills the same o.dataDir.
    list->add_option("--data-dir", o.dataDir, "Folder of the saved data")->type_name("DIR");
    CLI::App* reset = data->add_subcommand("reset", "Delete the saved progress");
    reset->add_option("--data-dir", o.dataDir, "Folder of the saved data")->type_name("DIR");
    reset->add_flag("--yes", o.yes, "Do not ask");

    // A status here covers both --help and a usage error; the checks below run only after a
    // successful parse.
    if (auto status = cli.Parse(argc, argv)) return status;
    o.framesGiven = frames->count() > 0;
    if (!o.screenshotsDir.empty() && !o.headless) return cli.UsageError("--screenshots needs --headless");
    // Asks the parser, not the value: o.levels is 1 by default, so --levels 1 without --autoplay
    // would otherwise go unnoticed.
    if (app.count("--levels") > 0 && !o.autoplay) return cli.UsageError("--levels needs --autoplay");
    // When both options are given without --headless, the message names --autoplay; their conflict
    // with each other is reported only once --headless is there.
    if ((o.autoplay || !o.replay.empty()) && !o.headless)
        return cli.UsageError(std::string(o.autoplay ? "--autoplay" : "--replay") +
                              " needs --headless (it plays on the simulated clock)");
    if (o.autoplay && !o.replay.empty()) return cli.UsageError("--autoplay and --replay: a run has one player");
    if (!o.record.empty() && !o.replay.empty())
        return cli.UsageError("--record and --replay: a replay is already recorded");
    // The saved data comes from the recording, so a data folder would have no say; it is refused
    // rather than silently ignored.
    if (!o.replay.empty() && !o.dataDir.empty())
        return cli.UsageError("--replay plays on the saved data it recorded (in memory); --data-dir does not apply");
    // The command stays Play unless a data subcommand was parsed. The checks above apply to the
    // data commands too.
    if (list->parsed()) o.command = SalonOptions::Command::DataList;
    if (reset->parsed()) o.command = SalonOptions::Command::DataReset;
    return std::nullopt;
}
