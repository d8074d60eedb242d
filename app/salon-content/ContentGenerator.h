// `salon-content generate`: writes the game's first content — procedural PNG textures (masks, blood,
// hints, cloth mask, step icons), the game configuration, the seventeen camera shots and the level
// files — then fills the levels' pixel lists from the masks.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/render/Color32.h"

// The colour of every blood spot in the blood masks; the game configuration's BloodColor is this
// colour exactly, so the syringe's comparison can succeed.
inline constexpr platform::Color32 kBloodSpotColor{200, 16, 24, 255};

int RunGenerateCommand(const std::string& contentRoot, std::ostream& out, std::ostream& err);
