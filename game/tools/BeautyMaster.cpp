// The step watcher: camera shots per step and the coverage check of the paint steps.
#include "game/tools/BeautyMaster.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/character/GameSceneManager.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/LevelConfig.h"
#include "game/config/PixelList.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Loom.h"
#include "game/core/ModeSteps.h"
#include "game/core/WrinkleModelData.h"
#include "game/tools/GameShader.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "platform/core/GameObject.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace {

// The alpha of a texel as the engine reads an 8-bit texture, compared as a double with 0.1.
constexpr bool ClearedAt(int byte) { return static_cast<double>(byte * (1.0f / 255.0f)) <= 0.1; }
// 25 / 255 is about 0.098 and 26 / 255 about 0.102, so the limit is byte 25. The passes can then
// compare bytes and need no conversion to float.
static_assert(ClearedAt(BeautyMaster::kClearedAlpha) && !ClearedAt(BeautyMaster::kClearedAlpha + 1),
              "kClearedAlpha is the last alpha byte at or below 0.1");

// The alpha bytes of `count` texels: each texel's high byte, sixteen at a time where SSE2 is there.
void CopyAlpha(const platform::Color32* in, uint8_t* out, int count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    int x = 0;
#if defined(__SSE2__)
    // Each round reads 64 bytes and writes 16, and the bound keeps both inside the row. The loads
    // and the store are unaligned, so the row may start at any texel.
    for (; x + 16 <= count; x += 16) {
        __m128i texels[4];
        // Shifting right by 24 leaves only the alpha, 0 to 255, in each 32-bit lane. The
        // saturating packs to 16 and then 8 bits therefore change no value, and they keep the
        // texel order.
        for (int k = 0; k < 4; ++k)
            texels[k] = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 4 * (x + 4 * k))), 24);
        const __m128i low = _mm_packs_epi32(texels[0], texels[1]);
        const __m128i high = _mm_packs_epi32(texels[2], texels[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    // Takes the rest of the row, or all of it without SSE2. Of 37 texels the loop above copies 32
    // and this one 5.
    for (; x < count; ++x) out[x] = bytes[4 * x + 3];
}

}  // namespace

// Most passes clear few of the points still listed: the pass scans, loads only, up to the first
// cleared point and compacts the list from there. The box of the list lies inside the mask in the
// common case, which needs no per-point bounds test.
void BeautyMaster::CoveragePass(CheckState& state) {
    // Runs on the worker and touches nothing but the state. Cleared points leave the list for
    // good, so a texel that gets its alpha back later still counts as cleared.
    std::vector<glm::ivec2>& points = state.Pixel;
    const uint8_t* alpha = state.readBack.data();
    const int width = state.readSize.x;
    // Turns a mask position into an index of the copied box. With origin (10, 20) and width 50 the
    // offset is 1010, so point (12, 21) gives 12 + 1050 - 1010 = 52, the third texel of the second
    // row.
    const int offset = state.readOrigin.x + state.readOrigin.y * width;
    const glm::ivec2 size = state.maskSize;
    // The box was taken from the full list. The list only shrinks, so the box still encloses it in
    // later passes.
    const bool boxInside = state.boundsMin.x >= 0 && state.boundsMin.y >= 0 && state.boundsMax.x < size.x &&
                           state.boundsMax.y < size.y;
    const size_t n = points.size();
    size_t keep = 0;
    if (boxInside) {
        auto kept = [&](const glm::ivec2& p) { return alpha[p.x + p.y * width - offset] > kClearedAlpha; };
        size_t i = 0;
        while (i < n && kept(points[i])) ++i;
        // The points before the first cleared one already stand in their places. If the third of
        // five is cleared, keep starts at 2 and the last two points move to slots 2 and 3.
        keep = i;
        for (; i < n; ++i)
            if (kept(points[i])) points[keep++] = points[i];
    } else {
        int32_t outside = 0;
        for (size_t i = 0; i < n; ++i) {
            const glm::ivec2 p = points[i];
            // Must come before the alpha is read, since such a point has no byte in the copy. It
            // leaves the list here, and Evaluate later takes it off the total too.
            if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) {
                ++outside;
                continue;
            }
            if (alpha[p.x + p.y * width - offset] > kClearedAlpha) points[keep++] = p;
        }
        state.outsideCount += outside;
    }
    points.resize(keep);
}

