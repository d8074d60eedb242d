// RIFF/WAVE files to and from audio clips: integer PCM of 8, 16, 24 or 32 bits and 32- or 64-bit
// float, plain or in the extensible header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

// Decodes WAVE bytes held in memory into a clip named `clipName`. A data chunk that claims more
// bytes than the file holds is cut to the whole frames present (streaming writers leave the size
// open). Null on failure (not RIFF/WAVE, no fmt or data chunk, a compressed format, a header whose
// numbers disagree), with the reason in `error` when given.
std::shared_ptr<AudioClip> DecodeWav(const uint8_t* data, size_t size, std::string clipName = {},
                                     std::string* error = nullptr);
// Reads and decodes a file; the clip is named after the file without extension.
std::shared_ptr<AudioClip> LoadWav(const std::string& file, std::string* error = nullptr);

enum class WavSampleFormat { Int16, Float32 };

// A canonical WAVE image of the clip (samples clamped to -1..1 for Int16).
std::vector<uint8_t> EncodeWav(const AudioClip& clip, WavSampleFormat format = WavSampleFormat::Int16);

}  // namespace platform
