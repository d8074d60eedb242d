// The customer model: loading it (file to ready object) against reading the file's bytes, and one
// frame of the seated customer (both animators and the skinning of every part) against skinning
// the same vertices in a bare loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "content/RoleModel.h"
#include "content/ShaderLibrary.h"
#include "platform/model/GltfReader.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/PngCodec.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Resources.h"

namespace {

std::string ContentRoot() {
    const char* content = std::getenv("SALON_CONTENT");
    return content && *content ? content : SALON_SOURCE_DIR "/content";
}

void Prepare() {
    platform::Resources::SetContentRoot(ContentRoot());
    platform::RegisterPngLoader();
    RegisterShaders(ContentRoot());
}

void BM_ReadModelFileBytes(benchmark::State& state) {
    const std::string file = ContentRoot() + "/Role/Role0.glb";
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadModelFileBytes)->Unit(benchmark::kMillisecond);

// The glTF part alone: parse, meshes, PNG textures, animations.
void BM_ReadModelAsset(benchmark::State& state) {
    const std::string file = ContentRoot() + "/Role/Role0.glb";
    for (auto _ : state) benchmark::DoNotOptimize(platform::LoadGltfModel(file).get());
}
BENCHMARK(BM_ReadModelAsset)->Unit(benchmark::kMillisecond);

// From the file to a customer ready to play (read, parse, check, build, animators added).
void BM_LoadCustomer(benchmark::State& state) {
    platform::Engine engine;
    Prepare();
    for (auto _ : state) {
        ClearRoleModelCache();
        platform::GameObject* root = BuildRoleModel("Role/Role0.glb");
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        platform::GameObject::Destroy(root);
        engine.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCustomer)->Unit(benchmark::kMillisecond);

// Another customer from the parsed file (what each level pays after the first).
void BM_BuildCachedCustomer(benchmark::State& state) {
    platform::Engine engine;
    Prepare();
    ClearRoleModelCache();
    BuildRoleModel("Role/Role0.glb");
    for (auto _ : state) {
        platform::GameObject* root = BuildRoleModel("Role/Role0.glb");
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        platform::GameObject::Destroy(root);
        engine.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildCachedCustomer)->Unit(benchmark::kMillisecond);

struct Seated {
    platform::Engine engine;
    RoleModelParts parts;
    Seated() {
        Prepare();
        ClearRoleModelCache();
        parts = FindRoleModelParts(BuildRoleModel("Role/Role0.glb"));
        parts.root->transform().SetPosition({0.0f, 0.0f, -2.22f});
        parts.root->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
        parts.body->Play("ZuoDaiJi", 0, 0.0f);
        engine.SetTargetFrameRate(100);
        engine.RunFrames(2);
    }
};

// One frame of the seated customer: the body and face animators, then every part's skinning.
void BM_SeatedFrame(benchmark::State& state) {
    Seated s;
    size_t vertices = 0;
    for (auto* r : s.parts.renderers) vertices += static_cast<size_t>(r->sharedMesh()->vertexCount());
    for (auto _ : state) {
        s.parts.body->UpdateAnimation(0.01f);
        s.parts.face->UpdateAnimation(0.01f);
        for (auto* r : s.parts.renderers) benchmark::DoNotOptimize(r->CurrentMesh().get());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SeatedFrame)->Unit(benchmark::kMicrosecond);

// The reference: the same vertices, weights and bone matrices blended in a bare loop.
void BM_BareSkinningOfTheSameVertices(benchmark::State& state) {
    Seated s;
    struct Part {
        const platform::Mesh* mesh;
        std::vector<glm::mat4> skin;
        std::vector<glm::vec3> out, outNormals;
    };
    std::vector<Part> parts;
    for (auto* r : s.parts.renderers) {
        Part p{r->sharedMesh().get(), {}, {}, {}};
        const glm::mat4 toSelf = r->transform().worldToLocalMatrix();
        const auto bones = r->bones();
        for (size_t i = 0; i < bones.size(); ++i) p.skin.push_back(toSelf * bones[i]->localToWorldMatrix() * p.mesh->bindposes()[i]);
        p.out.resize(p.mesh->vertices().size());
        p.outNormals.resize(p.mesh->vertices().size());
        parts.push_back(std::move(p));
    }
    for (auto _ : state) {
        for (Part& p : parts) {
            const auto& v = p.mesh->vertices();
            const auto& n = p.mesh->normals();
            const auto& w = p.mesh->boneWeights();
            for (size_t i = 0; i < v.size(); ++i) {
                const platform::BoneWeight& b = w[i];
                const glm::mat4 m = p.skin[static_cast<size_t>(b.boneIndex0)] * b.weight0 + p.skin[static_cast<size_t>(b.boneIndex1)] * b.weight1 +
                                    p.skin[static_cast<size_t>(b.boneIndex2)] * b.weight2 + p.skin[static_cast<size_t>(b.boneIndex3)] * b.weight3;
                p.out[i] = glm::vec3(m * glm::vec4(v[i], 1.0f));
                p.outNormals[i] = glm::normalize(glm::vec3(m * glm::vec4(n[i], 0.0f)));
            }
            benchmark::DoNotOptimize(p.out.data());
            benchmark::DoNotOptimize(p.outNormals.data());
        }
    }
}
BENCHMARK(BM_BareSkinningOfTheSameVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
