// Placeholder bodies: to be written.
#include "game/tools/Injector.h"

Injector* Injector::GameInjector() { return nullptr; }
platform::GameObject* Injector::LoadInjector(const glm::vec3&, const glm::vec3&) { return nullptr; }
EInjectorState Injector::State() const { return EInjectorState::none; }
