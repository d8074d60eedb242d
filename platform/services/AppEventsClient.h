// The app-events service client (event and purchase logging) and the process-wide current client.
// The service is outside this system and nothing here reaches a network: the only implementation
// is RecordingAppEventsClient, which keeps what each request would send.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Parameter values are strings or numbers (float, double, int, int64_t) or bools.
using AppEventParameters = std::map<std::string, std::any>;

// Main thread only.
class AppEventsClient {
public:
    virtual ~AppEventsClient() = default;
    virtual bool IsInitialized() const = 0;
    // Starts initialisation; `onInitialized` runs on the main thread once it completes, on a later
    // frame (never inside this call while an engine runs).
    virtual void Init(std::function<void()> onInitialized) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                             const AppEventParameters& parameters) = 0;
    virtual void LogPurchase(float logPurchase, const std::string& currency, const AppEventParameters& parameters) = 0;
};

class AppEvents {
public:
    // The current client: a RecordingAppEventsClient made on first use unless one was set.
    static std::shared_ptr<AppEventsClient> Client();
    // Replaces the current client (null restores the default on next use). Returns the previous one.
    static std::shared_ptr<AppEventsClient> SetClient(std::shared_ptr<AppEventsClient> client);
};

}  // namespace platform
