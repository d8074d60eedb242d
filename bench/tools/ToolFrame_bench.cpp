// A frame with a brush dragging over the customer, headless, and its parts: the ray through the
// tip, one stamp on the 256x256 mask, the collider re-baked for the animated pose. The fixture part
// has the size of the shipped customer's face (961 vertices, 1,800 triangles, 26 bones, four
// weights a vertex). References in the same run: the same scene's frame without the tool, and the
// raw linear-blend skinning of the same vertices.
//
// The budget: the tool's share of a frame under 5 % of a 10 ms frame (500 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "content/ShaderLibrary.h"
#include "content/ToolTemplates.h"
#include "game/character/GameSceneManager.h"
#include "game/config/GameConfig.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameStateMgr.h"
#include "game/tools/BrushControl.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/UpdateMesh.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/log/Log.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Material.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/Resources.h"

namespace {

using platform::GameObject;

class QuietRoot : public GameManager {
public:
    void Awake() override {}
};

constexpr int kGrid = 30;   // 31 x 31 = 961 vertices
constexpr int kBones = 26;  // as the shipped skeleton
constexpr int kMask = 256;

// The scene: camera at the origin looking +Z, the customer's face part at z = 1 (layer 8, skinned
// to a row of bones it bends with), its wrinkle mask under an erase canvas, the wrinkle tool in front.
struct Scene {
    platform::Engine engine;
    GameObject* part = nullptr;
    platform::SkinnedMeshRenderer* renderer = nullptr;
    std::vector<platform::Transform*> bones;
    RoleProperty* role = nullptr;
    UpdateMesh* mesh = nullptr;
    platform::PaintCanvas* canvas = nullptr;
    GameObject* tool = nullptr;
    BrushControl* brush = nullptr;
    platform::Camera* camera = nullptr;
    std::shared_ptr<platform::ScriptedPointer> finger;
    float phase = 0.0f;

    explicit Scene(bool withTool) {
        platform::Log::SetConsole(false);
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        const char* content = std::getenv("SALON_CONTENT");
        platform::Resources::SetContentRoot(content ? content : SALON_SOURCE_DIR "/content");
        platform::RegisterPngLoader();
        RegisterShaders(platform::Resources::ContentRoot());
        RegisterToolTemplates();
        engine.SetTargetFrameRate(100);
        GameObject* root = GameObject::Create("GameManager");
        root->AddComponent<QuietRoot>()->GameConfig = GameConfig::Load();
        root->AddComponent<GameSceneManager>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<platform::Camera>();
        BuildCustomer();
        if (withTool) {
            tool = platform::Resources::Instantiate("Assets/Resources/Model/Wrinkle.prefab");
            tool->transform().SetPosition({0.0f, 0.0f, 0.9f});
            brush = tool->GetComponent<BrushControl>();
        }
        platform::Input::Install();
        finger = std::make_shared<platform::ScriptedPointer>();
        platform::Input::AddSource(finger);
        // An animated pose: a system bends the bones every frame, before the physics step re-bakes.
        engine.AddSystem(platform::SystemPhase::Input, [this] { Bend(); });
        engine.Step();
    }
    ~Scene() {
        platform::Input::RemoveSource(finger);
        platform::Input::Reset();
        GameIo::Reset();
    }

