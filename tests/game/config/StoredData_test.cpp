// The stored encodings of the account data, the account's currency updates, the settings record.
#include <gtest/gtest.h>

#include "game/config/AccountData.h"
#include "game/config/GameDataManager.h"
#include "game/config/PhoneData.h"
#include "game/config/UserData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Prefs.h"
#include "tests/game/config/ConfigTestSupport.h"

using platform::Prefs;

class StoredDataTest : public ::testing::Test {
protected:
    // The key prefix is static and outlives a test, and one test below changes it, so it is set
    // again each time along with clearing the store.
    void SetUp() override {
        ClearStore();
        GameDataManager::sign = "DefineAccount";
    }
};

TEST_F(StoredDataTest, ScalarKeysAndTheBoolSuffix) {
    GameDataManager::SetInt("Level", 4);
    GameDataManager::SetFloat("Speed", 1.5f);
    GameDataManager::SetString("Name", "Ann");
    GameDataManager::SetBool("Sound", true);
    // A stored key is the prefix, an underscore and the name, so "Level" becomes
    // "DefineAccount_Level".
    EXPECT_EQ(Prefs::GetInt("DefineAccount_Level"), 4);
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_Speed"), 1.5f);
    EXPECT_EQ(Prefs::GetString("DefineAccount_Name"), "Ann");
    // Bools are kept as the text "True" or "False" under the name plus "Bool", so they cannot
    // clash with an int of the same name.
    EXPECT_EQ(Prefs::GetString("DefineAccount_SoundBool"), "True");
    EXPECT_TRUE(GameDataManager::GetBool("Sound"));
    GameDataManager::SetBool("Sound", false);
    EXPECT_EQ(Prefs::GetString("DefineAccount_SoundBool"), "False");
    EXPECT_FALSE(GameDataManager::GetBool("Sound"));
}

TEST_F(StoredDataTest, AbsentKeysReadAsDefaultsAndWriteNothing) {
    EXPECT_EQ(GameDataManager::GetInt("X"), 0);
    EXPECT_EQ(GameDataManager::GetFloat("X"), 0.0f);
    EXPECT_EQ(GameDataManager::GetString("X"), "");
    EXPECT_FALSE(GameDataManager::GetBool("X"));
    EXPECT_EQ(GameDataManager::GetIntArray("X"), std::vector<int32_t>{0}) << "one element, not an empty array";
    EXPECT_EQ(GameDataManager::GetFloatArray("X"), std::vector<float>{0.0f});
    EXPECT_EQ(GameDataManager::GetStringArray("X"), std::vector<std::string>{""});
    EXPECT_EQ(GameDataManager::GetVector2("X"), glm::vec2(0.0f));
    EXPECT_EQ(GameDataManager::GetVector3("X"), glm::vec3(0.0f));
    const glm::quat q = GameDataManager::GetQuaternion("X");
    EXPECT_EQ(q.w, 0.0f) << "an absent quaternion is all zeros, not identity";
    // Holds only because SetUp emptied the store: none of the reads above may leave its default
    // behind.
    EXPECT_TRUE(Prefs::Entries().empty());
}

TEST_F(StoredDataTest, ArraysKeepStaleElementsPastANewShorterLength) {
    const std::vector<int32_t> three{7, 8, 9};
    GameDataManager::SetIntArray("K", &three);
    // The length sits under the bare array key and each element under that key with its index
    // appended.
    EXPECT_EQ(Prefs::GetInt("DefineAccount_KIntArray"), 3);
    EXPECT_EQ(Prefs::GetInt("DefineAccount_KIntArray0"), 7);
    EXPECT_EQ(Prefs::GetInt("DefineAccount_KIntArray2"), 9);
    const std::vector<int32_t> one{5};
    GameDataManager::SetIntArray("K", &one);
    EXPECT_EQ(Prefs::GetInt("DefineAccount_KIntArray"), 1);
    // The fallback of -1 separates a value that is still stored from a key that is gone. Writing
    // {5} over {7, 8, 9} changes the length and element 0 only.
    EXPECT_EQ(Prefs::GetInt("DefineAccount_KIntArray1", -1), 8) << "left in the store";
    EXPECT_EQ(Prefs::GetInt("DefineAccount_KIntArray2", -1), 9);
    EXPECT_EQ(GameDataManager::GetIntArray("K"), std::vector<int32_t>{5}) << "and never read";

    GameDataManager::SetIntArray("K", nullptr);
    EXPECT_EQ(Prefs::GetInt("DefineAccount_KIntArray", -1), 0) << "a null array stores length 0";
    // A stored length of 0 reads back as one zero element, just as an absent key does, so an empty
    // array does not survive a round trip. The 5 last written at index 0 does not come back
    // either.
    EXPECT_EQ(GameDataManager::GetIntArray("K"), std::vector<int32_t>{0});
}

