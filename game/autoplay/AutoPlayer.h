// The built-in player: plays the game headless through the pointer alone, the way a person does.
// Start here.
//
//     autoplay::LevelReport report(engine);             // what the levels came to
//     autoplay::AutoPlayer player(engine, {.levels = 2});
//     while (report.levels().size() < 2 && report.failure().empty()) engine.Step();
//
// Each frame, before the input is sampled, the player looks at the scene as a person looks at the
// screen (where the tool, the skin's marks, the spot, the hairs and the buttons are drawn) and moves
// its finger: it presses "Start" in the hall, works each step's tool until the step ends, and
// presses "Next" once the end panel's buttons show. It never calls the game's logic to finish a step.
#pragma once

#include <memory>
#include <string>

#include "game/autoplay/Finger.h"
#include "game/autoplay/PanelPlay.h"

class GameModeDataBase;
namespace platform {
class Engine;
}

namespace autoplay {

class StepPlay;

class AutoPlayer {
public:
    struct Options {
        int levels = 1;  // levels to start; 0 for no limit
    };

    // Attaches to `engine` (the current one) until destroyed. Main thread only.
    AutoPlayer(platform::Engine& engine, Options options);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // What the player is doing now, for a message when the road stalls.
    std::string Doing() const;
    int levelsStarted() const { return m_Started; }

private:
    void Think();

    platform::Engine& m_Engine;
    Options m_Options;
    int m_System = 0;
    Finger m_Finger;
    PanelPlay m_Hall;
    PanelPlay m_End;
    std::unique_ptr<StepPlay> m_Step;
    std::weak_ptr<GameModeDataBase> m_StepData;
    int m_Started = 0;
    bool m_Tapped = false;  // "Start" was tapped and the level has not started yet
    std::string m_Doing = "waiting for the hall";
};

}  // namespace autoplay
