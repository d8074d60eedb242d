// HttpRequest and HttpClient against a real server on 127.0.0.1: bodies and paths, HTTP and
// network errors, time-outs, the reply size cap, fire-and-forget and disposal.
#include "platform/net/http/HttpRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "tests/platform/net/http/TestHttpServer.h"

namespace {

using salon_test::TestHttpServer;
using Mode = TestHttpServer::Response::Mode;

// Sends requests through a client to a local test server and checks how each ending is reported.
// Route picks the reply from the path, so a test chooses success, an error status, silence or an
// oversized reply by its URL. PollUntil keeps calling the client's Wait until the request is done,
// and the test then reads its flags, code and bytes. The server works on its own threads, and what
// it received is read back through Requests and RequestCount.
TestHttpServer::Response Route(const TestHttpServer::Request& request) {
    if (request.path == "/echo") return {200, request.method + ":" + request.body};
    if (request.path == "/fail") return {500, "broken"};
    if (request.path == "/missing") return {404, ""};
    if (request.path == "/hang") return {200, "", Mode::Hang};
    if (request.path == "/endless") return {200, "", Mode::Endless};
    if (request.path == "/huge") return {200, "", Mode::ClaimHuge};
    return {200, "ok"};
}

class HttpRequestTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a server that could not
    // listen.
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    // Polls until `done` holds, for at most `limit` of real time.
    bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the clock, so one that already holds returns true without
        // waiting.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            client.Wait(20);
        }
        return true;
    }

    // Built from a range rather than a C string, so zero bytes in the reply are kept.
    std::string Text(const platform::HttpRequest& request) {
        return std::string(request.downloadedBytes().begin(), request.downloadedBytes().end());
    }

    // Declared before the client, so the client is destroyed first, while the server is still up.
    TestHttpServer server{Route};
    platform::HttpClient client;
};

TEST_F(HttpRequestTest, PostCarriesBodyAndContentTypeToThePath) {
    // The zero in the middle shows that the body travels by length and is not cut like a C string.
    auto request = platform::HttpRequest::Post(server.BaseUrl() + "echo", {'a', 0, 'b'});
    request->timeout = 5;
    request->Send(client);
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_FALSE(request->isHttpError());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    // Eight is the five characters of "POST:" plus the three body bytes; without the length the
    // expected string would end at the zero.
    EXPECT_EQ(Text(*request), std::string("POST:a\0b", 8));
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/echo");
    EXPECT_EQ(seen[0].contentType, "application/octet-stream");
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpRequestTest, EmptyPostAndGet) {
    auto post = platform::HttpRequest::Post(server.BaseUrl() + "echo", {});
    auto get = platform::HttpRequest::Get(server.BaseUrl() + "echo");
    // Both are sent before the first wait, so one client has two requests open together.
    post->Send(client);
    get->Send(client);
    ASSERT_TRUE(PollUntil([&] { return post->isDone() && get->isDone(); }));
    // A POST without a body must still arrive as a POST.
    EXPECT_EQ(Text(*post), "POST:");
    EXPECT_EQ(Text(*get), "GET:");
}

TEST_F(HttpRequestTest, StatusOfFourHundredOrMoreIsAnHttpError) {
    struct Case {
        const char* path;
        long code;
    } cases[] = {{"fail", 500}, {"missing", 404}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = platform::HttpRequest::Post(server.BaseUrl() + c.path, {'x'});
        request->Send(client);
        ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
        // An error status is still a reply that arrived, so it sets the HTTP flag and leaves the
        // network flag clear.
        EXPECT_TRUE(request->isHttpError());
        EXPECT_FALSE(request->isNetworkError());
        EXPECT_EQ(request->responseCode(), c.code);
        // The 404 reply has an empty body, so the code in the message cannot have come from there.
        EXPECT_NE(request->error().find(std::to_string(c.code)), std::string::npos) << request->error();
    }
}

TEST_F(HttpRequestTest, SilentServerTimesOut) {
    auto request = platform::HttpRequest::Post(server.BaseUrl() + "hang", {'x'});
    // Well below the ten seconds the server holds the connection and the five that PollUntil
    // allows, so the request's own time-out must end it.
    request->timeout = 0.3;
    request->Send(client);
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_FALSE(request->error().empty());
    EXPECT_TRUE(request->downloadedBytes().empty());
}

TEST_F(HttpRequestTest, ReplyThatNeverEndsStopsAtTheCap) {
    auto request = platform::HttpRequest::Get(server.BaseUrl() + "endless");
    // The cap is 1 MiB against a reply that can run to 256 MiB. That reply carries no length, so
    // the excess shows only by counting what arrives.
    request->maxResponseBytes = 1u << 20;
    // Longer than the five seconds of PollUntil, so the test passes only if the cap ends the
    // request before its time-out.
    request->timeout = 10;
    request->Send(client);
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("larger than"), std::string::npos) << request->error();
    // What arrived before the cap was hit is dropped, not handed out as a short reply.
    EXPECT_TRUE(request->downloadedBytes().empty());
}

TEST_F(HttpRequestTest, ReplyAnnouncedOverTheCapIsRefusedAtOnce) {
    auto request = platform::HttpRequest::Get(server.BaseUrl() + "huge");
    request->timeout = 10;
    // The server announces 4000000000 bytes and sends none of them, so the refusal must come from
    // the header. No cap is set here, so the default one has to be lower than that.
    request->Send(client);
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("larger than"), std::string::npos) << request->error();
}

TEST_F(HttpRequestTest, NoServerIsANetworkError) {
    int closedPort = 0;
    {
        // Opened and destroyed at once to learn a port number on which this server no longer
        // listens.
        TestHttpServer gone(Route);
        closedPort = gone.port();
    }
    auto request = platform::HttpRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    request->timeout = 5;
    request->Send(client);
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->error().empty());
}

TEST_F(HttpRequestTest, OnlyHttpUrlsAreFetched) {
    auto request = platform::HttpRequest::Get("file:///etc/hostname");
    request->Send(client);
    // A refused URL still ends as a finished request, so a caller that waits for isDone is not
    // left waiting.
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_TRUE(request->downloadedBytes().empty());
}

TEST_F(HttpRequestTest, RequestNobodyHoldsStillCompletes) {
    {
        // The test's handle goes at the end of this block, so the client has to keep the request
        // alive until it completes.
        auto request = platform::HttpRequest::Post(server.BaseUrl() + "echo", {'f'});
        request->Send(client);
    }
    EXPECT_EQ(client.InFlight(), 1u);
    ASSERT_TRUE(PollUntil([&] { return client.InFlight() == 0; }));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "f");
}

TEST_F(HttpRequestTest, DisposeAbortsARequestInFlight) {
    auto request = platform::HttpRequest::Post(server.BaseUrl() + "hang", {'x'});
    request->Send(client);
    // Waits until the server has recorded the request, so that Dispose meets one that has really
    // gone out.
    ASSERT_TRUE(PollUntil([&] { return server.RequestCount() == 1; }));
    request->Dispose();
    // There is no Wait in between: the abort must take effect within Dispose itself.
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    // Sending a disposed request does nothing.
    request->Send(client);
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpRequestTest, ClientGoingAwayAbortsItsRequests) {
    auto request = platform::HttpRequest::Post(server.BaseUrl() + "hang", {'x'});
    {
        // The client ends at the close of the block while the test still holds the request, whose
        // state must stay readable afterwards.
        platform::HttpClient shortLived;
        request->Send(shortLived);
        shortLived.Wait(20);
    }
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
}

}  // namespace
