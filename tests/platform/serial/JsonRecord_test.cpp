// Records to JSON and back over their declared field lists.
#include "platform/serial/JsonRecord.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace {

// The order in Fields() is the order of the JSON members, and the list is kept by hand: a new
// member has to be added there to be written and read.
struct PhoneSetting {
    bool Shake = true, Music = true, ADS = true;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(PhoneSetting, Shake), SALON_FIELD(PhoneSetting, Music),
                                   SALON_FIELD(PhoneSetting, ADS));
    }
};

// The gap and the negative value matter: enums travel as their number, so Odd must appear as -2
// and not as a position or a name.
enum class Mood : int32_t { Calm = 0, Angry = 7, Odd = -2 };

struct Point {
    int32_t id = 0;
    glm::vec2 at{0.0f};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Point, id), SALON_FIELD(Point, at)); }
};

struct Base {
    std::string name = "base";
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Base, name)); }
};

// Base::Fields() is spliced in first, so the inherited name leads the JSON object at the same
// level as the record's own members.
struct Everything : Base {
    int32_t count = 3;
    // 200 fits an unsigned byte but not a signed one, and the value of big below needs more than
    // 32 bits, so a conversion through too narrow a type would show.
    uint8_t small = 200;
    int64_t big = -5000000000LL;
    // Must be written as 0.1; widened to double first, it would come out as 0.10000000149 and so
    // on.
    float ratio = 0.1f;
    double precise = 0.1;
    Mood mood = Mood::Angry;
    std::vector<int32_t> numbers{1, 2, 3};
    std::vector<std::string> words{"a", "b"};
    std::vector<Point> points{Point{1, {0.5f, -1.0f}}};
    glm::vec3 position{1.0f, 2.0f, 3.0f};
    glm::vec4 color{0.25f, 0.5f, 0.75f, 1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z in the constructor
    PhoneSetting settings;
    static constexpr auto Fields() {
        return platform::FieldList(Base::Fields(), SALON_FIELD(Everything, count), SALON_FIELD(Everything, small),
                                   SALON_FIELD(Everything, big), SALON_FIELD(Everything, ratio),
                                   SALON_FIELD(Everything, precise), SALON_FIELD(Everything, mood),
                                   SALON_FIELD(Everything, numbers), SALON_FIELD(Everything, words),
                                   SALON_FIELD(Everything, points), SALON_FIELD(Everything, position),
                                   SALON_FIELD(Everything, color), SALON_FIELD(Everything, rotation),
                                   SALON_FIELD(Everything, settings));
    }
    // The sizes are compared before points[0] is touched, so other.points has an element whenever
    // this one does.
    bool operator==(const Everything& other) const {
        return name == other.name && count == other.count && small == other.small && big == other.big &&
               ratio == other.ratio && precise == other.precise && mood == other.mood && numbers == other.numbers &&
               words == other.words && points.size() == other.points.size() &&
               (points.empty() || (points[0].id == other.points[0].id && points[0].at == other.points[0].at)) &&
               position == other.position && color == other.color && rotation == other.rotation &&
               settings.Shake == other.settings.Shake && settings.Music == other.settings.Music &&
               settings.ADS == other.settings.ADS;
    }
};

}  // namespace

TEST(JsonRecord, BoolRecordKeepsDeclarationOrder) {
    PhoneSetting setting;
    setting.Music = false;
    EXPECT_EQ(R"({"Shake":true,"Music":false,"ADS":true})", platform::ToJsonString(setting));
    EXPECT_EQ(R"({"Shake":true,"Music":false,"ADS":true})", platform::ToJson(setting).dump());
    // Plain nlohmann::json sorts its keys, so here only a value and the member count are checked,
    // not the text. The default result type above keeps declaration order.
    nlohmann::json plain = platform::ToJson<PhoneSetting, nlohmann::json>(setting);
    EXPECT_EQ(false, plain["Music"].get<bool>());
    EXPECT_EQ(3u, plain.size());
}

TEST(JsonRecord, EveryKindRoundTrips) {
    Everything original;
    // Covers two string cases at once: the quotes must be escaped in the text, while the UTF-8
    // characters pass through as they are.
    original.name = "名字 \"quoted\"";
    original.mood = Mood::Odd;
    original.rotation = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);
    std::string text = platform::ToJsonString(original);
    // Position 0 pins the start of the text, and with it the order of the first five members. The
    // literal is raw, so its backslashes are the ones in the JSON.
    EXPECT_EQ(0u, text.find(R"({"name":"名字 \"quoted\"","count":3,"small":200,"big":-5000000000,"ratio":0.1,)")) << text;
    EXPECT_NE(std::string::npos, text.find(R"("mood":-2)")) << text;
    EXPECT_NE(std::string::npos, text.find(R"("position":{"x":1.0,"y":2.0,"z":3.0})")) << text;
    // The quaternion was built as w, x, y, z = 0.5, 0.5, -0.5, 0.5 but is written x first and w
    // last. The lone negative component shows any mix-up of the two orders.
    EXPECT_NE(std::string::npos, text.find(R"("rotation":{"x":0.5,"y":-0.5,"z":0.5,"w":0.5})")) << text;
    EXPECT_NE(std::string::npos, text.find(R"("points":[{"id":1,"at":{"x":0.5,"y":-1.0}}])")) << text;

    // Some fields are changed or emptied first, so equality afterwards must come from the text and
    // not from matching defaults.
    Everything loaded;
    loaded.name = "other";
    loaded.numbers.clear();
    loaded.points.clear();
    std::string error;
    ASSERT_TRUE(platform::FromJsonString(text, loaded, &error)) << error;
    EXPECT_TRUE(loaded == original);

    // The same text through the key-sorting type: reading goes by member name, so the order of the
    // members must not matter.
    nlohmann::json plain = nlohmann::json::parse(text);
    Everything fromPlain;
    ASSERT_TRUE(platform::FromJson(plain, fromPlain, &error)) << error;
    EXPECT_TRUE(fromPlain == original);
    Everything fromOrdered;
    // Straight from the JSON value to a record, with no text in between.
    ASSERT_TRUE(platform::FromJson(platform::ToJson(original), fromOrdered, &error)) << error;
    EXPECT_TRUE(fromOrdered == original);
}

