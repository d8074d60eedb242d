// The procedure tools as authored templates: the laser, the two smoothing tools, the scan projector,
// the syringe, the shaver and the armpit hair patch, built from simple solids and registered by path.
//
// Sizes are metres. The tools sit between the camera and the customer at the rest positions the
// modes give them; none of them is on the customer's layer (8), so their own shapes never catch the
// rays they cast.
#include "content/ToolTemplates.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/ToolTemplates_Shapes.h"
#include "game/character/ScreenDrag.h"
#include "game/tools/ArmpitHair.h"
#include "game/tools/ArmpitHairItem.h"
#include "game/tools/ColliderInterface.h"
#include "game/tools/EyeBagBrushControl.h"
#include "game/tools/GameProjector1.h"
#include "game/tools/Injector.h"
#include "game/tools/ProjectorControl.h"
#include "game/tools/ShaverControl.h"
#include "game/tools/TattooBrushControl.h"
#include "game/tools/WrinkleBrushControl.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"

using namespace tool_shapes;
using platform::GameObject;
using platform::Ref;
using platform::Transform;

namespace {

constexpr const char* kStandard = "Game/Standard";
constexpr const char* kLiquid = "Game/Liquid";

// Euler angles that turn a frustum's +Y axis onto the named direction.
const glm::vec3 kAlongX{0.0f, 0.0f, -90.0f};   // +Y -> +X
const glm::vec3 kAlongZ{90.0f, 0.0f, 0.0f};    // +Y -> +Z
const glm::vec3 kAlongMinusZ{-90.0f, 0.0f, 0.0f};

std::shared_ptr<platform::Mesh> BoxMesh(const std::string& name, const glm::vec3& size) {
    return ShapeBuilder().Box(glm::mat4(1.0f), size).Build(name);
}
std::shared_ptr<platform::Mesh> FrustumMesh(const std::string& name, float r0, float r1, float h, int segments = 16) {
    return ShapeBuilder().Frustum(glm::mat4(1.0f), r0, r1, h, segments).Build(name);
}
std::shared_ptr<platform::Mesh> SphereMesh(const std::string& name, float r) {
    return ShapeBuilder().Sphere(glm::mat4(1.0f), r).Build(name);
}

// Every drawn part below `root`, for the tools' fade-out.
std::vector<Ref<platform::Renderer>> AllRenderers(GameObject& root) {
    std::vector<Ref<platform::Renderer>> out;
    for (platform::Renderer* r : root.GetComponentsInChildren<platform::Renderer>(true)) out.emplace_back(r);
    return out;
}

// A small trigger ball with a kinematic body: what the customer's face volumes feel of a tool. It
// sits on layer 2, out of every ray the tools and the camera cast.
void FeltBy(GameObject& object, const glm::vec3& centre, float radius) {
    GameObject* feel = Empty(&object.transform(), "Touch", centre);
    feel->SetLayer(platform::Physics::kIgnoreRaycastLayer);
    auto* ball = feel->AddComponent<platform::SphereCollider>();
    ball->isTrigger = true;
    ball->radius = radius;
    feel->AddComponent<platform::Rigidbody>()->isKinematic = true;
}

// The erase brush of the paint tools: a round stamp at full strength, so that a stamp applied in
// full leaves the mask's alpha at 0 (the coverage check counts 25 or less as cleared).
platform::Brush EraseBrush(float scale) {
    platform::Brush brush;
    brush.brushTexture = RoundStamp(32);
    brush.scale = scale;
    brush.strength = 1.0f;
    brush.color = {0.0f, 0.0f, 0.0f, 0.0f};
    brush.colorBlendType = platform::BrushBlend::AlphaBlend;
    return brush;
}

// The laser pen: the nozzle at the body's origin (the point that reaches the skin), the pen along
// its +Y, the beam hanging below the nozzle.
GameObject* BuildTattoo() {
    GameObject* root = GameObject::Create("Tattoo");
    auto* control = root->AddComponent<TattooBrushControl>();
    Transform* r = &root->transform();
    GameObject* point = Empty(r, "Point");
    const glm::vec3 rest{-60.0f, -90.0f, 0.0f};
    GameObject* laser = Empty(r, "Laser", glm::vec3(0.0f), rest);
    Transform* l = &laser->transform();

    auto white = MakeMaterial("Laser_Body", kStandard, {0.93f, 0.94f, 0.96f, 1.0f});
    auto metal = MakeMaterial("Laser_Nozzle", kStandard, {0.25f, 0.25f, 0.28f, 1.0f});
    auto grip = MakeMaterial("Laser_Grip", kStandard, {0.35f, 0.45f, 0.60f, 1.0f});
    auto button = MakeMaterial("Laser_Button", kStandard, {0.10f, 0.50f, 0.95f, 1.0f});
    auto red = MakeMaterial("Laser_Lens", kStandard, {1.0f, 0.15f, 0.10f, 1.0f});
    auto beam = MakeMaterial("Laser_Beam", kStandard, {1.0f, 0.10f, 0.10f, 0.6f});

    Visual(l, "Nozzle", FrustumMesh("LaserNozzle", 0.0025f, 0.006f, 0.014f), metal);
    Visual(l, "Barrel", FrustumMesh("LaserBarrel", 0.0085f, 0.0085f, 0.085f), white, {0.0f, 0.014f, 0.0f});
    Visual(l, "Grip", FrustumMesh("LaserGrip", 0.0092f, 0.0092f, 0.03f), grip, {0.0f, 0.03f, 0.0f});
    Visual(l, "Cap", SphereMesh("LaserCap", 0.0085f), white, {0.0f, 0.099f, 0.0f}, glm::vec3(0.0f), {1.0f, 0.6f, 1.0f});
    Visual(l, "Button", BoxMesh("LaserButton", {0.004f, 0.008f, 0.003f}), button, {0.0f, 0.075f, 0.0088f});
    Visual(l, "Lens", SphereMesh("LaserLens", 0.002f), red);
    GameObject* ray = Visual(l, "Ray", FrustumMesh("LaserRay", 0.0008f, 0.0012f, 0.035f, 8), beam, {0.0f, -0.035f, 0.0f});
    ray->SetActive(false);
    FeltBy(*laser, glm::vec3(0.0f), 0.015f);

    control->point = &point->transform();
    control->isDisabled = false;
    control->brush = EraseBrush(0.12f);
    control->useMethodType = BrushControl::UseMethodType::RaycastHitInfo;
    control->erase = false;
    control->WrinkleModel = l;
    control->movespeed = 12.0f;
    control->rayModel = ray;
    control->minDis = 0.05f;
    control->ModelTargetRot = platform::EulerToQuat(rest);
    control->Renderers = AllRenderers(*root);
    return root;
}

// A face roller: the roller faces the customer (+Z) with the handle reaching back and down toward
// the player. `point` sits on the roller.
GameObject* BuildWrinkle() {
    GameObject* root = GameObject::Create("Wrinkle");
    auto* control = root->AddComponent<WrinkleBrushControl>();
    Transform* r = &root->transform();
    GameObject* point = Empty(r, "Point", {0.0f, 0.0f, 0.035f});
    GameObject* head = Empty(r, "Head");
    Transform* h = &head->transform();

    auto stone = MakeMaterial("Roller_Stone", kStandard, {0.95f, 0.70f, 0.78f, 1.0f});
    auto gold = MakeMaterial("Roller_Frame", kStandard, {0.85f, 0.70f, 0.35f, 1.0f});
    auto handle = MakeMaterial("Roller_Handle", kStandard, {0.98f, 0.86f, 0.90f, 1.0f});

    Visual(h, "Roller", FrustumMesh("RollerStone", 0.009f, 0.009f, 0.03f), stone, {-0.015f, 0.0f, 0.035f}, kAlongX);
    Visual(h, "Axle", FrustumMesh("RollerAxle", 0.0015f, 0.0015f, 0.036f, 8), gold, {-0.018f, 0.0f, 0.035f}, kAlongX);
    Visual(h, "ArmLeft", BoxMesh("RollerArm", {0.003f, 0.004f, 0.035f}), gold, {-0.0185f, 0.0f, 0.0175f});
    Visual(h, "ArmRight", BoxMesh("RollerArm", {0.003f, 0.004f, 0.035f}), gold, {0.0185f, 0.0f, 0.0175f});
    Visual(h, "Neck", BoxMesh("RollerNeck", {0.04f, 0.004f, 0.004f}), gold);
    Visual(h, "Handle", FrustumMesh("RollerHandle", 0.006f, 0.0075f, 0.085f), handle, glm::vec3(0.0f), {-110.0f, 0.0f, 0.0f});
    FeltBy(*head, {0.0f, 0.0f, 0.035f}, 0.02f);

    control->point = &point->transform();
    control->isDisabled = false;
    control->brush = EraseBrush(0.1f);
    control->useMethodType = BrushControl::UseMethodType::RaycastHitInfo;
    control->erase = false;
    control->WrinkleModel = h;
    control->movespeed = 8.0f;
    control->maxAngle = 15.0f;
    control->angleCV = -60.0f;
    control->Renderers = AllRenderers(*root);
    return root;
}

// An under-eye wand: a small steel ball toward the customer on a slim neck, a lilac handle.
GameObject* BuildEyeBag() {
    GameObject* root = GameObject::Create("EyeBag");
    auto* control = root->AddComponent<EyeBagBrushControl>();
    Transform* r = &root->transform();
    GameObject* point = Empty(r, "Point", {0.0f, 0.0f, 0.03f});
    GameObject* head = Empty(r, "Head");
    Transform* h = &head->transform();

    auto steel = MakeMaterial("Wand_Steel", kStandard, {0.80f, 0.82f, 0.86f, 1.0f});
    auto handle = MakeMaterial("Wand_Handle", kStandard, {0.72f, 0.62f, 0.90f, 1.0f});
    auto band = MakeMaterial("Wand_Band", kStandard, {0.95f, 0.95f, 0.98f, 1.0f});

    Visual(h, "Ball", SphereMesh("WandBall", 0.006f), steel, {0.0f, 0.0f, 0.03f});
    Visual(h, "Neck", FrustumMesh("WandNeck", 0.0025f, 0.0035f, 0.026f, 12), steel, {0.0f, 0.0f, 0.028f}, kAlongMinusZ);
    Visual(h, "Handle", FrustumMesh("WandHandle", 0.0065f, 0.0065f, 0.08f), handle, glm::vec3(0.0f), {-110.0f, 0.0f, 0.0f});
    Visual(h, "Band", FrustumMesh("WandBand", 0.007f, 0.007f, 0.008f), band, glm::vec3(0.0f), {-110.0f, 0.0f, 0.0f});
    FeltBy(*head, {0.0f, 0.0f, 0.03f}, 0.02f);

    control->point = &point->transform();
    control->isDisabled = false;
    control->brush = EraseBrush(0.08f);
    control->useMethodType = BrushControl::UseMethodType::RaycastHitInfo;
    control->erase = false;
    control->EyeBagModel = h;
    control->movespeed = 8.0f;
    control->maxAngle = 15.0f;
    control->angleCV = -60.0f;
    control->Renderers = AllRenderers(*root);
    return root;
}

// The scan projector: a housing with its lens on the underside (-Y, the beam's direction), a
// screen on top that lights while scanning, and the light box below the lens.
GameObject* BuildProjector() {
    GameObject* root = GameObject::Create("GameProjector");
    auto* control = root->AddComponent<ProjectorControl>();
    auto* projector = root->AddComponent<GameProjector1>();
    Transform* r = &root->transform();
    GameObject* model = Empty(r, "Model");
    Transform* m = &model->transform();

    auto shell = MakeMaterial("Projector_Shell", kStandard, {0.86f, 0.88f, 0.90f, 1.0f});
    auto glass = MakeMaterial("Projector_Lens", kStandard, {0.10f, 0.15f, 0.25f, 1.0f});
    auto dark = MakeMaterial("Projector_Handle", kStandard, {0.22f, 0.23f, 0.26f, 1.0f});
    auto screen = MakeMaterial("Projector_Screen", kStandard, {0.20f, 0.95f, 0.50f, 1.0f});
    auto light = MakeMaterial("Projector_Light", kStandard, {0.55f, 0.85f, 1.0f, 0.25f});

    Visual(m, "Housing", BoxMesh("ProjectorHousing", {0.07f, 0.028f, 0.045f}), shell, {0.0f, 0.004f, 0.0f});
    Visual(m, "Lens", FrustumMesh("ProjectorLens", 0.009f, 0.011f, 0.008f), glass, {0.0f, -0.018f, 0.0f});
    Visual(m, "Handle", BoxMesh("ProjectorHandle", {0.05f, 0.01f, 0.012f}), dark, {0.0f, 0.024f, 0.0f});
    GameObject* led = Visual(m, "LEDScreen", BoxMesh("ProjectorScreen", {0.04f, 0.002f, 0.025f}), screen,
                             {0.0f, 0.0185f, 0.004f});
    led->SetActive(false);

    GameObject* rayStart = Empty(r, "RayStart", {0.0f, -0.018f, 0.0f});
    GameObject* area = Empty(r, "ProjectorArea", {0.0f, -0.05f, 0.0f});
    GameObject* size = Empty(&area->transform(), "AreaSize", glm::vec3(0.0f), glm::vec3(0.0f), {0.05f, 0.1f, 0.05f});
    GameObject* effects = Visual(r, "Effects", FrustumMesh("ProjectorBeam", 0.011f, 0.035f, 0.09f), light,
                                 {0.0f, -0.018f, 0.0f}, {180.0f, 0.0f, 0.0f});
    effects->SetActive(false);

    projector->LEDScreen = led;
    projector->root = r;
    projector->RayStart = &rayStart->transform();
    projector->ProjectorArea = &area->transform();
    projector->AreaSize = &size->transform();
    projector->effects = effects;

    control->Model = m;
    control->GameProjector = projector;
    control->targetRot = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    control->movespeed = 2.0f;
    control->lerp = 0.25f;
    control->v1 = {-0.223f, 1.406f, -2.805f};
    control->v2 = {-0.223f, 1.406f, -2.5795f};
    return root;
}

// The syringe. The model's origin is the needle's tip, which the model brings to the skin. The
// barrel and everything in it are drawn under "Body", scaled 1:10000 so that the plunger's and the
// mark's local z (-174 to 650, -175 to 632) are tenths of millimetres along the barrel, the needle
// pointing +Z.
GameObject* BuildInjector() {
    GameObject* root = GameObject::Create("Injector");
    auto* drag = root->AddComponent<ScreenDrag>();
    drag->LeftWigth = 60.0f;
    drag->RightWigth = 60.0f;
    drag->TopHeight = 260.0f;
    drag->DownHeight = 160.0f;
    drag->SetEnabled(false);
    auto* injector = root->AddComponent<Injector>();
    Transform* r = &root->transform();
    GameObject* model = Empty(r, "Model");
    Transform* m = &model->transform();
    const glm::vec3 bodyRest{0.0f, 0.0f, -0.11f};
    GameObject* body = Empty(m, "Body", bodyRest, glm::vec3(0.0f), glm::vec3(0.0001f));
    Transform* b = &body->transform();

    auto clear = MakeMaterial("Syringe_Barrel", kStandard, {0.90f, 0.95f, 1.0f, 0.35f});
    auto white = MakeMaterial("Syringe_White", kStandard, {0.96f, 0.96f, 0.97f, 1.0f});
    auto rubber = MakeMaterial("Syringe_Stopper", kStandard, {0.20f, 0.20f, 0.22f, 1.0f});
    auto steel = MakeMaterial("Syringe_Needle", kStandard, {0.80f, 0.82f, 0.86f, 1.0f});
    auto hub = MakeMaterial("Syringe_Hub", kStandard, {0.30f, 0.75f, 0.50f, 1.0f});
    auto mark = MakeMaterial("Syringe_Mark", kStandard, {0.95f, 0.20f, 0.25f, 1.0f});
    auto fluid = MakeMaterial("Syringe_Liquid", kLiquid, {0.55f, 0.80f, 1.0f, 0.7f});
    fluid->SetFloat("_Height", 1.0f);

    Visual(b, "Barrel", ShapeBuilder().Frustum(glm::mat4(1.0f), 60.0f, 60.0f, 880.0f, 20, false).Build("SyringeBarrel"),
           clear, {0.0f, 0.0f, -200.0f}, kAlongZ);
    Visual(b, "Flange", BoxMesh("SyringeFlange", {260.0f, 40.0f, 20.0f}), white, {0.0f, 0.0f, -200.0f});
    Visual(b, "Tip", FrustumMesh("SyringeTip", 60.0f, 14.0f, 60.0f, 20), clear, {0.0f, 0.0f, 680.0f}, kAlongZ);
    Visual(b, "Hub", FrustumMesh("SyringeHub", 12.0f, 12.0f, 40.0f, 12), hub, {0.0f, 0.0f, 740.0f}, kAlongZ);
    Visual(b, "Needle", FrustumMesh("SyringeNeedle", 3.0f, 1.5f, 320.0f, 8), steel, {0.0f, 0.0f, 780.0f}, kAlongZ);
    GameObject* liquid = Visual(b, "Liquid", FrustumMesh("SyringeLiquid", 54.0f, 54.0f, 824.0f, 20), fluid,
                                {0.0f, 0.0f, -174.0f}, kAlongZ);

    GameObject* piston = Empty(b, "Piston", {0.0f, 0.0f, Injector::initMaxValue});
    Transform* p = &piston->transform();
    Visual(p, "Stopper", FrustumMesh("SyringeStopper", 56.0f, 56.0f, 30.0f, 20), rubber, {0.0f, 0.0f, -15.0f}, kAlongZ);
    Visual(p, "Rod", BoxMesh("SyringeRod", {20.0f, 20.0f, 900.0f}), white, {0.0f, 0.0f, -465.0f});
    Visual(p, "Thumb", FrustumMesh("SyringeThumb", 70.0f, 70.0f, 15.0f, 20), white, {0.0f, 0.0f, -930.0f}, kAlongZ);

    GameObject* line = Empty(b, "HitLine", {0.0f, 0.0f, Injector::LineinitMaxValue});
    Visual(&line->transform(), "Mark", FrustumMesh("SyringeMark", 63.0f, 63.0f, 10.0f, 20), mark, {0.0f, 0.0f, -5.0f},
           kAlongZ);

    // The insertion: the needle slides 8 mm forward and a little down, then holds.
    auto clip = platform::ClipBuilder("Injector")
                    .Length(1.5f)
                    .Path("Body")
                    .Position(0.0f, bodyRest)
                    .Position(0.6f, bodyRest + glm::vec3(0.0f, -0.001f, 0.006f))
                    .Position(1.5f, bodyRest + glm::vec3(0.0f, -0.0015f, 0.008f))
                    .Build();
    auto controller = std::make_shared<platform::AnimatorController>();
    controller->name = "Injector";
    auto& layer = controller->AddLayer("Base Layer");
    layer.AddState("Idle");
    layer.AddState("Injector", clip);
    auto* animator = model->AddComponent<platform::Animator>(controller);

    injector->Animator = animator;
    injector->movespeed = 12.0f;
    injector->piston = p;
    injector->liquid = liquid->GetComponent<platform::MeshRenderer>();
    injector->hitLine = &line->transform();
    injector->Model = m;
    return root;
}

// The shaver: a dark head with a silver foil facing the customer (+Z) on a teal handle reaching
// back and down. The head ("Model") slides 0.35 forward while a finger is down, toward the turned
// customer, whose armpit lies about 0.6 beyond the shaver's rest position (the drag keeps the
// shaver's depth from the camera); its looks live under a 1:10 rig. The cutter is a trigger volume
// on the shaver itself, not on the tilting head: a column along +Z, as wide as the foil, reaching
// from just in front of the foil to past the armpit, so what lies under the shaver on the screen is
// cut (cutting waits for the half-second press in any case).
GameObject* BuildShaver() {
    GameObject* root = GameObject::Create("Shaver");
    auto* control = root->AddComponent<ShaverControl>();
    auto* drag = root->AddComponent<ScreenDrag>();
    drag->LeftWigth = 60.0f;
    drag->RightWigth = 60.0f;
    drag->TopHeight = 260.0f;
    drag->DownHeight = 160.0f;
    Transform* r = &root->transform();
    GameObject* model = Empty(r, "Model");
    GameObject* rig = Empty(&model->transform(), "Rig", glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.1f));
    Transform* m = &rig->transform();

