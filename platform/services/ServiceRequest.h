// One request as an analytics service client would send it, the in-memory log of them, and the
// process-wide observer (the trace sink). Start here for platform/services: AppEventsClient.h and
// AttributionClient.h are the two clients; the Recording* classes are the only implementations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

struct ServiceRequest {
    std::string service;  // "app-events" or "attribution"
    std::string call;     // "Init", "ActivateApp", "LogAppEvent", "LogPurchase", "Start", "TrackEvent"
    std::string name;     // event name, event token, or the masked app token of "Start"
    std::optional<double> amount;  // value to sum, purchase amount or revenue
    std::string currency;
    std::map<std::string, std::string> parameters;  // event parameters; "Start": logLevel, environment
    int64_t frame = 0;    // the engine frame it was made on (0 without an engine)
};

// {"frame":F,"service":"...","call":"...",...} on one line (no line end). Never carries a full token:
// a "Start" request holds the masked token only.
std::string ServiceTraceLine(const ServiceRequest& request);

// The requests of one client in order, keeping the newest `capacity` (a headless run that never
// reads them stays bounded).
class ServiceRequestLog {
public:
    static constexpr std::size_t kDefaultCapacity = 4096;
    explicit ServiceRequestLog(std::size_t capacity = kDefaultCapacity) : m_Capacity(capacity) {}

    // Stamps the frame, stores, and passes the request to the observer.
    void Add(ServiceRequest request);
    const std::deque<ServiceRequest>& Requests() const { return m_Requests; }
    void Clear() { m_Requests.clear(); }

    // Called for every request of every client (main thread). Null removes it.
    static void SetObserver(std::function<void(const ServiceRequest&)> observer);

private:
    std::size_t m_Capacity;
    std::deque<ServiceRequest> m_Requests;
};

// The token with all but its last four characters replaced by '*' ("********cdef"); a token of
// eight characters or fewer is masked entirely. For logs and traces.
std::string MaskToken(const std::string& token);

}  // namespace platform
