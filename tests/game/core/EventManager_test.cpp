// The event bus: chain identity, dispatch on the chain as it stood, payload disposal, errors.
#include <gtest/gtest.h>

#include <memory>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/EventKey.h"
#include "game/core/EventManager.h"

namespace {

// Shared by all listeners, so its order is the order of the calls across objects; SetUp empties it
// for each test.
std::vector<std::string> g_Calls;

struct Listener {
    std::string name;
    std::string selfKey;  // unregisters itself from this event when called, if set
    void Handle(EventMessageArgs*) {
        g_Calls.push_back(name);
        // Runs while the post is still going through the chain. A newly built listener matches the
        // registered one because object and method are the same.
        if (!selfKey.empty()) EventManager::UnregisterEvent(selfKey, EventListener::Of(this, &Listener::Handle));
    }
    void Other(EventMessageArgs*) { g_Calls.push_back(name + ".other"); }
    void Throw(EventMessageArgs*) { throw std::runtime_error("listener failed"); }
};

// The enumerator with value 0 is what a read of an absent key must produce.
enum class ESceneTypeLike : int { UIHall = 0, Other = 3 };

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { g_Calls.clear(); }
    // The bus is static but the listeners are members of the fixture, so every pairing of
    // listener, key and method is removed before they die. Most were not registered, which
    // unregistering has to tolerate.
    void TearDown() override {
        for (Listener* l : {&a, &b, &c}) {
            for (const char* key : {"E", "F"}) {
                EventManager::UnregisterEvent(key, EventListener::Of(l, &Listener::Handle));
                EventManager::UnregisterEvent(key, EventListener::Of(l, &Listener::Other));
                EventManager::UnregisterEvent(key, EventListener::Of(l, &Listener::Throw));
            }
        }
    }
    Listener a{"a", ""}, b{"b", ""}, c{"c", ""};
};

TEST_F(EventManagerTest, SameListenerTwiceIsCalledOnceAndOneUnregisterRemovesIt) {
    EventManager::RegisterEvent("E", EventListener::Of(&a, &Listener::Handle));
    // The same object and method again adds nothing, whereas another method of that object is a
    // listener of its own.
    EventManager::RegisterEvent("E", EventListener::Of(&a, &Listener::Handle));
    EventManager::RegisterEvent("E", EventListener::Of(&a, &Listener::Other));  // another operation
    // Asks for the payload to be disposed although there is none, which must do no harm.
    EventManager::PostEvent("E", nullptr, true);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a", "a.other"}));
    EventManager::UnregisterEvent("E", EventListener::Of(&a, &Listener::Handle));
    EventManager::UnregisterEvent("E", EventListener::Of(&a, &Listener::Other));
    // One removal undid two registrations, and a key whose last listener has left no longer counts
    // as an event.
    EXPECT_FALSE(EventManager::HasEvent("E"));
    g_Calls.clear();
    EventManager::PostEvent("E", nullptr, true);
    EXPECT_TRUE(g_Calls.empty());
    // A key the bus has not seen is ignored rather than reported as an error.
    EventManager::UnregisterEvent("NeverRegistered", EventListener::Of(&a, &Listener::Handle));
}

TEST_F(EventManagerTest, DispatchUsesTheChainAsItStoodWhenThePostBegan) {
    // The first listener removes itself during the first post. Walking the live chain could then
    // skip b, which moves up into its place; the second post shows that the removal did take
    // effect.
    a.selfKey = "E";
    EventManager::RegisterEvent("E", EventListener::Of(&a, &Listener::Handle));
    EventManager::RegisterEvent("E", EventListener::Of(&b, &Listener::Handle));
    EventManager::PostEvent("E");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a", "b"}));
    g_Calls.clear();
    EventManager::PostEvent("E");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b"}));
}

TEST_F(EventManagerTest, AListenerErrorStopsThePostAndReachesThePoster) {
    EventManager::RegisterEvent("E", EventListener::Of(&a, &Listener::Handle));
    EventManager::RegisterEvent("E", EventListener::Of(&b, &Listener::Throw));
    EventManager::RegisterEvent("E", EventListener::Of(&c, &Listener::Handle));
    // The exception passes through PostEvent to the caller: a has run, c is not reached, and all
    // three stay registered for the next post.
    EXPECT_THROW(EventManager::PostEvent("E"), std::runtime_error);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a"}));
    EXPECT_EQ(EventManager::ListenerCount("E"), 3u);
}

TEST_F(EventManagerTest, PayloadIsDisposedOnlyWhenAsked) {
    EventMessageArgs kept;
    kept.AddOrReplaceMessage("level", 3);
    // The event has no listeners, so what happens to the payload depends on the flag alone.
    EventManager::PostEvent("Nobody", &kept, false);
    EXPECT_EQ(kept.GetMessage<int>("level"), 3);

    EventMessageArgs shared;
    // Copying shares the dictionary instead of duplicating it, so the 4 written through one
    // payload is read through the other.
    shared.CopyMessage(kept);
    shared.AddOrReplaceMessage("level", 4);
    EXPECT_EQ(kept.GetMessage<int>("level"), 4);  // one dictionary

    EventManager::PostEvent("Nobody", &kept, true);
    EXPECT_TRUE(kept.IsDisposed());
    // A disposed payload throws on use instead of answering that the key is absent.
    EXPECT_THROW(kept.CheckMessage("level"), std::logic_error);
    EXPECT_TRUE(shared.messages->empty());  // disposal empties the shared dictionary
}

TEST_F(EventManagerTest, TypedReadsOfAbsentKeysGiveZeroValues) {
    EventMessageArgs args;
    // An absent key gives zero in the form of the requested type: 0, the enumerator of value 0, or
    // a null pointer.
    EXPECT_EQ(args.GetMessage<int>("missing"), 0);
    EXPECT_EQ(args.GetMessage<ESceneTypeLike>("missing"), ESceneTypeLike::UIHall);
    EXPECT_EQ(args.GetMessage<Listener*>("missing"), nullptr);
    // A key that holds nothing gives an object type nothing, not a type error.
    args.AddOrReplaceMessage("nothing", nullptr);
    EXPECT_EQ(args.GetMessage<Listener*>("nothing"), nullptr);
    EXPECT_EQ(args.GetMessage<std::shared_ptr<Listener>>("nothing"), nullptr);
    // Unlike an absent key, which gives 0, a key that is present but holds null is an error for an
    // int.
    EXPECT_THROW(args.GetMessage<int>("nothing"), std::bad_any_cast) << "a value type wants a value";
    Listener held;
    args.AddOrReplaceMessage("held", &held);
    EXPECT_EQ(args.GetMessage<Listener*>("held"), &held);
    args.AddOrReplaceMessage("n", 5);
    // The stored type must be the one asked for; the 5 is not converted to text.
    EXPECT_THROW(args.GetMessage<std::string>("n"), std::bad_any_cast);
    args.RemoveMessage("n");
    EXPECT_FALSE(args.CheckMessage("n"));
    // Compares characters, not pointers, and so fixes the exact text that posters and listeners
    // share.
    EXPECT_STREQ(EventKey::GameRoleEyeLookIder, "GameRoleEyeLookIder");
}

}  // namespace
