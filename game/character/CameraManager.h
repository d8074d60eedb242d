// The camera manager the root object carries (added at start-up).
#pragma once

#include "platform/core/Component.h"

class CameraManager : public platform::Component {};
