// ConfigMgr (formats by path ending, caching, reload, Init, preloads and handles), XmlTool and
// JsonMessage.
#include "framework/common/ConfigMgr.h"

#include <gtest/gtest.h>

#include "framework/common/JsonMessage.h"
#include "framework/common/XmlTool.h"
#include "platform/core/Engine.h"
#include "platform/resources/Resources.h"
#include "tests/logging/LogCapture.h"

namespace {

using namespace TavoBasic::Common;

// Defines small config classes, each carrying its resource path through a mark, and a fixture that
// registers matching in-memory assets under those paths. ConfigMgr takes the path from the class,
// picks a reader by its ending, runs Init and caches the object by class; the tests follow that
// path and change registered assets to tell a cached object from a fresh load. They also count
// loader handles, which must be back to zero after loading. The XmlTool and JsonMessage tests need
// neither the fixture nor a manager.
struct ShopCfg {
    SALON_CFG(ShopCfg, "Config/Shop.json");
    int Price = 1;
    std::string Title = "none";
    std::vector<int> Slots;
    bool inited = false;
    void Init() { inited = true; }
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(ShopCfg, Price), SALON_FIELD(ShopCfg, Title), SALON_FIELD(ShopCfg, Slots));
    }
};

struct XmlCfg {
    SALON_CFG(XmlCfg, "Config/Rules.xml");
    // Neither default equals the registered XML's values, so a reader that skipped an element
    // would show up.
    float Speed = 0.0f;
    glm::vec3 Start{0.0f};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(XmlCfg, Speed), SALON_FIELD(XmlCfg, Start)); }
};

// Marked with a path of no known ending; its Init is private.
class PlainCfg {
public:
    SALON_CFG(PlainCfg, "Config/Plain");
    int value = 7;
    // A counter rather than a flag, so that a second Init call would be noticed.
    int inits = 0;

private:
    // Friendship is what lets the manager call the private Init below.
    friend class TavoBasic::Common::ConfigMgr;
    void Init() { ++inits; }
};

struct Unmarked {
    int value = 0;
};

// Inherits the mark's members, but the mark belongs to ShopCfg alone.
struct DerivedShop : ShopCfg {};

// A data asset of its own kind.
struct LevelData : platform::Asset {
    // There is no field list here, so Level can only arrive by copying the registered LevelData
    // object.
    SALON_CFG(LevelData, "Config/Level1.asset");
    int Level = 0;
};

// A data asset stored as the class's JSON text.
struct TextData {
    // The path ends in .asset like LevelData's, but the class is no asset itself, so the
    // registered text is parsed through its field list.
    SALON_CFG(TextData, "Config/Text.asset");
    int Level = 0;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(TextData, Level)); }
};

struct MissingCfg {
    // SetUp registers nothing under this path, so loading has to fail. Init must still run on the
    // default object.
    SALON_CFG(MissingCfg, "Config/Missing.json");
    int Price = 5;
    bool inited = false;
    void Init() { inited = true; }
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(MissingCfg, Price)); }
};

std::shared_ptr<platform::TextAsset> Text(const std::string& text) {
    auto asset = std::make_shared<platform::TextAsset>();
    asset->text = text;
    return asset;
}

class ConfigMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::RegisterAsset("Config/Shop.json", Text(R"({"Price":30,"Title":"shop","Slots":[1,2]})"));
        platform::Resources::RegisterAsset("Config/Rules.xml",
                                           Text("<XmlCfg><Speed>2.5</Speed><Start><x>1</x><y>2</y><z>3</z></Start></XmlCfg>"));
        // The original is kept in the fixture so that a test can change the loaded copy and look
        // at the source afterwards.
        auto level = std::make_shared<LevelData>();
        level->Level = 9;
        levelAsset = level;
        platform::Resources::RegisterAsset("Config/Level1.asset", level);
        platform::Resources::RegisterAsset("Config/Text.asset", Text(R"({"Level":4})"));
    }
    // Registrations are global, and some tests replace the assets, so they are cleared before the
    // next test registers its own.
    void TearDown() override { platform::Resources::Reset(); }

    platform::Engine engine;
    platform::AssetLoader loader{"salon"};
    std::shared_ptr<LevelData> levelAsset;
};

