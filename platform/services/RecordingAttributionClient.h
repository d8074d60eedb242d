// An attribution client that records every request in order instead of sending it.
#pragma once

#include "platform/services/AttributionClient.h"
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

    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        RecordingAttributionClient& recorder() { return *m_Recorder; }

    private:
        std::shared_ptr<RecordingAttributionClient> m_Recorder;
        std::shared_ptr<AttributionClient> m_Previous;
    };

private:
    ServiceRequestLog m_Log;
    bool m_Started = false;
    std::string m_Token;
};

}  // namespace platform
