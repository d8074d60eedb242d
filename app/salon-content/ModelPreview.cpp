// The preview rasteriser: every renderer's current mesh, perspective-correct texture coordinates,
// a depth buffer, Lambert light.
#include "app/salon-content/ModelPreview.h"

#include "app/salon-content/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <map>
#include <ostream>

#include "content/RoleModel.h"
#include "content/RoomModel.h"
#include "content/ShaderLibrary.h"
#include "game/config/CameraConfig.h"
#include "platform/anim/AnimationJson.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PngCodec.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Resources.h"

namespace {

// Draws one still image of the generated models in software. RunPreviewCommand loads the models
// into an engine, plays the chosen clips for a number of frames, picks a camera and hands each
// renderer's mesh to DrawMesh. DrawMesh projects the vertices through a View, fills a Canvas under
// a depth test and colours each visible pixel with Shade. The frames must run before landmarks,
// cameras and meshes are read, since these follow the pose.
struct View {
    glm::mat4 worldToCamera;  // camera space: x right, y up, z forward
    float focal;              // pixels per unit at depth 1
    int width, height;
};

View MakeView(const glm::vec3& position, const glm::vec3& euler, float fov, int width, int height) {
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(platform::EulerToQuat(euler));
    // The field of view is vertical and in degrees: a height of 720 at 45 degrees gives a focal
    // length of about 869 pixels. The values follow View's field order.
    return {glm::inverse(cameraToWorld), 0.5f * static_cast<float>(height) / std::tan(0.5f * fov * 3.14159265f / 180.0f), width, height};
}

struct Canvas {
    int width, height;
    std::vector<float> depth;
    std::vector<glm::vec3> colour;
    // Depth starts far beyond the scene, so the first surface at a pixel wins.
    Canvas(int w, int h) : width(w), height(h), depth(static_cast<size_t>(w * h), 1e30f), colour(static_cast<size_t>(w * h)) {
        // Fills the background with a gradient. Row 0 is the bottom of the picture, because
        // DrawMesh adds camera-space y, which points up.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                colour[static_cast<size_t>(y * w + x)] = glm::mix(glm::vec3(0.55f, 0.6f, 0.68f), glm::vec3(0.85f, 0.86f, 0.9f), static_cast<float>(y) / static_cast<float>(h));
    }
};

struct Surface {
    // May be null; Shade then uses a light grey.
    std::shared_ptr<platform::Texture> texture;
    glm::vec4 tint{1.0f};
    // Painted in list order, each over the ones before it.
    std::vector<std::shared_ptr<platform::Texture2D>> overlays;
};

glm::vec3 Shade(const Surface& s, glm::vec2 uv, const glm::vec3& normal) {
    glm::vec4 base = s.texture ? s.texture->Sample(uv.x, uv.y) : glm::vec4(0.8f);
    base *= s.tint;
    // Alpha is dropped here, so surfaces are drawn opaque.
    glm::vec3 c(base);
    for (const auto& overlay : s.overlays) {
        const glm::vec4 m = overlay->Sample(uv.x, uv.y, platform::FilterMode::Point);
        // Overlays go on after the tint, so it doesn't colour them, but before the light, so they
        // are shaded with the surface.
        c = glm::mix(c, glm::vec3(m), m.a);
    }
    const glm::vec3 light = glm::normalize(glm::vec3(0.3f, 0.8f, -0.5f));
    // Blending corner normals shortens them, hence the normalise. The light direction is in world
    // space and points toward the light.
    const float lambert = std::max(0.0f, glm::dot(glm::normalize(normal), light));
    // Brightness runs from 0.45 facing away to 1.05 facing the light; at 60 degrees to it, 0.75.
    return c * (0.45f + 0.6f * lambert);
}

void DrawMesh(Canvas& canvas, const View& view, const platform::Mesh& mesh, const glm::mat4& toWorld, const std::vector<Surface>& surfaces) {
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const glm::mat4 toCamera = view.worldToCamera * toWorld;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling. They
    // stay in world space to match Shade's light.
    const glm::mat3 normalToWorld = glm::mat3(glm::transpose(glm::inverse(toWorld)));
    struct P {
        glm::vec3 screen;  // x, y pixels, z camera depth
        glm::vec2 uv;
        glm::vec3 normal;
    };
    std::vector<P> p(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const glm::vec4 c = toCamera * glm::vec4(v[i], 1.0f);
        // A point 0.5 to the right at depth 2, with focal 869, lands about 217 pixels right of the
        // middle. For points at or behind the camera the result has no meaning; the depth test on
        // each triangle drops those.
        p[i].screen = {0.5f * static_cast<float>(view.width) + view.focal * c.x / c.z, 0.5f * static_cast<float>(view.height) + view.focal * c.y / c.z, c.z};
        p[i].uv = uv.empty() ? glm::vec2(0.0f) : uv[i];
        p[i].normal = n.empty() ? glm::vec3(0, 1, 0) : normalToWorld * n[i];
    }
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        // Submeshes beyond the last surface reuse it. The list must hold at least one entry, since
        // size() - 1 would wrap round on an empty one.
        const Surface& surface = surfaces[std::min<size_t>(static_cast<size_t>(s), surfaces.size() - 1)];
        const std::vector<int> tris = mesh.GetTriangles(s);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const P& a = p[static_cast<size_t>(tris[t])];
            const P& b = p[static_cast<size_t>(tris[t + 1])];
            const P& c = p[static_cast<size_t>(tris[t + 2])];
            // There is no clipping at the near side: one corner closer than 0.05 drops the whole
            // triangle.
            if (a.screen.z < 0.05f || b.screen.z < 0.05f || c.screen.z < 0.05f) continue;
            // Twice the signed area. The weights below are divided by the same sign, so both
            // windings are drawn and nothing is culled for facing away.
            const float area = (b.screen.x - a.screen.x) * (c.screen.y - a.screen.y) - (c.screen.x - a.screen.x) * (b.screen.y - a.screen.y);
            if (std::abs(area) < 1e-9f) continue;
            // The bounding box is cut to the canvas; a triangle wholly outside leaves an empty
            // range and the loops do nothing.
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.screen.x, b.screen.x, c.screen.x}))));
            const int x1 = std::min(canvas.width - 1, static_cast<int>(std::ceil(std::max({a.screen.x, b.screen.x, c.screen.x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.screen.y, b.screen.y, c.screen.y}))));
            const int y1 = std::min(canvas.height - 1, static_cast<int>(std::ceil(std::max({a.screen.y, b.screen.y, c.screen.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    // Each weight is the area opposite its corner over the whole. For corners
                    // (0,0), (4,0), (0,4), the centre of pixel (0,0) gets 0.75, 0.125 and 0.125.
                    const float w0 = ((b.screen.x - px) * (c.screen.y - py) - (c.screen.x - px) * (b.screen.y - py)) / area;
                    const float w1 = ((c.screen.x - px) * (a.screen.y - py) - (a.screen.x - px) * (c.screen.y - py)) / area;
                    const float w2 = 1.0f - w0 - w1;
                    // Points exactly on an edge count as inside, so neighbouring triangles leave
                    // no gap between them.
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    // Perspective-correct weights.
                    const float iz = w0 / a.screen.z + w1 / b.screen.z + w2 / c.screen.z;
                    // 1/z, not z, runs evenly across the screen. Halfway between depths 1 and 3,
                    // iz is 0.667 and the depth 1.5, not 2.
                    const float depth = 1.0f / iz;
                    float& d = canvas.depth[static_cast<size_t>(y * canvas.width + x)];
                    // At equal depth the surface drawn first stays.
                    if (depth >= d) continue;
                    d = depth;
                    // The weights corrected for depth, which again add up to 1. In the halfway
                    // case above they are 0.75 and 0.25, leaning toward the nearer corner.
                    const float q0 = w0 / a.screen.z * depth, q1 = w1 / b.screen.z * depth, q2 = w2 / c.screen.z * depth;
                    canvas.colour[static_cast<size_t>(y * canvas.width + x)] =
                        Shade(surface, a.uv * q0 + b.uv * q1 + c.uv * q2, a.normal * q0 + b.normal * q1 + c.normal * q2);
                }
        }
    }
}

// A rig pulling the right hand to the shaving anchor, as the game's IK does.
class LiftHand : public platform::Component {
public:
    // Not owned. While it is null, the clip's own hand pose stands.
    platform::Transform* target = nullptr;
    void OnAnimatorIK(int layer) override {
        // Acts on layer 1 alone, so the goal is set once and not again for other layers.
        if (layer != 1 || !target) return;
        // The animator is looked up on this component's own object, which is why RunPreviewCommand
        // adds it to the body animator's object.
        auto* animator = GetComponent<platform::Animator>();
        animator->SetIKPositionWeight(platform::AvatarIKGoal::RightHand, 1.0f);
        animator->SetIKRotationWeight(platform::AvatarIKGoal::RightHand, 1.0f);
        // Read afresh on each call, so the hand follows the anchor as the body moves.
        animator->SetIKPosition(platform::AvatarIKGoal::RightHand, target->position());
        animator->SetIKRotation(platform::AvatarIKGoal::RightHand, target->rotation());
    }
};

}  // namespace

