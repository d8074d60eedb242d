// HttpRequest and HttpClient over libcurl's multi interface.
#include "platform/net/http/HttpRequest.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {

namespace {

void GlobalInit() {
    // Both the HttpClient constructor and Send come through here, so libcurl is set up once before
    // its first use, whichever runs first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }
CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

}  // namespace

HttpRequest::HttpRequest(std::string url, std::string method) : m_Url(std::move(url)), m_Method(std::move(method)) {}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::vector<uint8_t> body, std::string contentType) {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr because Send calls shared_from_this.
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url), "POST"));
    request->m_Body = std::move(body);
    request->m_ContentType = std::move(contentType);
    return request;
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), "GET"));
}

HttpRequest::~HttpRequest() {
    // The easy handle has to leave the multi handle before it is cleaned up. The header list goes
    // last, since libcurl does not copy it and the easy handle refers to it.
    if (m_Client) m_Client->Remove(*this);
    if (m_Easy) curl_easy_cleanup(Easy(m_Easy));
    if (m_Headers) curl_slist_free_all(static_cast<curl_slist*>(m_Headers));
}

// libcurl calls this for each piece of the reply body, with the request passed as
// CURLOPT_WRITEDATA in `self`. Returning fewer bytes than were offered aborts the transfer.
std::size_t HttpRequest::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    // Checked before anything is stored, so the cap is never exceeded. With a cap of 100 and 90
    // bytes held, 10 more are accepted and 11 end the transfer.
    if (request->m_Received.size() + bytes > request->maxResponseBytes) {
        request->m_TooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    request->m_Received.insert(request->m_Received.end(), data, data + bytes);
    return bytes;
}

void HttpRequest::Send(HttpClient& client) {
    if (m_Sent) return;
    // Set before anything can fail, so a request that could not start is not retried by a second
    // Send.
    m_Sent = true;
    GlobalInit();
    CURL* easy = curl_easy_init();
    if (!easy) {
        FailNetwork("cannot create a request");
        return;
    }
    m_Easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // This refuses a reply whose announced length is too big; OnWrite catches those that announce
    // none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxResponseBytes));
    // libcurl takes whole milliseconds, so the value is rounded: 15 becomes 15000 and 0.0015
    // becomes 2. Without a positive timeout the option stays unset and there is no limit.
    if (timeout > 0.0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000.0 + 0.5));
    if (m_Method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so `m_Body` must not change during the
        // transfer. An empty body passes "" because a null pointer would make libcurl ask a read
        // callback for the data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_Body.empty() ? "" : reinterpret_cast<const char*>(m_Body.data()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size()));
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, ("Content-Type: " + m_ContentType).c_str());
        // No "Expect: 100-continue" pause before larger bodies.
        headers = curl_slist_append(headers, "Expect:");
        m_Headers = headers;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // Add stores the shared pointer in the client's map, which keeps the request alive in flight.
    if (!client.Add(shared_from_this())) FailNetwork("cannot start the request");
}

void HttpRequest::FailNetwork(std::string error) {
    m_Done = true;
    m_NetworkError = true;
    m_Error = std::move(error);
}

// Sorts the outcome into one of the error states or success. Size comes first, because a transfer
// stopped by OnWrite arrives as a plain write error and only `m_TooLarge` tells the real cause.
void HttpRequest::Finish(int curlCode) {
    m_Done = true;
    curl_easy_getinfo(Easy(m_Easy), CURLINFO_RESPONSE_CODE, &m_ResponseCode);
    if (m_TooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        m_Received.clear();
        FailNetwork("reply larger than " + std::to_string(maxResponseBytes) + " bytes");
        return;
    }
    if (curlCode != CURLE_OK) {
        m_Received.clear();
        // libcurl does not fill the buffer for every failure, so the general text for the code
        // stands in.
        FailNetwork(m_ErrorBuffer[0] ? std::string(m_ErrorBuffer) : curl_easy_strerror(static_cast<CURLcode>(curlCode)));
        return;
    }
    // The reply body is kept here, unlike after a network error, so callers can read what the
    // server sent with the status.
    if (m_ResponseCode >= 400) {
        m_HttpError = true;
        m_Error = "HTTP/1.1 " + std::to_string(m_ResponseCode);
    }
}

void HttpRequest::Dispose() {
    if (m_Client) m_Client->Remove(*this);
    m_Received.clear();
    m_Received.shrink_to_fit();
    // A request that already finished keeps its flags, error text and response code; only its
    // bytes are dropped.
    if (!m_Done) FailNetwork("disposed");
    m_Sent = true;
}

HttpClient::HttpClient() {
    GlobalInit();
    m_Multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The map is emptied first and each request loses its client pointer, so no request destroyed
    // by `active.clear()` calls back into this client. The multi handle is cleaned up last, after
    // its easy handles have been removed.
    auto active = std::move(m_Active);
    m_Active.clear();
    for (auto& [easy, request] : active) {
        curl_multi_remove_handle(Multi(m_Multi), Easy(easy));
        request->m_Client = nullptr;
        if (!request->m_Done) request->FailNetwork("aborted");
    }
    active.clear();
    if (m_Multi) curl_multi_cleanup(Multi(m_Multi));
}

bool HttpClient::Add(const std::shared_ptr<HttpRequest>& request) {
    if (!m_Multi || curl_multi_add_handle(Multi(m_Multi), Easy(request->m_Easy)) != CURLM_OK) return false;
    request->m_Client = this;
    m_Active[request->m_Easy] = request;
    return true;
}

void HttpClient::Remove(HttpRequest& request) {
    // A request that was never added, or that Poll has already detached, has nothing to undo.
    if (request.m_Client != this) return;
    curl_multi_remove_handle(Multi(m_Multi), Easy(request.m_Easy));
    request.m_Client = nullptr;
    // Last: the map may hold the last owner of `request`.
    auto found = m_Active.find(request.m_Easy);
    if (found != m_Active.end()) {
        std::shared_ptr<HttpRequest> keep = std::move(found->second);
        m_Active.erase(found);
    }
}

void HttpClient::Poll() {
    if (!m_Multi || m_Active.empty()) return;
    int running = 0;
    curl_multi_perform(Multi(m_Multi), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(m_Multi), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto found = m_Active.find(message->easy_handle);
        if (found == m_Active.end()) continue;
        // This copy keeps the request alive through Finish, as the map may have held the only
        // other reference.
        std::shared_ptr<HttpRequest> request = found->second;
        m_Active.erase(found);
        curl_multi_remove_handle(Multi(m_Multi), message->easy_handle);
        request->m_Client = nullptr;
        request->Finish(message->data.result);
    }
}

void HttpClient::Wait(int timeoutMs) {
    // Skipped when nothing is in flight, so an idle client returns at once instead of sleeping out
    // the timeout.
    if (m_Multi && !m_Active.empty()) curl_multi_poll(Multi(m_Multi), nullptr, 0, timeoutMs, nullptr);
    Poll();
}

}  // namespace platform