TEST_F(StoredDataTest, FloatAndStringArraysAndVectors) {
    const std::vector<float> floats{0.5f, -2.0f};
    GameDataManager::SetFloatArray("F", &floats);
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_FFloatArray1"), -2.0f);
    EXPECT_EQ(GameDataManager::GetFloatArray("F"), floats);

    const std::vector<std::string> strings{"a", "b", "c"};
    GameDataManager::SetStringArray("S", &strings);
    EXPECT_EQ(Prefs::GetString("DefineAccount_SStringArray2"), "c");
    // Removing one element key leaves the length at 3, so the gap reads as an empty string and "c"
    // keeps its place.
    Prefs::DeleteKey("DefineAccount_SStringArray1");
    EXPECT_EQ(GameDataManager::GetStringArray("S"), (std::vector<std::string>{"a", "", "c"}));

    GameDataManager::SetVector2("P", {1.0f, 2.0f});
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_PVector2Y"), 2.0f);
    GameDataManager::SetVector3("V", {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_VVector3Z"), 3.0f);
    EXPECT_EQ(GameDataManager::GetVector3("V"), glm::vec3(1, 2, 3));
    const glm::quat q(0.5f, 0.1f, 0.2f, 0.3f);  // w, x, y, z
    GameDataManager::SetQuaternion("Q", q);
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_QQuaternionW"), 0.5f);
    // 0.1f has no exact binary form, so this exact comparison also requires the store to give back
    // the very same float.
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_QQuaternionX"), 0.1f);
    EXPECT_EQ(GameDataManager::GetQuaternion("Q"), q);
}

namespace {
// A record with every stored kind, a field that is read but not saved, one that is never stored,
// and a nested record.
struct Inner : StoredRecord<Inner> {
    int32_t Level = 0;
    std::string Tag;
    // This type key does not appear in the keys when the record is nested: as the Pet field of
    // Profile its Level goes under "Profile_Pet_Level".
    Inner() : StoredRecord("Inner") {}
    // Static, so the base template, which is given the derived type, can reach the list without a
    // virtual call.
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Inner, Level), SALON_FIELD(Inner, Tag)); }
};
struct Profile : StoredRecord<Profile> {
    int32_t Coins = 0;
    bool Vip = false;
    float Volume = 0.0f;
    std::vector<int32_t> Slots;
    glm::vec3 Spot{0.0f};
    glm::quat Facing{1, 0, 0, 0};
    int32_t Session = 0;      // IgnoreData
    glm::vec2 Unstored{0.0f}; // a kind the records do not store
    Inner Pet;
    Profile() : StoredRecord("Profile") {}
    // The field is named by text, so renaming Session means changing this string as well.
    static constexpr auto IgnoreData() { return std::array<std::string_view, 1>{"Session"}; }
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(Profile, Coins), SALON_FIELD(Profile, Vip), SALON_FIELD(Profile, Volume),
                                   SALON_FIELD(Profile, Slots), SALON_FIELD(Profile, Spot),
                                   SALON_FIELD(Profile, Facing), SALON_FIELD(Profile, Session),
                                   SALON_FIELD(Profile, Unstored), SALON_FIELD(Profile, Pet));
    }
};
}  // namespace

