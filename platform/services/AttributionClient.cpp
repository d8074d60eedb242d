// The process-wide attribution client and the recording implementation.
#include "platform/services/AttributionClient.h"

#include "platform/services/RecordingAttributionClient.h"

namespace platform {
namespace {
// Keeps one process-wide attribution client and records what Start and TrackEvent are given as
// ServiceRequest entries in the recorder's log. Client creates a recorder when none is set, and
// SetClient swaps in another and hands back the old one, so a caller can restore it. Start also
// sets the flag that TrackEvent consults to mark early events.
std::shared_ptr<AttributionClient>& Current() {
    static std::shared_ptr<AttributionClient> client;
    return client;
}
constexpr const char* kService = "attribution";
}  // namespace

const char* AttributionLogLevelName(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose: return "Verbose";
        case AttributionLogLevel::Debug: return "Debug";
        case AttributionLogLevel::Info: return "Info";
        case AttributionLogLevel::Warn: return "Warn";
        case AttributionLogLevel::Error: return "Error";
        case AttributionLogLevel::Assert: return "Assert";
        case AttributionLogLevel::Suppress: return "Suppress";
    }
    // Reached when an integer with no enumerator was cast to the enum, for example 9.
    return "Unknown";
}

const char* AttributionEnvironmentName(AttributionEnvironment environment) {
    switch (environment) {
        case AttributionEnvironment::Sandbox: return "Sandbox";
        case AttributionEnvironment::Production: return "Production";
    }
    return "Unknown";
}

std::shared_ptr<AttributionClient> Attribution::Client() {
    if (!Current()) Current() = std::make_shared<RecordingAttributionClient>();
    return Current();
}

std::shared_ptr<AttributionClient> Attribution::SetClient(std::shared_ptr<AttributionClient> client) {
    // Moving out leaves the slot null, and passing null keeps it so; the next Client call then
    // makes a new recorder.
    std::shared_ptr<AttributionClient> previous = std::move(Current());
    Current() = std::move(client);
    return previous;
}

void RecordingAttributionClient::Start(const AttributionStart& start) {
    m_Started = true;
    m_Token = start.appToken;
    ServiceRequest request;
    request.service = kService;
    request.call = "Start";
    // The request reaches the log and the observer, so it gets only the masked form: a
    // 12-character token becomes eight asterisks and its last four characters.
    request.name = MaskToken(start.appToken);
    request.parameters["logLevel"] = AttributionLogLevelName(start.logLevel);
    request.parameters["environment"] = AttributionEnvironmentName(start.environment);
    m_Log.Add(std::move(request));
}

void RecordingAttributionClient::TrackEvent(const AttributionEvent& event) {
    ServiceRequest request;
    request.service = kService;
    request.call = "TrackEvent";
    request.name = event.eventToken();
    request.amount = event.revenue();
    request.currency = event.currency();
    // Only early events carry this parameter; its absence means Start had already been called.
    if (!m_Started) request.parameters["started"] = "false";
    m_Log.Add(std::move(request));
}

}  // namespace platform
