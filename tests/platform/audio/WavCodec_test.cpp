// WAVE decoding and encoding: every sample layout the reader accepts, headers it must refuse, and the
// ".wav" loader through the resource system.
#include "platform/audio/WavCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/audio/AudioLoaders.h"
#include "platform/resources/Resources.h"

namespace platform {
namespace {

// Builds small WAVE files in memory, feeds them to DecodeWav and checks the clip or the error
// text, then round-trips clips through EncodeWav and loads files from disk through Resources. A
// Header goes through FmtChunk, samples go through DataChunk, and Riff joins the chunks in the
// order given before Decode hands them over. Since chunks are plain byte vectors, a test can
// repeat, omit or spoil one. The case tables fill Header by position, so the order of its fields
// must not change.
struct Header {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int blockAlign = -1;  // -1: the consistent value
    // When set, the format tag written is 0xFFFE and the real format moves into the sub-format
    // field.
    bool extensible = false;
};

// WAVE numbers are little-endian, so the low byte goes first: 0x1234 is written as 0x34, 0x12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The array reference accepts only four-character literals, since the fifth element is the
// terminator, which is not written. Shorter tags need their padding spelled out, as in "fmt ".
void Tag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

std::vector<uint8_t> FmtChunk(const Header& h) {
    std::vector<uint8_t> out;
    Tag(out, "fmt ");
    // The plain body is 2+2+4+4+2+2 = 16 bytes. The extension adds its own 2-byte size and the 22
    // bytes that size announces, which makes 40.
    Put32(out, h.extensible ? 40 : 16);
    Put16(out, h.extensible ? 0xFFFE : h.format);
    Put16(out, h.channels);
    Put32(out, h.rate);
    // 16-bit stereo gives 2 * 16 / 8 = 4. The division drops fractions, so 12-bit mono would give
    // 1; that case passes 2 explicitly.
    const uint16_t align = h.blockAlign >= 0 ? static_cast<uint16_t>(h.blockAlign)
                                             : static_cast<uint16_t>(h.channels * h.bits / 8);
    Put32(out, h.rate * align);
    Put16(out, align);
    Put16(out, h.bits);
    if (h.extensible) {
        Put16(out, 22);         // extension size
        Put16(out, h.bits);     // valid bits
        Put32(out, 0);          // channel mask
        Put16(out, h.format);   // sub-format GUID, first two bytes
        // Fills the 16-byte GUID with zeros. The extensible cases expect a clip, so a reader that
        // also compared these bytes with the usual GUID tail would fail them.
        for (int i = 0; i < 14; ++i) out.push_back(0);
    }
    return out;
}

// By default the payload's own size is written, and an odd payload gets a zero pad byte that the
// size does not count: three 8-bit samples declare 3 and occupy 4 bytes. Other declared values are
// written as given, without padding.
std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& payload, uint32_t declared = UINT32_MAX) {
    std::vector<uint8_t> out;
    Tag(out, "data");
    Put32(out, declared == UINT32_MAX ? static_cast<uint32_t>(payload.size()) : declared);
    out.insert(out.end(), payload.begin(), payload.end());
    if (declared == UINT32_MAX && payload.size() % 2) out.push_back(0);
    return out;
}

std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> body;
    Tag(body, "WAVE");
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    // The RIFF size covers the "WAVE" tag and the chunks, but not the eight bytes of the "RIFF"
    // tag and the size itself.
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    return DecodeWav(bytes.data(), bytes.size(), "t", error);
}