const LevelConfig* BeautyMaster::CurConfig() const { return GameStateMgr::Instance()->CurConfig(); }

EGameLevelMode BeautyMaster::GameMode() const { return GameStateMgr::Instance()->GameMode; }

PlayerBehaviour* BeautyMaster::player() const { return ModeSteps::Player(); }

void BeautyMaster::Awake() {
    EventManager::RegisterEvent(EventKey::EnterGameMode, EventListener::Of(this, &BeautyMaster::OnEnterGameMode));
    EventManager::RegisterEvent(EventKey::GameOverRoleStandUp,
                                EventListener::Of(this, &BeautyMaster::OnGameOverRoleStandUp));
}

// Each listener is built again from the same object and method as in Awake, so the two lists must
// be changed together.
void BeautyMaster::OnDestroy() {
    EventManager::UnregisterEvent(EventKey::EnterGameMode, EventListener::Of(this, &BeautyMaster::OnEnterGameMode));
    EventManager::UnregisterEvent(EventKey::GameOverRoleStandUp,
                                  EventListener::Of(this, &BeautyMaster::OnGameOverRoleStandUp));
}

// Asks for a camera shot where the step's part has one, and starts the coverage check for the
// three paint steps. For a part without a shot none is requested, but the check still runs.
void BeautyMaster::OnEnterGameMode(EventMessageArgs*) {
    const LevelConfig* config = CurConfig();
    if (!config) return;
    const EGameLevelMode mode = GameMode();
    auto shot = [](ESceneType type) { ModeSteps::RequestShot(type); };
    switch (mode) {
        case EGameLevelMode::Tattoo:
            if (config->tattooConfig.partType == EPartType::RightHand) shot(ESceneType::Tattoo_RightHand);
            else if (config->tattooConfig.partType == EPartType::Face) shot(ESceneType::Face);
            StartCheckUpdate();
            break;
        case EGameLevelMode::Wrinkle:
            if (config->wrinkleConfig.partType == EPartType::Face) shot(ESceneType::Face);
            StartCheckUpdate();
            break;
        case EGameLevelMode::EyeBag:
            if (config->eyeBagConfig.partType == EPartType::Face) shot(ESceneType::Face);
            StartCheckUpdate();
            break;
        // No coverage check is started for this step: the hair patch reports the task when its
        // last tuft is gone.
        case EGameLevelMode::ShaveArmpits:
            if (config->shaveArmpitsConfig.leftOrRight == 1) shot(ESceneType::ShaveArmpits_Right);
            break;
        case EGameLevelMode::Injection:
        case EGameLevelMode::None: break;
    }
}

void BeautyMaster::OnGameOverRoleStandUp(EventMessageArgs*) {
    ModeSteps::RequestShot(ESceneType::GameOverLookRole);
}

// Turns the configured percentage into a fraction, so 85 becomes 0.85. A missing list is replaced
// by an empty one, which the first Tick reports and counts as done.
void BeautyMaster::StartCheckUpdate() {
    const LevelConfig* config = CurConfig();
    if (!config) return;
    const EGameLevelMode mode = GameMode();
    const float meet = static_cast<float>(static_cast<float>(config->GetMeetConditionCount(mode)) / 100.0);
    const ::PixelList* list = config->GetCheckCount(mode);
    StartCoroutine(PixelCheckUpdate(GameShader::Beauty::GameModeToBeautyPass(mode), list ? *list : ::PixelList(), meet));
}

// Gathers what the check needs before the first pass: its own copy of the points, their bounding
// box, the step it belongs to and the material. A missing material is left null for Tick to
// report.
std::shared_ptr<BeautyMaster::CheckState> BeautyMaster::MakeState(const std::string& pass, const ::PixelList& list,
                                                                  float meetCondition) {
    auto state = std::make_shared<CheckState>();
    state->MeetCondition = meetCondition;
    state->Pixel = list.list;
    state->allCount = static_cast<int32_t>(state->Pixel.size());
    state->pass = pass;
    state->step = GameStateMgr::Instance()->GameModeData;
    // Tells a check started without any step from one whose step has since been released. Both
    // give null when the weak pointer is locked.
    state->hasStep = GameStateMgr::Instance()->GameModeData != nullptr;
    // An empty list has no front point. Its box stays unset, which does no harm because Tick stops
    // at the zero count before the box is used.
    if (!state->Pixel.empty()) {
        state->boundsMin = state->boundsMax = state->Pixel.front();
        for (const glm::ivec2& p : state->Pixel) {
            state->boundsMin = glm::min(state->boundsMin, p);
            state->boundsMax = glm::max(state->boundsMax, p);
        }
    }
    if (PlayerBehaviour* customer = player()) {
        RoleProperty* materials = customer->roleProperty.Get();
        if (!materials) materials = customer->gameObject().GetComponent<RoleProperty>();
        if (materials) {
            auto found = materials->MatTypeDic.find(materials->CurUseEPartType);
            if (found != materials->MatTypeDic.end()) state->material = found->second;
        }
    }
    return state;
}

