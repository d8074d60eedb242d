// WebChannel: tracked and fire-and-forget requests over the platform HTTP client.
#include "framework/common/WebChannel.h"

#include "platform/net/http/HttpRequest.h"

namespace TavoBasic::Common {

// Starts POST and GET requests and reports the tracked ones from OnUpdate. An entry in ssPool
// pairs a request with its callback until OnUpdate finds it done, moves it out, calls back once
// and disposes it. POSTs without a callback never enter the list, so their outcome is not
// reported. Clear and the destructor dispose the listed entries without calling back.
void WebChannel::SendStruct::Dispose() {
    if (request) request->Dispose();
    request.reset();
    callback = nullptr;
}

WebChannel::WebChannel() : m_Client(std::make_unique<platform::HttpClient>()) {}

WebChannel::~WebChannel() { Clear(); }

void WebChannel::Send(const std::string& url, std::vector<uint8_t> data, Callback callback) {
    auto request = platform::HttpRequest::Post(url, std::move(data));
    if (callback) {
        request->timeout = questTimeout;
        auto entry = std::make_shared<SendStruct>();
        entry->request = request;
        entry->callback = std::move(callback);
        ssPool.push_back(std::move(entry));
    } else {
        request->timeout = sendTimeout;
    }
    request->Send(*m_Client);
}

void WebChannel::Get(const std::string& url, Callback callback) {
    auto request = platform::HttpRequest::Get(url);
    request->timeout = getTimeout;
    auto entry = std::make_shared<SendStruct>();
    entry->request = request;
    entry->callback = std::move(callback);
    // Tracked even with an empty callback; OnUpdate then just disposes the entry.
    ssPool.push_back(std::move(entry));
    request->Send(*m_Client);
}

void WebChannel::OnUpdate() {
    m_Client->Poll();
    // Callbacks may send again or clear the channel: take the finished ones out first.
    std::vector<std::shared_ptr<SendStruct>> finished;
    for (auto it = ssPool.begin(); it != ssPool.end();) {
        if ((*it)->request && (*it)->request->isDone()) {
            // Oldest first, because the walk goes from the front and new entries are appended.
            finished.push_back(std::move(*it));
            it = ssPool.erase(it);
        } else {
            ++it;
        }
    }
    static const std::vector<uint8_t> kNone;
    // A callback that calls Clear does not stop this batch: the remaining finished requests are no
    // longer in ssPool and are still reported.
    for (auto& entry : finished) {
        const platform::HttpRequest& request = *entry->request;
        Callback callback = entry->callback;
        if (callback) {
            if (request.isHttpError() || request.isNetworkError()) callback(request.error(), kNone);
            else callback(std::string(), request.downloadedBytes());
        }
        entry->Dispose();
    }
}

void WebChannel::Clear() {
    // Emptied before the first Dispose, so that whatever a dropped callback sets off finds no
    // half-disposed entry in the list.
    auto pool = std::move(ssPool);
    ssPool.clear();
    for (auto& entry : pool) entry->Dispose();
}

std::size_t WebChannel::InFlight() const { return m_Client->InFlight(); }

void WebChannel::Wait(int timeoutMs) { m_Client->Wait(timeoutMs); }

}  // namespace TavoBasic::Common
