// The recording app-events client: initialisation on a later frame and what each request records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/RecordingAppEventsClient.h"

using platform::AppEvents;
using platform::Engine;
using platform::RecordingAppEventsClient;

TEST(RecordingAppEventsClient, InitCompletesOnALaterFrameThenRunsTheCallback) {
    Engine engine;
    RecordingAppEventsClient::Scope scope;
    auto& client = scope.recorder();
    int done = 0;
    client.Init([&] {
        EXPECT_TRUE(client.IsInitialized());  // the callback sees the finished state
        ++done;
    });
    // Checked before any frame is stepped, so an Init that finished inside its own call would fail
    // here.
    EXPECT_FALSE(client.IsInitialized());
    EXPECT_EQ(done, 0);
    engine.Step();
    EXPECT_TRUE(client.IsInitialized());
    EXPECT_EQ(done, 1);
    // Three further frames show that the callback is not run again once it has been delivered.
    engine.RunFrames(3);
    EXPECT_EQ(done, 1);
}

TEST(RecordingAppEventsClient, ANegativeDelayWaitsForCompleteInit) {
    Engine engine;
    RecordingAppEventsClient::Scope scope;
    auto& client = scope.recorder();
    // With -1 no number of frames finishes the initialisation; CompleteInit() does it inside the
    // call, callback included, with no further Step.
    client.SetInitDelayFrames(-1);
    int done = 0;
    client.Init([&] { ++done; });
    engine.RunFrames(5);
    EXPECT_FALSE(client.IsInitialized());
    client.CompleteInit();
    EXPECT_TRUE(client.IsInitialized());
    EXPECT_EQ(done, 1);
}

TEST(RecordingAppEventsClient, RecordsEventsAndPurchasesInOrderWithTheirParameters) {
    Engine engine;
    RecordingAppEventsClient::Scope scope;
    auto& client = scope.recorder();
    client.ActivateApp();
    // No amount is given here, and the mixed parameter types are recorded as text: 3 becomes "3",
    // 0.5f becomes "0.5" and true becomes "true".
    client.LogAppEvent("GameOver", std::nullopt,
                       {{"score", std::string("9999")}, {"lives", 3}, {"ratio", 0.5f}, {"won", true}});
    client.LogAppEvent("Coins", 12.5f, {});
    client.LogPurchase(30000.0f, "USD", {{"mygame_packagename", std::string("gems")}});

    const auto& r = client.Requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].call, "ActivateApp");
    EXPECT_EQ(r[1].call, "LogAppEvent");
    EXPECT_EQ(r[1].name, "GameOver");
    EXPECT_FALSE(r[1].amount.has_value());
    EXPECT_EQ(r[1].parameters, (std::map<std::string, std::string>{
                                   {"score", "9999"}, {"lives", "3"}, {"ratio", "0.5"}, {"won", "true"}}));
    EXPECT_EQ(r[2].amount, 12.5);
    EXPECT_EQ(r[3].call, "LogPurchase");
    EXPECT_EQ(r[3].amount, 30000.0);
    EXPECT_EQ(r[3].currency, "USD");
    EXPECT_EQ(r[3].parameters.at("mygame_packagename"), "gems");
    for (const auto& request : r) EXPECT_EQ(request.service, "app-events");
}

TEST(RecordingAppEventsClient, ScopePutsThePreviousClientBack) {
    auto before = AppEvents::Client();
    {
        RecordingAppEventsClient::Scope scope;
        EXPECT_EQ(AppEvents::Client().get(), &scope.recorder());
    }
    EXPECT_EQ(AppEvents::Client(), before);
}

TEST(ServiceRequestLog, KeepsTheNewestRequestsAndTellsTheObserver) {
    // Room for two requests: adding a, b, c pushes out a, so the front is b. The observer is told
    // on each Add and therefore sees all three names.
    platform::ServiceRequestLog log(2);
    std::vector<std::string> seen;
    platform::ServiceRequestLog::SetObserver([&](const platform::ServiceRequest& r) { seen.push_back(r.name); });
    for (const char* name : {"a", "b", "c"}) {
        platform::ServiceRequest request;
        request.call = "LogAppEvent";
        request.name = name;
        log.Add(request);
    }
    // The observer is static and its lambda refers to the local vector, so it has to be removed
    // before that vector goes out of scope.
    platform::ServiceRequestLog::SetObserver(nullptr);
    ASSERT_EQ(log.Requests().size(), 2u);
    EXPECT_EQ(log.Requests().front().name, "b");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ServiceTraceLine, IsOneJsonLineWithTheSetFieldsOnly) {
    platform::ServiceRequest r;
    r.service = "app-events";
    r.call = "LogPurchase";
    r.amount = 2.5;
    r.currency = "EUR";
    r.parameters = {{"k", "v"}};
    r.frame = 7;
    // The name was left unset, so its key is missing from the line. Key order is fixed by the
    // writer: frame is assigned last above but printed first.
    EXPECT_EQ(platform::ServiceTraceLine(r),
              R"({"frame":7,"service":"app-events","call":"LogPurchase","amount":2.5,"currency":"EUR","parameters":{"k":"v"}})");
}
