// Anchor transforms on the customer's skeleton, set in the customer resource.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

class AvatarNode : public platform::Component {
public:
    platform::Ref<platform::GameObject> R_UpperArm, R_Forearm, R_Hand, L_Eye, R_Eye;
    platform::Ref<platform::GameObject> Lift_Hand_R;  // where the raised right hand goes (shaving)
    platform::Ref<platform::GameObject> spine2;       // upper spine: the armpit hair's parent
};
