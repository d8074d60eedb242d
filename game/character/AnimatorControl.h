// Holds an animator reference for the editor; no behaviour.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
}

class AnimatorControl : public platform::Component {
public:
    platform::Ref<platform::Animator> Animator;
};