// Returns 0 on success, 1 when something can't be loaded or written and 2 for a malformed mask
// option. Each failure writes its reason to `err`.
int RunPreviewCommand(const std::string& contentRoot, const PreviewOptions& o, std::ostream& out, std::ostream& err) {
    platform::Engine engine;
    // The content root, PNG loader and shaders are set up before any model is built, as the model
    // paths below are relative to that root.
    platform::Resources::SetContentRoot(contentRoot);
    platform::RegisterPngLoader();
    RegisterShaders(contentRoot);
    std::string error;
    platform::GameObject* role = BuildRoleModel("Role/Role0.glb", &error);
    if (!role) {
        err << "salon-content preview: " << error << "\n";
        return 1;
    }
    if (o.room && !BuildRoomModel("Room/Room0.glb", &error)) {
        err << "salon-content preview: " << error << "\n";
        return 1;
    }
    // Yaw applies to the seated customer only; the standing one has a fixed place and turn.
    if (o.seated) {
        role->transform().SetPosition({0.0f, 0.0f, -2.22f});
        role->transform().SetEulerAngles({0.0f, o.yaw, 0.0f});
    } else {
        role->transform().SetPosition({1.6f, 0.0f, -4.2f});
        role->transform().SetEulerAngles({0.0f, -90.0f, 0.0f});
    }
    RoleModelParts parts = FindRoleModelParts(role);
    // Added before the frames run, so the hand is already lifted in the pose that gets drawn.
    if (o.liftHand) parts.body->gameObject().AddComponent<LiftHand>()->target = parts.Find("Lift_Hand_R");
    parts.body->Play(o.state, 0, 0.0f);
    parts.face->Play(o.faceState, 0, 0.0f);
    // Time becomes whole frames at 60 per second: 1.25 s gives 75 and 0.51 s gives 31. At least
    // one frame runs, so a time of 0 still poses the models.
    const int frames = std::max(1, static_cast<int>(std::lround(o.time * 60.0f)));
    engine.SetTargetFrameRate(60);
    engine.RunFrames(frames);

    // Where the posed customer's landmarks are, for framing shots.
    for (const char* name : {"Head", "EyeArea", "LeftEye", "RightEye", "R_Hand", "R_Forearm", "RightLowerArm", "Lift_Hand_R", "spine2", "Hips"})
        if (platform::Transform* t = parts.Find(name)) {
            // Names the model doesn't have are left out.
            const glm::vec3 p = t->position();
            out << "  " << name << " (" << p.x << ", " << p.y << ", " << p.z << ")\n";
        }
    std::map<std::string, std::vector<std::shared_ptr<platform::Texture2D>>> overlays;
    for (const std::string& m : o.masks) {
        // Splits at the first '=', so the path itself may hold more: "Face=a=b.png" means part
        // "Face" and file "a=b.png".
        const size_t eq = m.find('=');
        if (eq == std::string::npos) {
            err << "salon-content preview: --mask expects PART=PATH, not " << m << "\n";
            return 2;
        }
        auto texture = platform::LoadPng(platform::Resources::FilePath(m.substr(eq + 1)), &error);
        if (!texture) {
            err << "salon-content preview: " << m.substr(eq + 1) << ": " << error << "\n";
            return 1;
        }
        // Repeating a part stacks its masks in the order given.
        overlays[m.substr(0, eq)].push_back(texture);
    }

    glm::vec3 position, euler;
    float fov = 40.0f;
    // These three cameras are placed from the posed customer and so follow yaw and clip. Other
    // names are looked up as shot files.
    if (o.camera == "front" || o.camera == "side" || o.camera == "hand") {
        const glm::vec3 face = parts.Find("EyeArea")->position();
        // The commas make the three assignments one statement under the `if`; splitting them would
        // need braces.
        if (o.camera == "front") position = face + glm::vec3(0.0f, -0.4f, -2.6f), euler = {-2.0f, 0.0f, 0.0f}, fov = 45.0f;
        if (o.camera == "side") position = face + glm::vec3(-2.4f, -0.5f, -0.4f), euler = {0.0f, 80.0f, 0.0f}, fov = 45.0f;
        if (o.camera == "hand") {
            const glm::vec3 hand = parts.Find("R_Hand")->position();
            position = hand + glm::vec3(0.0f, 0.35f, -0.3f), euler = {48.0f, 0.0f, 0.0f}, fov = 35.0f;
        }
    } else {
        CameraConfig shot;
        std::ifstream in(platform::Resources::FilePath("Config/Camera/" + o.camera + ".json"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that didn't open stops the test before parsing, and the message below then says
        // so instead of printing a parse error.
        if (!in || !CameraConfig::FromJsonText(text.str(), shot, &error)) {
            err << "salon-content preview: camera " << o.camera << ": " << (in ? error : "no such shot") << "\n";
            return 1;
        }
        position = shot.pos, euler = shot.rot, fov = shot.FOV;
    }
    // View and canvas must share one size, because DrawMesh centres by the view and clips by the
    // canvas.
    const View view = MakeView(position, euler, fov, o.width, o.height);
    Canvas canvas(o.width, o.height);
    for (auto* renderer : engine.FindObjectsOfType<platform::Renderer>()) {
        std::shared_ptr<const platform::Mesh> mesh = renderer->CurrentMesh();
        if (!mesh) continue;
        std::vector<Surface> surfaces;
        for (const auto& material : renderer->sharedMaterials()) {
            Surface s;
            if (material) {
                s.texture = material->mainTexture();
                s.tint = material->color();
                const std::string name = material->name;
                // The part is what follows the first underscore of the material's name: "A_Face"
                // takes the masks given for "Face". Names without one take none.
                const size_t us = name.find('_');
                if (us != std::string::npos)
                    if (auto it = overlays.find(name.substr(us + 1)); it != overlays.end()) s.overlays = it->second;
            }
            // Pushed even for a null material, so surface numbers stay in step with submesh
            // numbers.
            surfaces.push_back(s);
        }
        // A renderer without materials gets one plain surface, which DrawMesh needs.
        if (surfaces.empty()) surfaces.emplace_back();
        // Renderers come in no special order; the depth buffer sorts out what hides what.
        DrawMesh(canvas, view, *mesh, renderer->transform().localToWorldMatrix(), surfaces);
    }
    platform::Texture2D image(o.width, o.height);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x)
            image.SetPixel(x, y, glm::vec4(canvas.colour[static_cast<size_t>(y * o.width + x)], 1.0f));
    std::vector<uint8_t> png;
    // Writing is tried only if encoding worked, so `error` holds the reason of the step that
    // failed.
    if (!platform::EncodePng(image, png, &error) || !content_tool::AtomicFile::Write(o.out, png, &error)) {
        err << "salon-content preview: " << o.out << ": " << error << "\n";
        return 1;
    }
    out << "salon-content preview: " << o.out << " (" << o.state << " at " << o.time << " s, camera " << o.camera << ")\n";
    return 0;
}
