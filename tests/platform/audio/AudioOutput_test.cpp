// The buffered output: order, silence on underrun, bounded memory, and a reader on another thread.
#include "platform/audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Builds interleaved stereo in which the right sample is the negative of the left, so a swapped
// channel or a split frame shows up in a comparison. Frames(1.0f, 3) gives 1, -1, 2, -2, 3, -3.
std::vector<float> Frames(float first, size_t count) {
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) {
        out.push_back(first + static_cast<float>(i));
        out.push_back(-(first + static_cast<float>(i)));
    }
    return out;
}

TEST(BufferedAudioOutputTest, PullsInOrderAndPadsWithSilence) {
    BufferedAudioOutput out(48000, 2, 8);
    const auto block = Frames(1.0f, 3);
    out.Submit(block.data(), 3);
    // Room for five stereo frames, prefilled with 99 so the expected zeros must have been written
    // by Pull.
    std::vector<float> got(10, 99.0f);
    EXPECT_EQ(out.Pull(got.data(), 5), 3u);
    EXPECT_EQ(got, (std::vector<float>{1, -1, 2, -2, 3, -3, 0, 0, 0, 0}));
    EXPECT_EQ(out.Available(), 0u);
}

TEST(BufferedAudioOutputTest, DropsTheOldestWhenTheReaderFallsBehind) {
    BufferedAudioOutput out(48000, 2, 4);
    const auto a = Frames(1.0f, 3);
    const auto b = Frames(10.0f, 3);
    out.Submit(a.data(), 3);
    out.Submit(b.data(), 3);
    EXPECT_EQ(out.Available(), 4u);
    // Capacity counts frames: 3 + 3 into room for 4 pushes out frames 1 and 2, leaving 3, 10, 11,
    // 12.
    EXPECT_EQ(out.DroppedFrames(), 2u);
    std::vector<float> got(8);
    out.Pull(got.data(), 4);
    EXPECT_EQ(got, (std::vector<float>{3, -3, 10, -10, 11, -11, 12, -12}));

    const auto huge = Frames(100.0f, 10);
    out.Submit(huge.data(), 10);
    EXPECT_EQ(out.Available(), 4u);
    out.Pull(got.data(), 4);
    EXPECT_EQ(got[0], 106.0f) << "only the newest frames of an oversized block are kept";
}

TEST(BufferedAudioOutputTest, ReaderOnAnotherThreadSeesEveryFrameInOrder) {
    // Room for 65536 frames against 12800 submitted, so nothing is dropped however late the reader
    // runs.
    BufferedAudioOutput out(48000, 1, 1 << 16);
    constexpr int kBlocks = 200, kBlock = 64;
    std::atomic<bool> done{false};
    std::vector<float> received;
    std::thread reader([&] {
        std::vector<float> buf(kBlock);
        // done is read before Available. It is set after the last Submit, so once it reads true,
        // an empty buffer means everything was pulled.
        while (!done.load() || out.Available() > 0) {
            const size_t n = out.Pull(buf.data(), kBlock);
            // Only the first n samples are real; Pull pads the rest with silence.
            received.insert(received.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(n));
            if (n == 0) std::this_thread::yield();
        }
    });
    std::vector<float> block(kBlock);
    for (int b = 0; b < kBlocks; ++b) {
        for (int i = 0; i < kBlock; ++i) block[i] = static_cast<float>(b * kBlock + i);
        out.Submit(block.data(), kBlock);
    }
    done = true;
    reader.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(kBlocks * kBlock));
    for (size_t i = 0; i < received.size(); ++i) ASSERT_EQ(received[i], static_cast<float>(i));
}

}  // namespace
}  // namespace platform
