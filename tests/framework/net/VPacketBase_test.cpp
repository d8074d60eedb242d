// Packing message bodies field by field.
#include <gtest/gtest.h>

#include <array>

#include "NetTestSupport.h"
#include "framework/message/VPacketBase.h"

using namespace TavoBasic::Net;

namespace {

// Packs small message structs, compares the bytes with expected ones written out by hand, and
// reads bytes back into fresh objects. A struct's Fields() decides which members travel and in
// what order, while Hand drives the typed operations itself. Pack turns a failed packing into an
// empty vector, so the tests about failure call ByteArray or ToData directly to tell the two
// apart. Tests that expect a complaint create a LogCapture before the call and search its text
// afterwards.
std::vector<uint8_t> Pack(Packet& p) {
    auto bytes = p.ByteArray();
    return bytes ? *bytes : std::vector<uint8_t>{};
}

struct Three : VPacket<Three> {
    int32_t a = 1;
    uint16_t b = 2;
    uint8_t c = 3;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Three, a), SALON_FIELD(Three, b), SALON_FIELD(Three, c)); }
};

struct OneFloat : VPacket<OneFloat> {
    float f = 1.0f;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(OneFloat, f)); }
};

struct Text : VPacket<Text> {
    // The two trailing zeros are sent as well: a fixed array takes its full 4 * 2 = 8 bytes,
    // whatever the text length.
    std::array<char16_t, 4> name{u'a', u'b', 0, 0};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Text, name)); }
};

struct Pair : VPacket<Pair> {
    uint8_t x = 0xAA, y = 0xBB;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Pair, x), SALON_FIELD(Pair, y)); }
};

struct Outer : VPacket<Outer> {
    int32_t head = 7;
    Pair inner;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Outer, head), SALON_FIELD(Outer, inner)); }
    // Makes the position after packing visible to the test, which expects it to count the nested
    // bytes too.
    int64_t OffsetAfter() const { return Offset(); }
};

struct Grid : VPacket<Grid> {
    std::array<std::array<int32_t, 3>, 2> g{{{1, 2, 3}, {4, 5, 6}}};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Grid, g)); }
};

struct Nullable : VPacket<Nullable> {
    // Starts out null, unlike the by-value member in Outer, so packing fails until a test assigns
    // it.
    std::shared_ptr<Pair> p;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Nullable, p)); }
};

enum class Color : uint8_t { Red = 1, Blue = 9 };
struct Mixed : VPacket<Mixed> {
    bool flag = true;
    Color color = Color::Blue;
    char16_t ch = u'Z';
    int64_t big = -2;
    double d = 0.5;
    // Travels without a count in front: it adds exactly 3 bytes to the packed size.
    std::vector<uint8_t> raw = {1, 2, 3};
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(Mixed, flag), SALON_FIELD(Mixed, color), SALON_FIELD(Mixed, ch),
                                   SALON_FIELD(Mixed, big), SALON_FIELD(Mixed, d), SALON_FIELD(Mixed, raw));
    }
};

struct WithList : VPacket<WithList> {
    uint8_t a = 5;
    // Neither this list nor the string after it reaches the bytes; only `a` does.
    std::list<int32_t> items{1, 2};
    std::string name = "x";
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(WithList, a), SALON_FIELD(WithList, items), SALON_FIELD(WithList, name));
    }
};

// A hand-written serializer using the typed operations directly.
struct Hand : VPacketBase {
    std::vector<uint16_t> list{7, 8};
    std::array<int32_t, 3> arr{1, 2, 3};
    int64_t ToData(uint8_t* data, int64_t& size) override {
        Reset(data, size);
        ListPacket(list);
        ArrayPacket(arr, 5);  // asks for more than the array holds
        // `size` goes in as the buffer's capacity and comes out as the number of bytes written.
        size = Offset();
        return Offset();
    }
    int64_t FromData(const uint8_t* data, int64_t size) override {
        Reset(data, size);
        // Drops the initial 7 and 8, which equal the values the test sends; without this they
        // could pass for data that was read.
        list.clear();
        ListPacketed(list);
        return Offset();
    }
};

}  // namespace

TEST(VPacketBase, EncodesFieldsInDeclarationOrderLittleEndian) {
    Three three;
    // 4 + 2 + 1 = 7 bytes: the fields lie back to back, without the padding the struct has in
    // memory.
    EXPECT_EQ(Pack(three), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 3}));
    OneFloat f;
    // 1.0f is 0x3F800000 in IEEE 754, sent lowest byte first.
    EXPECT_EQ(Pack(f), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    Text t;
    EXPECT_EQ(Pack(t), (std::vector<uint8_t>{0x61, 0, 0x62, 0, 0, 0, 0, 0}));
    Grid g;
    EXPECT_EQ(Pack(g), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}));
}

TEST(VPacketBase, NestedMessageStartsAfterThePrecedingFields) {
    Outer outer;
    auto bytes = Pack(outer);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 0, 0, 0, 0xAA, 0xBB}));
    // 4 bytes of head plus 2 of inner, counted from the start of the outer message.
    EXPECT_EQ(outer.OffsetAfter(), 6);
    Outer back;
    // Cleared because the defaults equal the packed values; the checks below would otherwise pass
    // even if nothing were read.
    back.head = 0;
    back.inner.x = back.inner.y = 0;
    EXPECT_EQ(back.FromData(bytes.data(), static_cast<int64_t>(bytes.size())), 6);
    EXPECT_EQ(back.head, 7);
    EXPECT_EQ(back.inner.x, 0xAA);
    EXPECT_EQ(back.inner.y, 0xBB);
}

