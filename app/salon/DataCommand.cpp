// The data commands read and write the store directly, never through the game.
#include "app/salon/DataCommand.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/files/Paths.h"
#include "platform/prefs/KeyValueStore.h"
#include "platform/prefs/Prefs.h"

namespace {

std::string StoreFile(const SalonOptions& o) {
    if (!o.dataDir.empty()) platform::Paths::SetDataDir(o.dataDir);
    return platform::Paths::Join(platform::Paths::DataDir(), platform::Prefs::kFileName);
}

}  // namespace

int RunDataList(const SalonOptions& o) {
    const std::string file = StoreFile(o);
    if (!platform::Paths::Exists(file)) return 0;  // nothing stored yet
    platform::KeyValueStore store;
    std::string error;
    if (!store.Open(file, &error)) {
        std::cerr << "salon: cannot open the saved data " << file << ": " << error << "\n";
        return 1;
    }
    for (const auto& entry : store.Entries()) std::cout << entry.key << "\t" << entry.kind << "\t" << entry.value << "\n";
    return 0;
}

int RunDataReset(const SalonOptions& o) {
    const std::string file = StoreFile(o);
    if (!platform::Paths::Exists(file)) {
        std::cout << "no saved data in " << platform::Paths::DataDir() << "\n";
        return 0;
    }
    if (!o.yes) {
        std::cout << "Delete the saved progress in " << file << "? [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
            std::cout << "nothing deleted\n";
            return 1;
        }
    }
    platform::KeyValueStore store;
    std::string error;
    if (!store.Open(file, &error)) {
        std::cerr << "salon: cannot open the saved data " << file << ": " << error << "\n";
        return 1;
    }
    store.DeleteAll();
    if (!store.Save()) {
        std::cerr << "salon: cannot write " << file << "\n";
        return 1;
    }
    std::cout << "saved progress deleted\n";
    return 0;
}
