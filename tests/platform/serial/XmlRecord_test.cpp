// Records to XML and back over their declared field lists, and the same record through both XML
// and JSON.
#include "platform/serial/XmlRecord.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/serial/JsonRecord.h"

namespace {

enum class Mood : int32_t { Calm = 0, Angry = 7, Odd = -2 };

struct Point {
    int32_t id = 0;
    glm::vec2 at{0.0f};
    // The defaulted comparison is what lets whole vectors of points be compared in Everything.
    bool operator==(const Point&) const = default;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Point, id), SALON_FIELD(Point, at)); }
};

struct Base {
    std::string name = "base";
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Base, name)); }
};

// The same idea as a record with inherited fields first, and with each kind of value the XML form
// has to carry: numbers, bool, enum, strings, lists, nested records and vectors.
struct Everything : Base {
    int32_t count = 3;
    uint8_t small = 200;
    int64_t big = -5000000000LL;
    float ratio = 0.1f;
    double precise = 0.1;
    bool on = true;
    Mood mood = Mood::Angry;
    std::vector<int32_t> numbers{1, 2, 3};
    // A string with blanks at both ends and an empty one: trimming text or dropping empty elements
    // would break the round trip.
    std::vector<std::string> words{"a", " padded ", ""};
    std::vector<Point> points{Point{1, {0.5f, -1.0f}}, Point{2, {3.0f, 4.0f}}};
    glm::vec3 position{1.0f, 2.0f, 3.0f};
    glm::quat rotation{0.5f, 0.5f, -0.5f, 0.5f};
    static constexpr auto Fields() {
        return platform::FieldList(Base::Fields(), SALON_FIELD(Everything, count), SALON_FIELD(Everything, small),
                                   SALON_FIELD(Everything, big), SALON_FIELD(Everything, ratio),
                                   SALON_FIELD(Everything, precise), SALON_FIELD(Everything, on),
                                   SALON_FIELD(Everything, mood), SALON_FIELD(Everything, numbers),
                                   SALON_FIELD(Everything, words), SALON_FIELD(Everything, points),
                                   SALON_FIELD(Everything, position), SALON_FIELD(Everything, rotation));
    }
    bool operator==(const Everything& other) const {
        return name == other.name && count == other.count && small == other.small && big == other.big &&
               ratio == other.ratio && precise == other.precise && on == other.on && mood == other.mood &&
               numbers == other.numbers && words == other.words && points == other.points &&
               position == other.position && rotation == other.rotation;
    }
};

// Every field differs from its default in Everything, so one that is not written or not read back
// shows up as a mismatch. Keep that true when adding a field.
Everything Changed() {
    Everything e;
    // Ampersand, angle brackets and quotes have a meaning in XML, so the name survives only if it
    // is escaped when written and restored when read.
    e.name = "Tom & <Jerry> \"quoted\"";
    e.count = -42;
    e.small = 7;
    e.big = 9000000000LL;
    // One third has no short decimal form, so equality after the round trip needs enough digits
    // for a float, and the next line needs enough for a double.
    e.ratio = 1.0f / 3.0f;
    e.precise = 2.0 / 3.0;
    e.on = false;
    e.mood = Mood::Odd;
    // An empty list has to replace the default 1, 2, 3; a reader that only appended would leave
    // the old items.
    e.numbers = {};
    e.words = {"x"};
    e.points = {Point{9, {-0.25f, 8.0f}}};
    e.position = {-1.5f, 0.0f, 1e-7f};
    e.rotation = glm::quat(0.0f, 1.0f, 0.0f, 0.0f);
    return e;
}

TEST(XmlRecord, RoundTripKeepsEveryValue) {
    const Everything original = Changed();
    const std::string xml = platform::ToXmlString(original, "Everything");
    Everything back;
    std::string error;
    ASSERT_TRUE(platform::FromXmlString(xml, back, &error)) << error << "\n" << xml;
    EXPECT_TRUE(back == original) << xml;
    // Defaults too, with the blank and empty strings.
    Everything defaults, read = Changed();
    // The reverse direction: the target starts out as Changed(), so the defaults must really be
    // read from the text, including three numbers into an empty list.
    ASSERT_TRUE(platform::FromXmlString(platform::ToXmlString(defaults, "E", false), read, &error)) << error;
    EXPECT_TRUE(read == defaults);
}

