// WebChannel: POST and GET requests to a web server, polled once per frame on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class HttpClient;
class HttpRequest;
}  // namespace platform

namespace TavoBasic::Common {

class WebChannel {
public:
    // (error text, reply bytes): the text is empty on success; the bytes are empty on an error.
    using Callback = std::function<void(const std::string& error, const std::vector<uint8_t>& data)>;

    // One tracked request and what to call when it ends. Disposing it disposes the request and
    // drops the callback.
    struct SendStruct {
        std::shared_ptr<platform::HttpRequest> request;
        Callback callback;
        void Dispose();
    };

    // The time-outs in seconds: a POST whose reply is awaited, a fire-and-forget POST, a GET.
    float questTimeout = 15.0f;
    float sendTimeout = 30.0f;
    float getTimeout = 600.0f;

    WebChannel();
    ~WebChannel();
    WebChannel(const WebChannel&) = delete;
    WebChannel& operator=(const WebChannel&) = delete;

    // POST `data` to `url`. With a callback the request is tracked and its end reported from
    // OnUpdate; without one it is sent and forgotten.
    void Send(const std::string& url, std::vector<uint8_t> data, Callback callback = {});
    void Get(const std::string& url, Callback callback);
    // Call once per frame on the main thread: moves transfers on, then reports finished tracked
    // requests in the order they were sent.
    void OnUpdate();
    void Clear();

    std::size_t Tracked() const { return ssPool.size(); }
    // Fire-and-forget requests included.
    std::size_t InFlight() const;
    // Blocks up to `timeoutMs` for network activity and moves transfers on (tools and tests).
    void Wait(int timeoutMs);

private:
    std::unique_ptr<platform::HttpClient> m_Client;
    std::vector<std::shared_ptr<SendStruct>> ssPool;
};

}  // namespace TavoBasic::Common
