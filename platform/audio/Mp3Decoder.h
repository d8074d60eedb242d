// MPEG audio (layer III, and layers I and II the same decoder reads) to audio clips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace platform {

// Whether this build can decode MPEG audio (false when the decoder library was not found).
bool Mp3DecodingAvailable();

// Longest clip a decode will hold; longer streams fail rather than take unbounded memory.
inline constexpr double kMaxDecodedSeconds = 600.0;

// Decodes a whole stream held in memory into a clip named `clipName`. Null on failure (no frame
// found, a decoder error, a channel count or rate that changes inside the stream, too long), with
// the reason in `error` when given. Thread-safe: each call uses its own decoder.
std::shared_ptr<AudioClip> DecodeMp3(const uint8_t* data, size_t size, std::string clipName = {},
                                     std::string* error = nullptr);
// Reads and decodes a file; the clip is named after the file without extension.
std::shared_ptr<AudioClip> LoadMp3(const std::string& file, std::string* error = nullptr);

}  // namespace platform
