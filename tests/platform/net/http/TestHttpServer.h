// A small HTTP/1.1 server for tests: listens on 127.0.0.1 on a free port, one thread per
// connection, answers each request through a handler that may also hang or stream without end.
// Everything stops (and is joined) when the server is destroyed; every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace salon_test {

// Accepts connections on one thread and serves each on a worker of its own, which reads one
// request, records it and sends what the handler chooses. The handler runs on the workers without
// the lock, so it must bear being called from several threads at once. The mutex guards the worker
// list and the recorded requests. Loops wait in poll for at most 20 ms at a time and then look at
// m_Stop, which is how the destructor ends them. Callers should check ok() before using the port.
class TestHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string contentType;
        std::string body;
    };
    struct Response {
        // Normal sends the status and body below, which the other modes ignore. Hang sends
        // nothing, Endless streams a body without a length, and ClaimHuge announces a huge length
        // and sends no body.
        enum class Mode { Normal, Hang, Endless, ClaimHuge };
        int status = 200;
        std::string body;
        Mode mode = Mode::Normal;
    };
    using Handler = std::function<Response(const Request&)>;

    // Most bytes an endless reply writes before giving up by itself.
    static constexpr std::size_t kEndlessLimit = 256u << 20;

    // If binding or listening fails, m_Listen goes back to -1 and no thread is started, so ok() is
    // false and the destructor finds nothing to join.
    explicit TestHttpServer(Handler handler) : m_Handler(std::move(handler)) {
        m_Listen = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads which one it was.
        address.sin_port = 0;
        if (bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_Listen, 16) != 0) {
            close(m_Listen);
            m_Listen = -1;
            return;
        }
        socklen_t length = sizeof address;
        getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // Started last, because the loop reads m_Listen without a lock and needs the socket to be
        // listening.
        m_Acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~TestHttpServer() {
        m_Stop = true;
        // The acceptor goes first: once it has ended, no new worker can be added behind the list
        // taken below.
        if (m_Acceptor.joinable()) m_Acceptor.join();
        std::vector<std::thread> workers;
        {
            // The list is moved out under the lock but joined without it. A worker may still need
            // the mutex to record its request, and joining while holding it would deadlock.
            std::lock_guard<std::mutex> lock(m_Mutex);
            workers = std::move(m_Workers);
        }
        for (auto& worker : workers) worker.join();
        if (m_Listen >= 0) close(m_Listen);
    }

    bool ok() const { return m_Listen >= 0; }
    int port() const { return m_Port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }

    // Returns a copy, so the caller can go through it while workers add more.
    std::vector<Request> Requests() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }
    std::size_t RequestCount() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests.size();
    }
    // Connections whose peer went away while the server was still writing or waiting.
    int ClosedByPeer() const { return m_ClosedByPeer.load(); }

