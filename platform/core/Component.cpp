// Component basics: enabling, routines, and the base phase methods that opt a component out.
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/Engine.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const { return m_Object->transform(); }
const std::string& Component::name() const { return m_Object->name(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    Engine::Current().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return m_Enabled && !m_Destroying && m_Object->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (handle) Engine::Current().StopRoutine(handle.Id());
}

void Component::StopAllCoroutines() { Engine::Current().StopRoutines(*this); }

bool Component::OnMessage(std::string_view, const std::any&) { return false; }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    const size_t template_start = name.find('<');
    const size_t colon = name.rfind("::", template_start);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The base phase methods run only for components that do not override them: they take the
// component off that phase's list, so it costs nothing there afterwards.
void Component::Update() {
    m_Phases &= static_cast<uint8_t>(~1u);
    Engine::Current().RemoveFromPhase(*this, 0);
}

void Component::FixedUpdate() {
    m_Phases &= static_cast<uint8_t>(~2u);
    Engine::Current().RemoveFromPhase(*this, 1);
}

void Component::LateUpdate() {
    m_Phases &= static_cast<uint8_t>(~4u);
    Engine::Current().RemoveFromPhase(*this, 2);
}

}  // namespace platform
