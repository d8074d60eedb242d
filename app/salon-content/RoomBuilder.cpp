// The room: boxes and cylinders with a few tiling textures.
#include "app/salon-content/RoomBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/salon-content/HumanoidBuilder.h"
#include "app/salon-content/MeshKit.h"

namespace {

using glm::vec2;
using glm::vec3;
using meshkit::MeshData;
using platform::Color32;

// Builds the salon room in code as one ModelAsset of painted textures, materials, meshes and
// nodes. BuildRoomAsset first registers the materials, then collects boxes, planes, cylinders and
// spheres in MeshData and passes each batch to Room::Object, which adds a mesh and the node that
// draws it. Room ties these together by index, so a material must exist before the object that
// uses it and a parent node before its child. Object nodes sit at the origin, so shapes are given
// directly in room coordinates, in metres with y up. The chair comes last and takes its measures
// from the seated customer's figures.
constexpr float kPi = 3.14159265358979f;

// Calls the painter at texel centres, so u and v never reach 0 or 1: at size 8 they run from
// 0.0625 to 0.9375. Patterns with thin lines depend on this, since a line narrower than the texel
// spacing can fall between two samples.
std::shared_ptr<platform::Texture2D> Paint(const std::string& name, int size, const std::function<Color32(float, float)>& painter) {
    auto texture = std::make_shared<platform::Texture2D>(size, size);
    texture->name = name;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texture->SetPixel32(x, y, painter((static_cast<float>(x) + 0.5f) / static_cast<float>(size), (static_cast<float>(y) + 0.5f) / static_cast<float>(size)));
    texture->Apply();
    return texture;
}

// Clamps before scaling, because a value above 1 would otherwise not fit the byte: 1.2 gives 255,
// and 0.5 gives 127.5, rounded to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }
Color32 Rgb(float r, float g, float b) { return {Byte(r), Byte(g), Byte(b), 255}; }
// A sine wave moved into 0 .. 1, with k in radians per unit of x; at x = 0 it gives 0.5.
float Stripe(float x, float k) { return 0.5f + 0.5f * std::sin(x * k); }

// A seated customer's model-space point in the world.
vec3 Seated(const vec3& m) { return {-m.x, m.y, kSeatedRootZ - m.z}; }

// Appends to an asset it only refers to, so the asset must outlive this object. Its methods return
// indices instead of references, because those stay valid when the vectors grow and reallocate.
class Room {
public:
    explicit Room(platform::ModelAsset& asset) : m_Asset(asset) {}

    // Links parent and child in both directions. A negative parent makes the node a root; any
    // other value must be the index of a node already added.
    int Node(const std::string& name, int parent, const vec3& position = vec3(0.0f)) {
        platform::ModelNode node;
        node.name = name;
        node.parent = parent;
        node.position = position;
        m_Asset.nodes.push_back(node);
        const int index = static_cast<int>(m_Asset.nodes.size()) - 1;
        if (parent >= 0)
            m_Asset.nodes[static_cast<size_t>(parent)].children.push_back(index);
        else
            m_Asset.roots.push_back(index);
        return index;
    }

    // Each call adds its own texture entry, and the material refers to it by position, so the
    // texture has to be pushed before the index is taken.
    int Material(const std::string& name, const std::shared_ptr<platform::Texture2D>& texture, const glm::vec4& color = glm::vec4(1.0f)) {
        m_Asset.textures.push_back(texture);
        platform::ModelMaterial m;
        m.name = name;
        m.shader = "Game/Standard";
        m.texture = static_cast<int>(m_Asset.textures.size()) - 1;
        m.color = color;
        // Everything in the room is closed (boxes, capped cylinders, spheres) or seen from inside
        // the room only (floor, walls), so back faces never show.
        m.doubleSided = false;
        m_Asset.materials.push_back(m);
        return static_cast<int>(m_Asset.materials.size()) - 1;
    }

