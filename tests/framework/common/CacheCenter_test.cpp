// CacheCenter (sequential loading, waits, failures, immediate and gradual unloading) and the logic
// blocks that own caches.
#include "framework/common/CacheCenter.h"

#include <gtest/gtest.h>

#include "framework/common/LogicBlockMgr.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/core/Engine.h"
#include "platform/resources/AssetLoader.h"
#include "platform/resources/Resources.h"
#include "tests/logging/LogCapture.h"

namespace {

using namespace TavoBasic::Common;

// An item that records what it was asked to do, in one log shared by the test.
struct Probe : CacheBase {
    // Holds the log by reference, so the log has to outlive the item. The wait is what UnloadWait
    // reports during a gradual unload; 0 asks for no pause.
    Probe(std::string key, std::vector<std::string>& log, int wait = 0) : log(log), wait(wait) { Key = std::move(key); }
    void OnLoad() override { log.push_back("load " + Key); }
    void OnUnload() override { log.push_back("unload " + Key); }
    int UnloadWait() override { return wait; }
    std::vector<std::string>& log;
    int wait;
};

class CacheCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TavoBasic::LogHelper::Init();
        // Each asset's text is its own path, so a test can tell which asset an item really got.
        for (const char* name : {"Cfg/A", "Cfg/B", "Cfg/C"}) {
            auto text = std::make_shared<platform::TextAsset>();
            text->text = name;
            platform::Resources::RegisterAsset(name, text);
        }
        // Both notifications go into one list, which makes their relative order testable. "all" is
        // also the mark UpdatesUntilAll looks for.
        cc.OnCacheDownOver.Add([this](CacheBase& item) { events.push_back("item " + item.Key); });
        cc.OnDownOver.Add([this] { events.push_back("all"); });
    }
    void TearDown() override {
        // The registered assets and the log mask are static and would otherwise carry over into
        // the next test.
        platform::Resources::Reset();
        TavoBasic::XDebug::SetMask(0);
    }

    std::shared_ptr<CacheAsset> Asset(const std::string& key, const std::string& path) {
        return std::make_shared<CacheAsset>(key, path, &loader);
    }
    // Updates until the list has loaded, at most `limit` times; the number of updates it took.
    int UpdatesUntilAll(int limit = 50) {
        for (int i = 1; i <= limit; ++i) {
            cc.OnUpdate();
            // Looks just at the newest event, so an "all" left from an earlier load could stop the
            // loop too early. A test that loads twice has to empty events in between.
            if (!events.empty() && events.back() == "all") return i;
        }
        return -1;
    }

    platform::Engine engine;
    // Items keep a pointer to this loader. It is declared before cc and therefore destroyed after
    // it.
    platform::AssetLoader loader{"salon"};
    CacheCenter cc;
    std::vector<std::string> events;
};

TEST_F(CacheCenterTest, ItemsFinishInListOrderThenTheListOnce) {
    cc.AddReadyCache(Asset("a", "Cfg/A"));
    cc.AddReadyCache(Asset("b", "Cfg/B"));
    cc.AddReadyCache(Asset("c", "Cfg/C"));
    cc.StartDown();
    EXPECT_TRUE(cc.HaveData());
    // Each update finishes one item, and the end of the list is announced in the same update as
    // the last item, so three items take three updates and not four.
    EXPECT_EQ(UpdatesUntilAll(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"item a", "item b", "item c", "all"}));
    cc.OnUpdate();
    EXPECT_EQ(events.size(), 4u);
    ASSERT_NE(cc.Get("b"), nullptr);
    EXPECT_EQ(cc.Get("b")->As<platform::TextAsset>()->text, "Cfg/B");
    EXPECT_EQ(cc.Get("b")->Error, "");
    EXPECT_EQ(cc.Get("zzz"), nullptr);
    EXPECT_EQ(loader.LiveHandles(), 3u);
}

TEST_F(CacheCenterTest, EmptyListIsDoneAtOnce) {
    // No update is run here: with nothing to load, StartDown itself has to announce the end.
    cc.StartDown();
    EXPECT_EQ(events, std::vector<std::string>{"all"});
}

