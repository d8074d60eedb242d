// The dispatcher: which back-ends a mask reaches, what each back-end sends, the app-events queue,
// and the per-frame, pause and quit forwarding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/AdjustMgr.h"
#include "analytics/FacebookAnalyticsMgr.h"
#include "analytics/ICMgr.h"
#include "tests/analytics/AnalyticsFixture.h"

using InformationCollection::CurrencyEnum;
using InformationCollection::ICMgr;
using InformationCollection::IcSdkEnum;

namespace {

using ICMgrTest = AnalyticsTest;

// Each case sends one key event and counts what arrives at each client. Zero holds no bit at all
// yet reaches both, so All cannot be decided by the bit test alone. The other masks follow their
// bits: 6 is 2 + 4, which holds Facebook's 4 but not Adjust's 64, and 4095 without 4 and 64 is
// 4027, which holds neither.
TEST_F(ICMgrTest, MaskSelectsTheBackEndsWhoseBitsItHolds) {
    struct Case {
        int mask;
        bool facebook, adjust;
    } cases[] = {
        {0, true, true},        // All
        {6, true, false},       // AppsFlyer | FacebookAnalytics
        {1, false, false},      // Kivu: no back-end here
        {64, false, true},      // Adjust
        {4 | 64, true, true},
        {4095 & ~4 & ~64, false, false},  // every other service
    };
    ICMgr* mgr = MakeWithBoth();
    // Without this frame the Facebook back-end would still be queueing, and the first case would
    // count no LogAppEvent.
    engine.Step();  // the app-events client finishes initialising
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The recorders add up requests across cases, so both are emptied to make each expected
        // count exactly 0 or 1.
        facebook.recorder().Clear();
        adjust.recorder().Clear();
        // A combination such as 4 | 64 = 68 is passed as one enum value, hence the cast from int.
        mgr->SendEvent("key", static_cast<IcSdkEnum>(c.mask));
        EXPECT_EQ(Facebook("LogAppEvent").size(), c.facebook ? 1u : 0u);
        EXPECT_EQ(Adjust("TrackEvent").size(), c.adjust ? 1u : 0u);
    }
}

// A send with a key alone must arrive under the same name at both clients and carry nothing else.
TEST_F(ICMgrTest, KeyEventGoesToBothAsAPlainEvent) {
    ICMgr* mgr = MakeWithBoth();
    engine.Step();
    mgr->SendEvent("event_start_level0", IcSdkEnum::All);
    auto fb = Facebook("LogAppEvent");
    ASSERT_EQ(fb.size(), 1u);
    EXPECT_EQ(fb[0].name, "event_start_level0");
    // An absent amount is not the same as an amount of 0, so the test asks whether there is a
    // value at all.
    EXPECT_FALSE(fb[0].amount.has_value());
    EXPECT_TRUE(fb[0].parameters.empty());
    auto adj = Adjust("TrackEvent");
    ASSERT_EQ(adj.size(), 1u);
    EXPECT_EQ(adj[0].name, "event_start_level0");
    EXPECT_FALSE(adj[0].amount.has_value());
}

TEST_F(ICMgrTest, DictEventReachesFacebookWithEveryPairAndAdjustNotAtAll) {
    ICMgr* mgr = MakeWithBoth();
    engine.Step();
    // Setting up may already have left requests with Adjust, so the test compares the count before
    // and after instead of expecting zero. It counts requests of every kind, so a dictionary sent
    // in some other form than TrackEvent would fail too.
    const size_t adjustBefore = adjust.recorder().Requests().size();
    mgr->SendEvent("GameOver", {{"score", "9999"}, {"seconds", "56"}, {"map", "3"}}, IcSdkEnum::All);
    auto fb = Facebook("LogAppEvent");
    ASSERT_EQ(fb.size(), 1u);
    EXPECT_EQ(fb[0].name, "GameOver");
    EXPECT_FALSE(fb[0].amount.has_value());
    // Comparing whole maps catches a missing, changed or extra pair, while the order in which the
    // pairs were given does not matter.
    EXPECT_EQ(fb[0].parameters, (std::map<std::string, std::string>{{"score", "9999"}, {"seconds", "56"}, {"map", "3"}}));
    EXPECT_EQ(adjust.recorder().Requests().size(), adjustBefore);
}

