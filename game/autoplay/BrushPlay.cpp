// The paint steps: look at the part, chase the nearest spot of mask still showing with the tip.
#include "game/autoplay/BrushPlay.h"

#include <algorithm>
#include <limits>
#include <map>

#include "game/autoplay/Finger.h"
#include "game/config/LevelConfig.h"
#include "game/core/EyeBagModeData.h"
#include "game/core/GameStateMgr.h"
#include "game/core/TattooModeData.h"
#include "game/core/WrinkleModelData.h"
#include "game/tools/BeautyMaster.h"
#include "game/tools/BrushControl.h"
#include "game/tools/GameShader.h"
#include "game/tools/SmoothingBrushControl.h"
#include "game/tools/TattooBrushControl.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace autoplay {

namespace {

// A spot chased this long without clearing is left for the next look.
constexpr double kChaseLimit = 1.5;
// The tool has arrived when it has kept still this many frames.
constexpr int kStillFrames = 3;
// A mark's point counts as seen when the camera's ray meets the skin this close to it.
constexpr float kSeenTolerance = 0.004f;

}  // namespace

// The three casts exclude one another in practice: the step's data type decides which config
// supplies the part. If none matches or the config is null, m_PartType keeps its default.
BrushPlay::BrushPlay(EGameLevelMode mode, const std::shared_ptr<GameModeDataBase>& step)
    : m_Mode(mode), m_Step(step), m_Mask(GameShader::Beauty::GameModeToBeautyPass(mode)) {
    if (auto tattoo = std::dynamic_pointer_cast<TattooModeData>(step); tattoo && tattoo->curConfig())
        m_PartType = tattoo->curConfig()->partType;
    if (auto wrinkle = std::dynamic_pointer_cast<WrinkleModelData>(step); wrinkle && wrinkle->curConfig())
        m_PartType = wrinkle->curConfig()->partType;
    if (auto eyeBag = std::dynamic_pointer_cast<EyeBagModeData>(step); eyeBag && eyeBag->curConfig())
        m_PartType = eyeBag->curConfig()->partType;
}

platform::GameObject* BrushPlay::ToolOfStep() const {
    // Once the step is gone the lock gives null, all three casts fail and the result is null, so
    // Think goes on waiting.
    std::shared_ptr<GameModeDataBase> step = m_Step.lock();
    if (auto tattoo = std::dynamic_pointer_cast<TattooModeData>(step)) return tattoo->Tattoo.Get();
    if (auto wrinkle = std::dynamic_pointer_cast<WrinkleModelData>(step)) return wrinkle->Wrinkle.Get();
    if (auto eyeBag = std::dynamic_pointer_cast<EyeBagModeData>(step)) return eyeBag->EyeBag.Get();
    return nullptr;
}

std::string BrushPlay::Doing() const {
    switch (m_Stage) {
        case Stage::WaitTool: return "waiting for the " + std::string(EnumName(m_Mode)) + " tool";
        case Stage::Arriving: return "waiting for the tool to come to rest";
        case Stage::Sweeping:
            return "sweeping the mask (" + std::to_string(m_Left) + " spots showing at the last look, " +
                   std::to_string(m_Hidden) + " out of sight)";
        case Stage::Left: return "done";
    }
    return "";
}

