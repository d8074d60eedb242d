// Component basics: enabling, routines, and the base phase methods that opt a component out.
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/Engine.h"

namespace platform {

Component::~Component() = default;

namespace {

// Size classes of 16 bytes up to 1 KiB; each class hands out blocks from 64 KiB slabs and keeps a
// free list. Larger components go to the global heap. Slabs are never returned: the number of
// live components bounds them.
class ComponentSlabs {
public:
    static constexpr std::size_t kGranule = 16, kMaxSize = 1024, kSlabBytes = 64 * 1024;

    void* Allocate(std::size_t size) {
        if (size > kMaxSize) return ::operator new(size);
        const std::size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(m_Mutex);
        FreeBlock*& head = m_Free[cls];
        if (!head) Refill(cls);
        FreeBlock* block = head;
        head = block->next;
        return block;
    }

    void Release(void* p, std::size_t size) {
        if (size > kMaxSize) {
            ::operator delete(p);
            return;
        }
        const std::size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(m_Mutex);
        auto* block = static_cast<FreeBlock*>(p);
        block->next = m_Free[cls];
        m_Free[cls] = block;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    void Refill(std::size_t cls) {
        const std::size_t blockSize = cls * kGranule;
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        const std::size_t count = kSlabBytes / blockSize;
        // Thread the blocks in address order so consecutive allocations are adjacent.
        FreeBlock* next = m_Free[cls];
        for (std::size_t i = count; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
            block->next = next;
            next = block;
        }
        m_Free[cls] = next;
    }

    std::mutex m_Mutex;
    FreeBlock* m_Free[kMaxSize / kGranule + 1] = {};
};

ComponentSlabs& Slabs() {
    static ComponentSlabs* slabs = new ComponentSlabs();  // never destroyed: components may outlive statics
    return *slabs;
}

}  // namespace

void* Component::operator new(std::size_t size) { return Slabs().Allocate(size); }
void Component::operator delete(void* p, std::size_t size) noexcept { Slabs().Release(p, size); }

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