    // A node drawing `mesh` with `material`, its vertices relative to `position`.
    int Object(const std::string& name, int parent, const vec3& position, const MeshData& mesh, int material) {
        const int n = Node(name, parent, position);
        platform::ModelMesh m;
        m.mesh = mesh.Build(name, false);
        // One material covers the whole mesh, which is why parts of different materials are
        // collected in separate MeshData.
        m.materials = {material};
        m_Asset.meshes.push_back(m);
        m_Asset.nodes[static_cast<size_t>(n)].mesh = static_cast<int>(m_Asset.meshes.size()) - 1;
        return n;
    }

private:
    platform::ModelAsset& m_Asset;
};

// Six faces, textures tiled `tile` times per metre (0: the whole texture on each face).
void Box(MeshData& mesh, const vec3& centre, const vec3& size, float tile = 0.0f) {
    const vec3 h = size * 0.5f;
    const vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {-1.0f, 1.0f}) {
            const vec3 n = axes[a] * sign;
            // Taking the next two axes cyclically keeps u x v equal to the positive axis: for y (a
            // = 1) u is z and v is x, and z x x = y. The winding below relies on it.
            const vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            // The dot product picks the size along an axis: for a size of (2, 3, 4) the x faces
            // get su = 3 and sv = 4. With tile 0.5 their texture then runs 0 .. 1.5 by 0 .. 2.
            const float su = glm::dot(size, u), sv = glm::dot(size, v);
            int idx[4];
            const float cs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                const vec3 p = centre + n * glm::dot(h, axes[a]) + u * (cs[k][0] * glm::dot(h, u)) + v * (cs[k][1] * glm::dot(h, v));
                const vec2 uv = tile > 0.0f ? vec2((cs[k][0] * 0.5f + 0.5f) * su * tile, (cs[k][1] * 0.5f + 0.5f) * sv * tile)
                                            : vec2(cs[k][0] * 0.5f + 0.5f, cs[k][1] * 0.5f + 0.5f);
                // Each face gets four vertices of its own, since neighbouring faces need different
                // normals at a shared corner to keep the edges sharp.
                idx[k] = mesh.AddVertex(p, n, uv);
            }
            // Outward-facing: (u x v) points along +axis, so flip for the negative side.
            if (sign > 0) {
                mesh.AddTriangle(idx[0], idx[1], idx[2]);
                mesh.AddTriangle(idx[0], idx[2], idx[3]);
            } else {
                mesh.AddTriangle(idx[0], idx[2], idx[1]);
                mesh.AddTriangle(idx[0], idx[3], idx[2]);
            }
        }
}

// A flat rectangle from `origin` along `a` and `b` (its normal a x b), cut into cells so that no
// triangle is larger than a metre or so; texture tiled `tile` times per metre.
void Plane(MeshData& mesh, const vec3& origin, const vec3& a, const vec3& b, float tile) {
    // Rounding up keeps each cell side at one metre or less: a 5.9 m edge becomes 6 cells of about
    // 0.98 m. The minimum of 1 keeps a very short or zero edge from giving an empty grid.
    const int ca = std::max(1, static_cast<int>(std::ceil(glm::length(a)))), cb = std::max(1, static_cast<int>(std::ceil(glm::length(b))));
    const float la = glm::length(a), lb = glm::length(b);
    meshkit::Grid(
        mesh, ca, cb, [=](float s, float t) { return origin + a * s + b * t; },
        [=](float s, float t) { return vec2(s * la * tile, t * lb * tile); }, [](const vec3&, float, float) { return platform::BoneWeight{}; });
}

// A negative topRadius means the same radius as the base, which leaves 0 free for a cone. The side
// and the two caps are separate grids, so the rim keeps a hard edge.
void Cylinder(MeshData& mesh, const vec3& base, float radius, float height, int sides = 16, float topRadius = -1.0f) {
    if (topRadius < 0.0f) topRadius = radius;
    const auto none = [](const vec3&, float, float) { return platform::BoneWeight{}; };
    meshkit::Grid(
        mesh, sides, 1,
        [=](float s, float t) {
            // The radius changes linearly with height: a shade going from 0.22 to 0.14 is 0.18
            // wide in radius halfway up.
            const float a = 2.0f * kPi * s, r = radius + (topRadius - radius) * t;
            return base + vec3(r * std::cos(a), height * t, r * std::sin(a));
        },
        [](float s, float t) { return vec2(s, t); }, none, [=](float, float t) { return base + vec3(0.0f, height * t, 0.0f); });
    // Each cap is a disc built as a polar grid: s goes round the rim and t runs inward from the
    // rim (0) to the centre (1), where the whole row shrinks to one point.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? 0.0f : height, r = cap == 0 ? radius : topRadius;
        meshkit::Grid(
            mesh, sides, 1,
            [=](float s, float t) {
                const float a = 2.0f * kPi * s;
                return base + vec3(r * (1.0f - t) * std::cos(a), y, r * (1.0f - t) * std::sin(a));
            },
            [](float s, float t) { return vec2(0.5f + 0.5f * std::cos(2 * kPi * s) * (1 - t), 0.5f + 0.5f * std::sin(2 * kPi * s) * (1 - t)); }, none,
            // A single ring of cells samples its orientation at the centre, where the disc has no
            // tangent; the grid faces down as built, so the top cap is turned over by hand.
            nullptr, cap == 1);
    }
}