// The key does double duty at Facebook: it is the event's name and also the name of its single
// parameter, so ("mode", "Tattoo") becomes event "mode" with mode=Tattoo.
TEST_F(ICMgrTest, KeyValueEventIsOneParameterAtFacebookAndIgnoredByAdjust) {
    ICMgr* mgr = MakeWithBoth();
    engine.Step();
    mgr->SendEvent("mode", "Tattoo", IcSdkEnum::All);
    auto fb = Facebook("LogAppEvent");
    ASSERT_EQ(fb.size(), 1u);
    EXPECT_EQ(fb[0].name, "mode");
    EXPECT_EQ(fb[0].parameters, (std::map<std::string, std::string>{{"mode", "Tattoo"}}));
    EXPECT_TRUE(Adjust("TrackEvent").empty());
}

// The two clients carry the bought item differently. Facebook gets a purchase with the item as a
// parameter, Adjust gets an event named after the item. Amount and currency code must be the same
// at both.
TEST_F(ICMgrTest, BuyEventIsAPurchaseAtFacebookAndARevenueEventAtAdjust) {
    struct Case {
        CurrencyEnum currency;
        const char* code;
    } cases[] = {{CurrencyEnum::USD, "USD"}, {CurrencyEnum::CNY, "CNY"}, {CurrencyEnum::EUR, "EUR"}};
    ICMgr* mgr = MakeWithBoth();
    engine.Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        facebook.recorder().Clear();
        adjust.recorder().Clear();
        // 30000 is exact as a float, so it still compares equal after widening to double; a price
        // like 0.99f would not equal 0.99.
        mgr->BuyEvent("gem_pack", 30000.0f, IcSdkEnum::All, c.currency);
        auto fb = Facebook("LogPurchase");
        ASSERT_EQ(fb.size(), 1u);
        // The amount is optional, and an empty optional never equals a number, so this line also
        // fails when no amount was sent.
        EXPECT_EQ(fb[0].amount, 30000.0);
        EXPECT_EQ(fb[0].currency, c.code);
        EXPECT_EQ(fb[0].parameters, (std::map<std::string, std::string>{{"mygame_packagename", "gem_pack"}}));
        auto adj = Adjust("TrackEvent");
        ASSERT_EQ(adj.size(), 1u);
        EXPECT_EQ(adj[0].name, "gem_pack");
        EXPECT_EQ(adj[0].amount, 30000.0);
        EXPECT_EQ(adj[0].currency, c.code);
    }
}

