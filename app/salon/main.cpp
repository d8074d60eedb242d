// salon: the game executable. Windowed play, a headless run, and the data commands.
#include "app/salon/DataCommand.h"
#include "app/salon/HeadlessRun.h"
#include "app/salon/Options.h"
#include "app/salon/WindowedRun.h"

int main(int argc, char** argv) {
    SalonOptions options;
    if (auto code = ParseSalonOptions(argc, argv, options)) return *code;
    switch (options.command) {
        case SalonOptions::Command::DataList: return RunDataList(options);
        case SalonOptions::Command::DataReset: return RunDataReset(options);
        case SalonOptions::Command::Play: break;
    }
    return options.headless ? RunHeadless(options) : RunWindowed(options);
}