void Sphere(MeshData& mesh, const vec3& centre, const vec3& radii, int columns = 12, int rows = 8) {
    meshkit::Grid(
        mesh, columns, rows,
        [=](float s, float t) {
            // lat starts at the top pole (0) and ends at the bottom one (pi), so the texture
            // coordinate 1 - t has its 1 at the top. The radii are per axis, which allows an
            // ellipsoid.
            const float lon = 2.0f * kPi * s, lat = kPi * t;
            return centre + radii * vec3(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
        },
        [](float s, float t) { return vec2(s, 1.0f - t); }, [](const vec3&, float, float) { return platform::BoneWeight{}; },
        [=](float, float) { return centre; });
}

}  // namespace

std::shared_ptr<platform::ModelAsset> BuildRoomAsset() {
    auto asset = std::make_shared<platform::ModelAsset>();
    asset->name = "Room0";
    Room room(*asset);

    const int wood = room.Material("Room0_Floor", Paint("Room0_Floor", 128, [](float u, float v) {
        // Four planks share the texture along v. The plank number 0 .. 3 shifts the grain and
        // changes its frequency from 1.0 to 1.9, so neighbours do not look alike.
        const float plank = std::floor(v * 4.0f), grain = Stripe(u * 40.0f + plank * 3.0f, 1.0f + 0.3f * plank);
        // At 128 texels a plank is 32 rows high. Its first row samples 0.5 / 32 = 0.016 and is
        // darkened, the second 1.5 / 32 = 0.047 and is not, so the gap is one row wide. At size 32
        // the first sample would be 0.0625 and the gap would vanish.
        const float edge = std::fmod(v * 4.0f, 1.0f) < 0.04f ? 0.7f : 1.0f;
        return Rgb((0.62f + 0.06f * grain) * edge, (0.44f + 0.04f * grain) * edge, (0.30f + 0.03f * grain) * edge);
    }));
    const int wall = room.Material("Room0_Wall", Paint("Room0_Wall", 64, [](float u, float v) {
        const float s = 0.96f + 0.04f * Stripe(u * 6.0f + v * 2.0f, 3.0f);
        return Rgb(0.93f * s, 0.86f * s, 0.84f * s);
    }));
    const int skirting = room.Material("Room0_Trim", Paint("Room0_Trim", 8, [](float, float) { return Rgb(0.96f, 0.95f, 0.93f); }));
    const int leather = room.Material("Room0_Leather", Paint("Room0_Leather", 64, [](float u, float v) {
        const float quilt = std::fmin(std::fabs(std::fmod(u * 4.0f, 1.0f) - 0.5f), std::fabs(std::fmod(v * 4.0f, 1.0f) - 0.5f));
        const float s = quilt < 0.03f ? 0.8f : 1.0f;
        return Rgb(0.92f * s, 0.90f * s, 0.88f * s);
    }));
    const int metal = room.Material("Room0_Metal", Paint("Room0_Metal", 16, [](float u, float) {
        const float s = 0.75f + 0.2f * Stripe(u, 12.0f);
        return Rgb(0.75f * s, 0.77f * s, 0.80f * s);
    }));
    const int plant = room.Material("Room0_Plant", Paint("Room0_Plant", 32, [](float u, float v) {
        const float s = 0.8f + 0.2f * Stripe(u * 8.0f + v * 5.0f, 2.0f);
        return Rgb(0.20f * s, 0.55f * s, 0.28f * s);
    }));
    const int pot = room.Material("Room0_Pot", Paint("Room0_Pot", 8, [](float, float) { return Rgb(0.85f, 0.48f, 0.36f); }));
    const int lampShade = room.Material("Room0_Lamp", Paint("Room0_Lamp", 8, [](float, float) { return Rgb(1.0f, 0.96f, 0.82f); }));
    const int bottleA = room.Material("Room0_BottleA", Paint("Room0_BottleA", 8, [](float, float) { return Rgb(0.55f, 0.78f, 0.92f); }));
    const int bottleB = room.Material("Room0_BottleB", Paint("Room0_BottleB", 8, [](float, float) { return Rgb(0.95f, 0.62f, 0.72f); }));
    const int mirror = room.Material("Room0_Mirror", Paint("Room0_Mirror", 32, [](float u, float v) {
        // The reflection is only a painted gradient. On the box's z faces v runs upward, so the
        // mirror gets lighter toward its top.
        return Rgb(0.70f + 0.15f * v, 0.80f + 0.1f * v, 0.88f + 0.08f * u);
    }));
    const int rug = room.Material("Room0_Rug", Paint("Room0_Rug", 64, [](float u, float v) {
        // The larger of the two distances from the centre gives square rings instead of round
        // ones. Each is 0.1 wide, its inner half light and its outer half dark: a distance of 0.12
        // gives 1.2, fraction 0.2, light; 0.17 gives fraction 0.7, dark.
        const float ring = std::fmod(std::fmax(std::fabs(u - 0.5f), std::fabs(v - 0.5f)) * 10.0f, 1.0f) < 0.5f ? 1.0f : 0.85f;
        return Rgb(0.55f * ring, 0.35f * ring, 0.50f * ring);
    }));

    const int root = room.Node("Room0", -1);
    // The fixed furnishings hang under this node and the chair under one of its own, so either
    // group can be addressed without the other.
    const int site = room.Node("SiteModel", root);
    // The room lies on the negative z side of the back wall, 5.9 m deep and 6 m wide. No wall is
    // built at kFrontZ, so that end stays open.
    constexpr float kBackZ = -0.6f, kFrontZ = -6.5f, kHalfWidth = 3.0f, kHeight = 3.0f;
    {
        MeshData m;
        // The order of the two edges matters: z x x = +y makes the floor face up, and swapped it
        // would be culled from above, as the materials are single-sided. The second edge carries
        // v, so the planks run along z, each 1 / 1.2 / 4 = 0.21 m wide.
        Plane(m, {-kHalfWidth, 0.0f, kFrontZ}, {0.0f, 0.0f, kBackZ - kFrontZ}, {2.0f * kHalfWidth, 0.0f, 0.0f}, 1.2f);
        room.Object("Floor", site, vec3(0.0f), m, wood);
    }
    {
        MeshData back, sides, trim;
        // Walls facing into the room.
        Plane(back, {kHalfWidth, 0.0f, kBackZ}, {-2.0f * kHalfWidth, 0.0f, 0.0f}, {0.0f, kHeight, 0.0f}, 0.5f);
        // The two side walls run along z in opposite directions, because each normal a x b must
        // point inward: z x y = -x here at +kHalfWidth, and +x for the wall opposite.
        Plane(sides, {kHalfWidth, 0.0f, kFrontZ}, {0.0f, 0.0f, kBackZ - kFrontZ}, {0.0f, kHeight, 0.0f}, 0.5f);
        Plane(sides, {-kHalfWidth, 0.0f, kBackZ}, {0.0f, 0.0f, kFrontZ - kBackZ}, {0.0f, kHeight, 0.0f}, 0.5f);
        // The strip is 0.03 thick and centred 0.01 in front of the wall, so it stands out 0.025
        // and sinks 0.005 into the wall, leaving no gap and no coplanar faces there.
        Box(trim, {0.0f, 0.05f, kBackZ - 0.01f}, {2.0f * kHalfWidth, 0.1f, 0.03f});
        Box(trim, {kHalfWidth - 0.01f, 0.05f, 0.5f * (kBackZ + kFrontZ)}, {0.03f, 0.1f, kBackZ - kFrontZ});
        Box(trim, {-kHalfWidth + 0.01f, 0.05f, 0.5f * (kBackZ + kFrontZ)}, {0.03f, 0.1f, kBackZ - kFrontZ});
        // The door the customer comes in by, on the right-hand wall.
        Box(trim, {kHalfWidth - 0.02f, 1.05f, -4.2f}, {0.04f, 2.1f, 1.0f});
        room.Object("BackWall", site, vec3(0.0f), back, wall);
        room.Object("SideWalls", site, vec3(0.0f), sides, wall);
        room.Object("Trim", site, vec3(0.0f), trim, skirting);
    }
    {
        MeshData m;
        // Centred at half its thickness, the rug lies on the floor with its top 1 cm above it,
        // enough to keep the two surfaces from flickering through each other.
        Box(m, {0.0f, 0.005f, -3.3f}, {2.2f, 0.01f, 1.6f});
        room.Object("Rug", site, vec3(0.0f), m, rug);
    }
    {
        // Shelves with bottles on the back wall, a mirror beside them.
        MeshData shelves, bottlesA, bottlesB, glass;
        for (int i = 0; i < 2; ++i) {
            const float y = 1.35f + 0.35f * static_cast<float>(i);
            Box(shelves, {1.2f, y, kBackZ - 0.13f}, {1.1f, 0.03f, 0.22f});
            for (int k = 0; k < 5; ++k) {
                const float x = 0.8f + 0.2f * static_cast<float>(k);
                // The sum k + i alternates the colours along a shelf and also swaps them between
                // the shelves. The 0.015 is half the board's thickness, so the bottles stand on
                // its top.
                Cylinder((k + i) % 2 ? bottlesA : bottlesB, {x, y + 0.015f, kBackZ - 0.13f}, 0.035f, 0.12f + 0.03f * static_cast<float>((k * 3 + i) % 3), 10, 0.025f);
            }
        }
        Box(glass, {-1.1f, 1.55f, kBackZ - 0.02f}, {0.8f, 1.0f, 0.02f});
        room.Object("Shelves", site, vec3(0.0f), shelves, skirting);
        room.Object("BottlesA", site, vec3(0.0f), bottlesA, bottleA);
        room.Object("BottlesB", site, vec3(0.0f), bottlesB, bottleB);
        room.Object("Mirror", site, vec3(0.0f), glass, mirror);
    }
    {
        // A floor lamp left of the chair and a ring lamp over the treatment place.
        MeshData pole, shade;
        Cylinder(pole, {-1.2f, 0.0f, -1.6f}, 0.15f, 0.03f, 16);
        // Starts at 0.03, the top of the foot, and ends at 1.58, inside the shade that begins at
        // 1.55.
        Cylinder(pole, {-1.2f, 0.03f, -1.6f}, 0.015f, 1.55f, 8);
        Cylinder(shade, {-1.2f, 1.55f, -1.6f}, 0.22f, 0.3f, 16, 0.14f);
        Cylinder(pole, {0.9f, 0.0f, -1.7f}, 0.18f, 0.03f, 16);
        Cylinder(pole, {0.9f, 0.03f, -1.7f}, 0.015f, 2.05f, 8);
        Box(pole, {0.55f, 2.08f, -1.9f}, {0.75f, 0.025f, 0.025f});
        Cylinder(shade, {0.2f, 2.02f, -2.1f}, 0.2f, 0.04f, 20);
        room.Object("LampStands", site, vec3(0.0f), pole, metal);
        room.Object("LampShades", site, vec3(0.0f), shade, lampShade);
    }
    {
        MeshData pots, leaves;
        for (const vec3& at : {vec3(-2.5f, 0.0f, -1.1f), vec3(2.5f, 0.0f, -1.1f)}) {
            Cylinder(pots, at, 0.2f, 0.38f, 14, 0.24f);
            // The foliage reaches from 0.30 to 1.20 in height, so its lower end dips below the
            // pot's rim at 0.38 and no gap shows.
            Sphere(leaves, at + vec3(0.0f, 0.75f, 0.0f), {0.32f, 0.45f, 0.32f});
        }
        room.Object("Pots", site, vec3(0.0f), pots, pot);
        room.Object("Plants", site, vec3(0.0f), leaves, plant);
    }
    {
        // A trolley beside the chair, on the customer's left.
        MeshData trolley;
        Box(trolley, {0.75f, 0.85f, -2.55f}, {0.5f, 0.03f, 0.4f});
        Box(trolley, {0.75f, 0.45f, -2.55f}, {0.5f, 0.03f, 0.4f});
        // The legs are centred at half their height and run from the floor to 0.86, ending inside
        // the top board, which spans 0.835 .. 0.865.
        for (float dx : {-0.22f, 0.22f})
            for (float dz : {-0.17f, 0.17f}) Box(trolley, {0.75f + dx, 0.43f, -2.55f + dz}, {0.03f, 0.86f, 0.03f});
        room.Object("Trolley", site, vec3(0.0f), trolley, metal);
    }

    // The treatment chair, fitted to the seated customer: the seat under the hips, the footrest
    // under the feet, and an arm board under the resting right forearm.
    const RoleFigures f = ComputeRoleFigures();
    const int chair = room.Node("Chair", root);
    {
        MeshData cushion, frame;
        const float seatTop = f.seatHeight;
        const float seatZ = kSeatedRootZ + 0.02f;
        // Centred half its thickness below seatTop, so the cushion's upper face is exactly at the
        // seat height. A change of thickness must move the centre too.
        Box(cushion, {0.0f, seatTop - 0.05f, seatZ}, {0.52f, 0.10f, 0.50f});
        Box(cushion, {0.0f, seatTop + 0.30f, kSeatedRootZ + 0.27f}, {0.50f, 0.62f, 0.09f});  // the back
        // Seated turns the model-space point half round the vertical axis and moves it to the
        // chair. The customer therefore faces -z, the feet lie toward smaller z than the chair's
        // back, and the customer's right arm is on the -x side.
        const vec3 foot = Seated(f.seatedFeet);
        Box(cushion, {0.0f, foot.y - 0.095f, foot.z}, {0.34f, 0.05f, 0.24f});  // footrest
        // The arm board: from behind the elbow to past the wrist, its top under the forearm.
        const vec3 elbow = Seated(f.seatedElbow), wrist = Seated(f.seatedWrist);
        // The board is level while the forearm may slope, so its top goes below the lower joint:
        // with an elbow at 0.80 and a wrist at 0.78 it would be 0.745.
        const float boardTop = std::fmin(elbow.y, wrist.y) - 0.035f;
        // z0 is the end behind the elbow and z1 the end beyond the wrist. The length z0 - z1 is
        // positive only while the wrist is less than 0.22 behind the elbow; a pose that breaks
        // this would turn the box inside out.
        const float z0 = elbow.z + 0.12f, z1 = wrist.z - 0.10f;
        Box(cushion, {0.5f * (elbow.x + wrist.x), boardTop - 0.025f, 0.5f * (z0 + z1)}, {0.13f, 0.05f, z0 - z1});
        // The left arm rest, a plain one.
        Box(cushion, {0.29f, seatTop + 0.17f, seatZ + 0.02f}, {0.07f, 0.05f, 0.42f});
        // Frame: pedestal, base, footrest bar, arm posts.
        Cylinder(frame, {0.0f, 0.0f, seatZ}, 0.28f, 0.04f, 20);
        // Stands on the 0.04 base and ends at 0.04 + seatTop - 0.14 = seatTop - 0.10, the
        // underside of the seat cushion. The 0.14 must follow any change to either thickness.
        Cylinder(frame, {0.0f, 0.04f, seatZ}, 0.05f, seatTop - 0.14f, 12);
        Box(frame, {0.0f, 0.5f * (foot.y - 0.12f + seatTop - 0.1f), 0.5f * (foot.z + seatZ - 0.2f)}, {0.05f, 0.05f, std::fabs(foot.z - seatZ) + 0.1f});
        Box(frame, {0.5f * (elbow.x + wrist.x), 0.5f * (seatTop + boardTop) - 0.05f, z0 - 0.05f}, {0.04f, boardTop - seatTop + 0.1f, 0.04f});
        // The post's top is at seatTop + 0.145, which is the underside of the left arm rest (0.17
        // less half of 0.05).
        Box(frame, {0.29f, seatTop + 0.07f, seatZ + 0.15f}, {0.04f, 0.15f, 0.04f});
        room.Object("ChairCushions", chair, vec3(0.0f), cushion, leather);
        room.Object("ChairFrame", chair, vec3(0.0f), frame, metal);
    }
    return asset;
}
