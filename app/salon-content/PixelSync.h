// `salon-content pixels`: recomputes the Pixel list of every paint step from its mask texture and
// writes it back into the level file, or (--check) reports each step whose stored list differs.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

struct PixelSyncResult {
    int levels = 0;      // level files read
    int paintSteps = 0;  // tattoo, wrinkle and eye-bag steps seen
    int differing = 0;   // steps whose stored list differs from the mask
    int written = 0;     // level files rewritten (not in check mode)
    std::vector<std::string> errors;  // bad input, each naming the file and the field
    std::vector<std::string> differences;  // "<file>: Config[i] ... differs ..."

    // 0 when everything read and (in check mode) nothing differs; else 1.
    int ExitCode(bool check) const { return !errors.empty() || (check && differing > 0) ? 1 : 0; }
};

// Works on "<contentRoot>/Config/Level/*.json", masks resolved as the game resolves them. Sets the
// resource system's content root to `contentRoot`.
PixelSyncResult SyncPixelLists(const std::string& contentRoot, bool check);

// The command: runs SyncPixelLists, prints differences and errors to `err`, a summary to `out`.
int RunPixelsCommand(const std::string& contentRoot, bool check, std::ostream& out, std::ostream& err);
