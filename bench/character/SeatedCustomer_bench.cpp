// One frame of the seated customer (both animators, the IK pass with the head look and a hand goal,
// skinning every part) against skinning the same vertices with the same bone matrices in a bare
// loop. The budget: under 3 % of a 10 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "content/GameContent.h"
#include "content/RoleTemplate.h"
#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/PlayerBehaviour.h"
#include "game/core/GameIo.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Resources.h"

namespace {

// Steps a small scene holding one animated character and, beside it, runs a hand-written skinning
// loop over that character's meshes. The scene is built once, on first use, so both benchmarks
// share one engine, player and list of renderers. The first benchmark advances the engine and asks
// each renderer for its posed mesh; the second copies meshes and bone matrices up front and does
// not step the engine in its loop, so its pose stays fixed. Both count vertices, which makes their
// items per second comparable.
constexpr double kFrameBudgetSeconds = 0.010;

// The customer on its seat facing the room, looking at a camera, its right hand drawn to an anchor.
struct SeatedCustomer {
    std::unique_ptr<platform::Engine> engine;
    PlayerBehaviour* player = nullptr;
    std::vector<platform::SkinnedMeshRenderer*> parts;

    SeatedCustomer() {
        engine = std::make_unique<platform::Engine>();
        // 100 frames a second matches the budget constant: 1 / 100 = 0.010 s.
        engine->SetTargetFrameRate(100);
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        const char* content = std::getenv("SALON_CONTENT");
        // An unset or empty SALON_CONTENT falls back to the source tree's content folder.
        platform::Resources::SetContentRoot(content && *content ? content : SALON_SOURCE_DIR "/content");
        RegisterGameContent();
        platform::GameObject* lens = platform::GameObject::Create("Main Camera");
        lens->SetTag("MainCamera");
        lens->AddComponent<platform::Camera>();
        lens->transform().SetPosition({0.0f, 1.64f, -3.4f});
        platform::GameObject* role = platform::Resources::Instantiate(kRoleTemplatePath);
        // Returning here leaves player null and parts empty; both benchmarks test player before
        // they touch the scene.
        if (!role) return;
        player = role->GetComponent<PlayerBehaviour>();
        engine->Step();
        player->isEnterSite = true;
        role->transform().SetPosition({0.0f, 0.0f, -2.22f});
        role->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
        player->CharacterAniLogic->PlayAnimation(ECharacterAnimId::ZuoDaiJi);
        player->AnimatorIK->isHeadLookCam = true;
        player->AnimatorIK->SetIKData(platform::AvatarIKGoal::RightHand, &player->AvatarNode->R_Hand->transform());
        // The pose settles here, before any timed loop starts.
        engine->RunFrames(300);
        parts = role->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
    }
    ~SeatedCustomer() {
        // The engine goes first, by hand: left to member destruction it would outlive the GameIo
        // reset below.
        engine.reset();
        GameIo::Reset();
    }
};

// The benchmark library may call a benchmark function several times while it looks for an
// iteration count; the static keeps the setup from being repeated.
SeatedCustomer& Customer() {
    static SeatedCustomer customer;
    return customer;
}

void BM_SeatedCustomerFrame(benchmark::State& state) {
    SeatedCustomer& c = Customer();
    if (!c.player) {
        state.SkipWithError("the customer template gave nothing (see the log)");
        return;
    }
    size_t vertices = 0;
    for (auto _ : state) {
        c.engine->Step();
        for (platform::SkinnedMeshRenderer* part : c.parts) {
            std::shared_ptr<const platform::Mesh> posed = part->CurrentMesh();
            benchmark::DoNotOptimize(posed.get());
            vertices += posed ? posed->vertices().size() : 0;
        }
    }
    // The rate flag multiplies by iterations and divides by time, and kInvert turns the result
    // over, leaving seconds per frame / 0.0001. A frame of 200 us gives 0.0002 / 0.0001 = 2, so
    // the counter reads directly in percent of the budget.
    state.counters["frame_share_%"] =
        benchmark::Counter(kFrameBudgetSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(vertices));
}

// The same vertices, weights and bone matrices, skinned in a plain loop (positions and normals).
void BM_BareSkinningOfTheSameVertices(benchmark::State& state) {
    SeatedCustomer& c = Customer();
    if (!c.player) {
        state.SkipWithError("the customer template gave nothing (see the log)");
        return;
    }
    struct Part {
        std::vector<glm::vec3> positions, normals;
        std::vector<platform::BoneWeight> weights;
        std::vector<glm::mat4> skin;
    };
    std::vector<Part> parts;
    for (platform::SkinnedMeshRenderer* r : c.parts) {
        const platform::Mesh& mesh = *r->sharedMesh();
        Part p{mesh.vertices(), mesh.normals(), mesh.boneWeights(), {}};
        // Read from right to left, each matrix below takes a vertex from mesh space to the bone,
        // out to the world and back into the renderer's own space. A null bone or one without a
        // bind pose gets the identity, so indices into skin still match indices into bones.
        const glm::mat4 toSelf = r->transform().worldToLocalMatrix();
        const auto bones = r->bones();
        for (size_t i = 0; i < bones.size(); ++i)
            p.skin.push_back(bones[i] && i < mesh.bindposes().size()
                                 ? toSelf * bones[i]->localToWorldMatrix() * mesh.bindposes()[i]
                                 : glm::mat4(1.0f));
        // The loop indexes normals by vertex, so a mesh without a full set gets a constant one per
        // vertex.
        if (p.normals.size() != p.positions.size()) p.normals.assign(p.positions.size(), glm::vec3(0, 1, 0));
        parts.push_back(std::move(p));
    }
    std::vector<glm::vec3> outPositions, outNormals;
    size_t vertices = 0;
    for (auto _ : state) {
        for (const Part& p : parts) {
            outPositions.resize(p.positions.size());
            outNormals.resize(p.positions.size());
            for (size_t v = 0; v < p.positions.size(); ++v) {
                const platform::BoneWeight& w = p.weights[v];
                // The four matrices are blended first, so each vertex needs one transform. Weights
                // 0.75, 0.25, 0, 0 give three quarters of the first bone's matrix plus a quarter
                // of the second's.
                const glm::mat4 m = p.skin[static_cast<size_t>(w.boneIndex0)] * w.weight0 +
                                    p.skin[static_cast<size_t>(w.boneIndex1)] * w.weight1 +
                                    p.skin[static_cast<size_t>(w.boneIndex2)] * w.weight2 +
                                    p.skin[static_cast<size_t>(w.boneIndex3)] * w.weight3;
                outPositions[v] = glm::vec3(m * glm::vec4(p.positions[v], 1.0f));
                // The 3x3 part drops the translation, which must not move a direction; blending
                // can change the length, hence the normalize.
                outNormals[v] = glm::normalize(glm::mat3(m) * p.normals[v]);
            }
            vertices += p.positions.size();
            benchmark::DoNotOptimize(outPositions.data());
            benchmark::DoNotOptimize(outNormals.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(vertices));
}

BENCHMARK(BM_SeatedCustomerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSkinningOfTheSameVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
