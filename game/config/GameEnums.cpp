// Member-name tables of the shared enumerations.
#include "game/config/GameEnums.h"

#include <array>

namespace {

// Translates between enumerators and their names through one table per enumeration, where the
// position of a name is the enumerator's value. NameOf indexes a table and Parse searches it, and
// the public EnumName and Parse functions only choose the table. Order and length must therefore
// follow the enumerations in the header.
constexpr std::array<std::string_view, 6> kLevelModes = {"Injection", "Tattoo", "Wrinkle", "EyeBag", "ShaveArmpits",
                                                         "None"};
constexpr std::array<std::string_view, kLevelModeStringCount> kLevelModeStrings = {"打针", "纹身", "皱纹", "眼袋",
                                                                                   "刮腋毛"};
constexpr std::array<std::string_view, kPartTypeCount> kPartTypes = {
    "Body", "TopClothing", "LowerClothing", "LEye", "REye", "Hair", "Face", "Shoes", "RightHand"};
// ParseSceneType matches shot asset names against these entries, so changing a spelling makes the
// asset of that name be skipped.
constexpr std::array<std::string_view, kSceneTypeCount> kSceneTypes = {
    "UIHall",           "UIHall_2",     "UIHall_3",         "Table",
    "GameOverThank",    "GameOverLookRole", "LeftLookRole", "LeftLookRoleExit",
    "InjectionScan_RightHand", "Injection_RightHand", "Face", "FaceExit",
    "Tattoo_RightHand", "Tattoo_RightHandExit", "ExitMode", "ExitGame",
    "ShaveArmpits_Right"};
constexpr std::array<std::string_view, 3> kCameraTypes = {"ZoomIn", "ZoomInFade", "Cut"};

// A signed 64-bit index lets one range check catch both ends: -1 and N give an empty view instead
// of reading outside the table.
template <class E, size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value) {
    const auto i = static_cast<int64_t>(value);
    return i >= 0 && i < static_cast<int64_t>(N) ? names[static_cast<size_t>(i)] : std::string_view();
}

// Returns the position of the first exact match as the enumerator. "Face" gives 6 in the part
// table but 10 in the scene table, so the caller's choice of table matters.
template <class E, size_t N>
std::optional<E> Parse(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::string_view EnumName(EGameLevelMode value) { return NameOf(kLevelModes, value); }
std::string_view EnumName(EGameLevelModeString value) { return NameOf(kLevelModeStrings, value); }
std::string_view EnumName(EPartType value) { return NameOf(kPartTypes, value); }
std::string_view EnumName(ESceneType value) { return NameOf(kSceneTypes, value); }
std::string_view EnumName(ECameraType value) { return NameOf(kCameraTypes, value); }

std::optional<EGameLevelMode> ParseLevelMode(std::string_view name) { return Parse<EGameLevelMode>(kLevelModes, name); }
// Reads the Chinese labels; StringToEnumExtend can cast the result to EGameLevelMode because both
// enumerations use the same numbers.
std::optional<EGameLevelModeString> ParseLevelModeString(std::string_view name) {
    return Parse<EGameLevelModeString>(kLevelModeStrings, name);
}
std::optional<EPartType> ParsePartType(std::string_view name) { return Parse<EPartType>(kPartTypes, name); }
std::optional<ESceneType> ParseSceneType(std::string_view name) { return Parse<ESceneType>(kSceneTypes, name); }
