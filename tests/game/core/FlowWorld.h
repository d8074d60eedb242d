// A game world for the level-flow tests: the shipped content with levels of the test's own, the
// first scene, a recorder of events, haptics and analytics, and small fixtures registered under
// the real resource paths for whatever a test wants to control (customer, tools, panels).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/GameContent.h"
#include "content/SceneBuilder.h"
#include "framework/ui/UIGameBase.h"
#include "framework/ui/UIMgr.h"
#include "game/character/AnimatorEvent.h"
#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/GameSceneManager.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/CameraConfig.h"
#include "game/config/Gamelevel.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Loom.h"
#include "game/core/Util.h"
#include "game/tools/BeautyMaster.h"
#include "game/tools/BrushControl.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/UpdateMesh.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/haptics/RecordingHaptics.h"
#include "platform/physics/MeshCollider.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UI.h"

namespace flowtest {

// ---- Levels ------------------------------------------------------------------------------------

inline LevelConfig TattooStep(EPartType part = EPartType::RightHand, int meet = 75,
                              std::string mask = "Texture/Mask/Tattoo_RightHand_Rose.png") {
    LevelConfig step;
    step.GameModeString = EGameLevelModeString::纹身;
    step.tattooConfig.partType = part;
    step.tattooConfig.Tattoo.path = std::move(mask);
    step.tattooConfig.meetCondition = meet;
    return step;
}
inline LevelConfig WrinkleStep(int meet = 75) {
    LevelConfig step;
    step.GameModeString = EGameLevelModeString::皱纹;
    step.wrinkleConfig.Wrinkle.path = "Texture/Mask/Wrinkle_Face_Forehead.png";
    step.wrinkleConfig.meetCondition = meet;
    return step;
}
inline LevelConfig EyeBagStep(int meet = 75) {
    LevelConfig step;
    step.GameModeString = EGameLevelModeString::眼袋;
    step.eyeBagConfig.EyeBag.path = "Texture/Mask/EyeBag_Face_Soft.png";
    step.eyeBagConfig.meetCondition = meet;
    return step;
}
inline LevelConfig InjectionStep(float initDose = 2.0f, float expectDose = 1.0f) {
    LevelConfig step;
    step.GameModeString = EGameLevelModeString::打针;
    step.injectionConfig.initDose = initDose;
    step.injectionConfig.expectDose = expectDose;
    step.injectionConfig.blood.path = "Texture/Blood/Blood_RightHand_A.png";
    return step;
}
inline LevelConfig ShaveStep(int leftOrRight = 1) {
    LevelConfig step;
    step.GameModeString = EGameLevelModeString::刮腋毛;
    step.shaveArmpitsConfig.leftOrRight = leftOrRight;
    step.shaveArmpitsConfig.bonePos = {0.01f, 0.02f, 0.03f};
    step.shaveArmpitsConfig.boneRot = {0.0f, 90.0f, 0.0f};
    step.shaveArmpitsConfig.clothMaskTex.path = "Texture/Cloth/ClothMask_RightArmpit.png";
    return step;
}
inline std::string LevelFile(std::vector<LevelConfig> steps) {
    Gamelevel level;
    level.Config = std::move(steps);
    return Gamelevel::ToJsonText(level);
}

// ---- Recording -----------------------------------------------------------------------------

struct Posted {
    std::string name;
    int64_t frame = 0;
    double time = 0.0;
};

// Every event of the bus that the flow posts, with the frame and game time of the post.
class EventLog {
public:
    EventLog() {
        for (const char* name : kNames)
            EventManager::RegisterEvent(name, EventListener::Keyed(this, 0, [this, name](EventMessageArgs*) {
                                            auto& e = platform::Engine::Current();
                                            m_Posts.push_back({name, e.frameCount(), e.time()});
                                        }));
    }
    ~EventLog() {
        for (const char* name : kNames) EventManager::UnregisterEvent(name, EventListener::Keyed(this, 0, nullptr));
    }
    const std::vector<Posted>& posts() const { return m_Posts; }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Posted& p : m_Posts) out.push_back(p.name);
        return out;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const Posted& p : m_Posts) n += p.name == name;
        return n;
    }
    // The i-th post of a name (0 first), a copy; empty when there are fewer.
    std::optional<Posted> Nth(const std::string& name, int i = 0) const {
        for (const Posted& p : m_Posts)
            if (p.name == name && i-- == 0) return p;
        return std::nullopt;
    }
    void Clear() { m_Posts.clear(); }

private:
    static constexpr const char* kNames[] = {
        EventKey::EnterGameMode, EventKey::ExitGameMode,     EventKey::GameOver,
        EventKey::GameRoleResetFace, EventKey::StartTake,    EventKey::UpdateTake,
        EventKey::EndTake,       EventKey::InjectionStateUpdate, EventKey::StartInjectionArea};
    std::vector<Posted> m_Posts;
};