TEST(WavCodecTest, DecodesEachSampleLayout) {
    auto f32 = [](float v) {
        uint32_t bits;
        // Copying the bytes keeps the exact bit pattern of the float, where a cast would convert
        // its value.
        std::memcpy(&bits, &v, 4);
        std::vector<uint8_t> out;
        Put32(out, bits);
        return out;
    };
    auto f64 = [](double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        std::vector<uint8_t> out;
        // Low word first, so that the eight bytes come out little-endian as a whole.
        Put32(out, static_cast<uint32_t>(bits));
        Put32(out, static_cast<uint32_t>(bits >> 32));
        return out;
    };
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        Header header;
        std::vector<uint8_t> payload;
        std::vector<float> expected;
    };
    // Integers are scaled by half their range. In the 16-bit row 0x8000 is -32768 and gives -1,
    // and 0x4000 is 16384 / 32768 = 0.5. 8-bit samples are unsigned around 128, so 255 gives 127 /
    // 128. In the 24-bit row 0xC00000 sign-extends to -4194304, which over 8388608 is -0.5.
    const std::vector<Case> cases = {
        {"8-bit unsigned", {1, 1, 8000, 8}, {0, 128, 255}, {-1.0f, 0.0f, 127.0f / 128.0f}},
        {"16-bit", {1, 1, 8000, 16}, {0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.0f, 0.5f}},
        {"24-bit", {1, 1, 8000, 24}, {0x00, 0x00, 0xC0, 0x00, 0x00, 0x40}, {-0.5f, 0.5f}},
        {"32-bit int", {1, 1, 8000, 32}, {0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x40}, {-0.5f, 0.5f}},
        {"32-bit float", {3, 1, 8000, 32}, join({f32(0.25f), f32(-0.75f)}), {0.25f, -0.75f}},
        {"64-bit float", {3, 1, 8000, 64}, join({f64(0.125), f64(-1.0)}), {0.125f, -1.0f}},
        {"float out of range is clamped", {3, 1, 8000, 32}, join({f32(3.0f), f32(-2.0f)}), {1.0f, -1.0f}},
        {"extensible 16-bit stereo", {1, 2, 44100, 16, -1, true}, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"extensible float", {3, 1, 8000, 32, -1, true}, f32(0.5f), {0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto clip = Decode(Riff({FmtChunk(c.header), DataChunk(c.payload)}), &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), c.header.channels);
        EXPECT_EQ(clip->frequency(), static_cast<int>(c.header.rate));
        // Must be fatal: the loop below indexes the decoded samples by the expected count.
        ASSERT_EQ(clip->samples().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(clip->samples()[i], c.expected[i], 1e-6f) << i;
    }
}

TEST(WavCodecTest, SkipsOtherChunksWithTheirPadding) {
    std::vector<uint8_t> list;
    Tag(list, "LIST");
    Put32(list, 3);  // odd size: one pad byte follows
    list.insert(list.end(), {'a', 'b', 'c', 0});
    // The odd chunk stands both before "fmt " and between "fmt " and "data". A reader that
    // advanced by 3 instead of 4 would look for the next tag one byte too early.
    auto clip = Decode(Riff({list, FmtChunk({}), list, DataChunk({0x00, 0x40})}));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frameCount(), 1u);
    EXPECT_FLOAT_EQ(clip->samples()[0], 0.5f);
}

TEST(WavCodecTest, DataLongerThanTheFileIsCutToWholeFrames) {
    // Stereo 16-bit: 4 bytes a frame. 10 bytes present, a streaming writer's open size declared.
    std::vector<uint8_t> payload(10, 0);
    auto clip = Decode(Riff({FmtChunk({1, 2, 8000, 16}), DataChunk(payload, 0xFFFFFFFFu)}));
    ASSERT_TRUE(clip);
    // 10 / 4 leaves two bytes over, which make no whole frame and are dropped.
    EXPECT_EQ(clip->frameCount(), 2u);
}

