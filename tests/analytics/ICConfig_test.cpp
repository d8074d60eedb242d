// Configuration assets: reading each kind from its JSON, the fallbacks for bad content, the
// back-ends Init makes from a folder, and the shipped configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analytics/AdjustConfig.h"
#include "analytics/AdjustMgr.h"
#include "analytics/FacebookAnalyticsConfig.h"
#include "analytics/ICConfigBase.h"
#include "analytics/ICMgrFactory.h"
#include "platform/log/Log.h"
#include "tests/analytics/AnalyticsFixture.h"

using InformationCollection::ICMgr;
using InformationCollection::IcSdkEnum;
using InformationCollection::ParseICConfig;
using platform::AttributionEnvironment;
using platform::AttributionLogLevel;

namespace {

// Collects warnings while it lives.
class LogCapture {
public:
    // The hook holds its own share of the list rather than a pointer to this object, so it never
    // depends on where the LogCapture lives.
    LogCapture() : m_Messages(std::make_shared<std::vector<std::string>>()) {
        auto messages = m_Messages;
        m_Id = platform::Log::AddHook(
            [messages](const std::string& message, const std::string&, platform::LogLevel) { messages->push_back(message); });
    }
    // Unhooking here keeps messages from later tests or loop rounds out of this list.
    ~LogCapture() { platform::Log::RemoveHook(m_Id); }
    const std::vector<std::string>& messages() const { return *m_Messages; }
    // Matches a part of a message, so tests can check for a file or field name without fixing the
    // whole wording.
    bool Any(const std::string& part) const {
        for (const auto& m : *m_Messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

private:
    std::shared_ptr<std::vector<std::string>> m_Messages;
    int m_Id;
};

// Builds the asset in memory, so parsing is tested without a content folder. The name ends up as
// the configuration's name, and the file is what warnings mention.
std::shared_ptr<InformationCollection::ICConfigBase> Parse(const std::string& text, const std::string& file = "X.json") {
    platform::TextAsset asset;
    asset.name = "X";
    asset.file = file;
    asset.text = text;
    return ParseICConfig(asset);
}

TEST(ICConfig, EachKindNamesItsBackEnd) {
    auto fb = Parse(R"({"kind": "IC.Analytics.FacebookAnalyticsConfig", "isEnabled": true})");
    // Checks the concrete type and, because a dynamic_cast of null is null, also that parsing
    // worked before fb is used below.
    ASSERT_NE(dynamic_cast<IC::Analytics::FacebookAnalyticsConfig*>(fb.get()), nullptr);
    EXPECT_TRUE(fb->isEnabled);
    EXPECT_EQ(fb->name, "X");
    EXPECT_EQ(fb->IcMgrPath(), "IC.Analytics.FacebookAnalyticsMgr");
    auto adjust = Parse(R"({"kind": "IC.Adjust.AdjustConfig", "isEnabled": true, "appToken": "t0123456789"})");
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->IcMgrPath(), "IC.Adjust.AdjustMgr");
    // Passes each path on to the factory, so a path that a configuration returns but CreateICMgr
    // doesn't know fails here.
    for (const auto& config : {fb, adjust}) {
        SCOPED_TRACE(config->IcMgrPath());
        auto made = InformationCollection::CreateICMgr(config->IcMgrPath());
        ASSERT_NE(made, nullptr);
    }
    EXPECT_EQ(InformationCollection::CreateICMgr("IC.Other.SomeMgr"), nullptr);
}

TEST(ICConfig, AdjustFieldsByNumberOrName) {
    struct Case {
        // Both texts go into the JSON as they stand: a bare 7 becomes a number, while names carry
        // their own escaped quotes to become strings.
        const char* level;
        const char* environment;
        AttributionLogLevel wantLevel;
        AttributionEnvironment wantEnvironment;
    } cases[] = {
        {"1", "0", AttributionLogLevel::Verbose, AttributionEnvironment::Sandbox},
        {"7", "1", AttributionLogLevel::Suppress, AttributionEnvironment::Production},
        {"\"Warn\"", "\"Production\"", AttributionLogLevel::Warn, AttributionEnvironment::Production},
        {"0", "2", AttributionLogLevel::Info, AttributionEnvironment::Sandbox},                // out of range: defaults
        {"\"Loud\"", "\"Staging\"", AttributionLogLevel::Info, AttributionEnvironment::Sandbox},  // unknown names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.environment);
        // A failed parse gives null, which the cast passes on, so the assertion below catches it
        // together with a wrong type.
        auto config = std::dynamic_pointer_cast<IC::Adjust::AdjustConfig>(
            Parse(std::string(R"({"kind": "IC.Adjust.AdjustConfig", "isEnabled": true, "appToken": "abcdefghijkl",)") +
                  "\"adjustLogLevel\": " + c.level + ", \"adjustEnvironment\": " + c.environment + "}"));
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->appToken, "abcdefghijkl");
        EXPECT_EQ(config->adjustLogLevel, c.wantLevel);
        EXPECT_EQ(config->adjustEnvironment, c.wantEnvironment);
    }
}

TEST(ICConfig, BadContentWarnsNamingTheFileAndField) {
    struct Case {
        // The first three rows can't be matched to a kind and give no configuration. The last
        // three name a known kind but have a bad or missing field, so a configuration is made and
        // left disabled, even where isEnabled is true and only the token is wrong.
        const char* text;
        bool made;
        bool enabled;
        const char* field;
    } cases[] = {
        {"not json", false, false, "not a JSON object"},
        {R"({"isEnabled": true})", false, false, "\"kind\""},
        {R"({"kind": "IC.Other.Config", "isEnabled": true})", false, false, "IC.Other.Config"},
        {R"({"kind": "IC.Analytics.FacebookAnalyticsConfig", "isEnabled": "yes"})", true, false, "\"isEnabled\""},
        {R"({"kind": "IC.Adjust.AdjustConfig", "isEnabled": true})", true, false, "\"appToken\""},
        {R"({"kind": "IC.Adjust.AdjustConfig", "isEnabled": true, "appToken": ""})", true, false, "\"appToken\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each row, so a warning from an earlier row can't satisfy the checks of
        // this one.
        LogCapture log;
        auto config = Parse(c.text, "content/InformationCollection/Bad.json");
        EXPECT_EQ(config != nullptr, c.made);
        // Where no configuration is expected there is nothing to look at; a wrong null has already
        // failed the check above.
        if (config) {
            EXPECT_EQ(config->isEnabled, c.enabled);
        }
        EXPECT_TRUE(log.Any("content/InformationCollection/Bad.json"));
        EXPECT_TRUE(log.Any(c.field));
    }
}

using ICMgrInitTest = AnalyticsTest;

// The letters at the front of the file names fix the expected order. Of the four files, B is
// switched off and C has an unknown kind, so A and D remain as entries 0 and 1.
TEST_F(ICMgrInitTest, OnlyEnabledKnownConfigurationsMakeBackEndsInFileOrder) {
    WriteConfig("A_Facebook.json", kFacebook);
    WriteConfig("B_Disabled.json", R"({"kind": "IC.Adjust.AdjustConfig", "isEnabled": false, "appToken": "x0123456789"})");
    WriteConfig("C_Unknown.json", R"({"kind": "IC.Nowhere.Config", "isEnabled": true})");
    WriteConfig("D_Adjust.json", kAdjust);
    LogCapture log;
    ICMgr* mgr = ICMgr::Creat();
    // Stops the test on a wrong count, since the next lines index the list.
    ASSERT_EQ(mgr->ICBases.size(), 2u);
    EXPECT_EQ(mgr->ICBases[0]->GetIcSdkEnum(), IcSdkEnum::FacebookAnalytics);
    EXPECT_EQ(mgr->ICBases[1]->GetIcSdkEnum(), IcSdkEnum::Adjust);
    EXPECT_TRUE(log.Any("C_Unknown.json"));

    // Each back-end was given its configuration at once.
    EXPECT_EQ(Facebook("Init").size(), 1u);
    auto start = Adjust("Start");
    ASSERT_EQ(start.size(), 1u);
    // The recorder keeps the real token apart from the request, whose name holds only the masked
    // form.
    EXPECT_EQ(adjust.recorder().startedToken(), "token-0123456789");
    EXPECT_EQ(start[0].name, platform::MaskToken("token-0123456789"));
    EXPECT_EQ(start[0].parameters.at("logLevel"), "Debug");
    EXPECT_EQ(start[0].parameters.at("environment"), "Production");

    // Init again rebuilds the list rather than adding to it.
    mgr->Init();
    // The same four files are read again, so a list that was added to would now hold 4 entries.
    EXPECT_EQ(mgr->ICBases.size(), 2u);
}

// Init takes any configuration, so the back-end has to check the type itself; a mismatch must give
// a warning and no start.
TEST_F(ICMgrInitTest, AnAdjustBackEndGivenAnotherConfigurationStaysUnstarted) {
    IC::Adjust::AdjustMgr backEnd;
    IC::Analytics::FacebookAnalyticsConfig other;
    LogCapture log;
    backEnd.Init(other);
    EXPECT_FALSE(adjust.recorder().IsStarted());
    EXPECT_TRUE(log.Any("not an AdjustConfig"));
}

TEST_F(ICMgrInitTest, ShippedConfigurationEnablesBothServicesAndNeverLogsTheToken) {
    const char* content = std::getenv("SALON_TEST_CONTENT");
    // Replaces the temporary folder from SetUp with the real content: the one named by the
    // environment variable, else the one in the source tree.
    platform::Resources::SetContentRoot(content ? content : SALON_SOURCE_DIR "/content");
    std::vector<platform::ServiceRequest> traced;
    // The observer writes to a local list by reference, so it must be removed before this function
    // returns.
    platform::ServiceRequestLog::SetObserver([&](const platform::ServiceRequest& r) { traced.push_back(r); });
    LogCapture log;
    ICMgr* mgr = ICMgr::Creat();
    // Creat only starts the app-events client initialising, so a frame is run before events are
    // sent.
    engine.Step();
    mgr->SendEvent("event_start_level0", IcSdkEnum::All);
    mgr->SendEvent("event_End_level0", IcSdkEnum::All);
    // Comes before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the observer pointing at a dead list.
    platform::ServiceRequestLog::SetObserver(nullptr);

    ASSERT_EQ(mgr->ICBases.size(), 2u);
    const std::string token = adjust.recorder().startedToken();
    // An empty string is found in every text, so the searches below need a real token to mean
    // anything.
    ASSERT_FALSE(token.empty());
    // Covers both ways out: messages written to the log, and the trace line made from each service
    // request.
    for (const auto& m : log.messages()) EXPECT_EQ(m.find(token), std::string::npos) << m;
    for (const auto& r : traced) EXPECT_EQ(platform::ServiceTraceLine(r).find(token), std::string::npos);
    auto fb = Facebook("LogAppEvent");
    // All sends each event to both back-ends, so each recorder holds the two events in the order
    // they were sent, with the names' upper and lower case kept.
    ASSERT_EQ(fb.size(), 2u);
    EXPECT_EQ(fb[0].name, "event_start_level0");
    EXPECT_EQ(fb[1].name, "event_End_level0");
    auto adj = Adjust("TrackEvent");
    ASSERT_EQ(adj.size(), 2u);
    EXPECT_EQ(adj[1].name, "event_End_level0");
}

}  // namespace