    void BuildCustomer() {
        platform::Engine::InstantiateScope scope;
        GameObject* customer = GameObject::Create("Role0");
        role = customer->AddComponent<RoleProperty>();
        part = GameObject::Create("Face");
        part->SetLayer(8);
        part->transform().SetParent(&customer->transform(), false);
        part->transform().SetPosition({0.0f, 0.0f, 1.0f});
        const float half = 0.25f;
        for (int b = 0; b < kBones; ++b) {
            GameObject* bone = GameObject::Create("Bone" + std::to_string(b));
            bone->transform().SetParent(&part->transform(), false);
            bone->transform().SetLocalPosition({-half + 2 * half * b / (kBones - 1.0f), 0.0f, 0.0f});
            bones.push_back(&bone->transform());
        }
        auto m = std::make_shared<platform::Mesh>();
        std::vector<glm::vec3> v, n;
        std::vector<glm::vec2> uv;
        std::vector<platform::BoneWeight> w;
        std::vector<int> tri;
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i) {
                const float u = static_cast<float>(i) / kGrid, t = static_cast<float>(j) / kGrid;
                v.push_back({(u * 2 - 1) * half, (t * 2 - 1) * half, 0.0f});
                n.push_back({0, 0, -1});
                uv.push_back({u, t});
                // Four neighbouring bones along x, weighted by closeness.
                const float at = u * (kBones - 1);
                const int b0 = std::clamp(static_cast<int>(at) - 1, 0, kBones - 4);
                float ws[4], sum = 0;
                for (int k = 0; k < 4; ++k) sum += ws[k] = 1.0f / (0.25f + std::fabs(at - (b0 + k)));
                platform::BoneWeight bw;
                bw.boneIndex0 = b0;
                bw.boneIndex1 = b0 + 1;
                bw.boneIndex2 = b0 + 2;
                bw.boneIndex3 = b0 + 3;
                bw.weight0 = ws[0] / sum;
                bw.weight1 = ws[1] / sum;
                bw.weight2 = ws[2] / sum;
                bw.weight3 = ws[3] / sum;
                w.push_back(bw);
            }
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const int a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 1, d = c + 1;
                tri.insert(tri.end(), {a, c, d, a, d, b});
            }
        m->SetVertices(v);
        m->SetNormals(n);
        m->SetUV(uv);
        m->SetTriangles(tri);
        m->SetBoneWeights(w);
        std::vector<glm::mat4> bind;
        for (platform::Transform* bone : bones)
            bind.push_back(glm::inverse(bone->localToWorldMatrix()) * part->transform().localToWorldMatrix());
        m->SetBindposes(bind);
        m->RecalculateBounds();
        renderer = part->AddComponent<platform::SkinnedMeshRenderer>();
        renderer->SetSharedMesh(m);
        renderer->SetBones(bones);
        auto skin = std::make_shared<platform::Material>(platform::Shader::Find("Game/Beauty"));
        skin->name = "Role0_Face";
        renderer->SetSharedMaterial(skin);
        auto mask = std::make_shared<platform::Texture2D>(kMask, kMask, platform::TextureFormat::RGBA32, false);
        std::vector<platform::Color32> px(kMask * kMask, platform::Color32(40, 20, 10, 255));
        mask->SetPixels32(px);
        mask->Apply();
        renderer->material()->SetTexture("_WrinkleTex", mask);
        role->Face = renderer;
        GameStateMgr::Instance()->Role = customer;
    }

    void Prepare() {
        role->SetUpdateMesh(EPartType::Face);
        mesh = role->upMesh.Get();
        mesh->isEverUpdate = true;
        auto* c = role->gameObject().AddComponent<VavuraDareriModelCanvas>();
        c->InitData(renderer, EGameLevelMode::Wrinkle);
        canvas = c->paintCanvas.Get();
        engine.Step();
    }

    void Bend() {
        phase += 0.05f;
        for (size_t b = 0; b < bones.size(); ++b)
            bones[b]->SetLocalRotation(platform::EulerToQuat({6.0f * std::sin(phase + 0.3f * b), 0.0f, 0.0f}));
    }

    // The finger drags to and fro over the face for as long as the benchmark runs.
    void KeepDragging() {
        if (!finger->Finished()) return;
        finger->Press({540.0f, 960.0f}).Hold(1.2f);
        for (int k = 0; k < 50; ++k)
            finger->MoveTo({700.0f, 1060.0f}, 400.0f).MoveTo({380.0f, 860.0f}, 400.0f);
        finger->Release();
    }
};

