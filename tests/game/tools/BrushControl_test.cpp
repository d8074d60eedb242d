// The brushes through the real path: scripted finger, ray through the tip, erase-mode canvas on a
// skinned part of the customer fixture, and the mask read back as the coverage check reads it.
#include <algorithm>
#include <cmath>

#include "ToolTestSupport.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/tools/EyeBagBrushControl.h"
#include "game/tools/TattooBrushControl.h"
#include "game/tools/UpdateMesh.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "game/tools/WrinkleBrushControl.h"
#include "platform/paint/PaintStamp.h"

namespace {

using namespace tooltest;

// Ties a tool's prefab to the mode, body part and mask property it works on. Mode and property
// must agree: Prepare stores the mask under `property`, while the canvas looks it up from `mode`.
struct ToolCase {
    const char* name;
    const char* path;
    EGameLevelMode mode;
    EPartType part;
    const char* property;
};
const ToolCase kTattoo{"Tattoo", "Assets/Resources/Model/Tattoo.prefab", EGameLevelMode::Tattoo, EPartType::RightHand,
                       "_TattooTex"};
const ToolCase kWrinkle{"Wrinkle", "Assets/Resources/Model/Wrinkle.prefab", EGameLevelMode::Wrinkle, EPartType::Face,
                        "_WrinkleTex"};
const ToolCase kEyeBag{"EyeBag", "Assets/Resources/Model/EyeBag.prefab", EGameLevelMode::EyeBag, EPartType::Face,
                       "_EyeBagTex"};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ToolCase. Failures then show the tool's name instead of raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

// Side of the square mask in texels, 4096 in all. It also converts texture coordinates to texels,
// so the mask and the checks change together.
constexpr int kMask = 64;

// Prepare builds customer, canvas and tool in that order; a test then scripts the finger, runs the
// engine and reads the mask back through the helpers. Tests that call Prepare in a loop must
// destroy the tool and the customer and step once before the next round.
class BrushTest : public ToolTest {
protected:
    // The customer's part at z = `depth` in front of the camera, its mask opaque, made touchable and
    // turned into an erase canvas; the tool at `toolAt`.
    void Prepare(const ToolCase& tool, float depth = 1.0f, glm::vec3 toolAt = {0.0f, 0.0f, 0.9f}) {
        customer = MakeCustomer({{tool.part, {0.0f, 0.0f, depth}}});
        part = customer.parts.front();
        // The mask goes into the material before the canvas is initialised, because the canvas
        // takes over whatever texture it finds there.
        part.material->SetTexture(tool.property, Solid(kMask, kMask, {0, 0, 0, 1}, std::string(tool.name) + "Mask"));
        customer.role->SetUpdateMesh(tool.part);
        customer.role->upMesh->OnUpdateMesh();
        customer.root->AddComponent<VavuraDareriModelCanvas>()->InitData(part.renderer, tool.mode);
        property = tool.property;
        toolObject = platform::Resources::Instantiate(tool.path);
        ASSERT_NE(toolObject, nullptr);
        toolObject->transform().SetPosition(toolAt);
        brush = toolObject->GetComponent<BrushControl>();
        ASSERT_NE(brush, nullptr);
        engine.Step();  // the canvas takes over the mask
    }

    // Looks the texture up on each call, since the canvas may have put its own texture in the
    // material's slot; a pointer kept from before the takeover could read the old mask.
    const platform::Color32* Mask() const { return part.material->GetTexture(property)->RawPixels(); }
    // Rows are stored one after another: texel (3, 2) is at 3 + 2 * 64 = 131.
    int Alpha(int x, int y) const { return Mask()[x + y * kMask].a; }
    int ClearedCount() const {
        int n = 0;
        // An alpha byte of 25 still counts as cleared and 26 does not, the same limit the coverage
        // check uses.
        for (int i = 0; i < kMask * kMask; ++i) n += Mask()[i].a <= 25;
        return n;
    }
    int UntouchedCount() const {
        int n = 0;
        for (int i = 0; i < kMask * kMask; ++i) n += Mask()[i].a == 255;
        return n;
    }
    // Gives fractional texels: a coordinate of 0.5 becomes 32.0. Texel centres therefore lie at
    // whole numbers plus 0.5.
    glm::vec2 HitTexel() const { return brush->hitInfo.textureCoord * static_cast<float>(kMask); }

