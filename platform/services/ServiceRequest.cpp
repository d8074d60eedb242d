// The request log, its trace line and the token mask.
#include "platform/services/ServiceRequest.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace platform {
namespace {
// Stores service requests in bounded logs, passes them to one observer shared by all logs, and
// formats them as single JSON lines. Add stamps the engine frame before storing, so the observer
// sees the finished entry.
std::function<void(const ServiceRequest&)>& Observer() {
    static std::function<void(const ServiceRequest&)> observer;
    return observer;
}
}  // namespace

std::string ServiceTraceLine(const ServiceRequest& request) {
    // The ordered variant keeps keys in insertion order, so each line begins with frame, service
    // and call.
    nlohmann::ordered_json line;
    line["frame"] = request.frame;
    line["service"] = request.service;
    line["call"] = request.call;
    if (!request.name.empty()) line["name"] = request.name;
    // Tests presence, not value: an amount of 0 is still written.
    if (request.amount) line["amount"] = *request.amount;
    if (!request.currency.empty()) line["currency"] = request.currency;
    if (!request.parameters.empty()) line["parameters"] = request.parameters;
    return line.dump();
}

void ServiceRequestLog::Add(ServiceRequest request) {
    if (Engine* engine = Engine::TryCurrent()) request.frame = engine->frameCount();
    // With no capacity, the loop below would pop from an empty deque.
    if (m_Capacity == 0) return;
    while (m_Requests.size() >= m_Capacity) m_Requests.pop_front();
    m_Requests.push_back(std::move(request));
    if (Observer()) Observer()(m_Requests.back());
}

void ServiceRequestLog::SetObserver(std::function<void(const ServiceRequest&)> observer) {
    Observer() = std::move(observer);
}

std::string MaskToken(const std::string& token) {
    constexpr std::size_t kShown = 4;
    // Nine characters is the shortest token to show its ending: five asterisks, then four
    // characters.
    if (token.size() <= 2 * kShown) return std::string(token.size(), '*');
    return std::string(token.size() - kShown, '*') + token.substr(token.size() - kShown);
}

}  // namespace platform