// Rebuilds the spot list from the mask as it is now: it collects the texels still showing, groups
// them into square patches, picks one texel for each patch, maps it through the mesh's UVs to a
// world point and keeps the patch if the camera sees that point. The old target is dropped with
// the old list because it is an index into it. An early return leaves the list empty, and Think
// then looks again soon.
void BrushPlay::Survey() {
    m_Spots.clear();
    m_Target = -1;
    m_Left = m_Hidden = 0;
    if (!m_Part) m_Part = CustomerPart::Of(m_PartType);
    auto* collider = dynamic_cast<platform::MeshCollider*>(m_Part.Collider());
    BrushControl* control = m_Control.Get();
    const std::shared_ptr<platform::Texture> mask = m_Part.material ? m_Part.material->GetTexture(m_Mask) : nullptr;
    // The loops below index raw texels up to width * height, so a mask holding fewer pixels than
    // that is not read.
    if (!collider || !control || !mask || mask->width() <= 0 || mask->height() <= 0 ||
        mask->PixelCount() < static_cast<size_t>(mask->width()) * mask->height())
        return;
    const int width = mask->width(), height = mask->height();
    const platform::Color32* texels = mask->RawPixels();

    // The texels to clear: those of the step's list (what its check counts) that still show, else
    // every texel of the mask that shows.
    std::vector<int> showing;
    const LevelConfig* config = GameStateMgr::Instance()->CurConfig();
    const PixelList* list = config ? config->GetCheckCount(m_Mode) : nullptr;
    if (list && !list->list.empty()) {
        // List points outside this mask are skipped. Texels are stored row by row, so in a mask
        // 512 wide the point (3, 2) has index 1027.
        for (const glm::ivec2& p : list->list)
            if (p.x >= 0 && p.y >= 0 && p.x < width && p.y < height && texels[p.x + p.y * width].a > BeautyMaster::kClearedAlpha)
                showing.push_back(p.x + p.y * width);
    } else {
        for (int i = 0; i < width * height; ++i)
            if (texels[i].a > BeautyMaster::kClearedAlpha) showing.push_back(i);
    }

    // The patch side follows the brush size in texels. The floor of 2 keeps the divisions below
    // from dividing by zero when a small brush rounds down to 0.
    const int cell = std::max(2, static_cast<int>(control->brush.scale * static_cast<float>(width) * kSpotShare));
    std::map<std::pair<int, int>, std::vector<int>> patches;  // ordered: the same spots in every run
    // With a width of 512 and a cell of 20, texel 10290 is column 50, row 20, and falls in patch
    // (2, 1).
    for (int i : showing) patches[{(i % width) / cell, (i / width) / cell}].push_back(i);

    const glm::vec2 scale = m_Part.material->GetTextureScale(m_Mask), offset = m_Part.material->GetTextureOffset(m_Mask);
    const glm::mat4 toWorld = collider->transform().localToWorldMatrix();
    for (auto& [key, members] : patches) {
        // The member nearest the patch's middle stands for it: it lies on the mark, as the middle
        // itself may not.
        glm::vec2 middle(0.0f);
        for (int i : members) middle += glm::vec2(i % width, i / width);
        middle /= static_cast<float>(members.size());
        const int centre = *std::min_element(members.begin(), members.end(), [&](int a, int b) {
            return glm::length(glm::vec2(a % width, a / width) - middle) < glm::length(glm::vec2(b % width, b / width) - middle);
        });
        // The half texel aims at the texel's middle instead of its corner: column 50 of 512 gives
        // 50.5 / 512, about 0.0986.
        const glm::vec2 texture((static_cast<float>(centre % width) + 0.5f) / static_cast<float>(width),
                                (static_cast<float>(centre / width) + 0.5f) / static_cast<float>(height));
        // This undoes the material's tiling, where texture = uv * scale + offset. The tiny lower
        // bound avoids a division by zero.
        const glm::vec2 uv = (texture - offset) / glm::max(scale, glm::vec2(1e-6f));
        bool seen = false;
        // One UV can lie on several places of the mesh, so each is tried until the camera sees
        // one.
        for (const glm::vec3& local : m_Uv.Find(collider->sharedMesh(), uv)) {
            const glm::vec3 world = glm::vec3(toWorld * glm::vec4(local, 1.0f));
            auto screen = ScreenLook::OnScreen(world);
            auto look = screen ? ScreenLook::Look(*screen, *collider, kCustomerLayers, kToolReach) : std::nullopt;
            // The ray through the point's pixel must meet the skin at the point itself. A hit
            // farther off means that something nearer covers it or that it faces away.
            if (look && glm::length(look->world - world) < kSeenTolerance) {
                m_Spots.push_back(Spot{std::move(members), world});
                seen = true;
                // The break is needed as well as quick: members has just been moved from and must
                // not be used for another spot.
                break;
            }
        }
        m_Hidden += seen ? 0 : 1;
    }
    // The total includes the hidden patches, so Doing reports them both in the total and on their
    // own.
    m_Left = m_Spots.size() + m_Hidden;
}

// Reads the live mask, not the state at the last survey, so progress shows at once. One texel
// above the threshold keeps the spot open, and a missing mask counts as cleared so that nothing is
// chased without one.
bool BrushPlay::Cleared(const Spot& spot) const {
    const std::shared_ptr<platform::Texture> mask = m_Part.material ? m_Part.material->GetTexture(m_Mask) : nullptr;
    if (!mask) return true;
    const platform::Color32* texels = mask->RawPixels();
    const size_t count = mask->PixelCount();
    for (int i : spot.texels)
        if (static_cast<size_t>(i) < count && texels[i].a > BeautyMaster::kClearedAlpha) return false;
    return true;
}

// Stays with the current spot until it is cleared or its time is up, so the tip does not waver
// between neighbours. Otherwise it takes the open spot nearest to the tip in screen pixels. The
// pointer refers into m_Spots and holds only until the next Survey.
BrushPlay::Spot* BrushPlay::NextSpot(glm::vec2 tip) {
    if (m_Target >= 0) {
        Spot& current = m_Spots[static_cast<size_t>(m_Target)];
        if (!Cleared(current) && current.chased < kChaseLimit) return &current;
        // An abandoned spot stays out of the choice until a survey builds new spots, which start
        // with no time spent.
        if (!Cleared(current)) current.abandoned = true;
    }
    m_Target = -1;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m_Spots.size(); ++i) {
        Spot& spot = m_Spots[i];
        if (spot.abandoned || Cleared(spot)) continue;
        auto screen = ScreenLook::OnScreen(spot.world);
        if (!screen) continue;
        const float d = glm::length(*screen - tip);
        if (d < best) {
            best = d;
            m_Target = static_cast<int>(i);
        }
    }
    return m_Target < 0 ? nullptr : &m_Spots[static_cast<size_t>(m_Target)];
}