    Customer customer;
    Part part;
    std::string property;
    platform::GameObject* toolObject = nullptr;
    BrushControl* brush = nullptr;
};

// Projects p on the line through a and b and clamps the result to the segment. With a = (0, 0), b
// = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the distance to (10, 0) is 5. If a equals
// b, t stays 0 and the result is the distance to a, with no division by zero.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

class BrushDragTest : public BrushTest, public ::testing::WithParamInterface<ToolCase> {};

// A drag clears the texels under the tip's path and leaves every texel beyond the stamp untouched.
TEST_P(BrushDragTest, ADragErasesUnderThePathAndNowhereElse) {
    const ToolCase tool = GetParam();
    Prepare(tool);
    const glm::vec2 from{540.0f, 900.0f};
    // The 1.3 s hold passes the second that the smoothing tools need before they paint, so one
    // script serves all three tools. The move is 300 pixels long, from 240 across and 180 up.
    finger->Press(from).Hold(1.3f).MoveTo(from + glm::vec2(240.0f, 180.0f), 300.0f).Hold(0.05f).Release();
    // Stops where the hold ends, so the hit read next marks the start of the path.
    RunFor(1.3f);
    ASSERT_TRUE(brush->hitInfo.collider) << "the tip's ray must meet the part";
    const glm::vec2 start = HitTexel();
    ASSERT_TRUE(RunUntil([&] { return !platform::Input::GetPointer(); }, 2.0f));
    // The last held frame's hit is gone with the release; the tip has not moved since.
    const glm::vec2 end = glm::vec2(camera->WorldToScreenPoint(brush->point->position()));
    // Repeats the tip's ray by hand with the same reach of 5 units; 256 is 1 << 8, the mask for
    // layer 8.
    auto hit = platform::Physics::Raycast(camera->ScreenPointToRay(end), 5.0f, 256);
    ASSERT_TRUE(hit);
    const glm::vec2 endTexel = hit->textureCoord * static_cast<float>(kMask);
    ASSERT_GT(glm::length(endTexel - start), 8.0f) << "the drag must cross the mask";
    RunFor(0.2f);

    // The brush scale is the stamp's full width as a share of the mask, so half of it is the
    // radius: a scale of 0.25 would give 0.25 * 64 * 0.5 = 8 texels.
    const float stampRadius = brush->brush.scale * kMask * 0.5f;
    int under = 0, beyond = 0;
    for (int y = 0; y < kMask; ++y)
        for (int x = 0; x < kMask; ++x) {
            const float d = DistanceToSegment({x + 0.5f, y + 0.5f}, start, endTexel);
            // Texels within 1 of the path must be cleared, and those at least 1.5 beyond the
            // stamp's radius must be untouched. The band between is left unjudged, as the stamp's
            // rim may clear a texel in part.
            if (d <= 1.0f) {
                ++under;
                EXPECT_LE(Alpha(x, y), 25) << tool.name << " texel " << x << "," << y << " lies under the path";
            } else if (d >= stampRadius + 1.5f) {
                ++beyond;
                EXPECT_EQ(Alpha(x, y), 255) << tool.name << " texel " << x << "," << y << " lies off the path";
            }
        }
    // Without these two counts the loop could pass with no texel in either band.
    EXPECT_GT(under, 10);
    EXPECT_GT(beyond, 1000);
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Tools, BrushDragTest, ::testing::Values(kTattoo, kWrinkle, kEyeBag),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrushTest, OneFullStampOfEachToolBringsTheMaskToTwentyFiveOrLess) {
    for (const ToolCase& tool : {kTattoo, kWrinkle, kEyeBag}) {
        SCOPED_TRACE(tool.name);
        platform::GameObject* object = platform::Resources::Instantiate(tool.path);
        ASSERT_NE(object, nullptr);
        // A reference into the component, so the object is destroyed only after the last use of
        // `b`.
        const platform::Brush& b = object->GetComponent<BrushControl>()->brush;
        std::vector<platform::Color32> image(kMask * kMask, platform::Color32(0, 0, 0, 255));
        ASSERT_TRUE(platform::ApplyStamp(image.data(), kMask, kMask, b, {0.5f, 0.5f}, platform::StampMode::Erase));
        // The stamp is centred at (0.5, 0.5), which is texel (32, 32); texel 0 in the corner must
        // lie outside it.
        EXPECT_LE(image[32 + 32 * kMask].a, 25);
        EXPECT_EQ(image[0].a, 255);
        platform::GameObject::Destroy(object);
    }
}

// The laser paints only while its body is within 0.05 of the skin under the tip; the beam shows and
// the eyes close only while it does.
TEST_F(BrushTest, TheLaserPaintsOnlyWithinItsContactDistance) {
    struct Case {
        float gap;
        bool paints;
    };
    for (const Case c : {Case{0.03f, true}, Case{0.08f, false}}) {
        SCOPED_TRACE(c.gap);
        // The skin is at z = 1, so the tool stands at 0.97 or 0.92: one gap inside the 0.05 limit,
        // one outside.
        Prepare(kTattoo, 1.0f, {0.0f, 0.0f, 1.0f - c.gap});
        auto* laser = static_cast<TattooBrushControl*>(brush);
        laser->movespeed = 0.0f;  // the body stays on the tool: the gap stays as set
        int closes = 0, opens = 0;
        // The handlers capture this round's counters by reference, so they must be unregistered
        // before the round ends. The numbers 1 and 2 keep the two keys of the same owner apart.
        auto close = EventListener::Keyed(this, 1, [&](EventMessageArgs*) { ++closes; });
        auto open = EventListener::Keyed(this, 2, [&](EventMessageArgs*) { ++opens; });
        EventManager::RegisterEvent(EventKey::GameRoleCloseAllEyes, close);
        EventManager::RegisterEvent(EventKey::GameRoleOpenAllEyes, open);

        finger->Press({540.0f, 960.0f}).Hold(0.3f).Release();
        // At 0.2 s the finger is still down, as the hold lasts 0.3 s, so the checks see the laser
        // at work. A close count of 1 also shows that the event is not posted again on each frame.
        RunFor(0.2f);
        EXPECT_EQ(ClearedCount() > 0, c.paints);
        EXPECT_EQ(laser->isAbutt, c.paints);
        EXPECT_EQ(laser->rayModel->activeSelf(), c.paints);
        EXPECT_EQ(closes, c.paints ? 1 : 0);
        // Takes the time to 0.5 s, past the release: the beam must be off and the eyes opened
        // once, or not at all if they were never closed.
        RunFor(0.3f);
        EXPECT_FALSE(laser->rayModel->activeSelf());
        EXPECT_EQ(opens, c.paints ? 1 : 0);
        EXPECT_EQ(Count(platform::HapticTypes::LightImpact) > 0, c.paints);

        EventManager::UnregisterEvent(EventKey::GameRoleCloseAllEyes, close);
        EventManager::UnregisterEvent(EventKey::GameRoleOpenAllEyes, open);
        platform::GameObject::Destroy(toolObject);
        platform::GameObject::Destroy(customer.root);
        engine.Step();
        pulses.clear();
    }
}

TEST_F(BrushTest, TheLaserSwitchesTheTattooHintOffAtItsFirstApplication) {
    // The default tool position leaves a gap of 0.1, more than the contact distance. The laser's
    // movespeed is left alone here, so its body can close the gap and paint.
    Prepare(kTattoo);
    customer.role->StartHintTex(EPartType::RightHand, EGameLevelMode::Tattoo);
    ASSERT_EQ(part.material->GetFloat("Hint"), 1.0f);
    finger->Press({540.0f, 960.0f}).Hold(0.5f).Release();
    RunFor(0.7f);
    EXPECT_GT(ClearedCount(), 0);
    EXPECT_EQ(part.material->GetFloat("Hint"), 0.0f);
    EXPECT_TRUE(static_cast<TattooBrushControl*>(brush)->isOnceUse);
}

// The smoothing tools paint only once a touch has lasted more than a second.
TEST_F(BrushTest, ASmoothingToolPaintsOnlyAfterOneSecondOfTouch) {
    struct Case {
        ToolCase tool;
        float hold;
        bool paints;
    };
    // The holds of 0.95 s and 1.3 s sit on either side of the one-second limit.
    for (const Case c : {Case{kWrinkle, 0.95f, false}, Case{kWrinkle, 1.3f, true}, Case{kEyeBag, 0.95f, false},
                         Case{kEyeBag, 1.3f, true}}) {
        SCOPED_TRACE(std::string(c.tool.name) + " held " + std::to_string(c.hold));
        Prepare(c.tool);
        finger->Press({540.0f, 960.0f}).Hold(c.hold).Release();
        RunFor(c.hold + 0.1f);
        EXPECT_EQ(ClearedCount() > 0, c.paints);
        // False is the state expected once painting is off, whatever the flag's name suggests.
        EXPECT_FALSE(brush->isDisabled) << "the release switches painting off";
        const int cleared = ClearedCount();
        // After a first touch of 0.95 s, a timer that added touches together would pass one second
        // here and paint. The unchanged count shows that each touch is timed afresh.
        finger->Press({540.0f, 960.0f}).MoveTo({700.0f, 960.0f}, 400.0f).Release();  // a short touch elsewhere
        RunFor(0.6f);
        EXPECT_EQ(ClearedCount(), cleared) << "a touch under a second adds nothing";
        // One pulse for each of the two touches, whether or not it painted.
        EXPECT_EQ(Count(platform::HapticTypes::Selection), 2);
        platform::GameObject::Destroy(toolObject);
        platform::GameObject::Destroy(customer.root);
        engine.Step();
        pulses.clear();
    }
}

// Hits beyond 5 units or off the customer's layer neither paint nor count as an application.
TEST_F(BrushTest, RaysBeyondReachOrOffTheCustomersLayerDoNothing) {
    struct Case {
        const char* name;
        float depth;
        int layer;
        bool paints;
    };
    // Even measured from the tool at z = 0.9, the far part is 5.3 units away, so it is out of
    // reach.
    for (const Case c : {Case{"near, layer 8", 1.0f, 8, true}, Case{"beyond 5 units", 6.2f, 8, false},
                         Case{"layer 0", 1.0f, 0, false}}) {
        SCOPED_TRACE(c.name);
        Prepare(kWrinkle, c.depth);
        // Set after Prepare, so that the layer under test is the one in force when the finger goes
        // down.
        part.object->SetLayer(c.layer);
        // Held well over a second, so a clean mask can be put down to reach or layer and not to a
        // touch that was too short.
        finger->Press({540.0f, 960.0f}).Hold(1.4f).Release();
        RunFor(1.5f);
        EXPECT_EQ(ClearedCount() > 0, c.paints);
        EXPECT_EQ(Count(platform::HapticTypes::LightImpact) > 0, c.paints);
        platform::GameObject::Destroy(toolObject);
        platform::GameObject::Destroy(customer.root);
        engine.Step();
        pulses.clear();
    }
}

TEST_F(BrushTest, DraggingPastTheScreenEdgeLeavesTheToolAtTheEdge) {
    Prepare(kWrinkle);
    // The target lies far beyond the left and top edges, so both axes are clamped: x to 0 and y to
    // 1920.
    finger->Press({540.0f, 960.0f}).HoldFrames(1).MoveTo({-3000.0f, 6000.0f}, 0.0f).Hold(0.1f);
    RunFor(0.1f);
    const glm::vec3 screen = camera->WorldToScreenPoint(toolObject->transform().position());
    EXPECT_NEAR(screen.x, 0.0f, 1.0f);
    EXPECT_NEAR(screen.y, 1920.0f, 1.0f);
    EXPECT_NEAR(screen.z, 0.9f, 1e-3f) << "the drag keeps the tool's depth";
}

// After ExitGameMode a tool takes no input; the laser fades out in place within 0.15 s, the smoothing
// tools rise 0.35 while fading over 1 s; then the tool object is gone.
TEST_F(BrushTest, ExitGameModeStopsInputFadesAndRemovesTheTool) {
    struct Case {
        ToolCase tool;
        float life;
        float rise;
    };
    for (const Case c : {Case{kTattoo, 0.15f, 0.0f}, Case{kWrinkle, 1.0f, 0.35f}, Case{kEyeBag, 1.0f, 0.35f}}) {
        SCOPED_TRACE(c.tool.name);
        Prepare(c.tool);
        // Turns false once the object is destroyed, which the raw `toolObject` pointer cannot
        // show.
        platform::Ref<platform::GameObject> alive(toolObject);
        const glm::vec3 before = toolObject->transform().position();
        brush->ExitGameMode();
        finger->Press({540.0f, 960.0f}).HoldFrames(1).MoveTo({800.0f, 960.0f}, 0.0f).Hold(0.05f).Release();
        // Half of the tool's life: the object must still exist, partly faded. The limits of 0.2
        // and 0.8 leave room for frame steps, which weigh more in the laser's 0.15 s.
        RunFor(c.life * 0.5f);
        ASSERT_TRUE(alive);
        const glm::vec3 now = toolObject->transform().position();
        EXPECT_NEAR(now.x, before.x, 1e-5f) << "no drag after the exit";
        if (c.rise == 0.0f)
            EXPECT_NEAR(now.y, before.y, 1e-5f);
        else
            EXPECT_GT(now.y, before.y + 0.01f);
        const float fade = brush->Renderers.front()->materials().front()->GetFloat("_Fade");
        EXPECT_GT(fade, 0.2f);
        EXPECT_LT(fade, 0.8f);
        EXPECT_EQ(Count(platform::HapticTypes::Selection), 0) << "no touch hooks after the exit";
        // Together with the first half this ends 0.05 s after the tool's life, when the object
        // must be gone.
        RunFor(c.life * 0.5f + 0.05f);
        EXPECT_FALSE(alive);
        platform::GameObject::Destroy(customer.root);
        engine.Step();
        pulses.clear();
    }
}

TEST_F(BrushTest, ASmoothingToolRisesWhileItLeaves) {
    Prepare(kWrinkle);
    const float y = toolObject->transform().position().y;
    brush->ExitGameMode();
    // Measured just before the end at 1 s, as the tool is removed then. Even a steady rise would
    // have reached 0.343 by now, inside the 0.01 tolerance.
    RunFor(0.98f);
    EXPECT_NEAR(toolObject->transform().position().y, y + 0.35f, 0.01f);
}

// A part whose material lacks the step's mask: the canvas names the missing property, every paint
// call reports its failure, and the tool goes on moving (the coverage check lets such a step go).
TEST_F(BrushTest, APartWithoutTheMaskPropertyIsReportedAndTheToolStillMoves) {
    // Built by hand and not through Prepare, which would put a mask into the material.
    customer = MakeCustomer({{EPartType::Face, {0.0f, 0.0f, 1.0f}}});
    part = customer.parts.front();
    customer.role->SetUpdateMesh(EPartType::Face);
    customer.root->AddComponent<VavuraDareriModelCanvas>()->InitData(part.renderer, EGameLevelMode::Wrinkle);
    toolObject = platform::Resources::Instantiate(kWrinkle.path);
    toolObject->transform().SetPosition({0.0f, 0.0f, 0.9f});
    engine.Step();
    EXPECT_TRUE(Logged("has no texture in '_WrinkleTex'"));
    const glm::vec3 before = toolObject->transform().position();
    // The hold goes past one second so that the tool really tries to paint; otherwise no paint
    // call would be there to fail.
    finger->Press({540.0f, 960.0f}).Hold(1.2f).MoveTo({640.0f, 960.0f}, 400.0f).Release();
    RunFor(1.6f);
    EXPECT_TRUE(Logged("Failed to paint."));
    EXPECT_GT(toolObject->transform().position().x, before.x + 0.01f);
    EXPECT_GT(Count(platform::HapticTypes::LightImpact), 0) << "an application all the same";
}

}  // namespace
