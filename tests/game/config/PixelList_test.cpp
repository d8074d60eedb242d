// Pixel lists built from mask textures: which texels are listed, and in what order.
#include <gtest/gtest.h>

#include "game/config/PixelList.h"
#include "game/core/Util.h"
#include "platform/render/Texture2D.h"
#include "platform/serial/JsonRecord.h"

namespace {
// Texels are white but fully transparent, so a list that looked at colour instead of alpha would
// pick them up and fail the tests.
platform::Texture2D Clear(int w, int h) {
    platform::Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.SetPixel32(x, y, {255, 255, 255, 0});
    return t;
}
}  // namespace

TEST(PixelList, NoTextureGivesAnEmptyList) {
    // A null texture is accepted and gives the same empty result as the default constructor.
    PixelList list(nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.list.empty());
    EXPECT_EQ(PixelList().count, 0);
}

TEST(PixelList, ListsByColumnThenRow) {
    platform::Texture2D t = Clear(2, 2);
    t.SetPixel32(0, 1, {0, 0, 0, 255});
    t.SetPixel32(1, 0, {0, 0, 0, 255});
    PixelList list(&t);
    ASSERT_EQ(list.count, 2);
    // Column 0 comes first, so (0,1) precedes (1,0); a scan by rows would reverse them.
    EXPECT_EQ(list.list, (std::vector<glm::ivec2>{{0, 1}, {1, 0}}));

    platform::Texture2D wide = Clear(3, 2);
    // The texels are set out of order, so the sorted result can only come from the scan. Column 2
    // then lists row 0 before row 1.
    for (auto [x, y] : {std::pair{2, 1}, {0, 1}, {2, 0}, {1, 0}}) wide.SetPixel32(x, y, {9, 9, 9, 200});
    EXPECT_EQ(PixelList(&wide).list, (std::vector<glm::ivec2>{{0, 1}, {1, 0}, {2, 0}, {2, 1}}));
}

TEST(PixelList, AnyAlphaAboveZeroCounts) {
    struct Case {
        uint8_t alpha;
        // Alpha 25 is about 0.098 of full, so a cutoff of 0.1 would wrongly drop it; alpha 1 is
        // the smallest value that must count.
        bool listed;
    } cases[] = {{0, false}, {1, true}, {25, true}, {255, true}};
    for (const Case& c : cases) {
        // The cast makes the trace print a number, as a uint8_t would be streamed as a character.
        SCOPED_TRACE(static_cast<int>(c.alpha));
        platform::Texture2D t = Clear(1, 1);
        t.SetPixel32(0, 0, {0, 0, 0, c.alpha});
        EXPECT_EQ(PixelList(&t).count, c.listed ? 1 : 0);
    }
}

TEST(PixelList, UnreadableTextureIsReportedAndGivesNothing) {
    platform::Texture2D t = Clear(4, 4);
    // An opaque texel is set before reading is switched off, so the empty list below is due to the
    // unreadable texture and not to a lack of pixels.
    t.SetPixel32(1, 1, {0, 0, 0, 255});
    t.name = "Tattoo_Secret";
    t.SetReadable(false);
    PixelList list(&t);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.list.empty());
    EXPECT_EQ(Util::LastDialogMessage(), "图片像素不可读：Tattoo_Secret");
}

TEST(PixelList, CopiesAreIndependentAndJsonKeepsTheOrder) {
    PixelList list;
    list.list = {{3, 4}, {3, 5}};
    // The count is a separate field from the vector, so code that fills the list by hand has to
    // set both.
    list.count = 2;
    PixelList copy = list.Copy();
    PixelList clone = list.Clone();
    // Shrinking one copy must leave both the source and the other copy with two entries.
    copy.list.pop_back();
    EXPECT_EQ(clone, list);
    EXPECT_EQ(list.list.size(), 2u);
    const std::string json = platform::ToJsonString(list);
    EXPECT_EQ(json, R"({"count":2,"list":[{"x":3,"y":4},{"x":3,"y":5}]})");
    PixelList back;
    ASSERT_TRUE(platform::FromJsonString(json, back));
    EXPECT_EQ(back, list);
}