// Follows the Facebook queue through its whole life: two sends wait, initialisation leaves them
// waiting, the third send pushes them out ahead of itself, and the fourth finds an empty queue and
// goes straight through.
TEST_F(ICMgrTest, SendsBeforeInitialisationWaitAndGoOutInOrderWithTheNextSend) {
    ICMgr* mgr = MakeWithBoth();
    // Back-ends stand in the order of their configuration file names, which puts Facebook last.
    // Should that order change, the cast gives null and the assertion below stops the test before
    // the pointer is used.
    auto* fbBackEnd = dynamic_cast<IC::Analytics::FacebookAnalyticsMgr*>(mgr->ICBases.back().get());
    ASSERT_NE(fbBackEnd, nullptr);
    mgr->SendEvent("first", IcSdkEnum::All);
    std::map<std::string, std::string> dict{{"n", "1"}};
    mgr->SendEvent("second", dict, IcSdkEnum::All);
    // The caller's map changes while the event is still waiting. The queue must hold its own copy,
    // or the late send would carry this text instead of "1".
    dict["n"] = "changed after the call";
    EXPECT_TRUE(Facebook("LogAppEvent").empty());
    // Each send made before initialisation adds one entry, whatever its form: here one key event
    // and one dictionary event.
    EXPECT_EQ(fbBackEnd->delayActions.size(), 2u);
    // The single event is "first"; "second" is a dictionary event, which Adjust ignores.
    EXPECT_EQ(Adjust("TrackEvent").size(), 1u);  // the attribution client does not wait

    engine.Step();  // initialisation completes and activates the app ...
    EXPECT_TRUE(facebook.recorder().IsInitialized());
    EXPECT_EQ(Facebook("ActivateApp").size(), 1u);
    EXPECT_TRUE(Facebook("LogAppEvent").empty());  // ... but does not flush the queue

    mgr->SendEvent("third", IcSdkEnum::All);
    auto fb = Facebook("LogAppEvent");
    // Nothing has been cleared since the start, so the three are the two waiting events and the
    // new one.
    ASSERT_EQ(fb.size(), 3u);
    EXPECT_EQ(fb[0].name, "first");
    EXPECT_EQ(fb[1].name, "second");
    EXPECT_EQ(fb[1].parameters.at("n"), "1");  // the map as it was at the call
    EXPECT_EQ(fb[2].name, "third");
    // An entry left behind would go out again with the next send, and the total of 4 below would
    // be higher.
    EXPECT_TRUE(fbBackEnd->delayActions.empty());

    mgr->SendEvent("fourth", IcSdkEnum::FacebookAnalytics);
    EXPECT_EQ(Facebook("LogAppEvent").size(), 4u);  // once initialised, each send goes at once
}

TEST_F(ICMgrTest, ResumeActivatesTheAppAgainAndPauseDoesNothing) {
    MakeWithBoth();
    engine.Step();
    // This first activation comes from initialisation, not from a resume, so the resume below must
    // bring the total to 2.
    ASSERT_EQ(Facebook("ActivateApp").size(), 1u);
    const size_t adjustBefore = adjust.recorder().Requests().size();
    engine.SetPaused(true);
    EXPECT_EQ(Facebook("ActivateApp").size(), 1u);
    engine.SetPaused(false);
    EXPECT_EQ(Facebook("ActivateApp").size(), 2u);
    EXPECT_EQ(Facebook("Init").size(), 1u);  // already initialised: no second initialisation
    EXPECT_EQ(adjust.recorder().Requests().size(), adjustBefore);
}

// A back-end that writes down the lifecycle calls it gets.
class ProbeBackEnd : public InformationCollection::ICMgrBase {
public:
    // The list is shared because the test reads it after the engine has been destroyed; neither
    // side has to outlive the other.
    explicit ProbeBackEnd(std::shared_ptr<std::vector<std::string>> calls) : m_Calls(std::move(calls)) {}
    // Gives the probe a bit that masks can name, so the dispatcher's choice applies to it as to a
    // real back-end.
    IcSdkEnum GetIcSdkEnum() const override { return IcSdkEnum::Umeng; }
    void Init(const InformationCollection::ICConfigBase&) override {}
    // The prefix keeps events apart from lifecycle calls in the one list, where their relative
    // order can be checked.
    void SendEvent(const std::string& key) override { m_Calls->push_back("key " + key); }
    void SendEvent(const std::string&, const std::string&) override {}
    void SendEvent(const std::string&, const std::map<std::string, std::string>&) override {}
    void OnUpdate() override { m_Calls->push_back("update"); }
    void Close() override { m_Calls->push_back("close"); }
    void OnPauseChanged(bool paused) override { m_Calls->push_back(paused ? "pause" : "resume"); }

private:
    std::shared_ptr<std::vector<std::string>> m_Calls;
};

