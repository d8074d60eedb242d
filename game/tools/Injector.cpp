// The syringe: loading, its states, the move and injection steps, the blood-colour test, the dose.
#include "game/tools/Injector.h"

#include <algorithm>
#include <string>

#include "game/character/CameraControl.h"
#include "game/character/ScreenDrag.h"
#include "game/config/GameConfig.h"
#include "game/config/PhoneData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/InjectionModeData.h"
#include "game/tools/GameShader.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/ToolMotion.h"
#include "game/tools/UpdateMesh.h"
#include "game/ui/UIGameInjection.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/AssetLoader.h"
#include "platform/tween/Tweens.h"

using platform::Input;

namespace {

// Filled in Start rather than Awake, so a syringe just made by LoadInjector is not returned by
// GameInjector until its Start has run.
platform::Ref<Injector>& Live() {
    static platform::Ref<Injector> live;
    return live;
}

// Colours match when the squares of their channel differences sum below 1e-10 (for 8-bit colours:
// when they are identical).
bool SameColor(const glm::vec4& a, const glm::vec4& b) {
    // One 8-bit step in a single channel is 1/255, about 0.0039; its square, about 0.000015, is
    // already far above the limit.
    const glm::vec4 d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

UIGameInjection* Panel() { return UIGameInjection::Main(); }

void Missing(const platform::Component& self, const char* field, const char* what) {
    platform::Log::Error(std::string("Injector on '") + self.gameObject().name() + "' (" + Injector::kTemplatePath +
                         "): no " + field + "; " + what);
}

}  // namespace

Injector* Injector::GameInjector() { return Live().Get(); }

// Instantiates the template, puts it in pickupAnim for the flight and switches it to drag when the
// move completes. An object without an Injector component is logged but still placed, moved and
// returned.
platform::GameObject* Injector::LoadInjector(const glm::vec3& pos, const glm::vec3& rot) {
    platform::AssetLoader* loader = GameIo::Assets();
    std::shared_ptr<platform::AssetHandle> handle = loader->Load(kTemplatePath);
    auto syringe = handle->As<platform::Template>();
    platform::GameObject* object = syringe ? syringe->Instantiate() : nullptr;
    if (!object) {
        // No object exists to tie the handle to, so it is given back here; on success ReleaseWith
        // takes over that job.
        loader->Unload(handle);
        platform::Log::Error(std::string("Injector: the template ") + kTemplatePath + " is missing");
        return nullptr;
    }
    loader->ReleaseWith(handle, object);
    platform::Transform& t = object->transform();
    t.SetLocalPosition(pos + glm::vec3(0.1f, 0.0f, 0.0f));
    Injector* injector = object->GetComponent<Injector>();
    if (injector) {
        injector->State(EInjectorState::pickupAnim);
    } else {
        platform::Log::Error(std::string("Injector: the template ") + kTemplatePath + " has no Injector component");
    }
    // The callback runs a second later, when the syringe may already be gone, so it holds a Ref
    // and checks it instead of keeping a raw pointer.
    platform::Ref<Injector> ref(injector);
    platform::Tweens::Move(t, pos, 1.0f).OnComplete([ref] {
        if (Injector* live = ref.Get()) live->State(EInjectorState::drag);
    });
    t.SetLocalEulerAngles(rot);
    t.SetLocalScale(glm::vec3(1.0f));
    return object;
}

// The first material with the matching shader decides the result, even when its mask cannot be
// read; later materials are not tried.
glm::vec4 Injector::GetRayColor(platform::Renderer* renderer, glm::vec2 uv) {
    const glm::vec4 white(1.0f);
    if (!renderer) return white;
    for (const auto& material : renderer->materials()) {
        if (!material || !material->shader() || material->shader()->name() != GameShader::Beauty::Name) continue;
        std::shared_ptr<platform::Texture> blood = material->GetTexture(GameShader::Beauty::_BloodTex);
        if (!blood || blood->width() <= 0 || blood->height() <= 0) {
            platform::Log::Warning("Injector: material '" + material->name + "' has no \"_BloodTex\" to read");
            return white;
        }
        // Coordinates on the far edge (u or v of 1) read the last texel rather than wrapping round.
        const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(blood->width())), 0, blood->width() - 1);
        const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(blood->height())), 0, blood->height() - 1);
        // A Texture2D is asked for the texel directly; other textures go through their raw pixels,
        // indexed row by row as x + y * width.
        if (auto* readable = dynamic_cast<platform::Texture2D*>(blood.get())) return readable->GetPixel(x, y);
        return blood->RawPixels()[x + y * blood->width()].ToColor();
    }
    return white;
}

// The cast gives null when the current mode is of another type, and a null result is tried again
// on the next call. Once found, the shared pointer keeps the mode alive as long as the syringe
// holds it.
InjectionModeData* Injector::Data() {
    if (!data) data = std::dynamic_pointer_cast<InjectionModeData>(GameStateMgr::Instance()->GameModeData);
    return data.get();
}