TEST_F(CacheCenterTest, WaitDelaysTheNextItemByItsFrames) {
    // "a" finishes at update 1 and the wait starts at update 2. A wait of 3 takes updates 2, 3 and
    // 4, so "b" finishes at 5. A wait of 0 still uses up one update like any other item, which
    // gives 3, the same as a wait of 1.
    struct Case {
        int frames;
        int updatesForB;
    } cases[] = {{0, 3}, {1, 3}, {3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        CacheCenter center;
        int updates = 0, doneB = -1;
        center.OnCacheDownOver.Add([&](CacheBase& item) {
            if (item.Key == "b") doneB = updates;
        });
        center.AddReadyCache(Asset("a", "Cfg/A"));
        center.AddReadyCache(std::make_shared<CacheWait>("w", c.frames));
        center.AddReadyCache(Asset("b", "Cfg/B"));
        center.StartDown();
        while (doneB < 0 && updates < 20) {
            // Counted before the update runs, so the handler sees the number of the current
            // update, starting from 1. The limit of 20 ends the loop if "b" never finishes.
            ++updates;
            center.OnUpdate();
        }
        // Without the wait "b" would finish at the second update.
        EXPECT_EQ(doneB, c.updatesForB);
        // The loader is shared by the cases, so the assets of this center are unloaded before the
        // next case starts.
        center.Clear();
    }
}

TEST_F(CacheCenterTest, MissingAssetFailsIsLoggedStoredAndTheListGoesOn) {
    LogCapture capture;
    TavoBasic::XDebug::SetMask(0x40000);
    cc.AddReadyCache(Asset("gone", "Cfg/Nothing"));
    cc.AddReadyCache(Asset("a", "Cfg/A"));
    cc.StartDown();
    // A failed item takes up one update and is reported like a loaded one, so a listener has to
    // look at Error to tell them apart.
    EXPECT_EQ(UpdatesUntilAll(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"item gone", "item a", "all"}));
    ASSERT_NE(cc.Get("gone"), nullptr);
    EXPECT_EQ(cc.Get("gone")->Error, "no asset");
    EXPECT_EQ(cc.Get("gone")->asset, nullptr);
    bool logged = false;
    for (const LoggedLine& line : capture.Lines())
        logged |= line.level == platform::LogLevel::Error && line.text == "[sys]no asset:gone";
    EXPECT_TRUE(logged);
}

TEST_F(CacheCenterTest, AssetOfAnotherKindFails) {
    // The path is registered, but as a TextAsset. Asking for a Template must end in the same error
    // as a missing asset and not in an asset of the wrong type.
    cc.AddReadyCache(std::make_shared<CacheAsset>("a", "Cfg/A", &loader, CacheBase::TypeOf<platform::Template>()));
    cc.StartDown();
    UpdatesUntilAll();
    EXPECT_EQ(cc.Get("a")->Error, "no asset");
}

TEST_F(CacheCenterTest, SecondStartOnlyLogs) {
    LogCapture capture;
    TavoBasic::XDebug::SetMask(0x40000);
    cc.AddReadyCache(Asset("a", "Cfg/A"));
    cc.StartDown();
    // Comes before any update, while the first start is still pending. The list must not be loaded
    // or announced twice.
    cc.StartDown();
    EXPECT_EQ(UpdatesUntilAll(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"item a", "all"}));
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "[sys]CacheCenter Have Data");
    EXPECT_EQ(lines[0].level, platform::LogLevel::Info);
}

TEST_F(CacheCenterTest, RepeatedKeyIsLoggedAndReplaces) {
    LogCapture capture;
    TavoBasic::XDebug::SetMask(0x40000);
    cc.AddReadyCache(Asset("a", "Cfg/A"));
    // Same key, different path: the text read back shows that the later item is the one kept under
    // the key.
    cc.AddReadyCache(Asset("a", "Cfg/B"));
    cc.StartDown();
    UpdatesUntilAll();
    EXPECT_EQ(cc.Get("a")->As<platform::TextAsset>()->text, "Cfg/B");
    bool logged = false;
    for (const std::string& text : capture.Texts()) logged |= text == "[sys]CacheCenter Have Data:a";
    EXPECT_TRUE(logged);
}