TEST(VPacketBase, RoundTripsEveryKind) {
    Mixed m;
    auto bytes = Pack(m);
    ASSERT_EQ(bytes.size(), 1u + 1 + 2 + 8 + 8 + 3);
    Mixed back;
    back.flag = false;
    back.color = Color::Red;
    back.ch = 0;
    back.big = 0;
    back.d = 0;
    // The bytes carry no count for raw, so the receiver already has three elements here, with
    // values unlike the ones sent.
    back.raw = {0, 0, 0};
    back.FromData(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.color, Color::Blue);
    EXPECT_EQ(back.ch, u'Z');
    EXPECT_EQ(back.big, -2);
    EXPECT_EQ(back.d, 0.5);
    EXPECT_EQ(back.raw, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(VPacketBase, DeserializeReportsLengthMismatch) {
    nettest::LogCapture log;
    std::vector<uint8_t> body{1, 0, 0, 0, 2, 0, 3};
    auto ok = Packet::Deserialize<Three>(&body, 7);
    EXPECT_FALSE(log.Contains("解包出错"));
    EXPECT_EQ(ok->a, 1);
    // One byte too many: the log line gives the length passed in, then the length the fields take,
    // hence 8|7.
    body.push_back(0);
    Packet::Deserialize<Three>(&body, 8);
    EXPECT_TRUE(log.Contains("（长度不对应）:8|7"));
    EXPECT_EQ(Packet::Deserialize<Three>(static_cast<const std::vector<uint8_t>*>(nullptr)), nullptr);
}

TEST(VPacketBase, ShortBodyReadsZerosAndNeverPastTheBuffer) {
    nettest::LogCapture log;
    // `a` needs four bytes and gets two; the missing ones count as zero, so 9, 0 still reads as 9.
    // The logged 7 is the full message length, not the bytes present.
    std::vector<uint8_t> body{9, 0};  // a peer sent 2 bytes of a 7-byte message
    auto m = Packet::Deserialize<Three>(&body, 2);
    EXPECT_EQ(m->a, 9);
    EXPECT_EQ(m->b, 0);
    EXPECT_EQ(m->c, 0);
    EXPECT_TRUE(log.Contains("（长度不对应）:2|7"));
}

TEST(VPacketBase, NullFieldFailsPacking) {
    nettest::LogCapture log;
    Nullable n;
    // Any nonzero start will do; it shows that a failed packing sets the size to 0.
    int64_t size = 99;
    EXPECT_FALSE(n.ByteArray(size).has_value());
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(log.Contains("fieldValue == null:Nullable,p"));
    EXPECT_TRUE(log.Contains("data erro"));
    // The same object packs once the pointer is set, and the output is just the two bytes of Pair,
    // with no marker for null or present.
    n.p = std::make_shared<Pair>();
    EXPECT_EQ(Pack(n), (std::vector<uint8_t>{0xAA, 0xBB}));
}

TEST(VPacketBase, RefusedKindsAreLoggedAndSkipped) {
    nettest::LogCapture log;
    WithList w;
    // An unsupported field is left out but doesn't fail the message, unlike a null one, so the
    // packed body is shorter than the field list suggests.
    EXPECT_EQ(Pack(w), (std::vector<uint8_t>{5}));
    EXPECT_TRUE(log.Contains("暂不支持List自动压包"));
    EXPECT_TRUE(log.Contains("DataPacket no type: String"));
}

TEST(VPacketBase, HandWrittenListsAndShortArrays) {
    nettest::LogCapture log;
    Hand h;
    auto bytes = Pack(h);
    // A four-byte count of 2, then the two elements. The array request for 5 out of 3 writes
    // nothing at all, not even the three it has.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 0, 7, 0, 8, 0}));
    EXPECT_TRUE(log.Contains("数组实际长度不够:array<int, 3ul>,3,5"));
    Hand back;
    back.FromData(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(back.list, (std::vector<uint16_t>{7, 8}));
    // A count from a peer larger than the bytes that follow does not allocate for it.
    std::vector<uint8_t> lying{0xFF, 0xFF, 0xFF, 0x7F, 1, 0};
    // The count claims 0x7FFFFFFF elements while two bytes follow, room for a single uint16_t; the
    // check tolerates up to two.
    Hand bounded;
    bounded.FromData(lying.data(), static_cast<int64_t>(lying.size()));
    EXPECT_LE(bounded.list.size(), 2u);
}

TEST(VPacketBase, PackingIntoASmallBufferFails) {
    nettest::LogCapture log;
    Three three;
    // Room for `a` but not for `b`: the result must be 0 for the whole message, not 4 for the part
    // that fits.
    uint8_t small[4];
    int64_t size = sizeof(small);
    EXPECT_EQ(three.ToData(small, size), 0);
    EXPECT_EQ(size, 0);
}
