// PNG files: round trip with the bottom-first row order, bad files, the resource loader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/render/PngCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/resources/Resources.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class PngCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("salon_png_test_" + std::to_string(::getpid()));
        fs::create_directories(m_Dir);
    }
    void TearDown() override {
        Resources::Reset();
        fs::remove_all(m_Dir);
    }
    std::string File(const std::string& name) const { return (m_Dir / name).string(); }

    fs::path m_Dir;
};

}  // namespace

TEST_F(PngCodecTest, RoundTripKeepsEveryByteAndRowOrder) {
    Texture2D t(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) t.SetPixel32(x, y, Color32(x * 40, y * 100, 3, 255 - x * 50 - y));
    ASSERT_TRUE(SavePng(t, File("a.png")));
    EXPECT_FALSE(fs::exists(File("a.png.tmp")));
    std::string error;
    auto loaded = LoadPng(File("a.png"), &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->name, "a");
    EXPECT_TRUE(loaded->isReadable());
    EXPECT_EQ(loaded->width(), 5);
    EXPECT_EQ(loaded->height(), 3);
    EXPECT_EQ(loaded->GetPixels32(), t.GetPixels32());
}

TEST_F(PngCodecTest, FileRowsRunTopToBottom) {
    // A texture's row 0 is the bottom one; in the file it is the last row.
    Texture2D t(1, 2);
    t.SetPixel32(0, 0, Color32(255, 0, 0, 255));  // bottom: red
    t.SetPixel32(0, 1, Color32(0, 0, 255, 255));  // top: blue
    RenderTexture target(1, 2);
    std::memcpy(target.MutableRawPixels(), t.RawPixels(), 8);
    ASSERT_TRUE(SavePng(target, File("b.png")));  // render targets save too
    std::ifstream in(File("b.png"), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    auto decoded = DecodePng(bytes.data(), bytes.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetPixels32()[0], Color32(255, 0, 0, 255));
}

TEST_F(PngCodecTest, BadFilesFailWithReason) {
    std::string error;
    EXPECT_EQ(LoadPng(File("missing.png"), &error), nullptr);
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    {
        std::ofstream out(File("junk.png"), std::ios::binary);
        out << "not a png at all";
    }
    error.clear();
    EXPECT_EQ(LoadPng(File("junk.png"), &error), nullptr);
    EXPECT_FALSE(error.empty());
    // A truncated file.
    Texture2D t(16, 16);
    ASSERT_TRUE(SavePng(t, File("whole.png")));
    fs::resize_file(File("whole.png"), fs::file_size(File("whole.png")) / 2);
    EXPECT_EQ(LoadPng(File("whole.png"), &error), nullptr);
    // Saving into a folder that does not exist fails and leaves nothing.
    EXPECT_FALSE(SavePng(t, File("no/such/dir/x.png"), &error));
}

TEST_F(PngCodecTest, ResourcesLoadPngByPath) {
    fs::create_directories(m_Dir / "Textures");
    Texture2D t(2, 2);
    t.SetPixel32(1, 1, Color32(1, 2, 3, 4));
    ASSERT_TRUE(SavePng(t, (m_Dir / "Textures" / "mask.png").string()));
    Resources::SetContentRoot(m_Dir.string());
    RegisterPngLoader();
    auto loaded = Resources::Load<Texture2D>("Textures/mask");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name, "mask");
    EXPECT_EQ(loaded->GetPixels32()[3], Color32(1, 2, 3, 4));
}
