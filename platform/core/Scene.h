// A loaded scene: a name and the objects created while it was active.
#pragma once

#include <string>

namespace platform {

class Scene {
public:
    explicit Scene(std::string name, bool keptAcrossLoads = false)
        : m_Name(std::move(name)), m_Kept(keptAcrossLoads) {}
    const std::string& name() const { return m_Name; }
    // The scene of objects kept across scene loads.
    bool keptAcrossLoads() const { return m_Kept; }

private:
    std::string m_Name;
    bool m_Kept;
};

}  // namespace platform