TEST_F(CacheCenterTest, BackgroundLoadsFinishAfterTheLoaderCompletesThem) {
    auto a = std::make_shared<CacheAssetAsync>("a", "Cfg/A", &loader);
    cc.AddReadyCache(a);
    cc.AddReadyCache(std::make_shared<CacheAssetAsync>("gone", "Cfg/Nothing", &loader));
    cc.StartDown();
    cc.OnUpdate();
    EXPECT_TRUE(events.empty());  // not completed before a frame has run
    // The loader completes background loads while engine frames run, so each round steps the
    // engine first and then lets the center notice the result. After ten rounds the loop gives up
    // and the comparison below fails instead of the test hanging.
    for (int i = 0; i < 10 && (events.empty() || events.back() != "all"); ++i) {
        engine.Step();
        cc.OnUpdate();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"item a", "item gone", "all"}));
    ASSERT_EQ(cc.Get("a"), a.get());
    EXPECT_EQ(a->state, 2);
    EXPECT_EQ(a->As<platform::TextAsset>()->text, "Cfg/A");
    EXPECT_EQ(cc.Get("gone")->Error, "no asset");
    cc.Clear();
    EXPECT_EQ(a->asset, nullptr);
    EXPECT_EQ(loader.LiveHandles(), 1u);  // the failed item is not unloaded by Clear
}

TEST_F(CacheCenterTest, ClearUnloadsItemsThatDidNotFailAndForgetsEverything) {
    std::vector<std::string> log;
    auto failed = std::make_shared<Probe>("f", log);
    // The error is set before loading starts. OnLoad is still called, so "load f" appears in the
    // log, but Clear skips the item because of its error and there is no "unload f".
    failed->Error = "broken";
    cc.AddReadyCache(std::make_shared<Probe>("p", log));
    cc.AddReadyCache(failed);
    cc.AddReadyCache(Asset("a", "Cfg/A"));
    cc.StartDown();
    UpdatesUntilAll();
    // The probes never touch the loader, so the one live handle belongs to "a".
    EXPECT_EQ(loader.LiveHandles(), 1u);
    bool over = false;
    // The callback has run by the time Clear returns; no update is needed in between.
    cc.Clear([&] { over = true; });
    EXPECT_TRUE(over);
    EXPECT_EQ(log, (std::vector<std::string>{"load p", "load f", "unload p"}));
    EXPECT_EQ(loader.LiveHandles(), 0u);
    EXPECT_FALSE(cc.HaveData());
    EXPECT_EQ(cc.Get("a"), nullptr);
    EXPECT_EQ(cc.Count(), 0u);
    // The center can load again.
    events.clear();
    cc.AddReadyCache(Asset("b", "Cfg/B"));
    cc.StartDown();
    EXPECT_EQ(UpdatesUntilAll(), 1);
}

TEST_F(CacheCenterTest, ClearWhileLoadingStopsTheList) {
    cc.AddReadyCache(Asset("a", "Cfg/A"));
    cc.AddReadyCache(Asset("b", "Cfg/B"));
    cc.StartDown();
    // The list is started but no update has run, so nothing is loaded yet. The updates that follow
    // must neither pick the items up nor announce an end.
    cc.Clear();
    for (int i = 0; i < 5; ++i) cc.OnUpdate();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(loader.LiveHandles(), 0u);
}