TEST_F(ConfigMgrTest, JsonClassLoadsOnceAndReloadsOnRequest) {
    ConfigMgr mgr(&loader);
    auto first = mgr.Get<ShopCfg>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Price, 30);
    EXPECT_EQ(first->Title, "shop");
    EXPECT_EQ(first->Slots, (std::vector<int>{1, 2}));
    EXPECT_TRUE(first->inited);
    EXPECT_EQ(mgr.Get<ShopCfg>(), first);
    // Replacing the registered asset does not touch what the manager has cached; the next plain
    // Get still returns the first object.
    platform::Resources::RegisterAsset("Config/Shop.json", Text(R"({"Price":40})"));
    EXPECT_EQ(mgr.Get<ShopCfg>(), first);
    // A reload builds a new object and puts it in the cache, leaving the old one to whoever holds
    // it. Holding the old pointer also means the new object cannot land at the same address and
    // make the comparison misleading.
    auto fresh = mgr.Get<ShopCfg>(true);
    ASSERT_NE(fresh, first);
    EXPECT_EQ(fresh->Price, 40);
    EXPECT_EQ(fresh->Title, "none");  // fields the text lacks keep their defaults
    EXPECT_EQ(mgr.Get<ShopCfg>(), fresh);
    // Handles are released after each load.
    EXPECT_EQ(mgr.HeldHandles(), 0u);
    // Both counts are checked because the manager may hold none while the loader still has one
    // open.
    EXPECT_EQ(loader.LiveHandles(), 0u);
}

TEST_F(ConfigMgrTest, RemoveMakesTheNextGetLoadAgain) {
    ConfigMgr mgr(&loader);
    auto first = mgr.Get<ShopCfg>();
    mgr.Remove<ShopCfg>();
    auto second = mgr.Get<ShopCfg>();
    EXPECT_NE(first, second);
    EXPECT_EQ(second->Price, 30);
}

TEST_F(ConfigMgrTest, ClassWithoutAMarkIsLoggedAndGivesNone) {
    // The capture has to exist before the calls whose errors it should see.
    LogCapture capture;
    ConfigMgr mgr(&loader);
    EXPECT_EQ(mgr.Get<Unmarked>(), nullptr);
    EXPECT_EQ(mgr.Get<DerivedShop>(), nullptr);
    std::vector<std::string> errors;
    for (const LoggedLine& line : capture.Lines())
        if (line.level == platform::LogLevel::Error) errors.push_back(line.text);
    // The whole list is compared, so each refused class must log exactly one error, under its own
    // name and in call order.
    EXPECT_EQ(errors, (std::vector<std::string>{"Unmarked no CfgAttribute", "DerivedShop no CfgAttribute"}));
}

TEST_F(ConfigMgrTest, OtherEndingGivesADefaultObjectThatIsStillInitialised) {
    ConfigMgr mgr(&loader);
    auto plain = mgr.Get<PlainCfg>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->value, 7);
    EXPECT_EQ(plain->inits, 1);
}

TEST_F(ConfigMgrTest, XmlClassReadsItsElements) {
    ConfigMgr mgr(&loader);
    auto rules = mgr.Get<XmlCfg>();
    ASSERT_NE(rules, nullptr);
    EXPECT_FLOAT_EQ(rules->Speed, 2.5f);
    EXPECT_EQ(rules->Start, glm::vec3(1, 2, 3));
}

TEST_F(ConfigMgrTest, DataAssetIsCopied) {
    ConfigMgr mgr(&loader);
    auto level = mgr.Get<LevelData>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Level, 9);
    // Writing to the loaded object must leave the registered asset at 9; otherwise a change in one
    // place would alter the source for later loads.
    level->Level = 1;
    EXPECT_EQ(levelAsset->Level, 9);
    auto text = mgr.Get<TextData>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Level, 4);
}

TEST_F(ConfigMgrTest, MissingOrUnreadableResourceIsLoggedAndFallsBackToDefaults) {
    // This replaces the good text from SetUp, so Price falling back to 1 rather than 30 shows that
    // the parse failed.
    platform::Resources::RegisterAsset("Config/Shop.json", Text("{ not json"));
    LogCapture capture;
    ConfigMgr mgr(&loader);
    auto missing = mgr.Get<MissingCfg>();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Price, 5);
    EXPECT_TRUE(missing->inited);
    auto broken = mgr.Get<ShopCfg>();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Price, 1);
    bool namedMissing = false, namedBroken = false;
    for (const std::string& text : capture.Texts()) {
        namedMissing |= text.find("Config/Missing.json") != std::string::npos;
        namedBroken |= text.find("Config/Shop.json") != std::string::npos;
    }
    EXPECT_TRUE(namedMissing);
    EXPECT_TRUE(namedBroken);
    // Failed loads must give their handles back as well.
    EXPECT_EQ(loader.LiveHandles(), 0u);
}

