// Shared set-up of the tool tests: a quiet root object with the shipped game configuration, a main
// camera looking down +Z, a scripted finger, recorded haptics and log lines, and a small customer
// fixture whose parts are skinned grids on the customer's layer with "Role0_<Part>" materials.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/ShaderLibrary.h"
#include "content/ToolTemplates.h"
#include "game/character/GameSceneManager.h"
#include "game/config/GameConfig.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameStateMgr.h"
#include "game/tools/RoleProperty.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Material.h"
#include "platform/render/PngCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"

namespace tooltest {

// The root object without the start-up of the game's services (no hall, no panels, no analytics):
// the tools only read the configuration and the scene's references through it.
class QuietRoot : public GameManager {
public:
    void Awake() override {}
};

inline std::string ContentRoot() {
    const char* content = std::getenv("SALON_TEST_CONTENT");
    return content ? content : SALON_SOURCE_DIR "/content";
}

// A texture of one colour.
inline std::shared_ptr<platform::Texture2D> Solid(int w, int h, const glm::vec4& color, const std::string& name) {
    auto t = std::make_shared<platform::Texture2D>(w, h, platform::TextureFormat::RGBA32, false);
    t->name = name;
    std::vector<platform::Color32> px(static_cast<size_t>(w * h), platform::Color32::FromColor(color));
    t->SetPixels32(px);
    t->Apply();
    return t;
}

// One body part: a square grid of `half` half-size in its object's XY plane, facing -Z, skinned to
// two bones at its left and right edges ("BoneL", "BoneR", children of the part).
struct Part {
    platform::GameObject* object = nullptr;
    platform::SkinnedMeshRenderer* renderer = nullptr;
    std::shared_ptr<platform::Material> material;
    platform::Transform* boneL = nullptr;
    platform::Transform* boneR = nullptr;
};

inline Part MakePart(platform::Transform* parent, const std::string& name, const glm::vec3& worldCentre, float half,
                     std::shared_ptr<platform::Material> material, int grid = 16) {
    Part part;
    part.object = platform::GameObject::Create(name);
    part.object->SetLayer(8);
    if (parent) part.object->transform().SetParent(parent, false);
    part.object->transform().SetPosition(worldCentre);
    auto* l = platform::GameObject::Create("BoneL");
    auto* r = platform::GameObject::Create("BoneR");
    l->transform().SetParent(&part.object->transform(), false);
    r->transform().SetParent(&part.object->transform(), false);
    l->transform().SetLocalPosition({-half, 0, 0});
    r->transform().SetLocalPosition({half, 0, 0});
    part.boneL = &l->transform();
    part.boneR = &r->transform();

    auto mesh = std::make_shared<platform::Mesh>();
    mesh->name = name;
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<platform::BoneWeight> w;
    std::vector<int> tri;
    for (int j = 0; j <= grid; ++j)
        for (int i = 0; i <= grid; ++i) {
            const float u = static_cast<float>(i) / grid, t = static_cast<float>(j) / grid;
            v.push_back({(u * 2 - 1) * half, (t * 2 - 1) * half, 0});
            n.push_back({0, 0, -1});
            uv.push_back({u, t});
            platform::BoneWeight bw;
            bw.boneIndex0 = 0;
            bw.boneIndex1 = 1;
            bw.weight0 = 1 - u;
            bw.weight1 = u;
            w.push_back(bw);
        }
    for (int j = 0; j < grid; ++j)
        for (int i = 0; i < grid; ++i) {
            const int a = j * (grid + 1) + i, b = a + 1, c = a + grid + 1, d = c + 1;
            tri.insert(tri.end(), {a, c, d, a, d, b});
        }
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUV(uv);
    mesh->SetTriangles(tri);
    mesh->SetBoneWeights(w);
    const glm::mat4 toWorld = part.object->transform().localToWorldMatrix();
    mesh->SetBindposes({glm::inverse(part.boneL->localToWorldMatrix()) * toWorld,
                        glm::inverse(part.boneR->localToWorldMatrix()) * toWorld});
    mesh->RecalculateBounds();

    part.renderer = part.object->AddComponent<platform::SkinnedMeshRenderer>();
    part.renderer->SetSharedMesh(mesh);
    part.renderer->SetBones({part.boneL, part.boneR});
    part.renderer->SetSharedMaterial(material);
    part.material = part.renderer->material();  // the renderer's own instance, as the game reads it
    return part;
}

// A skin material as the customer models carry it.
inline std::shared_ptr<platform::Material> SkinMaterial(const std::string& name) {
    auto m = std::make_shared<platform::Material>(platform::Shader::Find("Game/Beauty"));
    m->name = name;
    return m;
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        platform::Resources::SetContentRoot(ContentRoot());
        platform::RegisterPngLoader();
        RegisterShaders(ContentRoot());
        RegisterToolTemplates();
        engine.SetTargetFrameRate(100);
        platform::Haptics::SetObserver([this](const platform::HapticPulse& p) {
            pulses.push_back(p.kind);
            if (onPulse) onPulse(p.kind);
        });
        auto sink = logSink;
        logHook = platform::Log::AddHook([sink](const std::string& message, const std::string&, platform::LogLevel) {
            std::lock_guard<std::mutex> lock(sink->mutex);
            sink->lines.push_back(message);
        });
        platform::Input::Install();
        finger = std::make_shared<platform::ScriptedPointer>();
        platform::Input::AddSource(finger);

        rootObject = platform::GameObject::Create("GameManager");
        auto* manager = rootObject->AddComponent<QuietRoot>();
        manager->GameConfig = GameConfig::Load();
        ASSERT_NE(manager->GameConfig, nullptr);
        scene = rootObject->AddComponent<GameSceneManager>();
        plane = platform::GameObject::Create("plane");
        plane->transform().SetParent(&rootObject->transform(), false);
        scene->plane = plane;

        cameraObject = platform::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<platform::Camera>();
    }
    void TearDown() override {
        platform::Haptics::SetObserver(nullptr);
        platform::Log::RemoveHook(logHook);
        platform::Input::RemoveSource(finger);
        platform::Input::Reset();
        GameIo::Reset();
    }