TEST_F(CacheCenterTest, GradualUnloadGoesBackwardsOnePerFrameAndWaitsAfterAPause) {
    std::vector<std::string> log;
    cc.AddReadyCache(std::make_shared<Probe>("a", log));
    cc.AddReadyCache(std::make_shared<Probe>("w", log, 2));
    cc.AddReadyCache(std::make_shared<Probe>("b", log));
    cc.StartDown();
    UpdatesUntilAll();
    // Drops the "load" entries, so that only unloads are compared below.
    log.clear();
    int overCalls = 0;
    // Setting this callback is what makes the following updates unload gradually; Clear is not
    // called. The items go from the last to the first: "b" in frame 1 and "w" in frame 2. The wait
    // of 2 that "w" reports leaves frames 3 and 4 idle, "a" goes in frame 5, and the end is
    // announced in that same frame.
    cc.OnClearOver = [&] { ++overCalls; };
    std::vector<std::string> perFrame;
    for (int frame = 1; frame <= 8; ++frame) {
        // Entries from this position on were added by the current frame and get its number as a
        // prefix.
        std::size_t before = log.size();
        cc.OnUpdate();
        for (std::size_t i = before; i < log.size(); ++i) perFrame.push_back(std::to_string(frame) + " " + log[i]);
        // overCalls stays set in the later frames, so the check of the last entry keeps "over"
        // from being added again.
        if (overCalls && perFrame.back() != "over") perFrame.push_back("over");
    }
    EXPECT_EQ(perFrame, (std::vector<std::string>{"1 unload b", "2 unload w", "5 unload a", "over"}));
    EXPECT_EQ(overCalls, 1);
    // The center drops the callback once it has called it, so frames 6 to 8 do not start another
    // unload.
    EXPECT_FALSE(cc.OnClearOver);
    EXPECT_FALSE(cc.HaveData());
    EXPECT_EQ(cc.Get("a"), nullptr);
}

// A block that counts what the machine does with it, with an optional cache.
struct Block : LogicBlockBase {
    Block(std::string id, std::vector<std::string>& log) : LogicBlockBase(std::move(id)), log(log) {}
    void OnEnter() override {
        std::string parameter;
        // The pointer form of any_cast gives null for an empty parameter or one of another type,
        // instead of throwing. The block then logs its entry without a parameter.
        if (auto* text = std::any_cast<std::string>(&LogicBlockMgr::Parameter())) parameter = *text;
        log.push_back("enter " + Id + (parameter.empty() ? "" : " " + parameter));
    }
    void OnBlockUpdate() override { log.push_back("update " + Id); }
    void OnBlockEnd() override { log.push_back("end " + Id); }
    std::vector<std::string>& log;
};

class LogicBlockMgrTest : public CacheCenterTest {
protected:
    void TearDown() override {
        // The manager is static and its blocks refer to log and loader, so it is reset while these
        // members of the fixture still exist.
        LogicBlockMgr::Reset();
        CacheCenterTest::TearDown();
    }
    std::vector<std::string> log;
};

TEST_F(LogicBlockMgrTest, GotoTheCurrentBlockReturnsItWithoutRestarting) {
    auto menu = std::make_shared<Block>("menu", log);
    LogicBlockMgr::AddState(menu);
    LogicBlockMgr::AddState(std::make_shared<Block>("play", log));
    EXPECT_EQ(LogicBlockMgr::Goto("menu"), menu.get());
    // The second call must add neither an "end" nor another "enter" to the log.
    EXPECT_EQ(LogicBlockMgr::Goto("menu"), menu.get());
    EXPECT_EQ(log, std::vector<std::string>{"enter menu"});
    EXPECT_EQ(LogicBlockMgr::CurBlock(), menu.get());
}

TEST_F(LogicBlockMgrTest, SwitchEndsTheOldBlockAndHandsTheParameterToTheNewOne) {
    LogicBlockMgr::AddState(std::make_shared<Block>("menu", log));
    LogicBlockMgr::AddState(std::make_shared<Block>("play", log));
    LogicBlockMgr::Goto("menu");
    // Has to be set before Goto: the new block reads it in OnEnter, and by the time Goto returns
    // it is empty again, so a later switch cannot see it.
    LogicBlockMgr::SetParameter(std::string("level3"));
    LogicBlockBase* play = LogicBlockMgr::Goto("play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Id, "play");
    EXPECT_FALSE(LogicBlockMgr::Parameter().has_value());
    LogicBlockMgr::OnUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"enter menu", "end menu", "enter play level3", "update play"}));
}

