// RIFF/WAVE reading and writing.
#include "platform/audio/WavCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// The real sample format then sits in the sub-format field, which DecodeWav reads in its place.
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 16;
constexpr uint32_t kMaxRate = 768000;

// Assembles little-endian bytes one at a time, so neither the host's byte order nor the alignment
// of `p` matters: 44 AC (hex) reads as 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    // Each byte is widened to unsigned first; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

std::shared_ptr<AudioClip> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

// Returns one sample at a nominal scale of -1..1. DecodeWav must have checked the format and width
// first: any float width but 32 is read as 64-bit, and any unlisted PCM width as 32-bit.
float ReadSample(const uint8_t* p, uint16_t format, uint16_t bits) {
    if (format == kFormatFloat) {
        if (bits == 32) return std::bit_cast<float>(U32(p));
        uint64_t raw = static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
        return static_cast<float>(std::bit_cast<double>(raw));
    }
    switch (bits) {
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;  // 8-bit PCM is unsigned
        case 16: return static_cast<int16_t>(U16(p)) / 32768.0f;
        case 24: {
            // Places the three bytes at the top of the word so that the arithmetic shift back
            // extends the sign: FF FF FF becomes 0xFFFFFF00, then -1.
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24) >> 8;
            return v / 8388608.0f;
        }
        // Divides in double because a float cannot hold every 32-bit integer; rounding happens
        // once, at the end.
        default: return static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
    }
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The array type admits only four-character literals, and the terminating zero is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// Walks the chunks to find the format and the samples, validates the header only after the walk,
// then converts. Chunks with other tags are skipped.
std::shared_ptr<AudioClip> DecodeWav(const uint8_t* data, size_t size, std::string clipName, std::string* error) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;

    size_t pos = 12;
    // Goes on only while a whole chunk header, a four-byte tag and a four-byte size, still fits.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const size_t declared = U32(chunk + 4);
        const size_t body = pos + 8;
        // The part of the body really present. `declared` comes from the file and may be larger,
        // so reads are bounded by this value.
        const size_t available = std::min(declared, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) return Fail(error, "fmt chunk shorter than 16 bytes");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            if (format == kFormatExtensible) {
                if (available < 40) return Fail(error, "extensible fmt chunk shorter than 40 bytes");
                format = U16(chunk + 8 + 24);  // the first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = data + body;
            pcmBytes = available;
            // When the data chunk comes first, its position is kept and the walk goes on to look
            // for fmt.
            if (haveFormat) break;  // anything after the samples is metadata we do not read
        }
        // Chunks are padded to an even length; a size past the end ends the walk.
        if (declared > size - body) break;
        // An odd body is followed by one pad byte: a 5-byte chunk moves the position by 8 + 5 + 1
        // = 14.
        pos = body + declared + (declared & 1);
    }

    if (!haveFormat) return Fail(error, "no fmt chunk");
    if (!pcm) return Fail(error, "no data chunk");
    if (format != kFormatPcm && format != kFormatFloat)
        return Fail(error, "sample format " + std::to_string(format) + " is compressed or unknown");
    const bool bitsOk = format == kFormatPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                             : (bits == 32 || bits == 64);
    if (!bitsOk) return Fail(error, std::to_string(bits) + "-bit samples are not supported in this format");
    if (channels == 0 || channels > kMaxChannels) return Fail(error, std::to_string(channels) + " channels");
    if (rate == 0 || rate > kMaxRate) return Fail(error, "sample rate " + std::to_string(rate));
    const size_t bytesPerSample = bits / 8;
    // The conversion loop steps by bytesPerSample with no gaps, which is right only if frames are
    // tightly packed. With the checks above, this also guarantees a non-zero divisor below.
    if (blockAlign != channels * bytesPerSample)
        return Fail(error, "block align " + std::to_string(blockAlign) + " does not match " +
                               std::to_string(channels) + " channels of " + std::to_string(bits) + " bits");

    // Integer division drops a partial last frame: 1003 bytes at 4 per frame give 250 frames, and
    // 3 bytes are ignored.
    const size_t frames = pcmBytes / blockAlign;
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = ReadSample(pcm + i * bytesPerSample, format, bits);
        // Float files can carry NaN or infinity, which become silence; finite values beyond full
        // scale are clipped.
        samples[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    return AudioClip::Create(std::move(clipName), channels, static_cast<int>(rate), std::move(samples));
}

std::shared_ptr<AudioClip> LoadWav(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + file);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeWav(bytes.data(), bytes.size(), std::filesystem::path(file).stem().string(), error);
}

// Builds the image in order, a 44-byte header and then the samples. The sizes are computed first
// because they are written ahead of the data they describe.
std::vector<uint8_t> EncodeWav(const AudioClip& clip, WavSampleFormat format) {
    const bool isFloat = format == WavSampleFormat::Float32;
    const uint16_t bits = isFloat ? 32 : 16;
    const uint16_t channels = static_cast<uint16_t>(clip.channels());
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples().size() * (bits / 8));

    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
    // header, then the samples.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, isFloat ? kFormatFloat : kFormatPcm);
    Put16(out, channels);
    Put32(out, static_cast<uint32_t>(clip.frequency()));
    // Bytes per second: 48000 Hz with 4-byte frames gives 192000.
    Put32(out, static_cast<uint32_t>(clip.frequency()) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, bits);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float v : clip.samples()) {
        if (isFloat) {
            // Float samples are written bit for bit, without clamping.
            Put32(out, std::bit_cast<uint32_t>(v));
        } else {
            // The reader's scale (x / 32768), so a clip survives a write and a read within half a step.
            const long q = std::clamp(std::lround(static_cast<double>(v) * 32768.0), -32768L, 32767L);
            // Going through int16_t keeps the two's complement pattern, so -1 is stored as FF FF.
            Put16(out, static_cast<uint16_t>(static_cast<int16_t>(q)));
        }
    }
    if (dataBytes & 1) out.push_back(0);
    return out;
}

}  // namespace platform
