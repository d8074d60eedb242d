// The level report: the road followed from the game's posts and analytics, one result per level.
#include "game/autoplay/LevelReport.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "game/character/GameSceneManager.h"
#include "game/config/AccountData.h"
#include "game/config/GameConfig.h"
#include "game/config/UserData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/InjectionModeData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Engine.h"

namespace autoplay {

namespace {

// After the rest of the frame's systems: the frame's road is all there to read.
constexpr int kReportOrder = 1000000000;

// Each value, paired with `this`, identifies one registration, which is how the destructor can
// unregister a listener without holding its callback.
enum Listener { kEnter, kExit, kOver, kHall };

// These are the modes whose result is read from a mask check. The same test decides when
// AfterFrame looks for that check and when ProgressLine prints a cleared value.
bool IsPaint(EGameLevelMode mode) {
    return mode == EGameLevelMode::Tattoo || mode == EGameLevelMode::Wrinkle || mode == EGameLevelMode::EyeBag;
}

// Gives 0 for both when there is no user or no account, so callers need no check of their own.
void Account(int32_t& gold, int32_t& coupon) {
    gold = coupon = 0;
    if (UserData* user = UserData::Instance())
        if (user->AccountData) {
            gold = user->AccountData->Gold;
            coupon = user->AccountData->Coupon;
        }
}

int32_t StoredLevel() {
    ::GameConfig* config = GameIo::GameConfig();
    return config ? config->CurrentIndex() : 0;
}

}  // namespace

LevelReport::LevelReport(platform::Engine& engine) : m_Engine(engine) {
    EventManager::RegisterEvent(EventKey::EnterGameMode,
                                EventListener::Keyed(this, kEnter, [this](EventMessageArgs* a) { OnEnterGameMode(a); }));
    EventManager::RegisterEvent(EventKey::ExitGameMode,
                                EventListener::Keyed(this, kExit, [this](EventMessageArgs* a) { OnExitGameMode(a); }));
    EventManager::RegisterEvent(EventKey::GameOver,
                                EventListener::Keyed(this, kOver, [this](EventMessageArgs* a) { OnGameOver(a); }));
    EventManager::RegisterEvent(EventKey::CreateHall,
                                EventListener::Keyed(this, kHall, [this](EventMessageArgs* a) { OnCreateHall(a); }));
    m_System = engine.AddSystem(platform::SystemPhase::Render, [this] { AfterFrame(); }, kReportOrder);
    // The stall clock starts at construction; the first phase is timed from here.
    m_PhaseSince = engine.time();
}

LevelReport::~LevelReport() {
    // Owner and key are enough to match the registration, so the callback is null. The lambdas
    // capture `this`, so all four listeners must be gone before the object is.
    EventManager::UnregisterEvent(EventKey::EnterGameMode, EventListener::Keyed(this, kEnter, nullptr));
    EventManager::UnregisterEvent(EventKey::ExitGameMode, EventListener::Keyed(this, kExit, nullptr));
    EventManager::UnregisterEvent(EventKey::GameOver, EventListener::Keyed(this, kOver, nullptr));
    EventManager::UnregisterEvent(EventKey::CreateHall, EventListener::Keyed(this, kHall, nullptr));
    // Only the addresses are compared, so m_Engine is not used when it is no longer the current
    // engine.
    if (platform::Engine::TryCurrent() == &m_Engine) m_Engine.RemoveSystem(m_System);
}

// Every change of phase goes through here, because each phase gets the whole of kPhaseLimit for
// itself.
void LevelReport::Enter(Phase phase) {
    m_Phase = phase;
    m_PhaseSince = m_Engine.time();
}

void LevelReport::OnEnterGameMode(EventMessageArgs*) {
    // The customer may have been placed earlier in this same frame, before AfterFrame could
    // notice. Syncing first opens the level now; done later, it would wipe the step fields set
    // below and put the phase back to Arriving.
    SyncLevel();
    GameStateMgr* flow = GameStateMgr::Instance();
    m_StepIndex = flow->ConfigIndex;
    m_StepMode = flow->GameMode;
    m_StepStart = m_Engine.time();
    m_StepData = flow->GameModeData;
    m_Check.reset();
    Enter(Phase::Step);
}

void LevelReport::OnExitGameMode(EventMessageArgs*) {
    SyncLevel();
    StepResult step;
    step.mode = m_StepMode;
    step.seconds = m_Engine.time() - m_StepStart;
    if (IsPaint(m_StepMode)) {
        // `cleared` depends on the mode: the check's last result for a paint step, the dose for an
        // injection. A paint step for which no check was found reports 0.
        step.cleared = m_Check ? m_Check->lastRes : 0.0;
    } else if (m_StepMode == EGameLevelMode::Injection) {
        // The cast yields null if the step's data is already gone or is of another type, and the
        // dose is then reported as 0.
        auto injection = std::dynamic_pointer_cast<InjectionModeData>(m_StepData.lock());
        step.cleared = injection ? injection->dose : 0.0;
    } else if (m_StepMode == EGameLevelMode::ShaveArmpits) {
        // Shaving has no measured value here, so reaching the exit counts as fully cleared.
        step.cleared = 1.0;
    }
    m_Current.steps.push_back(step);
    m_Check.reset();
    Enter(Phase::AfterStep);
}

void LevelReport::OnGameOver(EventMessageArgs*) {
    SyncLevel();
    Enter(Phase::EndPanel);
}

void LevelReport::OnCreateHall(EventMessageArgs*) {
    SyncLevel();
    // Only a level whose customer has been removed has a finished result. A hall opened in any
    // other phase just restarts the hall's clock and records nothing.
    if (m_Phase != Phase::Returning) {
        Enter(Phase::Hall);
        return;
    }
    // The result is stored and the phase set before the callback runs, so a callback that reads
    // the report finds it up to date. Leaving Returning also keeps a second CreateHall from adding
    // the same level twice.
    m_Levels.push_back(m_Current);
    Enter(Phase::Hall);
    if (onLevel) onLevel(m_Levels.back());
}

void LevelReport::AfterFrame() {
    SyncLevel();
    // The lookup is repeated each frame until a check turns up, since it need not exist when the
    // step begins.
    if (m_Phase == Phase::Step && !m_Check && IsPaint(m_StepMode)) {
        GameSceneManager* scene = GameIo::SceneManager();
        BeautyMaster* master = scene ? scene->master.Get() : nullptr;
        if (master && master->CurrentCheck()) {
            const auto& check = master->CurrentCheck();
            // A check tied to a step is taken only if it is this step's, so one left from an
            // earlier step is not mistaken for it. A check tied to no step is accepted as it is.
            if (!check->hasStep || check->step.lock() == m_StepData.lock()) m_Check = check;
        }
    }
    // Only the first stall is kept: once the message is set, later ones do not replace it.
    if (m_Failure.empty() && m_Engine.time() - m_PhaseSince > kPhaseLimit) m_Failure = StallMessage();
}

// Compares the customer's presence with m_InLevel and acts only when they differ, so repeated
// calls in a frame are harmless. That lets every handler call it first, whichever of the event and
// the frame's end comes sooner.
void LevelReport::SyncLevel() {
    GameStateMgr* flow = GameStateMgr::Instance();
    const platform::GameObject* role = flow ? flow->Role.Get() : nullptr;
    // A customer being destroyed already counts as gone, although the reference still resolves.
    const bool customer = role && !role->IsDestroying();
    if (!m_InLevel && customer) {
        // "Start" placed the customer: the level begins (at the index its start analytics carry).
        m_InLevel = true;
        m_Current = LevelResult{};
        m_Current.level = StoredLevel();
        m_LevelStart = m_Engine.time();
        Account(m_GoldAtStart, m_CouponAtStart);
        m_StepIndex = -1;
        m_StepMode = EGameLevelMode::None;
        Enter(Phase::Arriving);
    } else if (m_InLevel && !customer) {
        // "Next" removed the customer: the level is left for the hall.
        m_InLevel = false;
        m_Current.seconds = m_Engine.time() - m_LevelStart;
        int32_t gold = 0, coupon = 0;
        Account(gold, coupon);
        // The reward is the change in the balance: 500 Gold at the start and 650 now gives 150.
        // Anything spent during the level lowers it, even below zero.
        m_Current.gold = gold - m_GoldAtStart;
        m_Current.coupon = coupon - m_CouponAtStart;
        Enter(Phase::Returning);
    }
}

std::string LevelReport::Where() const {
    const std::string level = "level " + std::to_string(m_InLevel ? m_Current.level : StoredLevel());
    switch (m_Phase) {
        case Phase::Hall: return level + " (hall)";
        case Phase::Arriving: return level + " (before its first step)";
        case Phase::Step:
        case Phase::AfterStep:
            // After a step has ended its index and mode are still held, so the text names the step
            // just finished.
            return level + ", step " + std::to_string(m_StepIndex) + " (" + std::string(EnumName(m_StepMode)) + ")";
        case Phase::EndPanel: return level + " (end panel)";
        case Phase::Returning: return level + " (back to the hall)";
    }
    return level;
}

std::string LevelReport::StallMessage() const {
    const std::string limit = Number(kPhaseLimit, 0) + " s of game time";
    switch (m_Phase) {
        case Phase::Hall: return Where() + ": no level was started from the hall within " + limit;
        case Phase::Arriving: return Where() + ": the first step did not begin within " + limit;
        case Phase::Step: return Where() + ": the step has not ended within " + limit;
        case Phase::AfterStep: return Where() + ": nothing followed the step's end within " + limit;
        case Phase::EndPanel: return Where() + ": \"Next\" was not pressed within " + limit;
        case Phase::Returning: return Where() + ": the hall did not open again within " + limit;
    }
    return Where() + ": stalled";
}

// Formats with at most `decimals` places and drops trailing zeros: with 2 places 12.5 becomes
// "12.50", then "12.5", and 3 becomes "3.00", then "3". The search for a point keeps the zeros of
// a whole number such as "100".
std::string LevelReport::Number(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A small negative value rounds to "-0.00", which the trimming turns into "-0".
    if (text == "-0") text = "0";
    return text;
}

// Builds one JSON object without line breaks. Mode names go in unescaped, so they must hold no
// quotes or backslashes.
std::string LevelReport::JsonLine(const LevelResult& level) {
    std::string line = "{\"level\":" + std::to_string(level.level) + ",\"steps\":[";
    for (size_t i = 0; i < level.steps.size(); ++i) {
        const StepResult& step = level.steps[i];
        if (i) line += ",";
        line += "{\"mode\":\"" + std::string(EnumName(step.mode)) + "\",\"seconds\":" + Number(step.seconds, 2) +
                ",\"cleared\":" + Number(step.cleared, 4) + "}";
    }
    line += "],\"seconds\":" + Number(level.seconds, 2) + ",\"reward\":{\"Gold\":" + std::to_string(level.gold) +
            ",\"Coupon\":" + std::to_string(level.coupon) + "}}";
    return line;
}

std::string LevelReport::ProgressLine(const LevelResult& level) {
    std::string line = "level " + std::to_string(level.level) + " finished in " + Number(level.seconds, 2) + " s:";
    for (size_t i = 0; i < level.steps.size(); ++i) {
        const StepResult& step = level.steps[i];
        line += std::string(i ? ", " : " ") + std::string(EnumName(step.mode)) + " " + Number(step.seconds, 2) + " s";
        // The value is labelled by what it means for the mode; for other modes only the time is
        // printed.
        if (IsPaint(step.mode)) line += " (cleared " + Number(step.cleared, 4) + ")";
        if (step.mode == EGameLevelMode::Injection) line += " (dose " + Number(step.cleared, 4) + ")";
    }
    line += "; reward " + std::to_string(level.gold) + " Gold, " + std::to_string(level.coupon) + " Coupon";
    return line;
}

}  // namespace autoplay
