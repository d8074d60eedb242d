// CommonTool: MD5 text, the machine id, the local address, trimming, texture scaling, random picks
// and the line-plane point.
#include "framework/common/CommonTool.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "platform/core/Random.h"
#include "platform/render/Texture2D.h"

namespace {

using TavoBasic::Common::CommonTool;

// Checks the static helpers of CommonTool by comparing their results with known values, with the
// host's own data, or with one another. Little is shared between tests: the machine id is cached
// inside CommonTool, so its test clears it first, and two of the random tests seed the common
// generator so that their draws repeat. The rest are plain calls with edge cases such as empty
// input, null textures, empty ranges and parallel lines.
TEST(CommonTool, MD5StringIsLowercaseHex) {
    struct Case {
        const char* text;
        const char* md5;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommonTool::GetMD5String(c.text), c.md5);
    }
    // Characters outside ASCII count as one '?' each, whatever their UTF-8 length.
    EXPECT_EQ(CommonTool::GetMD5String("a\xC3\xA9" "b\xE4\xB8\xAD" "c\xFF"), CommonTool::GetMD5String("a?b?c?"));
}

// The cache is cleared first so that the id is worked out here rather than left over from an
// earlier call. The raw id is compared with /etc/machine-id only when that file opens and its
// first line is not empty, so a host without it still passes.
TEST(CommonTool, MachineIdIsTheMD5OfTheSystemsIdAndIsCached) {
    CommonTool::ResetMachineID();
    std::string raw = CommonTool::ReadDeviceUniqueIdentifier();
    std::ifstream file("/etc/machine-id");
    std::string fromFile;
    if (file && std::getline(file, fromFile) && !fromFile.empty()) {
        EXPECT_EQ(raw, fromFile);
    }
    std::string id = CommonTool::GetMachineID();
    EXPECT_EQ(id, CommonTool::GetMD5String(raw));
    EXPECT_EQ(id.size(), 32u);
    // The short form is the same 32-digit text without its last digit.
    EXPECT_EQ(CommonTool::GetMachineID31(), id.substr(0, 31));
    EXPECT_EQ(CommonTool::GetMachineID(), id);
}

TEST(CommonTool, LocalAddressTextAndNumberAgree) {
    std::string text = CommonTool::LocalIPStr();
    uint32_t number = CommonTool::LocalIPUInt();
    if (text.empty()) {
        EXPECT_EQ(number, 0u);
        GTEST_SKIP() << "this host's name has no IPv4 address";
    }
    in_addr parsed{};
    ASSERT_EQ(inet_pton(AF_INET, text.c_str(), &parsed), 1) << text;
    // inet_pton stores the address in network order, so reading it byte by byte gives the octets
    // from left to right whatever the host's byte order.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&parsed.s_addr);
    EXPECT_EQ(number & 0xFF, bytes[0]);
    EXPECT_EQ((number >> 24) & 0xFF, bytes[3]);
}

TEST(CommonTool, OsVersionNamesTheSystem) { EXPECT_EQ(CommonTool::GetOsVersion().rfind("Linux", 0), 0u); }

TEST(CommonTool, ByteToStringTrimsOnlyWhenAsked) {
    // The length is passed because the text holds zero bytes: two leading control bytes, eight
    // letters of the name, a newline and a final zero make 12. Without it the string would end at
    // the first byte.
    const std::string raw = std::string("\0\x01name.txt\n\0", 12);
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    EXPECT_EQ(CommonTool::ByteToString(bytes, false), raw);
    EXPECT_EQ(CommonTool::ByteToString(bytes, true), "name.txt");
    const std::string inner = "<a|b>";
    // Trimming takes the angle brackets off the ends but leaves the bar inside, so only the ends
    // are touched.
    EXPECT_EQ(CommonTool::ByteToString(std::vector<uint8_t>(inner.begin(), inner.end()), true), "a|b");
    EXPECT_EQ(CommonTool::ByteToString({}, true), "");
    // Here each byte outside ASCII becomes its own '?', so the two-byte é gives two, whereas the
    // MD5 text above counts it once.
    EXPECT_EQ(CommonTool::ByteToString(std::vector<uint8_t>{'o', 0xC3, 0xA9, 'k'}, false), "o??k");
}