// Setting the current value again does nothing, so the entry action runs once per change. The
// field is written first, so code called from the entry action already sees the new state.
void Injector::State(EInjectorState value) {
    if (value == state) return;
    state = value;
    if (state == EInjectorState::drag) {
        // Starts the model's target at the object's present place; MoveUpdate would otherwise pull
        // the model toward an old or zero target before the first touch.
        targetPos = transform().position();
        // The held-out hand may have moved since the scan baked its collider; the spot is judged
        // where the ray meets that collider, so it must match the hand the player sees.
        if (RoleProperty* role = RoleProperty::Customer())
            if (UpdateMesh* mesh = role->upMesh.Get()) mesh->OnUpdateMesh();
    }
    // Dragging is enabled in the drag state alone. The null check matters because State can be
    // called before Awake has filled ScreenDrag.
    if (::ScreenDrag* drag = ScreenDrag.Get()) drag->SetEnabled(state == EInjectorState::drag);
}

// Each missing reference is logged with its effect and none stops the syringe, because the code
// that uses these references tests them for null.
void Injector::Awake() {
    ScreenDrag = GetComponent<::ScreenDrag>();
    if (!ScreenDrag) {
        Missing(*this, "ScreenDrag", "one is added so that the syringe can still be dragged");
        ScreenDrag = gameObject().AddComponent<::ScreenDrag>();
    }
    ScreenDrag->SetEnabled(state == EInjectorState::drag);
    // While the syringe is dragged, the panel's ray marker follows the screen position of the
    // visible model, or of this object when there is no model. MoveUpdate hides the marker again
    // on release.
    ScreenDrag->OnMove = [this] {
        UIGameInjection* panel = Panel();
        platform::Camera* camera = platform::Camera::main();
        if (!panel || !camera) return;
        const platform::Transform* shown = Model ? Model.Get() : &transform();
        panel->UpdateRayPos(glm::vec2(camera->WorldToScreenPoint(shown->position())));
        panel->RayActive(true);
    };
    if (!piston) Missing(*this, "plunger ('piston')", "the dose is not shown on the syringe");
    if (!hitLine) Missing(*this, "expected-dose mark ('hitLine')", "the mark is not shown");
    if (!liquid) Missing(*this, "liquid renderer ('liquid')", "the liquid level is not shown");
    if (!Model) Missing(*this, "model ('Model')", "the syringe moves without its lagging model");
    if (!Animator) Missing(*this, "animator ('Animator')", "the insertion plays no animation");
}

void Injector::Start() {
    Live() = platform::Ref<Injector>(this);
    EventManager::RegisterEvent(EventKey::EndTake, EventListener::Of(this, &Injector::OnEndTake));
    // Lets OnDestroy skip the unregistering when the object is destroyed before Start has run.
    m_Listening = true;
    // Shows the mode's present dose and expected dose at once, before the first injection touch.
    if (InjectionModeData* mode = Data()) {
        SetValue(mode->dosePer);
        SetLineValue(mode->expectValue);
    }
}

void Injector::OnDestroy() {
    if (m_Listening) EventManager::UnregisterEvent(EventKey::EndTake, EventListener::Of(this, &Injector::OnEndTake));
    // Clears the slot only if it still points here, so a newer syringe stays registered.
    if (Live().Get() == this) Live().Reset();
}

void Injector::OnEndTake(EventMessageArgs*) { platform::GameObject::Destroy(&gameObject()); }

// When MoveUpdate starts the take, the state becomes insertAnim, so InjectionUpdate returns at
// once in that same frame.
void Injector::Update() {
    MoveUpdate();
    InjectionUpdate();
}

