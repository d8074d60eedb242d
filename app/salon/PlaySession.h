// What plays a run besides a person, and what is said about it: the built-in player, a replayed
// recording, the recording of the run's input, and the line per finished level.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/salon/Options.h"

namespace autoplay {
class AutoPlayer;
class LevelReport;
}  // namespace autoplay
namespace platform {
class Engine;
}  // namespace platform

namespace salon {

class InputRecorder;
class ReplayClock;
class ReplaySource;
class RecordingClock;
struct InputRecording;

// One per run, around the engine's life (RunGame drives it). Main thread only.
class PlaySession {
public:
    explicit PlaySession(const SalonOptions& options);
    ~PlaySession();

    // Before anything else: reads and checks the recording to replay (its saved data goes into the
    // store in memory). The exit status when the run cannot go on (its message printed).
    std::optional<int> Load(const std::string& contentRoot);
    // Once the run can start (before the store is opened): the file to record into.
    std::optional<int> OpenRecording();
    // A replay runs on the saved data it recorded, in memory; the store on disk is never opened.
    bool replaying() const { return m_Replay != nullptr; }
    // With the store ready (opened, or filled from the recording): what the recording begins with.
    void StoreReady();
    // The seed of the game's randomness: the recorded one, or for a recording one chosen now.
    std::optional<uint64_t> Seed() const { return m_Seed; }
    // With the engine made, before its first frame: the clock a replayed or recorded real-clock run
    // needs.
    void SetClock(platform::Engine& engine, bool realClock);

    // With the first scene loaded: the report, and the player, the replay or the recorder.
    void Attach(platform::Engine& engine);
    // After each frame. An exit status when the run is over (every level asked for finished, a
    // recording played to its end, a stall, the frame limit); nothing to go on.
    std::optional<int> AfterFrame(platform::Engine& engine);
    // Before the engine goes: closes the recording. An exit status when that failed.
    std::optional<int> Detach(platform::Engine& engine);

    // Where the road stands now ("level 0, step 1 (Injection)"), for a message.
    std::string Where() const;
    // Whether the run stops by itself (the player or the replay decides), rather than after N frames.
    bool playsItself() const { return m_Options.autoplay || replaying(); }

private:
    void PrintLevel(int index);

    const SalonOptions& m_Options;
    std::string m_Content;
    std::optional<uint64_t> m_Seed;
    std::unique_ptr<InputRecording> m_Replay;
    std::unique_ptr<InputRecording> m_Header;  // what a recording begins with
    std::unique_ptr<InputRecorder> m_Recorder;
    std::shared_ptr<ReplaySource> m_ReplaySource;
    std::shared_ptr<ReplayClock> m_ReplayClock;
    std::shared_ptr<RecordingClock> m_RecordingClock;
    std::unique_ptr<autoplay::LevelReport> m_Report;
    std::unique_ptr<autoplay::AutoPlayer> m_Player;
    int m_LevelsWanted = 0;
    bool m_Attached = false;
};

}  // namespace salon