TEST(XmlRecord, LayoutIsElementsInDeclarationOrder) {
    Point p{5, {0.1f, 2.0f}};
    // Passing false gives one line without indentation, which allows an exact comparison. The
    // float 2 is written as 2, where JSON writes 2.0, and 0.1f stays 0.1.
    EXPECT_EQ(platform::ToXmlString(p, "Point", false),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><Point><id>5</id><at><x>0.1</x><y>2</y></at></Point>");
    // List entries have no field name of their own, so each is wrapped in an Item element inside
    // the element named after the field.
    struct List {
        std::vector<int> v{4, 5};
        static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(List, v)); }
    } list;
    EXPECT_NE(platform::ToXmlString(list, "L", false).find("<v><Item>4</Item><Item>5</Item></v>"), std::string::npos);
}

TEST(XmlRecord, SameRecordThroughXmlAndJson) {
    const Everything original = Changed();
    Everything viaXml, viaJson;
    ASSERT_TRUE(platform::FromXmlString(platform::ToXmlString(original, "Everything"), viaXml));
    // Both formats work from the same Fields() list, so a record needs no extra code for the
    // second one.
    ASSERT_TRUE(platform::FromJsonString(platform::ToJsonString(original), viaJson));
    EXPECT_TRUE(viaXml == viaJson);
    EXPECT_TRUE(viaXml == original);
}

TEST(XmlRecord, RootNameIsFreeAndUnknownElementsAreIgnored) {
    Point p;
    // Blanks around a number and a leading plus sign are accepted: " 12 " reads as 12 and "+2" as
    // 2. The root is called Other and extra is not a field, yet the strict read succeeds.
    ASSERT_TRUE(platform::FromXmlString("<Other><extra>1</extra><id> 12 </id><at><x>1</x><y>+2</y></at></Other>", p));
    EXPECT_EQ(p.id, 12);
    EXPECT_EQ(p.at, glm::vec2(1, 2));
}

TEST(XmlRecord, MissingElementsFailOrKeepTheirValues) {
    Point p{3, {1, 1}};
    std::string error;
    // The id element is valid and comes first, but the missing at fails the whole read, so p.id
    // must still be 3 and not 4.
    EXPECT_FALSE(platform::FromXmlString("<Point><id>4</id></Point>", p, &error));
    EXPECT_EQ(error, "element 'at': missing");
    EXPECT_EQ(p.id, 3);  // unchanged on failure
    // KeepValue reaches into nested values: at is present without x, so x stays 1 from the start
    // of the test while y becomes 9.
    ASSERT_TRUE(platform::FromXmlString("<Point><id>4</id><at><y>9</y></at></Point>", p, &error,
                                        platform::MissingField::KeepValue));
    EXPECT_EQ(p.id, 4);
    EXPECT_EQ(p.at, glm::vec2(1, 9));
}

TEST(XmlRecord, BadValuesNameTheElement) {
    // The message is compared in full and quotes the offending text. An empty element is an error
    // for a number, although it is a valid value for a string.
    struct Case {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<E><count>x</count></E>", "element 'count': expected an integer, found \"x\""},
        {"<E><small>300</small></E>", "element 'small': out of range: \"300\""},
        {"<E><count>1.5</count></E>", "element 'count': expected an integer, found \"1.5\""},
        {"<E><on>yes</on></E>", "element 'on': expected true or false, found \"yes\""},
        {"<E><ratio></ratio></E>", "element 'ratio': expected a number, found \"\""},
        {"<E><points><Item><id>1</id><at><x>q</x></at></Item></points></E>", "element 'points[0].at.x': expected a number, found \"q\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Everything e;
        std::string error;
        // Each document holds a single field, so KeepValue is needed; a strict read would also
        // find the other fields missing.
        EXPECT_FALSE(platform::FromXmlString(c.xml, e, &error, platform::MissingField::KeepValue));
        EXPECT_EQ(error, c.error);
        // A failure deep inside points[0] must not leave a half-read item in the list, so the
        // record still equals a default one.
        EXPECT_TRUE(e == Everything{});
    }
}

TEST(XmlRecord, TextThatIsNotXmlFails) {
    Point p;
    std::string error;
    // The id element is closed by the wrong tag, so the parser fails before any field is looked
    // at.
    EXPECT_FALSE(platform::FromXmlString("<Point><id>1</Point>", p, &error));
    EXPECT_NE(error.find("invalid XML"), std::string::npos) << error;
    // Neither an empty string nor bare text has a root element, so both are refused.
    EXPECT_FALSE(platform::FromXmlString("", p, &error));
    EXPECT_FALSE(platform::FromXmlString("just text", p, &error));
}

}  // namespace