// A press tilts the model, holding casts a ray through the syringe and sets the model's target,
// and a release tests the colour under the last hit. The model then eases toward its target
// whether or not a finger is down.
void Injector::MoveUpdate() {
    if (state != EInjectorState::drag) return;
    PhoneData* phone = GameIo::PhoneData();
    if (Input::GetPointerDown()) {
        if (phone) phone->OnceHaptic(platform::HapticTypes::Selection);
        isTouch = true;
        // The model leans 15 degrees about x while held; the identity rotation set on release
        // brings it upright again.
        targetRot = platform::EulerToQuat({15.0f, 0.0f, 0.0f});
    }
    if (Input::GetPointerUp()) {
        if (UIGameInjection* panel = Panel()) panel->RayActive(false);
        isTouch = false;
        targetRot = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        // The colour is read where the last held frame's ray met the skin.
        if (platform::Collider* hit = hitInfo.collider.Get()) {
            color = GetRayColor(hit->GetComponent<platform::Renderer>(), hitInfo.textureCoord);
            ::GameConfig* config = GameIo::GameConfig();
            // Any other colour leaves the state at drag, so the player can move the syringe and
            // try again.
            if (config && SameColor(color, config->BloodColor)) StartTake();
        }
    }
    if (Input::GetPointer()) {
        // Cleared before the cast, so a miss leaves no earlier hit for the release to read.
        hitInfo = platform::RaycastHit{};
        if (platform::Camera* camera = platform::Camera::main()) {
            // The ray passes through the syringe's own position on screen, not through the finger,
            // which may be holding it off centre.
            ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(transform().position()));
            if (auto hit = platform::Physics::Raycast(ray, kRayDistance, kRayLayerMask)) hitInfo = *hit;
        }
        // Over the skin the model goes to the point hit; elsewhere it follows the dragged object.
        targetPos = hitInfo.collider ? hitInfo.point : transform().position();
    }
    if (platform::Transform* model = Model.Get()) {
        // With the default movespeed of 12 and a frame of 1/60 s, k is 0.2.
        const float k = movespeed * platform::Time::deltaTime();
        model->SetPosition(ToolMotion::Lerp(model->position(), targetPos, k));
        model->SetLocalRotation(ToolMotion::Lerp(model->localRotation(), targetRot, k));
    }
}

// Holding lets the mode advance the dose and shows it; a release starts a one-second wait that a
// new touch cancels. Released at 10.0 s, the take ends on the first frame after 11.0 s unless the
// finger returns.
void Injector::InjectionUpdate() {
    if (state != EInjectorState::injection) return;
    InjectionModeData* mode = Data();
    if (Input::GetPointer()) {
        if (mode) {
            mode->TouchUpdate();
            SetValue(mode->dosePer);
        }
        waitDetory = false;
        if (PhoneData* phone = GameIo::PhoneData()) phone->HapticUpdate(platform::HapticTypes::LightImpact, 0.1f);
    } else if (Input::GetPointerUp()) {
        waitDetory = true;
        detoryTime = platform::Time::time() + 1.0f;
    }
    if (waitDetory && platform::Time::time() > detoryTime) {
        waitDetory = false;
        // Leaving the injection state first keeps later calls of this method from ending the take
        // twice.
        State(EInjectorState::none);
        // Ends the take: the mode posts "EndTake" (this object is destroyed at the end of the frame)
        // and leaves the step, all while this Update is on the stack.
        if (mode) mode->SetGameState(InjectionModeData::EGameState::Done);
    }
}

void Injector::StartTake() {
    if (state == EInjectorState::insertAnim) return;
    // Set before the moves begin: it switches ScreenDrag off and stops MoveUpdate, so the finger
    // can no longer shift the syringe during the insertion.
    State(EInjectorState::insertAnim);
    if (PhoneData* phone = GameIo::PhoneData()) phone->OnceHaptic(platform::HapticTypes::Success);
    CameraControl* rig = CameraControl::Instance();
    const glm::vec3 here = transform().position();
    // The rig goes over the syringe in x and z but keeps its own height.
    platform::Tweens::Move(rig->transform(), {here.x, rig->transform().position().y, here.z}, 1.5f);
    if (platform::Animator* animator = Animator.Get()) animator->Play("Injector");
    rig->DoCameraFOV(27.0f, 2.0f);
    // The delay equals the camera move's 1.5 s, so plunger input opens as that move finishes. Only
    // then is the mode told that the take has begun.
    GameDelayEvents::CreateTime(this, 1.5f, EDelayType::Time, [this] {
        State(EInjectorState::injection);
        if (InjectionModeData* mode = Data()) mode->SetGameState(InjectionModeData::EGameState::Take);
    });
}

// The material is fetched once and kept, so later dose changes write to the same object. Without a
// renderer this returns null and SetValue skips the liquid.
platform::Material* Injector::LiquidMaterial() {
    if (!liquidMat)
        if (platform::Renderer* renderer = liquid.Get()) liquidMat = renderer->material();
    return liquidMat.get();
}

void Injector::SetValue(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (platform::Transform* plunger = piston.Get()) {
        glm::vec3 p = plunger->localPosition();
        // At 0.5 the plunger's z is -174 + 824 * 0.5 = 238.
        p.z = initMaxValue + (initMinValue - initMaxValue) * value;
        plunger->SetLocalPosition(p);
    }
    // Maps the dose from [0, 1] to a "_Height" from 1 down to -1, with 0 at half a dose.
    if (platform::Material* material = LiquidMaterial()) material->SetFloat("_Height", 1.0f - 2.0f * value);
}

void Injector::SetLineValue(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (platform::Transform* mark = hitLine.Get()) {
        glm::vec3 p = mark->localPosition();
        // The mark has its own end points, slightly off the plunger's: at 0.5 it sits at -175 +
        // 807 * 0.5 = 228.5.
        p.z = LineinitMaxValue + (LineinitMinValue - LineinitMaxValue) * value;
        mark->SetLocalPosition(p);
    }
}
