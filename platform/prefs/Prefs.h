// The game's process-wide persistent store: "store.db" in the data folder. Start here for saved data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/prefs/KeyValueStore.h"

namespace platform {

// Main thread only. Before Open (and after a failed one) the store lives in memory, so early or
// failed use never crashes; it only does not persist.
class Prefs {
public:
    static constexpr const char* kFileName = "store.db";

    // Opens "<dir>/store.db", creating the folder when needed; an empty dir means Paths::DataDir().
    // A store already open is closed first. False when it cannot be opened (the reason, naming the
    // file, in *error when given, else in the log); the game then runs on defaults and the file is
    // left as it is.
    static bool Open(const std::string& dir = "", std::string* error = nullptr);
    static void Close();

    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();
    // See KeyValueStore::Batch: several writes committed together.
    static void Batch(const std::function<void()>& writes);
    static std::vector<StoreEntry> Entries();

    static KeyValueStore& Store();
};

}  // namespace platform