// The whole frame, tool dragging and painting, collider re-baked at every physics step.
void BM_FrameWithBrushDragging(benchmark::State& state) {
    Scene scene(true);
    scene.Prepare();
    scene.KeepDragging();
    scene.engine.RunFrames(130);  // past the smoothing tool's one-second gate
    int painting = 0, frames = 0;
    for (auto _ : state) {
        scene.KeepDragging();
        scene.engine.Step();
        painting += scene.brush->isDisabled && scene.brush->hitInfo.collider ? 1 : 0;
        ++frames;
    }
    state.counters["painting"] = benchmark::Counter(static_cast<double>(painting) / std::max(frames, 1));
}
BENCHMARK(BM_FrameWithBrushDragging)->Unit(benchmark::kMicrosecond);

// The same scene and pose animation without the tool and without re-baking: the frame's floor.
void BM_FrameWithoutTheTool(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) scene.engine.Step();
}
BENCHMARK(BM_FrameWithoutTheTool)->Unit(benchmark::kMicrosecond);

// The ray through the tip against the baked collider.
void BM_RayThroughTheTip(benchmark::State& state) {
    Scene scene(true);
    scene.Prepare();
    scene.mesh->BakeMesh();
    const platform::Ray ray = scene.camera->ScreenPointToRay(
        scene.camera->WorldToScreenPoint(scene.brush->point->position()));
    for (auto _ : state) {
        auto hit = platform::Physics::Raycast(ray, 5.0f, 1 << 8);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_RayThroughTheTip)->Unit(benchmark::kMicrosecond);

// One stamp of the wrinkle brush on the 256x256 erase canvas.
void BM_OneStamp(benchmark::State& state) {
    Scene scene(true);
    scene.Prepare();
    const platform::Brush brush = scene.brush->brush;
    float u = 0.2f;
    for (auto _ : state) {
        u = u > 0.8f ? 0.2f : u + 0.01f;
        benchmark::DoNotOptimize(scene.canvas->PaintUVDirect(brush, {u, 0.5f}));
    }
}
BENCHMARK(BM_OneStamp)->Unit(benchmark::kMicrosecond);

// The collider re-bake for a new pose: skinning into the collider's mesh and the tree's refit on
// the next query.
void BM_ColliderReBake(benchmark::State& state) {
    Scene scene(false);
    scene.Prepare();
    const platform::Ray ray{{0, 0, 0}, {0, 0, 1}};
    for (auto _ : state) {
        scene.Bend();
        scene.mesh->BakeMesh();
        auto hit = platform::Physics::Raycast(ray, 5.0f, 1 << 8);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_ColliderReBake)->Unit(benchmark::kMicrosecond);

// Reference: the raw linear-blend skinning of the same vertices (positions and normals by four
// bone matrices), with the matrices computed as the bake computes them.
void BM_RawSkinningReference(benchmark::State& state) {
    Scene scene(false);
    const auto& mesh = *scene.renderer->sharedMesh();
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& w = mesh.boneWeights();
    const auto& bind = mesh.bindposes();
    std::vector<glm::vec3> outV(v.size()), outN(v.size());
    std::vector<glm::mat4> skin(scene.bones.size());
    for (auto _ : state) {
        scene.Bend();
        const glm::mat4 toLocal = scene.part->transform().worldToLocalMatrix();
        for (size_t b = 0; b < skin.size(); ++b) skin[b] = toLocal * scene.bones[b]->localToWorldMatrix() * bind[b];
        for (size_t i = 0; i < v.size(); ++i) {
            const platform::BoneWeight& bw = w[i];
            const glm::mat4 m = skin[bw.boneIndex0] * bw.weight0 + skin[bw.boneIndex1] * bw.weight1 +
                                skin[bw.boneIndex2] * bw.weight2 + skin[bw.boneIndex3] * bw.weight3;
            outV[i] = glm::vec3(m * glm::vec4(v[i], 1.0f));
            outN[i] = glm::normalize(glm::mat3(m) * n[i]);
        }
        benchmark::DoNotOptimize(outV.data());
        benchmark::DoNotOptimize(outN.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawSkinningReference)->Unit(benchmark::kMicrosecond);

}  // namespace