TEST_F(LogicBlockMgrTest, LeftBlockUnloadsItsCacheAtOnce) {
    auto menu = std::make_shared<Block>("menu", log);
    menu->cc = std::make_shared<CacheCenter>();
    menu->cc->AddReadyCache(Asset("a", "Cfg/A"));
    menu->cc->AddReadyCache(Asset("b", "Cfg/B"));
    LogicBlockMgr::AddState(menu);
    LogicBlockMgr::AddState(std::make_shared<Block>("play", log));
    LogicBlockMgr::Goto("menu");
    menu->cc->StartDown();
    // The manager's update also drives the current block's cache. Two assets need two updates, so
    // three are enough.
    for (int i = 0; i < 3; ++i) LogicBlockMgr::OnUpdate();
    ASSERT_NE(menu->GetRes<CacheAsset>("a"), nullptr);
    EXPECT_EQ(menu->GetRes<CacheAsset>("a")->Path, "Cfg/A");
    // The key exists but holds a CacheAsset; asking for another item type gives null.
    EXPECT_EQ(menu->GetRes<CacheWait>("a"), nullptr);
    EXPECT_EQ(loader.LiveHandles(), 2u);

    // Both handles are released within this call, before any further update, unlike the gradual
    // unload of a bare CacheCenter.
    LogicBlockMgr::Goto("play");
    EXPECT_EQ(LogicBlockMgr::LastCloseBlock(), menu.get()) << "it had cached data";
    EXPECT_EQ(loader.LiveHandles(), 0u);
    EXPECT_FALSE(menu->clearing);
    EXPECT_FALSE(menu->HaveCache());
    EXPECT_FALSE(menu->cc->OnClearOver) << "no unload left pending in the cache";
    LogicBlockMgr::OnUpdate();
    EXPECT_EQ(LogicBlockMgr::LastCloseBlock(), nullptr) << "done clearing: forgotten";
}

// A block that loads its resources whenever it is entered and counts the loads that end.
struct LoadingBlock : Block {
    LoadingBlock(std::string id, std::vector<std::string>& log, platform::AssetLoader& loader)
        : Block(std::move(id), log), loader(loader) {
        cc = std::make_shared<CacheCenter>();
        // Counts loads that ran to the end of the list, not starts. A load cut off by leaving the
        // block does not count.
        cc->OnDownOver.Add([this] { ++loads; });
    }
    // Replaces Block's version without calling it, so entering this block leaves no "enter" line
    // in the log.
    void OnEnter() override {
        if (loadOnEnter) Load();
    }
    void Load() {
        // The items are added afresh for each load because a cleared center has forgotten them.
        // The menu and play blocks use the same keys, but each has a center of its own.
        cc->AddReadyCache(std::make_shared<CacheAsset>("a", "Cfg/A", &loader));
        cc->AddReadyCache(std::make_shared<CacheAsset>("b", "Cfg/B", &loader));
        cc->StartDown();
    }
    platform::AssetLoader& loader;
    bool loadOnEnter = true;
    int loads = 0;
};

