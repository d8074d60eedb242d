// One level (a customer model and its ordered steps), the level index over "Config/Level", and the
// level file format.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/config/LevelConfig.h"
#include "platform/serial/Fields.h"

class Gamelevel {
public:
    int32_t modelKind = 0;  // N of "Assets/Resources/Role/Role{N}.prefab"
    bool doneEvent = false;  // the end panel shows the unlock gauge
    int32_t unlockKind = 0;
    int32_t unlockPro = 0;  // percent, 0 to 100
    std::vector<LevelConfig> Config;  // steps in play order

    std::string name;  // the asset's name (not stored in the file)

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(Gamelevel, modelKind), SALON_FIELD(Gamelevel, doneEvent),
                                   SALON_FIELD(Gamelevel, unlockKind), SALON_FIELD(Gamelevel, unlockPro),
                                   SALON_FIELD(Gamelevel, Config));
    }

    using Dictionary = std::map<int32_t, std::shared_ptr<Gamelevel>>;

    // Level number -> level, built on first use from every asset of "Config/Level" and cached for the
    // run. A level file that cannot be read is reported and left out of the dictionary, but keeps its
    // number (LevelCount, BrokenLevel). Two assets with the same number, or a name without digits,
    // fail the whole index: it is reported, an empty dictionary is returned, nothing is cached and the
    // next use tries again.
    static const Dictionary& LevelDic();
    // The number of level files in the index, readable or not: the count the level index wraps at.
    static int32_t LevelCount();
    // The report of the level file of that number when it exists but cannot be read; else null.
    static const std::string* BrokenLevel(int32_t number);
    // Forgets the cached index (tests, tools, a content reload).
    static void ResetLevelDic();

    // The level number of an asset name: every run of non-digits removed, read as a decimal number
    // ("Level007" gives 7). Nothing when no digit is left or the number does not fit 32 bits.
    static std::optional<int32_t> LevelNumber(std::string_view assetName);

    // Reads a level file. Top-level fields, each step's "GameModeString" (a procedure name such as
    // "纹身") and the settings record of that procedure are required; the other settings records
    // may be left out. On failure *error names the field ("Config[1].tattooConfig.meetCondition: ...")
    // and `out` is unchanged.
    static bool FromJsonText(std::string_view text, Gamelevel& out, std::string* error);
    // The level file text: each step carries its procedure's name and only the matching record.
    static std::string ToJsonText(const Gamelevel& level);
    // Pretty JSON text with every {"x": .., "y": ..} point folded onto one line.
    static std::string CompactPoints(const std::string& pretty);
};
