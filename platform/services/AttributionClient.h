// The attribution service client (start with the app's token, track events with optional revenue)
// and the process-wide current client. The service is outside this system and nothing here reaches
// a network: the only implementation is RecordingAttributionClient.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The values are part of the configuration format.
enum class AttributionLogLevel : int32_t { Verbose = 1, Debug = 2, Info = 3, Warn = 4, Error = 5, Assert = 6, Suppress = 7 };
enum class AttributionEnvironment : int32_t { Sandbox = 0, Production = 1 };

const char* AttributionLogLevelName(AttributionLogLevel level);        // "Verbose" ... ; "Unknown"
const char* AttributionEnvironmentName(AttributionEnvironment environment);  // "Sandbox", "Production"

struct AttributionStart {
    std::string appToken;  // a secret of the app's account: never log it in full (MaskToken)
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
};

// One event to track: its token and, optionally, its revenue.
class AttributionEvent {
public:
    explicit AttributionEvent(std::string eventToken) : m_EventToken(std::move(eventToken)) {}
    void SetRevenue(double amount, std::string currency) {
        m_Revenue = amount;
        m_Currency = std::move(currency);
    }
    const std::string& eventToken() const { return m_EventToken; }
    const std::optional<double>& revenue() const { return m_Revenue; }
    const std::string& currency() const { return m_Currency; }

private:
    std::string m_EventToken;
    std::optional<double> m_Revenue;
    std::string m_Currency;
};

// Main thread only.
class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    virtual void Start(const AttributionStart& start) = 0;
    virtual bool IsStarted() const = 0;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
};

class Attribution {
public:
    // The current client: a RecordingAttributionClient made on first use unless one was set.
    static std::shared_ptr<AttributionClient> Client();
    // Replaces the current client (null restores the default on next use). Returns the previous one.
    static std::shared_ptr<AttributionClient> SetClient(std::shared_ptr<AttributionClient> client);
};

}  // namespace platform
