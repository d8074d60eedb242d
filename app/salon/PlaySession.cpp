// The run's player, replay, recording and level lines.
#include "app/salon/PlaySession.h"

#include <cstdio>
#include <iostream>
#include <random>

#include "app/salon/InputRecord.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/LevelReport.h"
#include "game/config/Gamelevel.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"

namespace salon {

// Carries one run's player, replay and recording from start to end. Load comes first: it settles
// the seed for a replay or recording and creates the objects the later steps test for.
// OpenRecording, StoreReady and SetClock then complete what Attach needs, AfterFrame follows each
// frame and may end the run, and Detach closes the recording and takes the helpers down. Where a
// step returns an optional status, an empty one means go on and a number is the exit code.
PlaySession::PlaySession(const SalonOptions& options) : m_Options(options), m_Seed(options.seed) {}

PlaySession::~PlaySession() = default;

// The checks on the recording all come before the first write to Prefs, so a refused replay leaves
// them untouched. An unusable recording gives 1, a contradicting --seed gives 2; a --seed equal to
// the recorded one is accepted.
std::optional<int> PlaySession::Load(const std::string& contentRoot) {
    if (!m_Options.replay.empty()) {
        std::string error;
        auto recording = InputRecording::Read(m_Options.replay, &error);
        if (!recording) {
            std::cerr << "salon: " << error << "\n";
            return 1;
        }
        const std::string content = ContentDigest(contentRoot);
        if (recording->content != content) {
            std::cerr << "salon: " << m_Options.replay << ":1: recorded with other content (" << recording->content
                      << "; the content at " << contentRoot << " is " << content << ")\n";
            return 1;
        }
        if (recording->screenWidth != 1080 || recording->screenHeight != 1920) {
            std::cerr << "salon: " << m_Options.replay << ":1: recorded on a " << recording->screenWidth << "x"
                      << recording->screenHeight << " screen; the game's screen is 1080x1920\n";
            return 1;
        }
        if (m_Options.seed && *m_Options.seed != recording->seed) {
            std::cerr << "salon: --seed " << *m_Options.seed << ": the recording was made with seed " << recording->seed
                      << " (leave --seed out to replay it)\n";
            return 2;
        }
        m_Seed = recording->seed;
        // Has to outlive the replay's clock and input source, which hold references to it.
        m_Replay = std::make_unique<InputRecording>(std::move(*recording));
        // Values are stored as text, so the kind picks the conversion: "int" with "1" becomes the
        // integer 1. An entry of another kind sets nothing.
        for (const platform::StoreEntry& e : m_Replay->store) {
            if (e.kind == "int") platform::Prefs::SetInt(e.key, static_cast<int32_t>(std::strtol(e.value.c_str(), nullptr, 10)));
            if (e.kind == "float") platform::Prefs::SetFloat(e.key, std::strtof(e.value.c_str(), nullptr));
            if (e.kind == "string") platform::Prefs::SetString(e.key, e.value);
        }
    }
    if (!m_Options.record.empty()) {
        m_Header = std::make_unique<InputRecording>();
        m_Header->content = ContentDigest(contentRoot);
        // Drawn here so that the header and m_Seed carry the same number; a given seed, 0
        // included, is kept.
        if (!m_Seed) m_Seed = std::random_device{}();
        m_Header->seed = *m_Seed;
    }
    return std::nullopt;
}

std::optional<int> PlaySession::OpenRecording() {
    if (m_Options.record.empty()) return std::nullopt;
    m_Recorder = std::make_unique<InputRecorder>();
    std::string error;
    if (!m_Recorder->Open(m_Options.record, &error)) {
        std::cerr << "salon: " << error << "\n";
        return 1;
    }
    return std::nullopt;
}

void PlaySession::StoreReady() {
    // Has to be taken before play changes the data and before Attach, which hands the header to
    // the recorder.
    if (m_Header) m_Header->store = platform::Prefs::Entries();
}

void PlaySession::SetClock(platform::Engine& engine, bool realClock) {
    // A recording made on the simulated clock holds no readings to replay, so the engine keeps the
    // clock it has.
    if (m_Replay && m_Replay->realClock) {
        m_ReplayClock = std::make_shared<ReplayClock>(*m_Replay);
        engine.SetClock(m_ReplayClock);
    }
    if (m_Header && realClock) {
        m_RecordingClock = std::make_shared<RecordingClock>();
        engine.SetClock(m_RecordingClock);
        // Read only after the engine has been given the clock: the value is the first reading
        // taken by then, or 0 if there was none.
        m_Header->clock0 = m_RecordingClock->first.value_or(0.0);
    }
    if (m_Header) m_Header->realClock = realClock;
}

void PlaySession::Attach(platform::Engine& engine) {
    m_Attached = true;
    m_Report = std::make_unique<autoplay::LevelReport>(engine);
    // Prints the last entry of levels(), so the finished level has to be in the list when onLevel
    // fires.
    m_Report->onLevel = [this](const autoplay::LevelResult&) { PrintLevel(static_cast<int>(m_Report->levels().size()) - 1); };
    // At least 1, since a target of 0 would count as reached after the first frame.
    m_LevelsWanted = m_Options.levels > 0 ? m_Options.levels : std::max<int32_t>(1, Gamelevel::LevelCount());
    if (m_Options.autoplay) m_Player = std::make_unique<autoplay::AutoPlayer>(engine, autoplay::AutoPlayer::Options{m_LevelsWanted});
    if (m_Replay) {
        // Sets the time of the next frame before it runs: with no frame done yet, that is frame 1.
        if (m_ReplayClock) m_ReplayClock->Frame(engine.frameCount() + 1);
        platform::Input::Install();
        m_ReplaySource = std::make_shared<ReplaySource>(*m_Replay);
        platform::Input::AddSource(m_ReplaySource);
    }
    if (m_Recorder) {
        m_Header->screenWidth = engine.screenWidth();
        m_Header->screenHeight = engine.screenHeight();
        m_Recorder->Begin(engine, *m_Header);
    }
}

void PlaySession::PrintLevel(int index) {
    const autoplay::LevelResult& level = m_Report->levels()[static_cast<size_t>(index)];
    std::printf("%s\n", autoplay::LevelReport::JsonLine(level).c_str());
    // Flushed per level so that a program reading through a pipe gets each line as the level ends.
    std::fflush(stdout);
    if (!m_Options.quiet) std::fprintf(stderr, "salon: %s\n", autoplay::LevelReport::ProgressLine(level).c_str());
}

std::optional<int> PlaySession::AfterFrame(platform::Engine& engine) {
    // The recorder notes the frame just run; the replay clock then moves on to the next, so after
    // frame 118 it shows the reading of 119.
    if (m_Recorder) m_Recorder->AfterFrame(engine);
    const int64_t frame = engine.frameCount();
    if (m_ReplayClock) m_ReplayClock->Frame(frame + 1);
    if (!playsItself()) return std::nullopt;
    if (!m_Report->failure().empty()) {
        std::fprintf(stderr, "salon: %s\n", m_Report->failure().c_str());
        return 1;
    }
    const int finished = static_cast<int>(m_Report->levels().size());
    if (m_Replay) {
        // A replay runs to its recorded end even if its levels are done sooner. With endFrame 4125
        // and 1 level, frame 4124 goes on, and 4125 returns 0 with one level finished or 1 with
        // none.
        if (frame < m_Replay->endFrame) return std::nullopt;
        if (finished >= m_Replay->levels) return 0;
        std::fprintf(stderr, "salon: %s: the replay finished %d of the %d levels of the recording (it stopped at %s)\n",
                     m_Options.replay.c_str(), finished, m_Replay->levels, m_Report->Where().c_str());
        return 1;
    }
    if (finished >= m_LevelsWanted) return 0;
    return std::nullopt;
}

// Can be asked before Attach and after Detach too, when there is no report.
std::string PlaySession::Where() const { return m_Report ? m_Report->Where() : std::string("the start"); }

std::optional<int> PlaySession::Detach(platform::Engine& engine) {
    std::optional<int> status;
    if (m_Recorder) {
        std::string error;
        // Comes before m_Report is reset, as the report supplies the level count. A failed write
        // sets the status but does not stop the clean-up below.
        if (!m_Recorder->Finish(engine, m_Report ? static_cast<int>(m_Report->levels().size()) : 0, &error)) {
            std::cerr << "salon: " << error << "\n";
            status = 1;
        }
    }
    if (m_ReplaySource) platform::Input::RemoveSource(m_ReplaySource);
    m_Player.reset();
    m_Report.reset();
    return status;
}

}  // namespace salon
