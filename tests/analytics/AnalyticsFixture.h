// A fixture for the dispatcher: an engine, recording service clients, and a content folder of its
// own holding the configuration assets a test writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analytics/ICMgr.h"
#include "platform/core/Engine.h"
#include "platform/resources/Resources.h"
#include "platform/services/RecordingAppEventsClient.h"
#include "platform/services/RecordingAttributionClient.h"

// Gives each test an engine, recorders for both services and an empty content folder named after
// the test. A test writes its configuration files first and calls ICMgr::Creat afterwards, since
// the dispatcher reads them when it is made. It then checks what was sent through Facebook and
// Adjust, which filter the recorders' requests by call name.
class AnalyticsTest : public ::testing::Test {
protected:
    static constexpr const char* kFacebook = R"({"kind": "IC.Analytics.FacebookAnalyticsConfig", "isEnabled": true})";
    // Log level is given by number and environment by name, so both ways of writing a value are
    // used; level 2 is reported as "Debug" when the service starts.
    static constexpr const char* kAdjust =
        R"({"kind": "IC.Adjust.AdjustConfig", "isEnabled": true, "appToken": "token-0123456789",
            "adjustLogLevel": 2, "adjustEnvironment": "Production"})";

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Root = std::filesystem::path(::testing::TempDir()) / (std::string("analytics_") + info->name());
        // A run that was cut short may have left its folder behind, and old files in it would be
        // read as configurations.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "InformationCollection");
        platform::Resources::SetContentRoot(m_Root.string());
    }
    void TearDown() override { std::filesystem::remove_all(m_Root); }

    void WriteConfig(const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything reads it.
        std::ofstream(m_Root / "InformationCollection" / file) << text;
    }
    // Both services configured, the dispatcher made (the app-events client starts initialising).
    InformationCollection::ICMgr* MakeWithBoth() {
        WriteConfig("AdjustConfig.json", kAdjust);
        WriteConfig("FacebookAnalyticsConfig.json", kFacebook);
        return InformationCollection::ICMgr::Creat();
    }
    // The app-events requests of one call kind.
    std::vector<platform::ServiceRequest> Facebook(const std::string& call) { return Of(facebook.recorder().Requests(), call); }
    std::vector<platform::ServiceRequest> Adjust(const std::string& call) { return Of(adjust.recorder().Requests(), call); }

    // Members are destroyed in reverse order, so the recording scopes end before the engine does;
    // keep the engine first.
    platform::Engine engine;
    platform::RecordingAppEventsClient::Scope facebook;
    platform::RecordingAttributionClient::Scope adjust;

private:
    // Returns copies in recorded order, so a result stays valid and unchanged while further
    // requests are recorded.
    static std::vector<platform::ServiceRequest> Of(const std::deque<platform::ServiceRequest>& all, const std::string& call) {
        std::vector<platform::ServiceRequest> out;
        for (const auto& r : all)
            if (r.call == call) out.push_back(r);
        return out;
    }
    std::filesystem::path m_Root;
};
