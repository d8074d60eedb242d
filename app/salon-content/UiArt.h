// The panels' art: backgrounds, buttons, icons, markers and gauges under Texture/UI/, drawn from
// simple shapes so that re-running the generator reproduces every file byte for byte.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Texture2D;
}

struct UiArtFile {
    std::string path;  // resource path below the content root ("Texture/UI/Button.png")
    std::shared_ptr<platform::Texture2D> texture;
};

// Every panel texture, drawn in memory.
std::vector<UiArtFile> DrawUiArt();

// Writes them under `contentRoot` and returns how many were written. A file that cannot be written
// is reported on `err` and clears `ok`; the others are still written.
int WriteUiArt(const std::string& contentRoot, std::ostream& err, bool& ok);
