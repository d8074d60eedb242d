// MPEG audio decoding: the shipped hall music through the ".mp3" loader, streams made here frame by
// frame, and input that is not audio.
#include "platform/audio/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioLoaders.h"
#include "platform/resources/Resources.h"

namespace platform {
namespace {

// An MPEG-1 layer III stream of `frames` silent frames, 44.1 kHz, 128 kbit/s, no CRC: each frame is
// the 4-byte header, zero side information (no scale factors, no Huffman data) and zero padding.
std::vector<uint8_t> SilentStream(int frames, bool stereo) {
    constexpr size_t kFrameBytes = 144 * 128000 / 44100;  // 417, no padding bit
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        const size_t start = out.size();
        out.insert(out.end(), {0xFF, 0xFB, 0x90, static_cast<uint8_t>(stereo ? 0x00 : 0xC0)});
        out.resize(start + kFrameBytes, 0);
    }
    return out;
}

std::string ContentRoot() {
    if (const char* env = std::getenv("SALON_TEST_CONTENT"); env && *env) return env;
    return std::string(SALON_SOURCE_DIR) + "/content";
}

std::vector<uint8_t> ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Mp3DecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Mp3DecodingAvailable()) GTEST_SKIP() << "built without the MPEG audio decoder";
    }
};

TEST_F(Mp3DecoderTest, HallMusicLoadsAsAShortQuietClip) {
    const std::string previousRoot = Resources::ContentRoot();
    Resources::SetContentRoot(ContentRoot());
    RegisterAudioLoaders();
    auto clip = Resources::Load<AudioClip>("Assets/Resources/AudioClip/0.mp3");
    Resources::Reset();
    Resources::SetContentRoot(previousRoot);

    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "0");
    EXPECT_GE(clip->length(), 2.0f);
    EXPECT_LE(clip->length(), 3.0f);
    float peak = 0.0f;
    for (float v : clip->samples()) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.05f) << "a tone, not silence";
    EXPECT_LT(peak, 0.5f) << "quiet";
}

TEST_F(Mp3DecoderTest, SilentFramesDecodeToSilenceOfTheirLength) {
    struct Case {
        bool stereo;
        int channels;
    };
    for (const Case c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.channels);
        const auto bytes = SilentStream(40, c.stereo);
        std::string error;
        auto clip = DecodeMp3(bytes.data(), bytes.size(), "silence", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "silence");
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 44100);
        // 1152 frames a frame; the decoder may hold back at most the last one and its delay.
        EXPECT_LE(clip->frameCount(), 40u * 1152u);
        EXPECT_GE(clip->frameCount(), 38u * 1152u);
        EXPECT_TRUE(std::all_of(clip->samples().begin(), clip->samples().end(), [](float v) { return v == 0.0f; }));
    }
}

TEST_F(Mp3DecoderTest, TruncatedStreamGivesTheFramesPresent) {
    const auto whole = ReadFile(ContentRoot() + "/AudioClip/0.mp3");
    ASSERT_GT(whole.size(), 1000u);
    auto full = DecodeMp3(whole.data(), whole.size());
    auto half = DecodeMp3(whole.data(), whole.size() / 2);
    ASSERT_TRUE(full);
    ASSERT_TRUE(half);
    EXPECT_LT(half->length(), full->length() * 0.75f);
    EXPECT_GT(half->length(), full->length() * 0.25f);
}

TEST_F(Mp3DecoderTest, RefusesWhatIsNotMpegAudio) {
    std::vector<uint8_t> noise(4096);
    uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>((x >> 16) & 0x7F);  // no 0xFF byte, so no frame sync anywhere
    }
    const std::string text = "this is not audio";
    struct Case {
        const char* what;
        const uint8_t* data;
        size_t size;
    };
    for (const Case& c : {Case{"noise", noise.data(), noise.size()},
                          Case{"text", reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                          Case{"empty", nullptr, 0}}) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(DecodeMp3(c.data, c.size, "x", &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(LoadMp3("/nonexistent/salon.mp3", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace platform