    auto head = MakeMaterial("Shaver_Head", kStandard, {0.18f, 0.19f, 0.22f, 1.0f});
    auto foil = MakeMaterial("Shaver_Foil", kStandard, {0.78f, 0.80f, 0.84f, 1.0f});
    auto body = MakeMaterial("Shaver_Body", kStandard, {0.15f, 0.55f, 0.60f, 1.0f});

    Visual(m, "Head", BoxMesh("ShaverHead", {0.5f, 0.16f, 0.22f}), head);
    Visual(m, "Foil", BoxMesh("ShaverFoil", {0.46f, 0.12f, 0.04f}), foil, {0.0f, 0.0f, 0.12f});
    Visual(m, "Handle", FrustumMesh("ShaverHandle", 0.13f, 0.16f, 1.1f, 20), body, {0.0f, -0.05f, -0.04f},
           {-160.0f, 0.0f, 0.0f});
    Visual(m, "Ring", FrustumMesh("ShaverRing", 0.165f, 0.165f, 0.05f, 20), foil, {0.0f, -0.05f, -0.04f},
           {-160.0f, 0.0f, 0.0f});

    GameObject* cutter = Empty(r, "Cutter");
    auto* box = cutter->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = {0.055f, 0.025f, 0.75f};
    box->center = {0.0f, 0.0f, 0.45f};
    cutter->AddComponent<platform::Rigidbody>()->isKinematic = true;
    auto* relay = cutter->AddComponent<ColliderInterface>();

