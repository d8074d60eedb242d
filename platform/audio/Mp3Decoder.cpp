// MPEG audio decoding through libmpg123's feed interface (the whole stream is in memory already).
#include "platform/audio/Mp3Decoder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#ifdef SALON_HAVE_MPG123
#include <mpg123.h>
#endif

namespace platform {
namespace {

// Lets a caller report and give up in one statement, `return Fail(...)`: the result is always
// null, and the reason is dropped when `error` is null.
std::shared_ptr<AudioClip> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

}  // namespace

#ifdef SALON_HAVE_MPG123

namespace {

// mpg123_init is a no-op from API 46 on, but older libraries need it once before any handle.
void InitOnce() {
    // The initialiser of a function-local static runs exactly once, even when several threads
    // arrive together, so concurrent decodes cannot race here.
    static const bool done = [] {
        mpg123_init();
        return true;
    }();
    (void)done;
}

// Deleter for the unique_ptr in DecodeMp3, so each early return there releases the decoder. The
// stream is closed before the handle is deleted.
struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

}  // namespace

bool Mp3DecodingAvailable() { return true; }

// Feeds the whole stream to a private decoder, then reads PCM until the decoder asks for more
// input. The format is announced through MPG123_NEW_FORMAT, which sets the rate, the channels and
// the length limit.
std::shared_ptr<AudioClip> DecodeMp3(const uint8_t* data, size_t size, std::string clipName, std::string* error) {
    if (!data || size == 0) return Fail(error, "empty stream");
    InitOnce();
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> mh(mpg123_new(nullptr, &err));
    if (!mh) return Fail(error, std::string("decoder: ") + mpg123_plain_strerror(err));
    // GAPLESS trims the padding that encoders add at the ends, when the stream records it; QUIET
    // keeps the library from printing.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);

    // 16-bit output at the stream's own rate and channel count: every build of the library has it.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (mpg123_open_feed(mh.get()) != MPG123_OK)
        return Fail(error, std::string("decoder: ") + mpg123_strerror(mh.get()));
    if (mpg123_feed(mh.get(), data, size) != MPG123_OK)
        return Fail(error, std::string("decoder: ") + mpg123_strerror(mh.get()));

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    std::vector<float> samples;
    std::vector<unsigned char> buffer(64 * 1024);
    size_t limit = 0;
    for (;;) {
        size_t done = 0;
        const int ret = mpg123_read(mh.get(), buffer.data(), buffer.size(), &done);
        // Not an exit: bytes delivered along with the announcement are still appended below.
        if (ret == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(mh.get(), &newRate, &newChannels, &encoding);
            // Zero channels means no format was seen yet, so the first announcement always passes.
            // A repeat with the same values is harmless.
            if (channels != 0 && (newRate != rate || newChannels != channels))
                return Fail(error, "the sample rate or channel count changes inside the stream");
            rate = newRate;
            channels = newChannels;
            // Counts samples, not frames: 600 s of 44100 Hz stereo gives 52,920,000.
            limit = static_cast<size_t>(kMaxDecodedSeconds * static_cast<double>(rate)) * static_cast<size_t>(channels);
        }
        const auto* pcm = reinterpret_cast<const int16_t*>(buffer.data());
        // Divides by 32768, so -32768 becomes exactly -1.0 and 16384 becomes 0.5.
        for (size_t i = 0; i < done / sizeof(int16_t); ++i) samples.push_back(pcm[i] / 32768.0f);
        // Checked after every read, so the vector passes the limit by at most one buffer, 32768
        // samples.
        if (channels != 0 && samples.size() > limit)
            return Fail(error, "longer than " + std::to_string(static_cast<int>(kMaxDecodedSeconds)) + " s");
        // Everything was fed up front, so NEED_MORE means the end of the input. A stream cut short
        // keeps what was decoded.
        if (ret == MPG123_NEED_MORE || ret == MPG123_DONE) break;
        if (ret != MPG123_OK && ret != MPG123_NEW_FORMAT)
            return Fail(error, std::string("decoder: ") + mpg123_strerror(mh.get()));
    }
    if (channels == 0 || rate <= 0) return Fail(error, "no MPEG audio frame found");
    return AudioClip::Create(std::move(clipName), channels, static_cast<int>(rate), std::move(samples));
}

#else

bool Mp3DecodingAvailable() { return false; }

std::shared_ptr<AudioClip> DecodeMp3(const uint8_t*, size_t, std::string, std::string* error) {
    return Fail(error, "this build has no MPEG audio decoder (install libmpg123-dev and reconfigure)");
}

#endif

// Shared by both builds. An empty file opens but fails in DecodeMp3; "music/intro.mp3" yields a
// clip named "intro".
std::shared_ptr<AudioClip> LoadMp3(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + file);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeMp3(bytes.data(), bytes.size(), std::filesystem::path(file).stem().string(), error);
}

}  // namespace platform
