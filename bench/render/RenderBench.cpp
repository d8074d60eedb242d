// Render-data costs against plain references in the same run: reading back a 1024x1024 target
// (reference: a 4 MiB memcpy), one 64-texel brush stamp, and baking a 5,000-vertex skinned mesh
// (reference: moving the same vertices by one matrix).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/paint/PaintStamp.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"

using namespace platform;

namespace {

// Times render-data operations next to plain loops over a like amount of data, so that a cost can
// be read as a multiple of its reference from one run. The pixel and stamp benchmarks share one
// image side, and the stamps land at the middle of that image. The skinning benchmarks each build
// their own SkinnedScene, whose constructor makes the bones, the mesh and the renderer in that
// order and bends the pose last. Setup stands before the timed loops, so what a loop body
// allocates or copies is part of the result and the rest is not.
constexpr int kSide = 1024;

void BM_MemcpyReference4MiB(benchmark::State& state) {
    std::vector<Color32> src(kSide * kSide, Color32(1, 2, 3, 4)), dst(kSide * kSide);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(Color32));
        // Nothing else reads dst, so without these two calls the compiler could drop the copy: the
        // first lets the buffer's address escape, the second makes memory count as read.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size() * sizeof(Color32)));
}
BENCHMARK(BM_MemcpyReference4MiB);

void BM_ReadPixels1024(benchmark::State& state) {
    auto target = std::make_shared<RenderTexture>(kSide, kSide);
    target->Clear({0.2f, 0.4f, 0.6f, 1});
    // ReadPixels is given no source; it reads the active target, so the target has to be active
    // before the loop starts.
    RenderTexture::SetActive(target);
    Texture2D readable(kSide, kSide, TextureFormat::RGBA32, false);
    for (auto _ : state) {
        readable.ReadPixels({0, 0, kSide, kSide}, 0, 0);
        benchmark::DoNotOptimize(readable.RawPixels());
        benchmark::ClobberMemory();
    }
    // The active target is static state and would otherwise stay set for the benchmarks that run
    // afterwards.
    RenderTexture::SetActive(nullptr);
    // Multiplied in 64 bits: at 4,194,304 bytes a pass, 512 passes already reach 2^31.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide * 4);
}
BENCHMARK(BM_ReadPixels1024);

// The whole readable copy the coverage check makes each second: temporary target, copy, read-back,
// a fresh readable texture.
void BM_ReadableCopy1024(benchmark::State& state) {
    Texture2D mask(kSide, kSide);
    for (auto _ : state) {
        auto temp = RenderTexture::GetTemporary(kSide, kSide, 0, RenderTextureFormat::Default,
                                                RenderTextureReadWrite::Linear);
        Graphics::Blit(mask, temp.get());
        // Saved so that it can be put back before the release below; the temporary is then no
        // longer the active target when it returns to the pool.
        auto previous = RenderTexture::active();
        RenderTexture::SetActive(temp);
        auto copy = std::make_shared<Texture2D>(kSide, kSide, TextureFormat::RGBA32, false);
        copy->ReadPixels({0, 0, kSide, kSide}, 0, 0);
        copy->Apply();
        RenderTexture::SetActive(previous);
        RenderTexture::ReleaseTemporary(temp);
        benchmark::DoNotOptimize(copy->RawPixels());
    }
    // The pool is static and outlasts this function, so it is emptied once the loop is done.
    RenderTexture::ResetPool();
}
BENCHMARK(BM_ReadableCopy1024)->Unit(benchmark::kMicrosecond);

