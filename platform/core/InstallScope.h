// A scope that installs a fresh recorder as a process-wide back-end and puts the previous one back.
#pragma once

#include <memory>

namespace platform {

// `Install` sets the back-end and returns the one that was set before (Haptics::SetBackend,
// AppEvents::SetClient, ...). Tests hold one of these to record what the code under test sends.
template <class Recorder, class Base, std::shared_ptr<Base> (*Install)(std::shared_ptr<Base>)>
class InstallScope {
public:
    InstallScope() : m_Recorder(std::make_shared<Recorder>()), m_Previous(Install(m_Recorder)) {}
    ~InstallScope() { Install(std::move(m_Previous)); }
    InstallScope(const InstallScope&) = delete;
    InstallScope& operator=(const InstallScope&) = delete;
    Recorder& recorder() { return *m_Recorder; }

private:
    std::shared_ptr<Recorder> m_Recorder;
    std::shared_ptr<Base> m_Previous;
};

}  // namespace platform