TEST(JsonRecord, BadInputNamesTheFieldAndChangesNothing) {
    struct Case {
        const char* json;
        const char* errorPart;
    };
    // The first rows need valid JSON with a wrong shape: a missing member, an integer that is not
    // taken for a bool, and an array at the top, reported as '(root)'. The last two fail earlier,
    // in the parser; an empty string counts as invalid JSON too.
    const Case cases[] = {
        {R"({"Shake":true,"Music":false})", "field 'ADS': missing"},
        {R"({"Shake":true,"Music":1,"ADS":true})", "field 'Music': expected a bool, found an integer"},
        {R"({"Shake":"yes","Music":true,"ADS":true})", "field 'Shake': expected a bool, found a string"},
        {R"([true,false,true])", "field '(root)': expected an object, found an array"},
        {R"({"Shake":true,"Music":)", "invalid JSON"},
        {"", "invalid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PhoneSetting setting;
        // Music is moved off its default so that a failed read which reset the record to defaults
        // would be noticed below.
        setting.Music = false;
        std::string error;
        EXPECT_FALSE(platform::FromJsonString(c.json, setting, &error));
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << error;
        EXPECT_TRUE(setting.Shake && !setting.Music && setting.ADS);
    }
}

TEST(JsonRecord, NestedErrorsCarryThePath) {
    Everything base;
    // Each case takes this valid text and spoils one fragment, so the error can only come from
    // that fragment.
    std::string good = platform::ToJsonString(base);
    struct Case {
        std::string from, to;
        const char* errorPart;
    };
    // Paths join members with dots and give list positions in brackets, as in points[0].at.y.
    // Numbers out of range must fail instead of wrapping: 300 would become 44 in a byte, and
    // 4294967296, which is 2 to the 32nd, would become 0 in 32 bits.
    const Case cases[] = {
        {R"("at":{"x":0.5,"y":-1.0})", R"("at":{"x":0.5})", "field 'points[0].at.y': missing"},
        {R"("id":1)", R"("id":1.5)", "field 'points[0].id': expected an integer, found a number with a fraction"},
        {R"("small":200)", R"("small":300)", "field 'small': out of range"},
        {R"("small":200)", R"("small":-1)", "field 'small': out of range"},
        {R"("count":3)", R"("count":4294967296)", "field 'count': out of range"},
        {R"("numbers":[1,2,3])", R"("numbers":[1,"2",3])", "field 'numbers[1]': expected an integer, found a string"},
        {R"("words":["a","b"])", R"("words":"ab")", "field 'words': expected an array, found a string"},
        {R"("ratio":0.1)", R"("ratio":null)", "field 'ratio': expected a number, found null"},
        {R"("ADS":true)", R"("ADS":null)", "field 'settings.ADS': expected a bool, found null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = good;
        std::size_t at = text.find(c.from);
        // Stops the case if the fragment no longer occurs in the text, for instance after a
        // default has changed; replace would throw on such a position.
        ASSERT_NE(std::string::npos, at) << text;
        text.replace(at, c.from.size(), c.to);
        Everything record;
        // The text carries 3 for count in most cases, so 99 surviving shows that nothing is stored
        // until the whole record has been read.
        record.count = 99;
        std::string error;
        EXPECT_FALSE(platform::FromJsonString(text, record, &error));
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << error;
        EXPECT_EQ(99, record.count);  // untouched, although "count" came before the bad field
    }
}

TEST(JsonRecord, LenientReadKeepsValuesOfMissingFields) {
    PhoneSetting setting;
    setting.ADS = false;
    std::string error;
    // KeepValue lets Shake and ADS be absent. ADS was set to false against its default of true, so
    // the checks below tell a kept value from a reset one.
    ASSERT_TRUE(platform::FromJsonString(R"({"Music":false,"Extra":5})", setting, &error, platform::MissingField::KeepValue))
        << error;
    EXPECT_TRUE(setting.Shake);
    EXPECT_FALSE(setting.Music);
    EXPECT_FALSE(setting.ADS);
    // Integers are accepted for floats; extra members are ignored in strict reads too.
    Point point;
    // No mode is passed, so this is the strict read: every declared field must be there, yet the
    // undeclared z does no harm.
    ASSERT_TRUE(platform::FromJsonString(R"({"id":2,"at":{"x":1,"y":2},"z":0})", point, &error)) << error;
    EXPECT_EQ(glm::vec2(1.0f, 2.0f), point.at);
}