// Reference for a stamp: writing the 64x64 texels it covers, with no shape or blend.
void BM_StampReferenceFill64(benchmark::State& state) {
    std::vector<Color32> image(kSide * kSide, Color32(9, 9, 9, 255));
    for (auto _ : state) {
        // 480 to 543 is 64 texels around 512, which is where the uv {0.5, 0.5} of the stamp
        // benchmarks falls on a side of 1024.
        for (int y = 480; y < 544; ++y) {
            Color32* row = image.data() + y * kSide;
            // Halving makes each texel a read and a write. Alpha goes from 255 to 0 in eight
            // passes, and later passes do the same work on zeros.
            for (int x = 480; x < 544; ++x) row[x].a = static_cast<uint8_t>(row[x].a >> 1);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StampReferenceFill64);

void BM_Stamp64Round(benchmark::State& state) {
    std::vector<Color32> image(kSide * kSide, Color32(9, 9, 9, 255));
    Brush brush;
    // The scale is a fraction of the image side: 64 / 1024 = 0.0625.
    brush.scale = 64.0f / kSide;
    brush.strength = 0.01f;  // keep the image from saturating over many iterations
    const StampMode mode = static_cast<StampMode>(state.range(0));
    // Copied before the first stamp, so it keeps the unpainted texels. It is passed in all three
    // modes, which keeps the calls alike.
    std::vector<Color32> start = image;
    for (auto _ : state) {
        ApplyStamp(image.data(), kSide, kSide, brush, {0.5f, 0.5f}, mode, start.data());
        benchmark::ClobberMemory();
    }
}
// Arg carries an integer, so each mode is cast to int here and back to StampMode inside the
// function.
BENCHMARK(BM_Stamp64Round)->Arg(static_cast<int>(StampMode::Erase))->Arg(static_cast<int>(StampMode::Blend))
    ->Arg(static_cast<int>(StampMode::Restore));

void BM_Stamp64Textured(benchmark::State& state) {
    std::vector<Color32> image(kSide * kSide, Color32(9, 9, 9, 255));
    Brush brush;
    brush.scale = 64.0f / kSide;
    brush.strength = 0.01f;
    auto stamp = std::make_shared<Texture2D>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // The middle of 128 texels lies at 63.5, between two texels. A texel next to it has d
            // = 0.707 / 64 = 0.011 and alpha 0.989; a corner has d = 89.8 / 64 = 1.40, which fmax
            // holds at alpha 0.
            float d = std::hypot(x - 63.5f, y - 63.5f) / 64.0f;
            stamp->SetPixel(x, y, {1, 1, 1, std::fmax(0.0f, 1 - d)});
        }
    brush.brushTexture = stamp;
    for (auto _ : state) {
        ApplyStamp(image.data(), kSide, kSide, brush, {0.5f, 0.5f}, StampMode::Erase);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Stamp64Textured);

// A tube of rings around a chain of bones, 5,000 vertices, four bones each.
struct SkinnedScene {
    static constexpr int kRings = 100, kPerRing = 50, kBones = 20;

    // Up before the constructor body creates the first GameObject. The raw pointers below are only
    // borrowed; nothing in this struct deletes what they point to.
    Engine engine;
    GameObject* role = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    std::vector<Transform*> bones;

    SkinnedScene() {
        role = GameObject::Create("Role");
        Transform* parent = &role->transform();
        for (int b = 0; b < kBones; ++b) {
            GameObject* bone = GameObject::Create("Bone" + std::to_string(b));
            bone->transform().SetParent(parent);
            // Relative to the previous bone, so the offsets add up: bone 19 sits at y = 1.9.
            bone->transform().SetLocalPosition({0, b == 0 ? 0.0f : 0.1f, 0});
            bones.push_back(&bone->transform());
            parent = &bone->transform();
        }
        auto mesh = std::make_shared<Mesh>();
        std::vector<glm::vec3> v;
        std::vector<glm::vec3> n;
        std::vector<glm::vec2> uv;
        std::vector<BoneWeight> w;
        for (int r = 0; r < kRings; ++r) {
            // The tube is 20 * 0.1 = 2 units long; the last ring lies at y = 1.98, a little beyond
            // the last bone.
            float y = r * (kBones * 0.1f) / kRings;
            for (int i = 0; i < kPerRing; ++i) {
                float a = i * 6.2831853f / kPerRing;
                v.push_back({0.1f * std::cos(a), y, 0.1f * std::sin(a)});
                n.push_back({std::cos(a), 0, std::sin(a)});
                uv.push_back({static_cast<float>(i) / kPerRing, static_cast<float>(r) / kRings});
                // The bone at or just below the ring: ring 57 has y = 1.14 and gets bone 11, with
                // 12, 10 and 13 as its neighbours.
                int b0 = std::min(kBones - 1, static_cast<int>(y / 0.1f));
                BoneWeight bw;
                // The weights sum to 1, so blending does not scale the vertex. At the ends the
                // clamped indices repeat a bone: for b0 = 19, bone 19 takes 0.4 + 0.3 + 0.1 and
                // bone 18 the other 0.2.
                bw.boneIndex0 = b0, bw.weight0 = 0.4f;
                bw.boneIndex1 = std::min(kBones - 1, b0 + 1), bw.weight1 = 0.3f;
                bw.boneIndex2 = std::max(0, b0 - 1), bw.weight2 = 0.2f;
                bw.boneIndex3 = std::min(kBones - 1, b0 + 2), bw.weight3 = 0.1f;
                w.push_back(bw);
            }
        }
        std::vector<int> tris;
        for (int r = 0; r + 1 < kRings; ++r)
            for (int i = 0; i < kPerRing; ++i) {
                // The modulo closes the ring. For r = 0 and i = 49, a is 49 and b is 0, giving the
                // triangles 49, 99, 0 and 0, 99, 50.
                int a = r * kPerRing + i, b = r * kPerRing + (i + 1) % kPerRing;
                tris.insert(tris.end(), {a, a + kPerRing, b, b, a + kPerRing, b + kPerRing});
            }
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUV(std::move(uv));
        mesh->SetTriangles(std::move(tris));
        mesh->SetBoneWeights(std::move(w));
        std::vector<glm::mat4> bind;
        // Taken while the chain is straight, which makes that the rest pose. After the rotation at
        // the end of the constructor, the bent shape would become the rest pose and the bake would
        // deform nothing.
        for (Transform* t : bones) bind.push_back(t->worldToLocalMatrix());
        mesh->SetBindposes(std::move(bind));
        renderer = role->AddComponent<SkinnedMeshRenderer>();
        renderer->SetSharedMesh(mesh);
        renderer->SetBones(bones);
        // Each bone turns by 3 relative to its parent, so the turns add up to 60 at the last of
        // the 20.
        for (Transform* t : bones) t->SetLocalEulerAngles({0, 0, 3});  // a bent pose
    }
};

void BM_SkinReferenceOneMatrix5000(benchmark::State& state) {
    SkinnedScene scene;
    const auto& src = scene.renderer->sharedMesh()->vertices();
    std::vector<glm::vec3> out(src.size());
    // One matrix for all vertices, computed before the loop, so no weight blending or matrix setup
    // is timed.
    glm::mat4 m = scene.bones[5]->localToWorldMatrix();
    for (auto _ : state) {
        for (size_t i = 0; i < src.size(); ++i) out[i] = glm::vec3(m * glm::vec4(src[i], 1));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SkinReferenceOneMatrix5000)->Unit(benchmark::kMicrosecond);

void BM_BakeMesh5000(benchmark::State& state) {
    SkinnedScene scene;
    Mesh baked;
    for (auto _ : state) {
        scene.renderer->BakeMesh(baked);
        benchmark::DoNotOptimize(baked.vertices().data());
    }
    state.counters["vertices"] = baked.vertexCount();
    // Three indices a triangle: 99 ring gaps * 50 quads * 2 = 9,900.
    state.counters["triangles"] = static_cast<double>(baked.triangles().size() / 3);
}
BENCHMARK(BM_BakeMesh5000)->Unit(benchmark::kMicrosecond);

// A whole "nearest surface point" paint call on the skinned tube: bake, find the point, stamp.
// Arg 0: a still pose (the bake is reused); arg 1: the pose changes before every call.
void BM_PaintNearestOnSkinned5000(benchmark::State& state) {
    SkinnedScene scene;
    auto mask = std::make_shared<Texture2D>(kSide, kSide);
    auto material = std::make_shared<Material>();
    material->SetTexture("_TattooTex", mask);
    scene.renderer->SetSharedMaterials({material});
    auto* canvas = scene.role->AddComponent<PaintCanvas>();
    canvas->eraseMode = true;
    // The property name has to match the one the mask was set under on the material.
    canvas->paintSets = {PaintSet{0, "_TattooTex", true}};
    Brush brush;
    brush.scale = 64.0f / kSide;
    // The tube's radius is 0.1, so a point 0.2 to the side of bone 10 starts off the surface.
    glm::vec3 probe = scene.bones[10]->position() + glm::vec3(0.2f, 0, 0);
    const bool moving = state.range(0) != 0;
    float angle = 3;
    for (auto _ : state) {
        if (moving) {
            angle = angle > 4 ? 3 : angle + 0.01f;
            // Turning bone 3 carries bones 4 to 19 with it, so the area near the probe moves too.
            scene.bones[3]->SetLocalEulerAngles({0, 0, angle});
        }
        benchmark::DoNotOptimize(canvas->PaintNearestTriangleSurface(brush, probe));
    }
}
BENCHMARK(BM_PaintNearestOnSkinned5000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
