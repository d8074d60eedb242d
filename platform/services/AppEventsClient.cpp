// The process-wide app-events client and the recording implementation.
#include "platform/services/AppEventsClient.h"

#include <cstdint>
#include <sstream>

#include "platform/services/MainThreadCallbacks.h"
#include "platform/services/RecordingAppEventsClient.h"

namespace platform {
namespace {
// Keeps one process-wide app-events client and turns calls on the recording client into
// ServiceRequest entries in its log. The calls go through Record, which sets the service name and
// converts parameter values to text. Init queues its callback; CompleteInit, posted for a later
// frame or called directly, marks the client initialised and runs the queue. Without an engine, a
// non-negative delay completes inside Init itself.
std::shared_ptr<AppEventsClient>& Current() {
    static std::shared_ptr<AppEventsClient> client;
    return client;
}
constexpr const char* kService = "app-events";
}  // namespace

std::shared_ptr<AppEventsClient> AppEvents::Client() {
    // The default is stored, so later calls share one recorder and its log until SetClient
    // replaces it.
    if (!Current()) Current() = std::make_shared<RecordingAppEventsClient>();
    return Current();
}

std::shared_ptr<AppEventsClient> AppEvents::SetClient(std::shared_ptr<AppEventsClient> client) {
    std::shared_ptr<AppEventsClient> previous = std::move(Current());
    Current() = std::move(client);
    return previous;
}

std::string RecordingAppEventsClient::ParameterText(const std::any& value) {
    // any_cast matches the exact stored type and converts nothing, so each kind needs its own
    // test. An unsigned 5 matches none of them and ends as its type name in angle brackets.
    if (const auto* s = std::any_cast<std::string>(&value)) return *s;
    if (const auto* c = std::any_cast<const char*>(&value)) return *c ? *c : "";
    if (const auto* b = std::any_cast<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::any_cast<int>(&value)) return std::to_string(*i);
    if (const auto* l = std::any_cast<int64_t>(&value)) return std::to_string(*l);
    std::ostringstream out;
    // Default stream formatting keeps six significant digits: 1234567.0f is recorded as
    // 1.23457e+06.
    if (const auto* f = std::any_cast<float>(&value)) return (out << *f, out.str());
    if (const auto* d = std::any_cast<double>(&value)) return (out << *d, out.str());
    return std::string("<") + value.type().name() + ">";
}

void RecordingAppEventsClient::Record(std::string call, std::string name, std::optional<double> amount,
                                      std::string currency, const AppEventParameters& parameters) {
    ServiceRequest request;
    request.service = kService;
    request.call = std::move(call);
    request.name = std::move(name);
    request.amount = amount;
    request.currency = std::move(currency);
    for (const auto& [key, value] : parameters) request.parameters[key] = ParameterText(value);
    m_Log.Add(std::move(request));
}

void RecordingAppEventsClient::Init(std::function<void()> onInitialized) {
    Record("Init");
    if (m_Initialized) {
        // Already done: the callback still comes on a later frame, as a real client hands it back.
        MainThreadCallbacks::PostOnCurrent(std::move(onInitialized));
        return;
    }
    m_Waiting.push_back(std::move(onInitialized));
    if (m_InitDelayFrames < 0) return;
    // The posted lambda holds a weak pointer, so a pending completion neither keeps the client
    // alive nor touches it once it is gone. After two early Inits, the first completion runs both
    // callbacks and the second finds an empty queue.
    std::weak_ptr<RecordingAppEventsClient> self = weak_from_this();
    auto complete = [self] {
        if (auto client = self.lock()) client->CompleteInit();
    };
    if (self.expired())  // not owned by a shared_ptr: nothing can outlive it safely, so complete now
        CompleteInit();
    else
        MainThreadCallbacks::PostOnCurrent(std::move(complete), m_InitDelayFrames);
}

void RecordingAppEventsClient::CompleteInit() {
    m_Initialized = true;
    std::vector<std::function<void()>> waiting;
    // Swapped out after the flag is set: a callback that calls Init again takes the already
    // initialised path, and the list being walked stays untouched.
    waiting.swap(m_Waiting);
    for (auto& callback : waiting)
        if (callback) callback();
}

void RecordingAppEventsClient::ActivateApp() { Record("ActivateApp"); }

void RecordingAppEventsClient::LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                                           const AppEventParameters& parameters) {
    std::optional<double> amount;
    // An absent value stays absent instead of becoming 0, so the trace line leaves the amount out.
    if (valueToSum) amount = *valueToSum;
    Record("LogAppEvent", logEvent, amount, {}, parameters);
}

void RecordingAppEventsClient::LogPurchase(float logPurchase, const std::string& currency,
                                           const AppEventParameters& parameters) {
    Record("LogPurchase", {}, logPurchase, currency, parameters);
}

}  // namespace platform