// True when the step was released or another one has taken its place. A check started without a
// step is not ended by this test.
bool BeautyMaster::StepGone(const CheckState& state) const {
    if (!state.hasStep) return false;
    std::shared_ptr<GameModeDataBase> step = state.step.lock();
    return !step || step != GameStateMgr::Instance()->GameModeData;
}

// Content that cannot be checked finishes the step instead of holding the player in it. Only the
// first message is reported. The waiting routine sees isDone at the top of its loop and calls
// TaskDone.
void BeautyMaster::Fail(CheckState& state, const std::string& message) {
    if (!state.reported) ModeSteps::Report(message + "; the step counts as done");
    state.reported = true;
    state.isDone = true;
}

// Takes its arguments by value, as they must last across the waits. Each round waits 1 s and
// starts a pass. The result arrives between rounds, so a goal met by a pass is acted on when the
// routine next wakes, up to 1 s later, after one more call to Tick that returns at once.
platform::Routine BeautyMaster::PixelCheckUpdate(std::string pass, ::PixelList PixelList, float MeetCondition) {
    std::shared_ptr<CheckState> state = MakeState(pass, PixelList, MeetCondition);
    m_Check = state;
    for (;;) {
        if (StepGone(*state)) break;
        if (state->isDone) {
            GameStateMgr::Instance()->TaskDone();
            break;
        }
        co_await platform::WaitForSeconds{1.0f};
        // The step may have changed during the wait, and a pass for the old one must not start or
        // end the new one.
        if (StepGone(*state)) break;
        // The texture is looked up each round, so one put into the material after the check began
        // is picked up.
        Tick(state, state->material ? state->material->GetTexture(state->pass) : nullptr);
    }
    // A later check may have stored its own state in m_Check, which must not be cleared here.
    if (m_Check == state) m_Check.reset();
}

// Runs the same loop as PixelCheckUpdate, but reads the main texture of the wrinkle step's paint
// canvas, looked up once before the loop. If the current step is not the wrinkle step or has no
// canvas, the texture stays null and Tick ends the check through Fail.
platform::Routine BeautyMaster::WrinkleCheck() {
    const LevelConfig* config = CurConfig();
    if (!config) co_return;
    const ::PixelList* list = config->GetCheckCount(EGameLevelMode::Wrinkle);
    const float meet =
        static_cast<float>(static_cast<float>(config->GetMeetConditionCount(EGameLevelMode::Wrinkle)) / 100.0);
    std::shared_ptr<CheckState> state =
        MakeState(GameShader::Beauty::_WrinkleTex, list ? *list : ::PixelList(), meet);
    std::shared_ptr<platform::Texture> texture;
    auto mode = std::dynamic_pointer_cast<WrinkleModelData>(GameStateMgr::Instance()->GameModeData);
    if (mode && mode->canvas && mode->canvas->paintCanvas)
        texture = mode->canvas->paintCanvas->GetPaintMainTexture(GameShader::Beauty::_WrinkleTex);
    m_Check = state;
    for (;;) {
        if (StepGone(*state)) break;
        if (state->isDone) {
            GameStateMgr::Instance()->TaskDone();
            break;
        }
        co_await platform::WaitForSeconds{1.0f};
        if (StepGone(*state)) break;
        Tick(state, texture);
    }
    if (m_Check == state) m_Check.reset();
}

