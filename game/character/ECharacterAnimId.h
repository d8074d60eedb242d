// The customer's action ids (the body animator's "Action" values) and the clips' event names.
#pragma once

#include <cstdint>

enum class ECharacterAnimId : int32_t {
    Idle = 0,
    Run = 1,
    SitDown = 2,
    DianTou0 = 3,
    DianTou1 = 4,
    YaoTou0 = 6,
    YaoTou1 = 7,
    Zhanqi = 8,
    ShenShou = 9,
    ZuoYan = 10,
    YouYan = 11,
    ZuoDaiJi = 12,
    LaYouLian = 13,
};

struct AnimEventDefine {
    static constexpr const char* SitDown = "SitDown";
    static constexpr const char* SitDownDone = "SitDownDone";
    static constexpr const char* StandUp = "StandUp";
};