private:
    void AcceptLoop() {
        while (!m_Stop) {
            pollfd entry{m_Listen, POLLIN, 0};
            // Zero means 20 ms passed without a connection; going round again rechecks m_Stop.
            if (poll(&entry, 1, 20) <= 0) continue;
            int connection = accept(m_Listen, nullptr, nullptr);
            if (connection < 0) continue;
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The descriptor is captured by value and belongs to the worker, which closes it once
            // Serve returns. Finished threads stay in the list until the destructor joins them.
            m_Workers.emplace_back([this, connection] {
                Serve(connection);
                close(connection);
            });
        }
    }

    // Reads into `buffer` until the predicate holds, the peer closes or the server stops.
    bool ReadUntil(int connection, std::string& buffer, const std::function<bool()>& done) {
        char chunk[4096];
        while (!m_Stop && !done()) {
            pollfd entry{connection, POLLIN, 0};
            int ready = poll(&entry, 1, 20);
            if (ready < 0) return false;
            if (ready == 0) continue;
            ssize_t got = recv(connection, chunk, sizeof chunk, 0);
            // Zero is the peer closing, a negative result an error; either way the awaited data
            // will not come.
            if (got <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(got));
            // Head and body together may take up to 16 MiB; a larger request is dropped without a
            // reply.
            if (buffer.size() > (16u << 20)) return false;
        }
        // Asked again because the loop also ends when the server stops, with the data perhaps
        // incomplete.
        return done();
    }

    // One send may take just part of the data, so this goes on from where the last one ended.
    // False means an error or a stop before the end.
    bool SendAll(int connection, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size() && !m_Stop) {
            pollfd entry{connection, POLLOUT, 0};
            int ready = poll(&entry, 1, 20);
            if (ready < 0) return false;
            if (ready == 0) continue;
            // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and end
            // the whole test process.
            ssize_t wrote = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            sent += static_cast<std::size_t>(wrote);
        }
        return sent == data.size();
    }

    // The name must be given in lower case. The search runs on a lowered copy, but the value is
    // cut from the original, so its case is kept; both have the same length, so positions agree.
    static std::string Header(const std::string& head, const std::string& name) {
        std::string lower = head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The leading line break ties the match to the start of a line, so "content-type" is not
        // found inside a longer header name.
        std::string key = "\r\n" + name + ":";
        std::size_t at = lower.find(key);
        if (at == std::string::npos) return std::string();
        std::size_t start = at + key.size();
        // The last header has no line break after it, as the head is cut before the blank line.
        // Then end is npos, and substr stops at the end of the text.
        std::size_t end = head.find("\r\n", start);
        std::string value = head.substr(start, end - start);
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        return value;
    }

    void Serve(int connection) {
        std::string buffer;
        // The blank line ends the head. Part of the body may arrive in the same read and stays in
        // the buffer.
        if (!ReadUntil(connection, buffer, [&] { return buffer.find("\r\n\r\n") != std::string::npos; })) return;
        std::size_t headEnd = buffer.find("\r\n\r\n");
        std::string head = buffer.substr(0, headEnd);
        Request request;
        std::size_t space = head.find(' ');
        request.method = head.substr(0, space);
        // In "POST /echo HTTP/1.1" the spaces are at 4 and 10, so the path starts at 5 and is 10 -
        // 4 - 1 = 5 characters long.
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        request.contentType = Header(head, "content-type");
        std::string lengthText = Header(head, "content-length");
        // The body is measured by Content-Length alone; without that header it counts as empty.
        std::size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
        std::size_t bodyStart = headEnd + 4;
        if (!ReadUntil(connection, buffer, [&] { return buffer.size() >= bodyStart + length; })) return;
        request.body = buffer.substr(bodyStart, length);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Recorded before the handler and the reply, so a test can see a request that is left
            // hanging.
            m_Requests.push_back(request);
        }
        Response response = m_Handler(request);
        switch (response.mode) {
            case Response::Mode::Normal: {
                std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " +
                                    (response.status < 400 ? "OK" : "Error") +
                                    "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                    std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body;
                SendAll(connection, reply);
                // Let the client read everything before the close.
                WaitForPeerClose(connection, std::chrono::milliseconds(500));
                break;
            }
            case Response::Mode::Hang:
                // Counted only when the wait ends by the peer leaving, not when the ten seconds
                // run out or the server stops.
                if (WaitForPeerClose(connection, std::chrono::seconds(10))) ++m_ClosedByPeer;
                break;
            case Response::Mode::ClaimHuge:
                SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\nConnection: close\r\n\r\n");
                if (WaitForPeerClose(connection, std::chrono::seconds(10))) ++m_ClosedByPeer;
                break;
            case Response::Mode::Endless: {
                // With no Content-Length the body ends when the connection closes, so the client
                // cannot tell its size beforehand.
                if (!SendAll(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) break;
                std::string chunk(64 * 1024, 'x');
                std::size_t written = 0;
                // Each round adds 64 KiB, so a client that reads everything gets 4096 chunks
                // before the reply ends.
                while (!m_Stop && written < kEndlessLimit) {
                    if (!SendAll(connection, chunk)) {
                        ++m_ClosedByPeer;
                        break;
                    }
                    written += chunk.size();
                }
                break;
            }
        }
    }

    // True when the peer closed within `limit`.
    bool WaitForPeerClose(int connection, std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        char chunk[1024];
        while (!m_Stop && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{connection, POLLIN, 0};
            int ready = poll(&entry, 1, 20);
            if (ready < 0) return true;
            if (ready == 0) continue;
            // Bytes that still arrive are read and thrown away, since a close shows up as a
            // zero-length read only after them.
            if (recv(connection, chunk, sizeof chunk, 0) <= 0) return true;
        }
        return false;
    }

    Handler m_Handler;
    // -1 means not listening; ok() and the destructor go by it.
    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_ClosedByPeer{0};
    std::thread m_Acceptor;
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_Mutex;
    std::vector<std::thread> m_Workers;
    std::vector<Request> m_Requests;
};

}  // namespace salon_test