// Uses its own engine in an inner scope instead of the fixture's, because "close" is recorded only
// when the engine shuts down, and that has to happen before the list is compared.
TEST(ICMgrLifecycle, EveryFrameUpdatesPauseAndQuitReachEachBackEndInOrder) {
    auto calls = std::make_shared<std::vector<std::string>>();
    {
        platform::Engine engine;
        platform::GameObject* object = platform::GameObject::Create("ICMgr");
        ICMgr* mgr = object->AddComponent<ICMgr>();
        // Added by hand, with no configuration file, and before the first frame, so that both
        // frames reach it.
        mgr->ICBases.push_back(std::make_unique<ProbeBackEnd>(calls));
        engine.RunFrames(2);
        engine.SetPaused(true);
        engine.SetPaused(false);
        mgr->SendEvent("k", IcSdkEnum::Umeng);
        // The mask names another service, so "key skipped" must be missing from the list.
        mgr->SendEvent("skipped", IcSdkEnum::Adjust);
    }  // the engine shuts down: application quit
    EXPECT_EQ(*calls, (std::vector<std::string>{"update", "update", "pause", "resume", "key k", "close"}));
}

TEST_F(ICMgrTest, CreatMakesOneSurvivingInstanceAndEveryCallIsRecorded) {
    ICMgr* mgr = MakeWithBoth();
    // A second call has to return the existing instance and not build another with its own
    // back-ends.
    EXPECT_EQ(ICMgr::Creat(), mgr);
    EXPECT_EQ(ICMgr::_ins.Get(), mgr);
    EXPECT_EQ(engine.Find("ICMgr"), &mgr->gameObject());
    ASSERT_EQ(mgr->ICBases.size(), 2u);  // by file name: AdjustConfig, FacebookAnalyticsConfig
    EXPECT_EQ(mgr->ICBases[0]->GetIcSdkEnum(), IcSdkEnum::Adjust);
    EXPECT_EQ(mgr->ICBases[1]->GetIcSdkEnum(), IcSdkEnum::FacebookAnalytics);

    std::vector<std::string> observed;
    // The observer is set on the class, not on the instance, and it refers to the local list. It
    // is therefore taken away again before that list goes out of scope.
    ICMgr::SetObserver([&](const ICMgr::Dispatched& d) { observed.push_back(d.call.commodityName); });
    mgr->BuyEvent("gems", 1.0f, IcSdkEnum::Kivu, CurrencyEnum::EUR);  // reaches no back-end, still recorded
    ICMgr::SetObserver(nullptr);
    // The mask matched neither back-end, so the entry shows that recording does not depend on
    // delivery.
    ASSERT_EQ(mgr->Sent().size(), 1u);
    EXPECT_EQ(mgr->Sent()[0].kind, ICMgr::FunctionStructEnum::BuyEvent);
    EXPECT_EQ(mgr->Sent()[0].call.currencyEnum, CurrencyEnum::EUR);
    EXPECT_EQ(observed, (std::vector<std::string>{"gems"}));
}

// Sends five calls more than the record holds, with their numbers as keys. The oldest five, "0" to
// "4", must drop out, which leaves "5" at the front.
TEST_F(ICMgrTest, TheCallRecordKeepsOnlyTheNewestCalls) {
    ICMgr* mgr = MakeWithBoth();
    for (size_t i = 0; i < ICMgr::kSentCapacity + 5; ++i) mgr->SendEvent(std::to_string(i), IcSdkEnum::Kivu);
    ASSERT_EQ(mgr->Sent().size(), ICMgr::kSentCapacity);
    EXPECT_EQ(mgr->Sent().front().call.key, "5");
}

TEST_F(ICMgrTest, WithNoEnabledConfigurationEveryCallDoesNothing) {
    // Written before Creat, which has to find the file there and leave the disabled service out.
    WriteConfig("FacebookAnalyticsConfig.json", R"({"kind": "IC.Analytics.FacebookAnalyticsConfig", "isEnabled": false})");
    ICMgr* mgr = ICMgr::Creat();
    EXPECT_TRUE(mgr->ICBases.empty());
    mgr->SendEvent("a", IcSdkEnum::All);
    mgr->BuyEvent("b", 2.0f, IcSdkEnum::All, CurrencyEnum::USD);
    engine.RunFrames(2);
    // Looks at requests of every kind, so even an initialisation of a disabled back-end would fail
    // the test.
    EXPECT_TRUE(facebook.recorder().Requests().empty());
    EXPECT_TRUE(adjust.recorder().Requests().empty());
}

}  // namespace