    GameConfig& Config() { return *GameIo::GameConfig(); }

    // The customer fixture: a root with RoleProperty and the parts asked for, each a grid of half-size
    // `half` centred at the given world point; the flow's current model is this root.
    struct Customer {
        platform::GameObject* root = nullptr;
        RoleProperty* role = nullptr;
        std::vector<Part> parts;
    };
    Customer MakeCustomer(const std::vector<std::pair<EPartType, glm::vec3>>& parts, float half = 0.25f) {
        Customer c;
        platform::Engine::InstantiateScope scope;  // RoleProperty wakes once its fields are set
        c.root = platform::GameObject::Create("Role0");
        c.role = c.root->AddComponent<RoleProperty>();
        for (const auto& [type, centre] : parts) {
            const std::string partName(EnumName(type));
            Part part = MakePart(&c.root->transform(), partName, centre, half, SkinMaterial("Role0_" + partName));
            if (type == EPartType::RightHand) c.role->RightHand = part.renderer;
            if (type == EPartType::Face) c.role->Face = part.renderer;
            if (type == EPartType::Body) c.role->Body = part.renderer;
            if (type == EPartType::TopClothing) c.role->TopClothing = part.renderer;
            c.parts.push_back(part);
        }
        GameStateMgr::Instance()->Role = c.root;
        return c;
    }

    // Frames until `done` holds or `seconds` of game time have passed; whether it held.
    template <class F>
    bool RunUntil(F done, float seconds) {
        const int frames = static_cast<int>(seconds * 100.0f) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine.Step();
        }
        return done();
    }
    void RunFor(float seconds) { engine.RunFrames(static_cast<int>(seconds * 100.0f + 0.5f)); }

    glm::vec2 ScreenOf(const glm::vec3& world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }

    int Count(platform::HapticTypes kind) const {
        int n = 0;
        for (auto k : pulses) n += k == kind;
        return n;
    }
    bool Logged(const std::string& part) const {
        std::lock_guard<std::mutex> lock(logSink->mutex);
        for (const auto& line : logSink->lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    platform::Engine engine;
    std::shared_ptr<platform::ScriptedPointer> finger;
    std::vector<platform::HapticTypes> pulses;
    std::function<void(platform::HapticTypes)> onPulse;
    struct LogSink {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<LogSink> logSink = std::make_shared<LogSink>();
    int logHook = 0;
    platform::GameObject* rootObject = nullptr;
    GameSceneManager* scene = nullptr;
    platform::GameObject* plane = nullptr;
    platform::GameObject* cameraObject = nullptr;
    platform::Camera* camera = nullptr;
};

}  // namespace tooltest