// ---- Fixtures under the real resource paths -------------------------------------------------

// A square of `size` in the XY plane facing -Z (toward a camera in front of a seated customer),
// texture coordinates (0,0) bottom-left to (1,1) top-right as seen from -Z.
inline std::shared_ptr<platform::Mesh> Quad(float size) {
    const float h = size * 0.5f;
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->SetVertices({{h, -h, 0.0f}, {-h, -h, 0.0f}, {-h, h, 0.0f}, {h, h, 0.0f}});
    mesh->SetUV({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// An opaque texture (every texel alpha 255) for mask slots.
inline std::shared_ptr<platform::Texture2D> Opaque(int width, int height) {
    auto texture = std::make_shared<platform::Texture2D>(width, height, platform::TextureFormat::RGBA32, false);
    std::vector<platform::Color32> texels(static_cast<size_t>(width) * height, platform::Color32(200, 40, 40, 255));
    texture->SetPixels32(texels);
    texture->Apply();
    return texture;
}

// One touchable body part: a quad with a "Game/Beauty" material named "Role0_<Part>", a mesh
// collider on the customer's layer (8).
inline platform::Renderer* AddPart(platform::GameObject* root, const char* name, const glm::vec3& localPos,
                                   float size = 0.2f) {
    platform::GameObject* part = platform::GameObject::Create(name);
    part->transform().SetParent(&root->transform(), false);
    part->transform().SetLocalPosition(localPos);
    part->SetLayer(GameLayerDefine::Player);
    auto mesh = Quad(size);
    part->AddComponent<platform::MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = part->AddComponent<platform::MeshRenderer>();
    auto material = std::make_shared<platform::Material>(platform::Shader::Find("Game/Beauty"));
    material->name = std::string("Role0_") + name;
    renderer->SetSharedMaterial(material);
    part->AddComponent<platform::MeshCollider>(mesh);
    return renderer;
}

// The customer as the flow sees it: behaviour, materials and anchors on the root, the animation
// components on a child, parts Face, RightHand, TopClothing (materials found by name), anchors
// Lift_Hand_R and spine2. Fields are set as a resource would author them.
inline platform::GameObject* BuildCustomer() {
    platform::GameObject* root = platform::GameObject::Create("Role0");
    platform::GameObject* body = platform::GameObject::Create("Body");
    body->transform().SetParent(&root->transform(), false);
    auto* animation = body->AddComponent<CharacterAniLogic>();
    body->AddComponent<AnimatorEvent>();
    auto* look = body->AddComponent<AnimatorIK>();

    // Seated customer faces -Z (yaw 180): parts sit in front of its local origin.
    platform::Renderer* face = AddPart(root, "Face", {0.0f, 1.6f, 0.1f});
    platform::Renderer* hand = AddPart(root, "RightHand", {0.25f, 1.0f, 0.2f});
    platform::Renderer* top = AddPart(root, "TopClothing", {0.0f, 1.3f, 0.05f}, 0.4f);

    auto* nodes = root->AddComponent<AvatarNode>();
    for (auto [name, field] : {std::pair{"Lift_Hand_R", &nodes->Lift_Hand_R}, std::pair{"spine2", &nodes->spine2}}) {
        platform::GameObject* anchor = platform::GameObject::Create(name);
        anchor->transform().SetParent(&root->transform(), false);
        anchor->transform().SetLocalPosition({0.3f, 1.5f, 0.0f});
        *field = platform::Ref<platform::GameObject>(anchor);
    }

    auto* materials = root->AddComponent<RoleProperty>();
    materials->Face = platform::Ref<platform::Renderer>(face);
    materials->RightHand = platform::Ref<platform::Renderer>(hand);
    materials->TopClothing = platform::Ref<platform::Renderer>(top);
    for (auto [part, renderer] : {std::pair{EPartType::Face, face}, std::pair{EPartType::RightHand, hand},
                                  std::pair{EPartType::TopClothing, top}}) {
        materials->RendererDic[part] = platform::Ref<platform::Renderer>(renderer);
        materials->MatTypeDic[part] = renderer->materials().front();
        materials->TypeMaterial.push_back(renderer->materials().front());
    }

    auto* player = root->AddComponent<PlayerBehaviour>();
    player->CharacterAniLogic = platform::Ref<CharacterAniLogic>(animation);
    player->AnimatorIK = platform::Ref<AnimatorIK>(look);
    player->roleProperty = platform::Ref<RoleProperty>(materials);
    player->AvatarNode = platform::Ref<AvatarNode>(nodes);
    return root;
}

// A tool that records the mode's call to leave and then goes, as a brush does.
class FixtureBrush : public BrushControl {
public:
    static inline int exits = 0;
    void ExitGameMode() override {
        ++exits;
        platform::GameObject::Destroy(&gameObject());
    }
};

// A component of the shaver that answers the by-name message "ExitMode".
class FixtureShaver : public platform::Component {
public:
    static inline int exits = 0;
    bool OnMessage(std::string_view message, const std::any&) override {
        if (message != "ExitMode") return false;
        ++exits;
        return true;
    }
};

inline platform::GameObject* FullScreenPanel(const char* name) {
    platform::GameObject* object = platform::GameObject::Create(name);
    object->SetLayer(GameLayerDefine::UI);
    platform::RectTransform* rect = platform::RectTransform::Ensure(*object);
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    return object;
}

inline void RegisterFixturePanels() {
    for (const char* path : {"Assets/Resources/UI/UIGame_Injection.prefab", "Assets/Resources/UI/UIGame_Tattoo.prefab",
                             "Assets/Resources/UI/UIGame_Wrinkle.prefab", "Assets/Resources/UI/UIGame_EyeBag.prefab"})
        platform::Resources::RegisterTemplate(path, [] {
            platform::GameObject* panel = FullScreenPanel("StepPanel");
            panel->AddComponent<TavoBasic::UI::UIGameBase>();
            return panel;
        });
    for (const char* path : {"Assets/Resources/UI/UIGameProcess.prefab", "Assets/Resources/UI/UIGameEnd.prefab"})
        platform::Resources::RegisterTemplate(path, [] {
            platform::GameObject* panel = FullScreenPanel("Panel");
            panel->AddComponent<TavoBasic::UI::UIBase>();
            return panel;
        });
}

inline void RegisterFixtureTools() {
    for (const char* path :
         {"Assets/Resources/Model/Tattoo.prefab", "Assets/Resources/Model/Wrinkle.prefab",
          "Assets/Resources/Model/EyeBag.prefab"})
        platform::Resources::RegisterTemplate(path, [] {
            platform::GameObject* tool = platform::GameObject::Create("Brush");
            tool->AddComponent<FixtureBrush>();
            return tool;
        });
    platform::Resources::RegisterTemplate("Assets/Resources/Model/Shaver.prefab", [] {
        platform::GameObject* shaver = platform::GameObject::Create("Shaver");
        shaver->AddComponent<FixtureShaver>();
        return shaver;
    });
    platform::Resources::RegisterTemplate("Assets/Resources/Model/Porp/ArmpitHair.prefab",
                                          [] { return platform::GameObject::Create("ArmpitHair"); });
    platform::Resources::RegisterTemplate("Assets/Resources/Model/GameProjector.prefab",
                                          [] { return platform::GameObject::Create("GameProjector"); });
}

// ---- The world ------------------------------------------------------------------------------

struct WorldOptions {
    std::vector<std::string> levels = {};  // level files, numbered 0..n-1
    bool shippedLevels = false;       // the shipped levels instead
    bool fixtureCustomer = true;
    bool fixtureTools = true;
    bool fixturePanels = true;
    bool coverageCheck = false;  // keep the scene's BeautyMaster (else the flow is driven by hand)
    int32_t storedIndex = 0;     // "CurrentTaskIndex" before the hall loads its level
    bool gameActive = true;
    std::vector<std::string> missingShots = {};  // camera shot files left out
};

// The shipped content folder with the level folder replaced by the test's levels, the first scene
// loaded and the hall up. Destroys nothing it did not make; the scratch folder goes with it.
class FlowWorld {
    // Declared first: the engine outlives everything below and is torn down before the registry.
    std::unique_ptr<platform::Engine> m_Engine = std::make_unique<platform::Engine>();

public:
    explicit FlowWorld(WorldOptions options) : m_Options(std::move(options)) {
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        platform::RenderTexture::ResetPool();
        FixtureBrush::exits = 0;
        FixtureShaver::exits = 0;
        MakeContent();
        platform::Resources::Reset();
        platform::Resources::SetContentRoot(m_Root.string());
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
        RegisterGameContent();
        if (m_Options.fixtureCustomer) platform::Resources::RegisterTemplate("Assets/Resources/Role/Role0.prefab", BuildCustomer);
        if (m_Options.fixtureTools) RegisterFixtureTools();
        if (m_Options.fixturePanels) RegisterFixturePanels();
        haptics = std::make_unique<platform::RecordingHaptics::Scope>();
        platform::Prefs::SetInt("CurrentTaskIndex", m_Options.storedIndex);
        engine.LoadScene(kFirstScene);
        engine.Step();
        if (::GameManager* manager = GameIo::GameManager()) manager->SetGameActive(m_Options.gameActive);
        engine.RunFrames(2);
        SetUpCoverageCheck();
    }
    ~FlowWorld() {
        SettleWorkers();
        haptics.reset();
        m_Engine.reset();
        GameIo::Reset();
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    GameStateMgr& Flow() { return *GameStateMgr::Instance(); }
    platform::GameObject* Customer() { return Flow().Role.Get(); }
    RoleProperty* Materials() { return Customer() ? Customer()->GetComponent<RoleProperty>() : nullptr; }
    std::shared_ptr<platform::Material> PartMaterial(EPartType part) {
        RoleProperty* m = Materials();
        if (!m) return nullptr;
        auto found = m->MatTypeDic.find(part);
        return found == m->MatTypeDic.end() ? nullptr : found->second;
    }
    TavoBasic::UI::UIMgr& UI() { return *GameIo::UIMgr(); }
    bool PanelOpen(const char* path) { return UI().GetUIByPath(path) != nullptr; }
    BeautyMaster* Master() { return engine.FindObjectOfType<BeautyMaster>(); }
    double Now() const { return engine.time(); }

    // The hall's "Start", then the customer seated at the chair and its sit-down clip's signal, as
    // the hall and the customer's walk and sit-down leave it.
    void StartAndSit() {
        Flow().StartGame();
        engine.Step();
        if (PlayerBehaviour* player = Flow().Player.Get()) {
            player->SetMoveTarget("Chair", true);
            player->isEnterSite = true;
            if (AnimatorEvent* clips = player->AnimatorEvent.Get()) {
                clips->Event("SitDownDone");
                return;
            }
        }
        Flow().EnterMode();
    }

    // Worker passes run on real threads: wait (bounded, generously) until none is running, so the
    // next frame finds every hand-back queued.
    static void SettleWorkers() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Loom::numThreads.load() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(Loom::numThreads.load(), 0) << "a worker pass did not finish within 30 s";
    }
    // Frames with every worker pass settled after each: the coverage check behaves as if its
    // passes took no time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Step();
            SettleWorkers();
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 100.0 + 0.5)); }
    // Steps until `done` holds or `limit` frames have passed; returns whether it held.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    platform::Engine& engine = *m_Engine;
    EventLog events;
    std::unique_ptr<platform::RecordingHaptics::Scope> haptics;

private:
    static std::filesystem::path ShippedContent() {
        const char* content = std::getenv("SALON_TEST_CONTENT");
        return content ? content : SALON_SOURCE_DIR "/content";
    }

    void MakeContent() {
        static int serial = 0;
        m_Root = std::filesystem::temp_directory_path() /
                 ("salon-flow-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "Config");
        if (!m_Options.shippedLevels) std::filesystem::create_directories(m_Root / "Config" / "Level");
        const std::filesystem::path shipped = ShippedContent();
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (entry.path().filename() != "Config")
                std::filesystem::create_directory_symlink(entry.path(), m_Root / entry.path().filename());
        for (const auto& entry : std::filesystem::directory_iterator(shipped / "Config"))
            if (entry.path().filename() == "Camera" && !m_Options.missingShots.empty()) {
                std::filesystem::create_directories(m_Root / "Config" / "Camera");
                for (const auto& shot : std::filesystem::directory_iterator(entry.path()))
                    if (std::find(m_Options.missingShots.begin(), m_Options.missingShots.end(),
                                  shot.path().stem().string()) == m_Options.missingShots.end())
                        std::filesystem::create_symlink(shot.path(), m_Root / "Config" / "Camera" / shot.path().filename());
            } else if (entry.path().filename() != "Level" || m_Options.shippedLevels) {
                if (entry.is_directory())
                    std::filesystem::create_directory_symlink(entry.path(), m_Root / "Config" / entry.path().filename());
                else
                    std::filesystem::create_symlink(entry.path(), m_Root / "Config" / entry.path().filename());
            }
        for (size_t i = 0; i < m_Options.levels.size(); ++i)
            std::ofstream(m_Root / "Config" / "Level" / ("Level" + std::to_string(i) + ".json"), std::ios::binary)
                << m_Options.levels[i];
    }

    void SetUpCoverageCheck() {
        GameSceneManager* scene = GameIo::SceneManager();
        BeautyMaster* master = engine.FindObjectOfType<BeautyMaster>();
        if (!m_Options.coverageCheck) {
            if (master) platform::GameObject::Destroy(master);
            engine.Step();
            return;
        }
        if (!master) master = platform::GameObject::Create("BeautyMaster")->AddComponent<BeautyMaster>();
        if (scene) scene->master = platform::Ref<BeautyMaster>(master);
    }

    WorldOptions m_Options;
    std::filesystem::path m_Root;
};

}  // namespace flowtest
