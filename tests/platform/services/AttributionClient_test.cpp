// The recording attribution client and the token mask.
#include <gtest/gtest.h>

#include "platform/services/RecordingAttributionClient.h"

using platform::AttributionEvent;
using platform::MaskToken;
using platform::RecordingAttributionClient;

// Checks how an app token is masked and what the recording attribution client keeps of the calls
// made on it. Start stores the full token for startedToken() but puts the masked form in the
// request; TrackEvent adds a request whether or not Start came first. The client is built
// directly, without an engine, and the requests are read back by index in call order.
TEST(MaskToken, ShowsAtMostTheLastFourCharacters) {
    struct Case {
        std::string token, masked;
    } cases[] = {
        {"", ""},
        {"abc", "***"},
        {"abcdefgh", "********"},
        {"abcdefghi", "*****fghi"},
        {"placeholder-app-token", "*****************oken"},
    };
    // The mask keeps the length. Eight characters are still hidden completely; from nine on the
    // last four show, so "abcdefghi" gives five stars and "fghi".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(MaskToken(c.token), c.masked);
    }
}

TEST(RecordingAttributionClient, StartRecordsTheMaskedTokenAndOptionsButKeepsTheFullToken) {
    RecordingAttributionClient client;
    EXPECT_FALSE(client.IsStarted());
    client.Start({"0123456789abcdef", platform::AttributionLogLevel::Warn, platform::AttributionEnvironment::Production});
    EXPECT_TRUE(client.IsStarted());
    EXPECT_EQ(client.startedToken(), "0123456789abcdef");
    ASSERT_EQ(client.Requests().size(), 1u);
    const auto& start = client.Requests()[0];
    EXPECT_EQ(start.call, "Start");
    // Sixteen characters give twelve stars and the last four.
    EXPECT_EQ(start.name, "************cdef");
    EXPECT_EQ(start.parameters.at("logLevel"), "Warn");
    EXPECT_EQ(start.parameters.at("environment"), "Production");
    // The trace line is built from the recorded request, so the unmasked token must not reach it
    // by way of any field.
    EXPECT_EQ(platform::ServiceTraceLine(start).find("0123456789"), std::string::npos);
}

TEST(RecordingAttributionClient, TracksEventsWithAndWithoutRevenue) {
    RecordingAttributionClient client;
    client.TrackEvent(AttributionEvent("early"));
    client.Start({"0123456789abcdef"});
    client.TrackEvent(AttributionEvent("event_start_level0"));
    AttributionEvent buy("gems");
    buy.SetRevenue(30000.0, "USD");
    client.TrackEvent(buy);

    const auto& r = client.Requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].parameters.at("started"), "false");  // before Start: kept, and marked
    EXPECT_EQ(r[2].name, "event_start_level0");
    EXPECT_FALSE(r[2].amount.has_value());
    // The "started" marker is added to early events only; after Start a plain event has no
    // parameters.
    EXPECT_TRUE(r[2].parameters.empty());
    EXPECT_EQ(r[3].name, "gems");
    EXPECT_EQ(r[3].amount, 30000.0);
    EXPECT_EQ(r[3].currency, "USD");
}

TEST(AttributionNames, LevelsAndEnvironmentsByValue) {
    EXPECT_STREQ(platform::AttributionLogLevelName(platform::AttributionLogLevel::Verbose), "Verbose");
    EXPECT_STREQ(platform::AttributionLogLevelName(platform::AttributionLogLevel::Suppress), "Suppress");
    // A value outside the named levels gets a fallback text, so the lookup must not index a table
    // unchecked.
    EXPECT_STREQ(platform::AttributionLogLevelName(static_cast<platform::AttributionLogLevel>(9)), "Unknown");
    EXPECT_STREQ(platform::AttributionEnvironmentName(platform::AttributionEnvironment::Sandbox), "Sandbox");
}
