// The application data folder and the small file helpers the store, the logs and the tools share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Paths {
public:
    // "$XDG_DATA_HOME/salon/" (an absolute XDG_DATA_HOME only, as the XDG rules say), else
    // "$HOME/.local/share/salon/", else "./salon-data/"; or what SetDataDir gave. Always ends in '/'.
    // Not created here: call CreateDirectories when about to write.
    static std::string DataDir();
    // Overrides the data folder (`--data-dir DIR`); an empty string restores the default.
    static void SetDataDir(std::string dir);

    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    // Creates the folder and its missing parents; true when it exists afterwards.
    static bool CreateDirectories(const std::string& path, std::string* error = nullptr);
    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);
    // Writes to a temporary file beside the target, flushes it to disk and renames it over the
    // target, so a reader sees the old content or the new one, never a mix. The folder must exist.
    static bool WriteFileAtomic(const std::string& path, std::string_view content, std::string* error = nullptr);
    // Joins two path pieces with exactly one '/' between them.
    static std::string Join(std::string_view a, std::string_view b);
};

}  // namespace platform