TEST_F(ConfigMgrTest, PreloadsAreCachedAndTheirHandlesReleasedTogether) {
    size_t liveDuringPreload = 0;
    // The preloads run in list order inside the constructor. The last one only reads the handle
    // count, so it sees the two opened before it: 2 while preloading, 0 once the constructor
    // returns.
    ConfigMgr mgr(&loader, {ConfigMgr::Preload<ShopCfg>(), ConfigMgr::Preload<XmlCfg>(),
                            [&](ConfigMgr&) { liveDuringPreload = loader.LiveHandles(); }});
    EXPECT_EQ(liveDuringPreload, 2u);
    EXPECT_EQ(loader.LiveHandles(), 0u);
    EXPECT_EQ(mgr.HeldHandles(), 0u);
    platform::Resources::RegisterAsset("Config/Shop.json", Text(R"({"Price":99})"));
    EXPECT_EQ(mgr.Get<ShopCfg>()->Price, 30);  // cached by the preload
}

TEST_F(ConfigMgrTest, GetByClassAtRunTime) {
    ConfigMgr mgr(&loader);
    // A bare type index does not tell the manager how to build the class, so the lookup gives null
    // until a typed Get has seen it.
    EXPECT_EQ(mgr.Get(std::type_index(typeid(ShopCfg))), nullptr);  // never seen
    auto typed = mgr.Get<ShopCfg>();
    EXPECT_EQ(mgr.Get(std::type_index(typeid(ShopCfg))), typed);
    // The run-time form returns a pointer without the class, so the caller must cast it back to
    // the class it asked for.
    auto reloaded = std::static_pointer_cast<ShopCfg>(mgr.Get(std::type_index(typeid(ShopCfg)), true));
    EXPECT_NE(reloaded, typed);
    EXPECT_EQ(reloaded->Price, 30);
}

TEST(XmlTool, SaveAndLoad) {
    EXPECT_FALSE(XmlTool::SaveToXml<ShopCfg>(nullptr).has_value());
    ShopCfg shop;
    shop.Price = 12;
    shop.Title = "a <b> & c";
    shop.Slots = {3, 4};
    // The given name becomes the root element; without one the class name is used. Loading accepts
    // the root <Shop> for ShopCfg, so the root's name need not match the class.
    auto named = XmlTool::SaveToXml(&shop, "Shop");
    ASSERT_TRUE(named.has_value());
    EXPECT_NE(named->find("<Shop>"), std::string::npos) << *named;
    auto byClass = XmlTool::SaveToXml(&shop);
    EXPECT_NE(byClass->find("<ShopCfg>"), std::string::npos) << *byClass;
    auto back = XmlTool::LoadFromXml<ShopCfg>(*named);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Price, 12);
    EXPECT_EQ(back->Title, "a <b> & c");
    EXPECT_EQ(back->Slots, (std::vector<int>{3, 4}));
    EXPECT_FALSE(XmlTool::LoadFromXml<ShopCfg>("").has_value());
    LogCapture capture;
    EXPECT_FALSE(XmlTool::LoadFromXml<ShopCfg>("<ShopCfg><Price>x</Price></ShopCfg>").has_value());
    EXPECT_FALSE(XmlTool::LoadFromXml<ShopCfg>("<ShopCfg>").has_value());
    // The bad number and the unclosed element log one line each. The empty text is tried before
    // the capture starts, so it is not counted.
    EXPECT_EQ(capture.Lines().size(), 2u);
}

struct Ping : JsonMessageOf<Ping> {
    SALON_MESSAGE_ID(1, 2);
    std::string Text;
    uint32_t Count = 0;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Ping, Text), SALON_FIELD(Ping, Count)); }
};

TEST(JsonMessage, BytesAreTheUtf8JsonOfTheFields) {
    Ping ping;
    ping.Text = "héllo";
    ping.Count = 3;
    // The keys follow the order of the field list, with no spaces, and é stays as its UTF-8 bytes
    // instead of an escape.
    const std::string expected = "{\"Text\":\"héllo\",\"Count\":3}";
    EXPECT_EQ(ping.GetBytes(), std::vector<uint8_t>(expected.begin(), expected.end()));
    std::vector<uint8_t> data;
    const IMessage& message = ping;
    message.ToData(data);
    EXPECT_EQ(data, ping.GetBytes());
    EXPECT_EQ(JsonMessage::Serialize(ping), data);
    ping.FromData({'{', '}'});  // does nothing
    EXPECT_EQ(ping.Count, 3u);
    auto back = JsonMessage::Deserialize<Ping>(data);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Text, "héllo");
    EXPECT_EQ(back->Count, 3u);
    // Empty bytes and a cut-off array both give no value instead of a default message.
    EXPECT_FALSE(JsonMessage::Deserialize<Ping>({}).has_value());
    const std::string bad = "[1,2";
    EXPECT_FALSE(JsonMessage::Deserialize<Ping>(std::vector<uint8_t>(bad.begin(), bad.end())).has_value());
}

}  // namespace
