// Raycaster registration with the EventSystem.
#include "platform/ui/BaseRaycaster.h"

#include "platform/ui/EventSystem.h"

namespace platform {

void BaseRaycaster::OnEnable() { EventSystem::current().AddRaycaster(this); }

void BaseRaycaster::OnDisable() {
    if (EventSystem* system = EventSystem::existing()) system->RemoveRaycaster(this);
}

}  // namespace platform
