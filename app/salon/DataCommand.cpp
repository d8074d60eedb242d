// The data commands read and write the store directly, never through the game.
#include "app/salon/DataCommand.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/Paths.h"
#include "platform/prefs/KeyValueStore.h"
#include "platform/prefs/Prefs.h"

namespace {

std::string StoreFile(const SalonOptions& o) {
    if (!o.dataDir.empty()) platform::Paths::SetDataDir(o.dataDir);
    return platform::Paths::Join(platform::Paths::DataDir(), platform::Prefs::kFileName);
}

// Asks on standard output unless --yes; true for "y", "Y" or "yes".
bool Confirm(const SalonOptions& o, const std::string& question) {
    if (o.yes) return true;
    std::cout << question << " [y/N] " << std::flush;
    std::string answer;
    return std::getline(std::cin, answer) && (answer == "y" || answer == "Y" || answer == "yes");
}

// The store file and the side files SQLite keeps beside it, those that exist.
std::vector<std::string> StoreFiles(const std::string& file) {
    std::vector<std::string> files;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        if (std::filesystem::exists(file + suffix, ec)) files.push_back(file + suffix);
    }
    return files;
}

// A store SQLite cannot open is removed as files: that is how a player gets back to a fresh start.
int RemoveUnreadableStore(const SalonOptions& o, const std::string& file, const std::string& why) {
    const std::vector<std::string> files = StoreFiles(file);
    std::string list;
    for (const std::string& f : files) list += (list.empty() ? "" : ", ") + f;
    std::cerr << "salon: the saved data cannot be read (" << why << ")\n";
    if (!Confirm(o, "Remove " + list + "?")) {
        std::cout << "nothing removed\n";
        return 1;
    }
    for (const std::string& f : files) {
        std::error_code ec;
        if (!std::filesystem::remove(f, ec) && ec) {
            std::cerr << "salon: cannot remove " << f << ": " << ec.message() << "\n";
            return 1;
        }
        std::cout << "removed " << f << "\n";
    }
    return 0;
}

}  // namespace

int RunDataList(const SalonOptions& o) {
    const std::string file = StoreFile(o);
    if (!platform::Paths::Exists(file)) return 0;  // nothing stored yet
    platform::KeyValueStore store;
    std::string error;
    if (!store.Open(file, &error)) {
        std::cerr << "salon: " << error << " (salon data reset removes it)\n";
        return 1;
    }
    for (const auto& entry : store.Entries())
        std::cout << entry.key << "\t" << entry.kind << "\t" << entry.value << "\n";
    return 0;
}

int RunDataReset(const SalonOptions& o) {
    const std::string file = StoreFile(o);
    if (!platform::Paths::Exists(file)) {
        std::cout << "no saved data in " << platform::Paths::DataDir() << "\n";
        return 0;
    }
    platform::KeyValueStore store;
    std::string error;
    if (!store.Open(file, &error)) return RemoveUnreadableStore(o, file, error);
    if (!Confirm(o, "Delete the saved progress in " + file + "?")) {
        std::cout << "nothing deleted\n";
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