TEST_F(LogicBlockMgrTest, BlocksLeftAndEnteredInQuickSuccessionKeepTheirResourcesStraight) {
    // With 3 updates per stop a block has loaded both assets, which takes 2, before it is left.
    // With 0 it is left while its load is started but nothing has been loaded. The routes combine
    // these two situations with coming back to a block and with leaving two cached blocks in a
    // row.
    struct Case {
        const char* what;
        std::vector<const char*> route;  // blocks visited, each for `frames` updates
        int frames;
        const char* last;                // the block the route ends in
    } cases[] = {
        {"entered again while its cache had data", {"menu", "play", "menu"}, 3, "menu"},
        {"entered again in the frame it was left", {"menu", "play", "menu"}, 0, "menu"},
        {"two cached blocks left one after the other", {"menu", "play", "idle"}, 3, "idle"},
        {"two cached blocks left before either loaded", {"menu", "play", "idle"}, 0, "idle"},
        {"entered, left and entered again in one frame", {"idle", "menu", "idle", "menu"}, 0, "menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogicBlockMgr::Reset();
        // A loader for each case lets the handle count start from zero.
        platform::AssetLoader caseLoader{"salon"};
        auto menu = std::make_shared<LoadingBlock>("menu", log, caseLoader);
        auto play = std::make_shared<LoadingBlock>("play", log, caseLoader);
        LogicBlockMgr::AddState(menu);
        LogicBlockMgr::AddState(play);
        LogicBlockMgr::AddState(std::make_shared<Block>("idle", log));
        for (const char* name : c.route) {
            LogicBlockMgr::Goto(name);
            for (int i = 0; i < c.frames; ++i) LogicBlockMgr::OnUpdate();
        }
        // Gives the last block time to load its two assets even in the cases where the route
        // itself ran no updates.
        for (int i = 0; i < 5; ++i) LogicBlockMgr::OnUpdate();

        for (LoadingBlock* block : {menu.get(), play.get()}) {
            SCOPED_TRACE(block->Id);
            EXPECT_FALSE(block->clearing);
            if (block->Id == c.last) {
                EXPECT_TRUE(block->HaveCache());
                const CacheAsset* b = block->GetRes<CacheAsset>("b");
                EXPECT_TRUE(b && b->asset) << "GetRes finds the loaded resource";
                // Not an exact count: in the first case "menu" completes a load on each of its two
                // visits, while with 0 frames just the last one completes.
                EXPECT_GE(block->loads, 1) << "its last load ended";
            } else {
                EXPECT_FALSE(block->HaveCache());
                EXPECT_EQ(block->GetRes<CacheAsset>("a"), nullptr);
            }
        }
        // Converted to a string so that the text is compared and not the pointers. A route ending
        // in a cached block leaves the two assets of that block; "idle" has no cache, so nothing
        // may stay loaded.
        const bool endsCached = std::string(c.last) != "idle";
        EXPECT_EQ(caseLoader.LiveHandles(), endsCached ? 2u : 0u) << "nothing left loaded by a block that was left";
        // The blocks use caseLoader, which goes out of scope here, so the manager is reset first.
        LogicBlockMgr::Reset();
    }
}

TEST_F(LogicBlockMgrTest, BlockLeftBeforeItsLoadStartedLoadsLater) {
    auto menu = std::make_shared<LoadingBlock>("menu", log, loader);
    // Lets the block be entered and left with a center whose list is empty and was never started.
    menu->loadOnEnter = false;
    LogicBlockMgr::AddState(menu);
    LogicBlockMgr::AddState(std::make_shared<Block>("idle", log));
    LogicBlockMgr::Goto("menu");
    LogicBlockMgr::Goto("idle");
    EXPECT_EQ(LogicBlockMgr::LastCloseBlock(), nullptr) << "nothing cached to unload";
    LogicBlockMgr::Goto("menu");
    // Leaving the block earlier must not keep this load from running or clear it afterwards: it
    // ends exactly once and both assets stay loaded.
    menu->Load();
    for (int i = 0; i < 5; ++i) LogicBlockMgr::OnUpdate();
    EXPECT_EQ(menu->loads, 1);
    EXPECT_NE(menu->GetRes<CacheAsset>("b"), nullptr);
    EXPECT_EQ(loader.LiveHandles(), 2u);
}

TEST_F(LogicBlockMgrTest, BlockWithoutCacheIsNotKeptAfterLeaving) {
    LogicBlockMgr::AddState(std::make_shared<Block>("menu", log));
    LogicBlockMgr::AddState(std::make_shared<Block>("play", log));
    LogicBlockMgr::Goto("menu");
    LogicBlockMgr::Goto("play");
    EXPECT_EQ(LogicBlockMgr::LastCloseBlock(), nullptr);
    // The current block was never given a cache center, and GetRes has to answer null for it all
    // the same.
    EXPECT_EQ(LogicBlockMgr::CurBlock()->GetRes<CacheAsset>("a"), nullptr);
}

}  // namespace
