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

// Checks PNG saving and loading through files, memory buffers and the resource loader, then feeds
// the decoder damaged, oversized and unusually laid out images. The fixture gives file tests a
// scratch folder that is created before and deleted after each one. Decoder tests further down
// need no fixture: they build their bytes in memory, either chunk by chunk or with libpng's full
// writer. A replaced global operator new records the largest request during a decode, which shows
// whether a header's claimed size was reserved before the data was read.
class PngCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        m_Dir = fs::temp_directory_path() / ("salon_png_test_" + std::to_string(::getpid()));
        fs::create_directories(m_Dir);
    }
    void TearDown() override {
        // The content root is set through static calls and points into this folder, so the
        // resource state is reset before the folder goes.
        Resources::Reset();
        fs::remove_all(m_Dir);
    }
    std::string File(const std::string& name) const { return (m_Dir / name).string(); }

    fs::path m_Dir;
};

}  // namespace

TEST_F(PngCodecTest, RoundTripKeepsEveryByteAndRowOrder) {
    Texture2D t(5, 3);
    // Red identifies the column and green the row, so a swapped or mirrored pixel cannot go
    // unnoticed. The extremes still fit a byte: at x = 4, y = 2 the colour is (160, 200, 3, 53).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) t.SetPixel32(x, y, Color32(x * 40, y * 100, 3, 255 - x * 50 - y));
    ASSERT_TRUE(SavePng(t, File("a.png")));
    // A finished save must not leave its temporary neighbour behind.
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
    // Two pixels of four bytes each make the 8 bytes; both sides use the same bottom-first layout.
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
        // The inner block closes the stream, so the bytes are on disk before the load below reads
        // them.
        std::ofstream out(File("junk.png"), std::ios::binary);
        out << "not a png at all";
    }
    // Emptied so that the message from the missing file cannot satisfy the next check.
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
    // The root and the loader must both be in place before the load, which names the file relative
    // to the root and without its extension.
    Resources::SetContentRoot(m_Dir.string());
    RegisterPngLoader();
    auto loaded = Resources::Load<Texture2D>("Textures/mask");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name, "mask");
    // Pixel (1, 1) of a texture 2 wide is at index 1 + 1 * 2 = 3.
    EXPECT_EQ(loaded->GetPixels32()[3], Color32(1, 2, 3, 4));
}

// ---- hostile and unusual files ------------------------------------------------------------------

#include <png.h>

#include <atomic>
#include <new>

// The largest single allocation made through operator new while `g_Watch` is on: a decoder that
// believes a header reserves the claimed image in one piece.
namespace {
// Atomic because any thread may enter operator new. It is on only around the decode call, so
// allocations by the test itself are not counted.
std::atomic<bool> g_Watch{false};
std::atomic<std::size_t> g_Largest{0};
}  // namespace

// malloc and free stand behind the replaced pair on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_Watch.load(std::memory_order_relaxed)) {
        std::size_t seen = g_Largest.load(std::memory_order_relaxed);
        // A failed exchange reloads `seen`, so the loop ends once this size is stored or another
        // thread has stored one at least as large.
        while (size > seen && !g_Largest.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, which would look like exhaustion here, so a zero request becomes
    // one byte. Memory that C code takes straight from malloc does not pass through this function
    // and is not recorded.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized form must be replaced, since either may receive a pointer that came
// from malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

uint32_t Crc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // The subtraction yields all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG stores integers: 13 becomes 00 00 00 0D. The braces build
// the string from four characters, so zero bytes are kept.
std::string U32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. Framing therefore
// adds 12 bytes, and an empty chunk is exactly 12 long.
std::string Chunk(const std::string& type, const std::string& data) {
    return U32(static_cast<uint32_t>(data.size())) + type + data + U32(Crc(type + data));
}

// A well-formed signature and header claiming `width` x `height` RGBA, then a few bytes of image data
// and the end chunk: 69 bytes.
std::string ShortFileClaiming(uint32_t width, uint32_t height, bool interlaced) {
    std::string header = U32(width) + U32(height) + std::string{8, 6, 0, 0, static_cast<char>(interlaced ? 1 : 0)};
    // The explicit length is needed because the data contains zero bytes, at which a plain literal
    // would end. In total: 8 for the signature, 25 for the header, 24 for this chunk and 12 for
    // the end make 69.
    std::string data("\x78\x9c\x62\x60\x00\x00\x00\x00\x00\x00\x00\x00", 12);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", data) + Chunk("IEND", "");
}

// Writes a 3 x 2 image in any layout with libpng's full API (the simplified one cannot interlace).
std::vector<unsigned char> EncodeWith(int colourType, int depth, bool interlaced, bool withTrns) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the caller sees an empty vector and fails its
    // own assertion.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, 3, 2, depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[2] = {{10, 20, 30}, {200, 100, 50}};
        png_set_PLTE(png, info, palette, 2);
        // One alpha value for two palette entries: entry 0 becomes transparent and entry 1, having
        // none, stays opaque.
        png_byte alpha[1] = {0};
        if (withTrns) png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA                                       ? 2
                                                                                                        : 1;
    // A 16-bit sample takes two bytes, so an RGB row of 3 pixels needs 3 * 3 * 2 = 18. Filling
    // both bytes alike makes their order irrelevant.
    const int bytes = depth / 8 ? depth / 8 : 1;
    std::vector<std::vector<png_byte>> rows(2, std::vector<png_byte>(static_cast<size_t>(3 * channels * bytes), 0));
    // Pixel (x, row) is "on" when x + row is odd: palette index 1, full-scale grey or colour.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x) {
            const bool on = (x + row) % 2 == 1;
            for (int c = 0; c < channels * bytes; ++c)
                rows[row][static_cast<size_t>(x * channels * bytes + c)] =
                    colourType == PNG_COLOR_TYPE_PALETTE ? (on ? 1 : 0) : (on ? 0xFF : 0x00);
        }
    // Interlacing visits the image in several passes, so libpng is handed every row at once and
    // runs the passes itself.
    std::vector<png_bytep> pointers{rows[0].data(), rows[1].data()};
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