void BeautyMaster::Tick(const std::shared_ptr<CheckState>& state, const std::shared_ptr<platform::Texture>& texture) {
    // One pass at a time: while the worker is compacting the point list, further ticks are
    // skipped. Evaluate clears the flag on the main thread.
    if (state->isDone || state->passRunning) return;
    if (state->allCount <= 0) return Fail(*state, "the mask's pixel list is empty");
    if (!state->material) return Fail(*state, "the customer has no material for the treated part");
    if (!texture || texture->PixelCount() == 0)
        return Fail(*state, "no mask texture in \"" + state->pass + "\" of material \"" + state->material->name + "\"");
    state->passRunning = true;
    state->passesStarted += 1;
    // The component may be destroyed while the worker runs. The reference is then null and the
    // result is dropped.
    platform::Ref<BeautyMaster> self(this);
    Texture2DChenkAsync(texture, state, [self, state] {
        if (self) self->Evaluate(*state);
    });
}

void BeautyMaster::Texture2DChenkAsync(const std::shared_ptr<platform::Texture>& Texture,
                                       std::shared_ptr<CheckState> state, std::function<void()> MainThread) {
    // The worker gets its own copy of what it reads, so painting may go on meanwhile.
    ReadBack(*state, *Texture);
    Loom::Current();  // the hand-back queue must exist before the worker uses it
    // The worker hands its references on with the callback, so the state (and the material it
    // holds) is released on the main thread.
    Loom::RunAsync([state = std::move(state), MainThread = std::move(MainThread)]() mutable {
        CoveragePass(*state);
        Loom::QueueOnMainThread([state = std::move(state), MainThread = std::move(MainThread)] { MainThread(); });
    });
}

// Copies only the alpha of the box around the listed points, on the calling thread.
void BeautyMaster::ReadBack(CheckState& s, const platform::Texture& mask) {
    s.maskSize = {mask.width(), mask.height()};
    const glm::ivec2 lo = glm::clamp(s.boundsMin, glm::ivec2(0), s.maskSize);
    // Adding 1 makes the upper corner exclusive. In a 256x256 mask, points from (10, 20) to (59,
    // 39) give corners (10, 20) and (60, 40), so 50 x 20 = 1000 bytes. A box wholly beyond the
    // mask clamps to size 0 and nothing is copied.
    const glm::ivec2 hi = glm::clamp(s.boundsMax + 1, glm::ivec2(0), s.maskSize);
    s.readOrigin = lo;
    s.readSize = glm::max(hi - lo, glm::ivec2(0));
    s.readBack.resize(static_cast<size_t>(s.readSize.x) * static_cast<size_t>(s.readSize.y));
    static_assert(std::endian::native == std::endian::little, "the alpha byte is a texel's high byte");
    const platform::Color32* source = mask.RawPixels();
    // The source steps by the full mask width and the copy by the box width, which closes the gaps
    // between the rows.
    for (int row = 0; row < s.readSize.y; ++row)
        CopyAlpha(source + lo.x + static_cast<size_t>(lo.y + row) * s.maskSize.x,
                  s.readBack.data() + static_cast<size_t>(row) * s.readSize.x, s.readSize.x);
}

// Back on the main thread after a pass, when the worker no longer uses the state. It turns the
// number of remaining points into the cleared share.
void BeautyMaster::Evaluate(CheckState& state) {
    state.passRunning = false;
    state.passes += 1;
    if (state.outsideCount > 0) {
        ModeSteps::Report(std::to_string(state.outsideCount) + " listed texels lie outside the " +
                          std::to_string(state.maskSize.x) + "x" + std::to_string(state.maskSize.y) +
                          " mask in \"" + state.pass + "\"; they are left out of the count");
        // Outside points have left the list, so they must leave the total as well, or they would
        // count as cleared. Resetting the counter keeps them from being taken off twice.
        state.allCount -= state.outsideCount;
        state.outsideCount = 0;
        if (state.allCount <= 0) return Fail(state, "no listed texel lies inside the mask");
    }
    // With 1000 points listed and 10 outside, the total is 990; 99 points left give 1 - 99 / 990 =
    // 0.9. The total is above zero here, as Tick and the test above stop otherwise.
    state.lastRes = 1.0f - static_cast<float>(state.Pixel.size()) / static_cast<float>(state.allCount);
    // The share must exceed the condition: 0.9 passes a condition of 0.85, while a share equal to
    // the condition does not.
    if (state.MeetCondition < state.lastRes) state.isDone = true;
}
