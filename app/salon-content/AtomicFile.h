// How the content tool writes files: each one whole, in one step. The bytes go to a temporary beside the
// target, are flushed to disk and renamed over it, so a reader (or a run killed midway) sees the old
// file or the new one, never a part. A run stopped by a signal removes its temporary; one killed
// outright leaves it for the next run, which removes it first (CleanTemporaries).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content_tool {

class AtomicFile {
public:
    // Marks this tool's temporaries: ".<name>.salon-tmp-<pid>" beside the file being written.
    static constexpr std::string_view kTempMarker = ".salon-tmp-";

    // Creates missing folders, then writes. False with `error` naming the file on any failure, the
    // target then being as it was.
    static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    static bool Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

    // Removes, below `root`, the temporaries of runs that are no longer alive: this tool's own and the
    // ".tmp" and ".tmp.<pid>.<n>" files that earlier builds left behind. Returns how many went.
    static int CleanTemporaries(const std::string& root);

    // The temporary Write uses for `path` in this process.
    static std::string TemporaryFor(const std::string& path);
};

}  // namespace content_tool
