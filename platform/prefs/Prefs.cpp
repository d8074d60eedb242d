// The process-wide store instance.
#include "platform/prefs/Prefs.h"

#include "platform/files/Paths.h"

namespace platform {

// The function-local static is built on the first call, so code that runs during static start-up
// can already use the store. The forwarding methods below go through here and so share this one
// instance.
KeyValueStore& Prefs::Store() {
    static KeyValueStore store;
    return store;
}

// The folder has to exist before the store opens, because SQLite creates a missing file but not a
// missing directory.
bool Prefs::Open(const std::string& dir, std::string* error) {
    std::string folder = dir.empty() ? Paths::DataDir() : dir;
    std::string path = Paths::Join(folder, kFileName);
    std::string folderError;
    if (!Paths::CreateDirectories(folder, &folderError)) {
        // Without this Close, a store opened earlier would stay attached, and writes after the
        // reported failure would still go to its file.
        Store().Close();
        // Reporting through the store's own function words a folder failure like a failed open,
        // and sends it to the same place.
        KeyValueStore::ReportOpenFailure(path, folderError, error);
        return false;
    }
    return Store().Open(path, error);
}

void Prefs::Close() { Store().Close(); }

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) { return Store().GetInt(key, defaultValue); }
void Prefs::SetInt(const std::string& key, int32_t value) { Store().SetInt(key, value); }
float Prefs::GetFloat(const std::string& key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
void Prefs::SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}
void Prefs::SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
bool Prefs::HasKey(const std::string& key) { return Store().HasKey(key); }
void Prefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
bool Prefs::Save() { return Store().Save(); }
void Prefs::Batch(const std::function<void()>& writes) { Store().Batch(writes); }
std::vector<StoreEntry> Prefs::Entries() { return Store().Entries(); }

}  // namespace platform