TEST(PngDecoderTest, HeaderClaimsAreNotAllocatedBeforeTheDataBacksThem) {
    // The first two cases claim 16384 * 16384 = 2^28 pixels, or 1 GiB as RGBA, and their limits
    // permit exactly that number.
    struct Case {
        const char* name;
        uint32_t width, height;
        bool interlaced;
        PngLimits limits;
        const char* reason;  // part of the error
    } cases[] = {
        // Limits wide enough to let the claim through: the decoder must find the data short itself.
        {"rows", 16384, 16384, false, {16384, 16384, uint64_t{1} << 28}, ""},
        {"interlaced", 16384, 16384, true, {16384, 16384, uint64_t{1} << 28}, "too short"},
        {"default limits", 16384, 16384, false, PngLimits{}, "out of range"},
        {"wider than any limit", 0x7FFFFFFF, 1, false, PngLimits{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = ShortFileClaiming(c.width, c.height, c.interlaced);
        ASSERT_EQ(file.size(), 69u);
        std::string error;
        // Reset for each case, otherwise a large request in one would fail those after it.
        g_Largest = 0;
        g_Watch = true;
        auto texture = DecodePng(reinterpret_cast<const unsigned char*>(file.data()), file.size(), &error, &c.limits);
        g_Watch = false;
        EXPECT_EQ(texture, nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The bound is 1 MiB: room for the decoder's working buffers, yet far below the claimed
        // image.
        EXPECT_LT(g_Largest.load(), std::size_t{1} << 20) << "allocated from the header's claim";
    }
}

TEST(PngDecoderTest, LimitsAreSettableAndRefuseLargerImages) {
    Texture2D t(40, 30);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePng(t, bytes));
    // The limits outlive the test, so the old ones are kept and put back at the end.
    const PngLimits before = GetPngLimits();
    // 40 x 30 fits within 64 x 64, so only the pixel count can refuse this image.
    SetPngLimits({64, 64, 1000});
    std::string error;
    EXPECT_EQ(DecodePng(bytes.data(), bytes.size(), &error), nullptr) << "1200 pixels over a limit of 1000";
    EXPECT_NE(error.find("40 x 30"), std::string::npos) << error;
    // Exactly 1200 pixels must pass, which makes the limit inclusive.
    SetPngLimits({64, 64, 1200});
    EXPECT_NE(DecodePng(bytes.data(), bytes.size(), &error), nullptr) << error;
    SetPngLimits(before);
}

TEST(PngDecoderTest, EveryLayoutExpandsToRgba) {
    struct Case {
        const char* name;
        int colourType, depth;
        bool interlaced, trns;
        // Expected colours for clear and set pixels. Layouts without alpha come out opaque, and
        // 16-bit samples are reduced to 8.
        Color32 off, on;
    } cases[] = {
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, {0, 0, 0, 0}, {255, 255, 255, 255}},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, {0, 0, 0, 0}, {255, 255, 255, 255}},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"grey 8 interlaced", PNG_COLOR_TYPE_GRAY, 8, true, false, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, {0, 0, 0, 0}, {255, 255, 255, 255}},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false, {10, 20, 30, 255}, {200, 100, 50, 255}},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, true, true, {10, 20, 30, 0}, {200, 100, 50, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = EncodeWith(c.colourType, c.depth, c.interlaced, c.trns);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        auto texture = DecodePng(bytes.data(), bytes.size(), &error);
        ASSERT_NE(texture, nullptr) << error;
        // The size is asserted first because the loop indexes by it: x = 1 in file row 0 is
        // texture index 1 + (1 - 0) * 3 = 4.
        ASSERT_EQ(texture->width(), 3);
        ASSERT_EQ(texture->height(), 2);
        // File row 0 is texture row 1 (the top).
        for (int fileRow = 0; fileRow < 2; ++fileRow)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(texture->GetPixels32()[static_cast<size_t>(x + (1 - fileRow) * 3)], (x + fileRow) % 2 ? c.on : c.off)
                    << "x " << x << " file row " << fileRow;
    }
}

TEST(PngDecoderTest, FoldersAndTruncatedStreamsFailWithTheirName) {
    std::string error;
    const auto dir = fs::temp_directory_path();
    EXPECT_EQ(LoadPng(dir.string(), &error), nullptr);
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    Texture2D t(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) t.SetPixel32(x, y, Color32(x * 4, y * 4, (x * y) & 255, 255));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePng(t, bytes));
    // The cuts leave only the signature, then a few bytes past the 33 of signature and header,
    // then half the stream. The last removes the 12-byte end chunk and one checksum byte of the
    // chunk before it.
    for (std::size_t cut : {std::size_t{8}, std::size_t{40}, bytes.size() / 2, bytes.size() - 13}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(DecodePng(bytes.data(), cut, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    // The same bytes uncut must decode, which ties the failures above to the cuts.
    EXPECT_NE(DecodePng(bytes.data(), bytes.size(), &error), nullptr) << error;
}
