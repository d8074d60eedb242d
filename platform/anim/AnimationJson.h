// Clips and controllers as JSON content (".anim" and ".controller" files).
//
// Clip:
//   {"name": "SitDown", "length": 2.0, "loop": false,
//    "tracks": [{"bone": "Hips", "position": [[0, 0, 1, 0], [2, 0, 0.6, 0.3]]},
//               {"path": "Body/Arm", "euler": [[0, 0, 0, 0], [1, 0, 90, 0]], "scale": [[0, 1, 1, 1]]},
//               {"bone": "Head", "rotation": [[0, 0, 0, 0, 1]]}],          // quaternion x, y, z, w
//    "events": [{"time": 1.9, "function": "Event", "string": "SitDownDone"}]}
// Each key is [time, values...]; "euler" keys are degrees (Z, then X, then Y). Without "length"
// the clip ends at its last key or event.
//
// Controller:
//   {"name": "Customer",
//    "clips": [ <clip objects as above> ],                 // optional; states may also name files
//    "parameters": [{"name": "Action", "type": "int", "default": -1}, {"name": "Go", "type": "trigger"}],
//    "layers": [{"name": "Base Layer", "weight": 1, "ikPass": false, "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "Idle", "speed": 1, "tag": ""}],
//                "transitions": [{"from": "Any State", "to": "SitDown", "duration": 0.2,
//                                 "fixedDuration": true, "exitTime": 0.9, "offset": 0,
//                                 "canTransitionToSelf": false,
//                                 "conditions": [{"parameter": "Action", "mode": "Equals", "threshold": 2}]}]}]}
// A state's "clip" is the name of a clip in "clips", else a resource path loaded through the resolver.
// Parameter types: float, int, bool, trigger. Condition modes: If, IfNot, Greater, Less, Equals,
// NotEqual. "exitTime" present means the transition has an exit time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace platform {

struct AnimationJson {
    using ClipResolver = std::function<std::shared_ptr<AnimationClip>(const std::string& name)>;

    // Null on bad input, with a message naming the field in `error`.
    static std::shared_ptr<AnimationClip> ParseClip(std::string_view json, std::string* error = nullptr);
    // Without a resolver, clips not embedded are loaded with Resources::Load<AnimationClip>.
    static std::shared_ptr<AnimatorController> ParseController(std::string_view json, std::string* error = nullptr,
                                                               const ClipResolver& resolver = nullptr);
    // Makes Resources load ".anim" files as clips and ".controller" files as controllers.
    static void RegisterLoaders();
};

}  // namespace platform