TEST(CommonTool, ScaleTexureKeepsTheSameSizeAndSamplesOtherwise) {
    auto source = std::make_shared<platform::Texture2D>(2, 2, platform::TextureFormat::RGB24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) source->SetPixel(x, y, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    source->Apply();
    // An unchanged size returns the very same texture, not a copy, so a caller that edits the
    // result edits the source too.
    EXPECT_EQ(CommonTool::ScaleTexure(source, 2, 2), source);
    auto scaled = CommonTool::ScaleTexure(source, 5, 3);
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(scaled, source);
    EXPECT_EQ(scaled->width(), 5);
    EXPECT_EQ(scaled->height(), 3);
    EXPECT_EQ(scaled->format(), platform::TextureFormat::RGB24);
    EXPECT_FALSE(scaled->mipChain());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            glm::vec4 c = scaled->GetPixel(x, y);
            EXPECT_NEAR(c.r, 0.2f, 0.01f);
            EXPECT_NEAR(c.b, 0.6f, 0.01f);
        }
    // A gradient: each pixel is the source's bilinear sample at (x / w, y / h).
    auto ramp = std::make_shared<platform::Texture2D>(4, 1);
    for (int x = 0; x < 4; ++x) ramp->SetPixel(x, 0, glm::vec4(x / 3.0f, 0, 0, 1));
    // Clamping makes samples near an edge use the edge pixel instead of wrapping round to the
    // other end of the ramp.
    ramp->wrapMode = platform::TextureWrapMode::Clamp;
    auto wide = CommonTool::ScaleTexure(ramp, 8, 1);
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(wide->GetPixel(x, 0).r, ramp->GetPixelBilinear(x / 8.0f, 0).r, 0.01f) << x;
    EXPECT_EQ(CommonTool::ScaleTexure(nullptr, 4, 4), nullptr);
    // A zero width gives null, just as a null source does.
    EXPECT_EQ(CommonTool::ScaleTexure(source, 0, 4), nullptr);
}

TEST(CommonTool, RandomNumsAreDistinctAndInRange) {
    platform::Random::InitState(7);
    for (int round = 0; round < 50; ++round) {
        // The end is exclusive, so 5 to 10 holds five numbers and asking for five returns each of
        // them once, in no promised order; hence the sorted copy.
        std::vector<int> all = CommonTool::RandomNums(5, 10, 5);
        std::vector<int> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{5, 6, 7, 8, 9}));
        // The two-argument form starts at 0.
        std::vector<int> some = CommonTool::RandomNums(10, 3);
        EXPECT_EQ(some.size(), 3u);
        EXPECT_EQ(std::set<int>(some.begin(), some.end()).size(), 3u);
        for (int v : some) EXPECT_TRUE(v >= 0 && v < 10) << v;
    }
}

TEST(CommonTool, RandomNumsBeyondTheRangeGiveTheWholeRangeOnce) {
    // The expected size is the smaller of the range and the count: 0..3 with 10 gives 3. An empty
    // range, a reversed one, and a zero or negative count each give nothing.
    struct Case {
        int start, end, count;
        std::size_t expected;
    } cases[] = {{0, 3, 10, 3}, {2, 2, 1, 0}, {5, 1, 2, 0}, {0, 4, 0, 0}, {0, 4, -3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " x" + std::to_string(c.count));
        std::vector<int> got = CommonTool::RandomNums(c.start, c.end, c.count);
        EXPECT_EQ(got.size(), c.expected);
        EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size());
        for (int v : got) EXPECT_TRUE(v >= c.start && v < c.end);
    }
}

TEST(CommonTool, RandomNumArrFollowsTheWeights) {
    platform::Random::InitState(11);
    const int weights[] = {1, 0, 3};
    int counts[3] = {};
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) ++counts[CommonTool::RandomNumArr(weights)];
    EXPECT_EQ(counts[1], 0);
    // The weights add up to 4, so index 0 should come up in about 2000 of 8000 draws; the
    // tolerance allows 240 either way. Index 1 has weight 0 and must not come up at all.
    EXPECT_NEAR(counts[0] / static_cast<double>(draws), 0.25, 0.03);
    EXPECT_EQ(CommonTool::RandomNumArr(std::span<const int>()), -1);
    const int zeros[] = {0, 0};
    // With no weight to choose by, the pick falls to the last index instead of -1, which is kept
    // for an empty list.
    EXPECT_EQ(CommonTool::RandomNumArr(zeros), 1);
    const int one[] = {5};
    EXPECT_EQ(CommonTool::RandomNumArr(one), 0);
}

TEST(CommonTool, PointOfLineAndPlane) {
    // The arguments are a point on the line, its direction, the plane's normal and a point on the
    // plane. From y = 5 with a step of -2, the plane y = 1 is reached after two steps, at (0, 1,
    // 0).
    glm::vec3 hit = CommonTool::PointOfLineAndPlane({0, 5, 0}, {0, -2, 0}, {0, 1, 0}, {3, 1, 3});
    EXPECT_NEAR(hit.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.x, 0.0f, 1e-5f);
    // Going from z = -4 to the plane z = 0 takes four units along z, and the line moves as far
    // along x, so x becomes 4.
    glm::vec3 slanted = CommonTool::PointOfLineAndPlane({0, 0, -4}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0});
    EXPECT_NEAR(slanted.x, 4.0f, 1e-4f);
    EXPECT_NEAR(slanted.z, 0.0f, 1e-4f);
    // Behind the start point counts too: it is a line, not a ray.
    glm::vec3 behind = CommonTool::PointOfLineAndPlane({0, 0, 2}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0});
    EXPECT_NEAR(behind.z, 0.0f, 1e-5f);
    // Parallel to the plane, or no direction: the start point.
    EXPECT_EQ(CommonTool::PointOfLineAndPlane({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}), glm::vec3(1, 2, 3));
    EXPECT_EQ(CommonTool::PointOfLineAndPlane({1, 2, 3}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}), glm::vec3(1, 2, 3));
}

}  // namespace
