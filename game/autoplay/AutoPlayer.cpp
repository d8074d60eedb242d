// The built-in player's frame: which part of the road the game is on, and the play for it.
#include "game/autoplay/AutoPlayer.h"

#include "game/autoplay/StepPlay.h"
#include "game/core/GameDefine.h"
#include "game/core/GameStateMgr.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include <cstdio>
#include <cstdlib>

namespace autoplay {

namespace {
// Before the input sampling of the frame (which runs at -1000), so the finger moves in this frame.
constexpr int kThinkOrder = -2000;
}  // namespace

// The system's callback holds this object's address, so the object has to stay in place until the
// destructor takes the system out again.
AutoPlayer::AutoPlayer(platform::Engine& engine, Options options)
    : m_Engine(engine), m_Options(options), m_Hall(GameDefine::UIHall, "Start"), m_End(GameDefine::UIGameEnd, "Next") {
    platform::Input::Install();
    m_System = engine.AddSystem(platform::SystemPhase::Input, [this] { Think(); }, kThinkOrder);
}

AutoPlayer::~AutoPlayer() {
    // Comparing addresses does not touch the engine, so the reference is used only while that
    // engine is still the current one.
    if (platform::Engine::TryCurrent() == &m_Engine) m_Engine.RemoveSystem(m_System);
}

std::string AutoPlayer::Doing() const { return m_Doing; }

// The end panel is checked first, then a running level, then the hall, so an open end panel wins
// even while Role is still set.
void AutoPlayer::Think() {
    GameStateMgr* flow = GameStateMgr::Instance();
    if (!flow) return;
    if (m_End.Open()) {
        m_Step.reset();
        m_Doing = "pressing \"Next\" on the end panel";
        m_End.Think(m_Finger);
        return;
    }
    m_End.Reset();
    if (flow->Role) {
        // A start is counted when the level's Role appears, not at the tap, and only once per tap.
        if (m_Tapped) {
            m_Tapped = false;
            ++m_Started;
        }
        const std::shared_ptr<GameModeDataBase>& data = flow->GameModeData;
        // Data is compared by identity, so a second step of the same mode still gets a new play.
        // The weak pointer does not keep the old step alive.
        if (data && m_StepData.lock() != data) {
            m_StepData = data;
            m_Step = MakeStepPlay(flow->GameMode, data);
        }
        if (m_Step && !m_Step->Done()) {
            m_Doing = m_Step->Doing();
            m_Step->Think(m_Finger);
            return;
        }
        m_Doing = "waiting for the next step";
        m_Finger.Release();
        return;
    }
    m_Step.reset();
    m_StepData.reset();
    // With levels = 2 the player stops in the hall after the second level; 0 skips this check.
    if (m_Options.levels > 0 && m_Started >= m_Options.levels) {
        m_Doing = "done";
        m_Finger.Release();
        return;
    }
    m_Doing = "pressing \"Start\" in the hall";
    // m_Tapped prevents a second press while the level is still loading.
    if (!m_Tapped && m_Hall.Think(m_Finger)) {
        m_Tapped = true;
        m_Hall.Reset();
    }
}

}  // namespace autoplay
