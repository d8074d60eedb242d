// An attribution client that records every request in order instead of sending it.
#pragma once

#include "platform/services/AttributionClient.h"
#include "platform/core/InstallScope.h"
#include "platform/services/ServiceRequest.h"

namespace platform {

// A "Start" request records the masked token, the log level and the environment; the full token is
// kept only in startedToken() (tests compare it). Events tracked before Start are recorded too, with
// the parameter "started" = "false", as a real client would hold them back.
class RecordingAttributionClient : public AttributionClient {
public:
    void Start(const AttributionStart& start) override;
    bool IsStarted() const override { return m_Started; }
    void TrackEvent(const AttributionEvent& event) override;

    const std::string& startedToken() const { return m_Token; }
    const std::deque<ServiceRequest>& Requests() const { return m_Log.Requests(); }
    void Clear() { m_Log.Clear(); }

    // Installs a fresh recorder for the scope's life and puts the previous one back.
    using Scope = InstallScope<RecordingAttributionClient, AttributionClient, &Attribution::SetClient>;

private:
    ServiceRequestLog m_Log;
    bool m_Started = false;
    std::string m_Token;
};

}  // namespace platform
