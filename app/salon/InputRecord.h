// A run's pointer input on file, to play it back: the recording as it is made, the reading and
// checking of a file, and the clocks that make a windowed run's frames replayable.
//
// The file is JSON lines. The first describes the run; then one line per pointer event as the input
// sampled it; a run on the real clock adds one line per frame with the clock reading the frame was
// timed by; the last line closes the file:
//
//     {"salon-input":1,"content":"9c1f…","seed":42,"clock":"simulated","screen":[1080,1920],"clock0":0,
//      "store":[{"key":"AllGameCount","kind":"int","value":"1"},…]}
//     {"frame":118,"kind":"down","x":540,"y":612.5}
//     {"frame":2,"clock":0.0213}
//     {"end":4125,"levels":1}
//
// A replay plays the same events at the same frames on the recorded saved data (in memory, nothing
// written to disk) with the recorded seed, so it comes to the same levels, lines and traces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/KeyValueStore.h"

namespace salon {

inline constexpr int kInputRecordVersion = 1;

// A digest of the content folder's data files (everything but source code and notes), so that a
// replay can tell it is given the content it was recorded with.
std::string ContentDigest(const std::string& contentRoot);

struct RecordedEvent {
    int64_t frame = 0;
    platform::PointerEvent event;
};

struct InputRecording {
    std::string content;   // ContentDigest of the recorded run
    uint64_t seed = 0;
    bool realClock = false;
    int screenWidth = 1080, screenHeight = 1920;
    double clock0 = 0.0;   // the clock's reading when the engine began (real clock)
    std::vector<platform::StoreEntry> store;  // the saved data the run began with
    std::vector<RecordedEvent> events;        // in the order sampled
    std::vector<double> clock;                // real clock: the reading of frame i + 1
    int64_t endFrame = 0;                     // frames the run lasted
    int levels = 0;                           // levels it finished

    // Reads and checks a whole file. On failure `error` names the file and the line.
    static std::optional<InputRecording> Read(const std::string& file, std::string* error);
};

// Writes the lines of a recording as the run goes. Main thread only.
class InputRecorder {
public:
    // Opens (truncates) the file; false with `error` when it cannot be written.
    bool Open(const std::string& file, std::string* error);
    // The first line, then every event the engine's input samples (and, on the real clock, every
    // frame's reading) until Finish.
    void Begin(platform::Engine& engine, const InputRecording& header);
    // Once a frame, after it ran: the frame's clock reading on the real clock.
    void AfterFrame(const platform::Engine& engine);
    // The last line; false when the file could not be written in full.
    bool Finish(const platform::Engine& engine, int levels, std::string* error);
    ~InputRecorder();

private:
    std::string m_File;
    std::FILE* m_Out = nullptr;
    bool m_RealClock = false;
    int64_t m_LastFrame = 0;  // the last frame whose clock reading is written
};

// Plays a recording's events at their frames. The replay's input: no other source is attached.
class ReplaySource final : public platform::InputSource {
public:
    explicit ReplaySource(const InputRecording& recording) : m_Recording(recording) {}
    void Poll(double realtime, int64_t frame, std::vector<platform::PointerEvent>& out) override;

private:
    const InputRecording& m_Recording;
    size_t m_Next = 0;
};

// The real clock, remembering its first reading (the recording's clock0).
class RecordingClock final : public platform::Clock {
public:
    double Now() override;
    bool Simulated() const override { return false; }
    std::optional<double> first;

private:
    platform::RealClock m_Clock;
};

// The recorded readings of a real-clock run, one per frame: the replay steps frame by frame and
// moves the clock on before each.
class ReplayClock final : public platform::Clock {
public:
    explicit ReplayClock(const InputRecording& recording) : m_Recording(recording), m_Now(recording.clock0) {}
    // The reading of frame `frame` (1-based).
    void Frame(int64_t frame);
    double Now() override { return m_Now; }
    bool Simulated() const override { return false; }

private:
    const InputRecording& m_Recording;
    double m_Now;
};

}  // namespace salon