// The tattoo tool signals contact through isAbutt. For the other tools a true isDisabled is what
// counts as painting here.
bool BrushPlay::Painting() const {
    BrushControl* control = m_Control.Get();
    if (!control) return false;
    if (auto* laser = dynamic_cast<TattooBrushControl*>(control)) return laser->isAbutt;
    return control->isDisabled;
}

// Moves through waiting for the tool, letting it settle, sweeping and done. Each frame makes at
// most one finger action, and after m_Done the call does nothing.
void BrushPlay::Think(Finger& finger) {
    if (m_Done) return;
    if (m_Stage == Stage::WaitTool) {
        platform::GameObject* tool = ToolOfStep();
        BrushControl* control = tool ? tool->GetComponent<BrushControl>() : nullptr;
        if (!control) return;
        m_Tool = platform::Ref<platform::GameObject>(tool);
        m_Control = platform::Ref<BrushControl>(control);
        // The first position to compare with; stillness is counted from the next frame on.
        m_LastToolPos = tool->transform().position();
        m_Stage = Stage::Arriving;
        return;
    }
    BrushControl* control = m_Control.Get();
    // The tool going away is how the step's end is noticed. The finger is lifted so that no press
    // is carried into whatever comes next.
    if (!control || control->isDestroy) {
        finger.Release();
        m_Stage = Stage::Left;
        m_Done = true;
        return;
    }
    platform::GameObject& tool = control->gameObject();
    if (m_Stage == Stage::Arriving) {
        // The tool slides in to its rest; a drag begun before it stops would be undone by the slide.
        const glm::vec3 at = tool.transform().position();
        // The still frames must follow one another: any move of 1e-5 or more sets the count back
        // to 0.
        m_StillFrames = glm::length(at - m_LastToolPos) < 1e-5f ? m_StillFrames + 1 : 0;
        m_LastToolPos = at;
        if (m_StillFrames < kStillFrames) return;
        m_Stage = Stage::Sweeping;
        // Zero makes the survey below due in this same frame, before a spot is asked for.
        m_NextSurvey = 0.0;
    }

    const double now = platform::Time::timeAsDouble();
    if (now >= m_NextSurvey) {
        Survey();
        m_NextSurvey = now + kSurveyInterval;
    }
    platform::Transform* point = control->point.Get();
    auto tip = ScreenLook::OnScreen(point ? point->position() : tool.transform().position());
    if (!tip) return;
    if (!finger.down()) {
        // The finger goes down on the tool, as a person picks it up.
        finger.Press(*tip);
        // The drag starts on a later frame, so the press is seen on the tool first.
        return;
    }
    Spot* spot = NextSpot(*tip);
    if (!spot) {
        // An empty look is repeated within 0.1 seconds. If spots exist but none can be chosen, the
        // regular survey time stands.
        if (m_Spots.empty()) m_NextSurvey = std::min(m_NextSurvey, now + 0.1);
        return;
    }
    // Only time spent painting counts towards the limit, so a long way to the spot does not use it
    // up.
    if (Painting()) spot->chased += platform::Time::deltaTime();
    auto target = ScreenLook::OnScreen(spot->world);
    platform::Camera* camera = ScreenLook::Camera();
    if (!target || !camera) return;
    // Pixels a world unit spans at the spot, to keep the tip at its speed over the skin.
    auto aside = ScreenLook::OnScreen(spot->world + camera->transform().right() * 0.01f);
    // The probe point is 0.01 units aside, hence the factor of 100: 8 pixels apart means 800
    // pixels per unit. If the probe has no screen position, 1000 is used.
    const float pixelsPerUnit = aside ? glm::length(*aside - *target) * 100.0f : 1000.0f;
    // At least one pixel is allowed, so a very short frame cannot hold the tip still.
    const float maxStep = std::max(1.0f, kTipSpeed * platform::Time::deltaTime() * pixelsPerUnit);
    glm::vec2 move = *target - *tip;
    // Scaling both axes alike keeps the direction: with a limit of 10, a move of (30, 40) is 50
    // long and becomes (6, 8).
    if (glm::length(move) > maxStep) move *= maxStep / glm::length(move);
    // The step is measured at the tip but added to the finger, since the two need not be at the
    // same place on the screen.
    const glm::vec2 wanted = finger.position() + move;
    const platform::Engine& engine = platform::Engine::Current();
    const bool offScreen = wanted.x < 0.0f || wanted.y < 0.0f || wanted.x > engine.screenWidth() - 1 ||
                           wanted.y > engine.screenHeight() - 1;
    // While the tool is painting the drag goes on past the edge, as lifting would break the
    // stroke. After a lift, the next frame presses at the tip again.
    if (offScreen && !Painting()) {
        // The finger has run to the screen's edge before the tool: lift it and take the tool again.
        finger.Release();
        return;
    }
    finger.MoveBy(move);
}

}  // namespace autoplay