TEST(WavCodecTest, RefusesBadHeaders) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // part of the error text
    };
    const std::vector<uint8_t> pcm = {0, 0, 0, 0};
    std::vector<uint8_t> notRiff = Riff({FmtChunk({}), DataChunk(pcm)});
    // Only the first byte differs from a valid file, so the refusal can come from nothing but the
    // tag.
    notRiff[0] = 'X';
    // Rows that would compute an unhelpful block align pass one of their own, such as 2 for no
    // channels, where the formula gives 0. The last row declares 2 where 16-bit stereo needs 4.
    const std::vector<Case> cases = {
        {"empty", {}, "RIFF"},
        {"not RIFF", notRiff, "RIFF"},
        {"no fmt", Riff({DataChunk(pcm)}), "fmt"},
        {"no data", Riff({FmtChunk({})}), "data"},
        {"ADPCM", Riff({FmtChunk({2, 1, 8000, 4, 256}), DataChunk(pcm)}), "compressed"},
        {"12-bit PCM", Riff({FmtChunk({1, 1, 8000, 12, 2}), DataChunk(pcm)}), "12-bit"},
        {"no channels", Riff({FmtChunk({1, 0, 8000, 16, 2}), DataChunk(pcm)}), "channels"},
        {"rate 0", Riff({FmtChunk({1, 1, 0, 16}), DataChunk(pcm)}), "rate"},
        {"block align disagrees", Riff({FmtChunk({1, 2, 8000, 16, 2}), DataChunk(pcm)}), "block align"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(WavCodecTest, EncodesWhatItDecodes) {
    std::vector<float> samples;
    // A ramp from -1 to 49 / 25 - 1 = 0.96 in steps of 0.04. It stays below +1, which 16-bit
    // samples scaled by 32768 cannot hold. The 200 values over two channels make 100 frames.
    for (int i = 0; i < 200; ++i) samples.push_back(static_cast<float>(i % 50) / 25.0f - 1.0f);
    const auto clip = AudioClip::Create("ramp", 2, 22050, samples);
    for (WavSampleFormat format : {WavSampleFormat::Int16, WavSampleFormat::Float32}) {
        SCOPED_TRACE(format == WavSampleFormat::Int16 ? "int16" : "float32");
        const std::vector<uint8_t> bytes = EncodeWav(*clip, format);
        std::string error;
        auto back = DecodeWav(bytes.data(), bytes.size(), "ramp", &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->channels(), 2);
        EXPECT_EQ(back->frequency(), 22050);
        ASSERT_EQ(back->frameCount(), 100u);
        // Rounding to 16 bits may be off by half a step of 1/32768, plus a little float error.
        // Float samples must come back exactly.
        const float tolerance = format == WavSampleFormat::Int16 ? 0.5f / 32768.0f + 1e-7f : 0.0f;
        for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(back->samples()[i], samples[i], tolerance) << i;
    }
}

TEST(WavCodecTest, LoaderReadsClipsFromTheContentFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("salon-wav-" + std::to_string(::getpid()));
    fs::create_directories(root / "Sfx");
    const auto clip = AudioClip::Create("", 1, 8000, std::vector<float>(800, 0.25f));
    {
        const auto bytes = EncodeWav(*clip);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the loader opens it.
        std::ofstream(root / "Sfx" / "beep.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Has the RIFF and WAVE tags in place, but the four bytes after them are too few for a
        // chunk header.
        std::ofstream(root / "Sfx" / "broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    }
    // The content root is static state shared with other tests in the process, so it is put back
    // at the end.
    const std::string previousRoot = Resources::ContentRoot();
    Resources::SetContentRoot(root.string());
    RegisterAudioLoaders();

    auto loaded = Resources::Load<AudioClip>("Assets/Resources/Sfx/beep.wav");
    ASSERT_TRUE(loaded);
    // The clip was created without a name, so this one comes from the file name. Its 800 samples
    // at 8000 Hz last 0.1 s.
    EXPECT_EQ(loaded->name, "beep");
    EXPECT_FLOAT_EQ(loaded->length(), 0.1f);
    EXPECT_EQ(Resources::Load<AudioClip>("Sfx/beep"), loaded);  // same key, cached
    EXPECT_FALSE(Resources::Load<AudioClip>("Sfx/broken.wav"));
    EXPECT_FALSE(Resources::Load<AudioClip>("Sfx/missing.wav"));

    Resources::Reset();
    Resources::SetContentRoot(previousRoot);
    fs::remove_all(root);
}

}  // namespace
}  // namespace platform