    control->ColliderInterface = relay;
    control->Renderers = AllRenderers(*root);
    control->model = &model->transform();
    control->rotSpeed = 10.0f;
    return root;
}

// The hair patch: five tufts of five strands over about 4 x 2.5 cm of the patch's XY plane, the
// strands hanging along -Y. Each strand is a thin box with a small trigger box, tagged "Porp".
GameObject* BuildArmpitHair() {
    GameObject* root = GameObject::Create("ArmpitHair");
    root->SetTag("Porp");
    auto* patch = root->AddComponent<ArmpitHair>();
    GameObject* tufts = Empty(&root->transform(), "Tufts");
    auto strandMesh = BoxMesh("HairStrand", {0.0014f, 0.018f, 0.0014f});
    auto hair = MakeMaterial("Hair_Strand", kStandard, {0.16f, 0.10f, 0.07f, 1.0f});
    const glm::vec2 tuftAt[] = {{-0.014f, 0.006f}, {0.0f, 0.009f}, {0.014f, 0.005f}, {-0.007f, -0.007f}, {0.008f, -0.008f}};
    int n = 0;
    for (const glm::vec2& at : tuftAt) {
        GameObject* tuft = Empty(&tufts->transform(), "Tuft" + std::to_string(n), {at.x, at.y, 0.0f});
        tuft->SetTag("Porp");
        for (int s = 0; s < 5; ++s) {
            // A fixed scatter, so every patch looks the same.
            const float a = static_cast<float>(n * 5 + s) * 2.39996f;
            const glm::vec3 base{0.004f * std::cos(a), -0.009f, 0.002f * std::sin(a)};
            const glm::vec3 tilt{12.0f * std::sin(a * 1.7f), 0.0f, 15.0f * std::cos(a * 1.3f)};
            GameObject* strand = Visual(&tuft->transform(), "Strand" + std::to_string(s), strandMesh, hair, base, tilt);
            strand->SetTag("Porp");
            auto* box = strand->AddComponent<platform::BoxCollider>();
            box->isTrigger = true;
            box->size = {0.006f, 0.02f, 0.006f};
        }
        tuft->AddComponent<ArmpitHairItem>()->ArmpitHair = patch;
        ++n;
    }
    patch->childRoot = &tufts->transform();
    patch->dropSpeed = 2.0f;
    patch->fadeSpeed = 2.0f;
    return root;
}

}  // namespace

void RegisterToolTemplates() {
    platform::Resources::RegisterTemplate("Assets/Resources/Model/Tattoo.prefab", BuildTattoo);
    platform::Resources::RegisterTemplate("Assets/Resources/Model/Wrinkle.prefab", BuildWrinkle);
    platform::Resources::RegisterTemplate("Assets/Resources/Model/EyeBag.prefab", BuildEyeBag);
    platform::Resources::RegisterTemplate("Assets/Resources/Model/GameProjector.prefab", BuildProjector);
    platform::Resources::RegisterTemplate(Injector::kTemplatePath, BuildInjector);
    platform::Resources::RegisterTemplate(ShaverControl::kTemplatePath, BuildShaver);
    platform::Resources::RegisterTemplate(ArmpitHair::kTemplatePath, BuildArmpitHair);
}
