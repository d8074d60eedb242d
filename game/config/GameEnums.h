// The shared enumerations of the game (procedures, body parts, camera shots, tags, layers) with
// their member names, which configuration files and messages use as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class EGameLevelMode : int32_t {
    Injection = 0,
    Tattoo = 1,
    Wrinkle = 2,
    EyeBag = 3,
    ShaveArmpits = 4,
    None = 5,  // no step running
};

// The procedures as level files name them (the editor's labels); member N is EGameLevelMode N.
enum class EGameLevelModeString : int32_t {
    打针 = 0,
    纹身 = 1,
    皱纹 = 2,
    眼袋 = 3,
    刮腋毛 = 4,
};
inline constexpr int kLevelModeStringCount = 5;

struct StringToEnumExtend {
    static EGameLevelMode ToLevelMode(EGameLevelModeString mode) { return static_cast<EGameLevelMode>(mode); }
    static EGameLevelModeString ToLevelString(EGameLevelMode mode) { return static_cast<EGameLevelModeString>(mode); }
};

enum class EPartType : int32_t {
    Body = 0,
    TopClothing = 1,
    LowerClothing = 2,
    LEye = 3,
    REye = 4,
    Hair = 5,
    Face = 6,
    Shoes = 7,
    RightHand = 8,
};
inline constexpr int kPartTypeCount = 9;

// The key of a camera shot; a shot file's name is the member's name.
enum class ESceneType : int32_t {
    UIHall = 0,
    UIHall_2 = 1,
    UIHall_3 = 2,
    Table = 3,
    GameOverThank = 4,
    GameOverLookRole = 5,
    LeftLookRole = 6,
    LeftLookRoleExit = 7,
    InjectionScan_RightHand = 8,
    Injection_RightHand = 9,
    Face = 10,
    FaceExit = 11,
    Tattoo_RightHand = 12,
    Tattoo_RightHandExit = 13,
    ExitMode = 14,
    ExitGame = 15,
    ShaveArmpits_Right = 16,
};
inline constexpr int kSceneTypeCount = 17;

enum class ECameraType : int32_t {
    ZoomIn = 0,      // move there
    ZoomInFade = 1,  // move there behind a fade of the screen
    Cut = 2,         // jump to the shot's start pose, then move
};

// A tag kind for scene objects; no game logic reads it.
enum class EGameTag : int32_t { Default = 0, Player = 1, Injector = 2, ArmpitHair = 3 };

// The render and physics layers of the content (there is no layer 2 member).
struct GameLayerDefine {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 3;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Player = 8;
    static constexpr int Model = 9;
};

// Member names ("Injection", "打针", "RightHand", "UIHall_2"); "" for a value outside the enumeration.
std::string_view EnumName(EGameLevelMode value);
std::string_view EnumName(EGameLevelModeString value);
std::string_view EnumName(EPartType value);
std::string_view EnumName(ESceneType value);
std::string_view EnumName(ECameraType value);

// Exact, case-sensitive reads of a member name.
std::optional<EGameLevelMode> ParseLevelMode(std::string_view name);
std::optional<EGameLevelModeString> ParseLevelModeString(std::string_view name);
std::optional<EPartType> ParsePartType(std::string_view name);
std::optional<ESceneType> ParseSceneType(std::string_view name);
