// An app-events client that records every request in order instead of sending it.
#pragma once

#include "platform/services/AppEventsClient.h"
#include "platform/core/InstallScope.h"
#include "platform/services/ServiceRequest.h"

namespace platform {

// Initialisation completes `initDelayFrames` frames after Init (1 by default; without an engine at
// once). A negative delay never completes by itself: CompleteInit() does it (tests).
class RecordingAppEventsClient : public AppEventsClient, public std::enable_shared_from_this<RecordingAppEventsClient> {
public:
    bool IsInitialized() const override { return m_Initialized; }
    void Init(std::function<void()> onInitialized) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                     const AppEventParameters& parameters) override;
    void LogPurchase(float logPurchase, const std::string& currency, const AppEventParameters& parameters) override;

    void SetInitDelayFrames(int frames) { m_InitDelayFrames = frames; }
    // Completes initialisation now and runs the callbacks of every Init waiting for it.
    void CompleteInit();

    const std::deque<ServiceRequest>& Requests() const { return m_Log.Requests(); }
    void Clear() { m_Log.Clear(); }

    // Text of one parameter value as it is recorded ("<type>" for a kind the service does not take).
    static std::string ParameterText(const std::any& value);

    // Installs a fresh recorder for the scope's life and puts the previous one back.
    using Scope = InstallScope<RecordingAppEventsClient, AppEventsClient, &AppEvents::SetClient>;

private:
    void Record(std::string call, std::string name = {}, std::optional<double> amount = {}, std::string currency = {},
                const AppEventParameters& parameters = {});

    ServiceRequestLog m_Log;
    bool m_Initialized = false;
    int m_InitDelayFrames = 1;
    std::vector<std::function<void()>> m_Waiting;
};

}  // namespace platform
