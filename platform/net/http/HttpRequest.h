// HTTP requests (POST of a body, GET) driven by an HttpClient that the owner polls once per frame.
// Start here for HTTP.
//
//     platform::HttpClient client;
//     auto request = platform::HttpRequest::Post("http://127.0.0.1:8080/30007", body);
//     request->timeout = 15;
//     request->Send(client);
//     ... each frame: client.Poll(); if (request->isDone()) { ... request->Dispose(); }
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class HttpClient;

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    // Most reply bytes kept unless a request says otherwise: a reply that never ends must not take
    // all memory.
    static constexpr std::size_t kDefaultMaxResponseBytes = 8u << 20;

    static std::shared_ptr<HttpRequest> Post(std::string url, std::vector<uint8_t> body,
                                             std::string contentType = "application/octet-stream");
    static std::shared_ptr<HttpRequest> Get(std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Seconds for the whole request, connection included; 0 waits for ever. Set before Send.
    double timeout = 0.0;
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;

    // Starts the request on `client`, which keeps it alive until it finishes (so a request nobody
    // holds still completes). `client` must outlive the request's flight. Sending twice, or after
    // Dispose, does nothing.
    void Send(HttpClient& client);
    // Aborts a request in flight and drops its reply; a disposed request reads as done with the
    // network error "disposed" unless it had finished before.
    void Dispose();

    const std::string& url() const { return m_Url; }
    const std::string& method() const { return m_Method; }
    bool isDone() const { return m_Done; }
    // The server answered with a status of 400 or more.
    bool isHttpError() const { return m_HttpError; }
    // No usable answer: no connection, a time-out, a reply over the size cap, an abort.
    bool isNetworkError() const { return m_NetworkError; }
    // Empty unless one of the error flags is set.
    const std::string& error() const { return m_Error; }
    long responseCode() const { return m_ResponseCode; }
    const std::vector<uint8_t>& downloadedBytes() const { return m_Received; }

private:
    friend class HttpClient;
    HttpRequest(std::string url, std::string method);
    void Finish(int curlCode);
    void FailNetwork(std::string error);
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);

    std::string m_Url;
    std::string m_Method;
    std::vector<uint8_t> m_Body;
    std::string m_ContentType;
    std::vector<uint8_t> m_Received;
    std::string m_Error;
    long m_ResponseCode = 0;
    bool m_Done = false;
    bool m_Sent = false;
    bool m_HttpError = false;
    bool m_NetworkError = false;
    bool m_TooLarge = false;
    HttpClient* m_Client = nullptr;
    void* m_Easy = nullptr;     // CURL*
    void* m_Headers = nullptr;  // curl_slist*
    char m_ErrorBuffer[256] = {};
};

// One transfer engine (a libcurl multi handle). Not thread-safe: create, send and poll on one thread.
class HttpClient {
public:
    HttpClient();
    // Aborts every request still in flight (they read as done with a network error).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Moves transfers on without blocking and marks finished requests done.
    void Poll();
    // Waits up to `timeoutMs` for network activity, then polls (tools and tests; a frame loop uses
    // Poll).
    void Wait(int timeoutMs);
    std::size_t InFlight() const { return m_Active.size(); }

private:
    friend class HttpRequest;
    bool Add(const std::shared_ptr<HttpRequest>& request);
    void Remove(HttpRequest& request);

    void* m_Multi = nullptr;  // CURLM*
    std::map<void*, std::shared_ptr<HttpRequest>> m_Active;
};

}  // namespace platform