TEST_F(StoredDataTest, RecordsStoreTheirFieldsUnderTypeKeyAndName) {
    // One object saves and a fresh one reads, so whatever the second holds beyond its defaults
    // came from the store.
    Profile p;
    p.Coins = 12;
    p.Vip = true;
    p.Volume = 0.25f;
    p.Slots = {1, 2};
    p.Spot = {1, 2, 3};
    // Session and Unstored get values that differ from their defaults, so their absence from the
    // store is not merely a matter of default values being skipped.
    p.Session = 99;
    p.Unstored = {5, 5};
    p.Pet.Level = 3;
    p.Pet.Tag = "cat";
    p.SaveInfo();
    EXPECT_EQ(Prefs::GetInt("DefineAccount_Profile_Coins"), 12);
    // Between prefix and field name stands the record's type key, and the suffix of the field's
    // kind comes last: Vip gives "DefineAccount_Profile_VipBool". Plain ints, floats and strings
    // take no suffix.
    EXPECT_EQ(Prefs::GetString("DefineAccount_Profile_VipBool"), "True");
    EXPECT_EQ(Prefs::GetInt("DefineAccount_Profile_SlotsIntArray"), 2);
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_Profile_SpotVector3Y"), 2.0f);
    // Facing was not assigned above, so this is the identity default of the field: untouched
    // fields are saved too.
    EXPECT_EQ(Prefs::GetFloat("DefineAccount_Profile_FacingQuaternionW"), 1.0f);
    EXPECT_FALSE(Prefs::HasKey("DefineAccount_Profile_Session")) << "IgnoreData is not saved";
    EXPECT_FALSE(Prefs::HasKey("DefineAccount_Profile_UnstoredVector2X"));
    EXPECT_EQ(Prefs::GetInt("DefineAccount_Profile_Pet_Level"), 3) << "nested: the parent field's key is its TypeKey";
    EXPECT_EQ(Prefs::GetString("DefineAccount_Profile_Pet_Tag"), "cat");

    // 5 differs from the 99 held by the saved object and from the default 0, so finding it in q
    // proves that the key was read.
    Prefs::SetInt("DefineAccount_Profile_Session", 5);  // IgnoreData fields are still read
    Profile q;
    q.ReadInfo();
    EXPECT_EQ(q.Coins, 12);
    EXPECT_TRUE(q.Vip);
    EXPECT_EQ(q.Volume, 0.25f);
    EXPECT_EQ(q.Slots, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(q.Spot, glm::vec3(1, 2, 3));
    EXPECT_EQ(q.Session, 5);
    // Neither saved nor read, the field keeps its own default in the new object and causes no
    // error.
    EXPECT_EQ(q.Unstored, glm::vec2(0.0f));
    EXPECT_EQ(q.Pet.Level, 3);
    EXPECT_EQ(q.Pet.Tag, "cat");
}

class AccountTest : public StoredDataTest {
protected:
    void SetUp() override {
        // The override replaces the base version, so it must be called here; without it the tests
        // would run on the previous test's store and prefix.
        StoredDataTest::SetUp();
        // The listener is identified by owner and number, not by its callback, which is what lets
        // TearDown name it again with a null callback.
        EventManager::RegisterEvent(EventKey::AccountUpdates,
                                    EventListener::Keyed(this, 1, [this](EventMessageArgs*) { ++posts; }));
    }
    void TearDown() override {
        // The event bus is static while the callback captures this fixture, so a listener left
        // behind would be called on a destroyed object by a later post.
        EventManager::UnregisterEvent(EventKey::AccountUpdates, EventListener::Keyed(this, 1, nullptr));
    }
    int posts = 0;
};

TEST_F(AccountTest, UpdateStoresTheWholeRecordAndPostsOnce) {
    AccountData account;
    // Setting fields directly stores and posts nothing by itself; the update below does both.
    account.Gold = 20;
    account.Star = 2;
    ASSERT_TRUE(account.UpdateGold(30));
    EXPECT_EQ(account.Gold, 50);
    EXPECT_EQ(Prefs::GetInt("DefineAccount_AccountData_Gold"), 50);
    EXPECT_EQ(Prefs::GetInt("DefineAccount_AccountData_Star", -1), 2);
    // Coupon was not touched, yet its key exists, since the fallback of -1 did not come back: an
    // update to one currency writes all of them.
    EXPECT_EQ(Prefs::GetInt("DefineAccount_AccountData_Coupon", -1), 0);
    EXPECT_EQ(posts, 1);
}

TEST_F(AccountTest, NegativeResultIsRefusedAndStoresNothing) {
    Prefs::SetInt("DefineAccount_AccountData_Coupon", 3);
    AccountData account;
    account.ReadInfo();
    ASSERT_EQ(account.Coupon, 3);
    // 3 - 5 is -2, so the update returns false. The field in memory drops to 0 while the store
    // keeps 3, and no event is posted; a caller must therefore look at the return value.
    EXPECT_FALSE(account.UpdateCoupon(-5));
    EXPECT_EQ(account.Coupon, 0);
    EXPECT_EQ(Prefs::GetInt("DefineAccount_AccountData_Coupon"), 3);
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(account.UpdateStar(0)) << "a zero result is accepted";
    // The counter went from 0 to 1, so even a change of zero posts the event.
    EXPECT_EQ(posts, 1);
}

TEST_F(AccountTest, SumPastTheLargestValueStopsThere) {
    AccountData account;
    // One below the limit, so adding 10 in 32 bits would overflow. The sum is held at 2147483647,
    // and the update still counts as a success and is stored.
    account.Gold = std::numeric_limits<int32_t>::max() - 1;
    EXPECT_TRUE(account.UpdateGold(10));
    EXPECT_EQ(account.Gold, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Prefs::GetInt("DefineAccount_AccountData_Gold"), std::numeric_limits<int32_t>::max());
}

TEST_F(AccountTest, UserDataLoadsTheFixedAccountOnFirstUse) {
    GameDataManager::sign = "";
    // Stored before the first Instance() call, because that call is the one that loads the
    // account.
    Prefs::SetInt("DefineAccount_AccountData_Gold", 70);
    platform::Engine engine;
    UserData* user = UserData::Instance();
    ASSERT_NE(user, nullptr);
    // The prefix was overwritten above, so the fixed account name can only have been put back by
    // Instance().
    EXPECT_EQ(GameDataManager::sign, "DefineAccount");
    ASSERT_TRUE(user->AccountData);
    EXPECT_EQ(user->AccountData->Gold, 70);
    EXPECT_EQ(user->AccountData->Coupon, 0);
    // Later calls hand out the same object.
    EXPECT_EQ(UserData::Instance(), user);
}
