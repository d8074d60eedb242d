// glTF to engine data: nodes, meshes (primitives merged into sub-meshes), skins, materials, PNG
// textures and animations, mirrored into the engine's axes. Every index and accessor is checked
// before use, since the file may come from anywhere.
//
// Sections: accessors; nodes; meshes and skins; materials and textures; animations; entry points.
#include "platform/model/GltfReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>

#include <tiny_gltf.h>

#include "platform/model/GltfAxes.h"
#include "platform/render/PngCodec.h"

namespace platform {

namespace {

namespace axes = gltf_axes;

// Carries the reason a model is rejected from any depth of the reading code up to ParseGltfModel,
// which catches this type around Convert and turns it into a null result with an error text. The
// half-filled asset is released on the way, so a caller gets a whole model or none.
struct BadModel : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Because this never returns, the code after a check can rely on what was checked without an else
// branch.
[[noreturn]] void Fail(const std::string& what) { throw BadModel(what); }

// ---- accessors ----

int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        // Zero equals none of the widths the readers ask for (1, 2, 3, 4 and 16), so ReadAccessor
        // rejects such a type in its width check.
        default: return 0;
    }
}

int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        // Zero marks an unknown type. ReadAccessor must stop on it, since ReadComponent would take
        // it for a float.
        default: return 0;
    }
}

// Reads one number at p, which ReadAccessor has already placed inside the buffer. Normalized
// integers become fractions: an unsigned byte 255 gives 1.0. The signed types have one more
// negative value than positive ones, so -128 / 127 would fall just below -1 and is clamped to
// -1.0.
double ReadComponent(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const int8_t v = static_cast<int8_t>(*p);
            return normalized ? std::max(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            // Copied byte by byte because p can have any alignment within the buffer, and reading
            // through a cast pointer would require an aligned address.
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        // Float is the one type left here, since ReadAccessor turns away every type whose
        // ComponentSize is 0.
        default: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// Every element of accessor `index` as `width` doubles, after checking that the accessor's type has
// that width and that all of it lies inside its buffer.
std::vector<double> ReadAccessor(const tinygltf::Model& model, int index, int width, const std::string& what) {
    const std::string where = what + " (accessor " + std::to_string(index) + ")";
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) Fail(where + ": no such accessor");
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) Fail(where + ": sparse accessors are not read");
    if (ComponentCount(a.type) != width) Fail(where + ": expected " + std::to_string(width) + " components per element");
    const int size = ComponentSize(a.componentType);
    if (size == 0) Fail(where + ": unknown component type");
    std::vector<double> out(a.count * static_cast<size_t>(width), 0.0);
    // Must come before the range arithmetic below, where a.count - 1 would wrap around for an
    // empty accessor.
    if (a.count == 0) return out;
    if (a.bufferView < 0) return out;  // all zeros, as the format says
    if (static_cast<size_t>(a.bufferView) >= model.bufferViews.size()) Fail(where + ": no such buffer view");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) Fail(where + ": no such buffer");
    const std::vector<unsigned char>& data = model.buffers[static_cast<size_t>(view.buffer)].data;
    const size_t element = static_cast<size_t>(size) * static_cast<size_t>(width);
    // A stride of 0 means the elements are packed one after another. Interleaved data has a longer
    // one: position, normal and uv as floats give a stride of 32 bytes for a 12-byte position.
    const size_t stride = view.byteStride ? view.byteStride : element;
    if (stride < element) Fail(where + ": byte stride shorter than an element");
    const size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride. Three 12-byte positions at
    // stride 32 take 2 * 32 + 12 = 76 bytes, so an interleaved attribute may end right at the end
    // of its view.
    const size_t need = start + stride * (a.count - 1) + element;
    // Two ranges have to hold: the view within the buffer's bytes, and the elements within the
    // view. An accessor that runs over into a neighbouring view is rejected even when the buffer
    // itself is long enough.
    if (view.byteOffset + view.byteLength > data.size() || a.byteOffset + stride * (a.count - 1) + element > view.byteLength ||
        need > data.size())
        Fail(where + ": reaches past the end of its buffer (the file may be truncated)");
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < width; ++c)
            out[i * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                ReadComponent(&data[start + i * stride + static_cast<size_t>(c * size)], a.componentType, a.normalized);
    return out;
}

// ---- nodes ----

void ReadNodes(const tinygltf::Model& model, ModelAsset& asset) {
    const size_t count = model.nodes.size();
    // All nodes exist before the first one is read, because a node writes its parent index into
    // children that may come later in the list. It also keeps the references taken below valid.
    asset.nodes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const tinygltf::Node& n = model.nodes[i];
        ModelNode& node = asset.nodes[i];
        node.name = n.name.empty() ? "node" + std::to_string(i) : n.name;
        // A node with a full matrix takes position, rotation and scale from it, and its separate
        // fields are not looked at.
        if (n.matrix.size() == 16) {
            glm::mat4 m(1.0f);
            // Both sides store matrices column by column, so value c * 4 + r goes to column c, row
            // r, and values 12 to 14 are the translation.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(n.matrix[static_cast<size_t>(c * 4 + r)]);
            // Mirrored before it is taken apart, so the position, rotation and scale below already
            // come out in engine axes and must not be mirrored again.
            m = axes::MirrorMatrix(m);
            node.position = glm::vec3(m[3]);
            glm::vec3 sx(m[0]), sy(m[1]), sz(m[2]);
            // The length of each column is the scale along that axis. A column of length 0 is
            // refused next, since the rotation is found by dividing by these lengths.
            node.scale = {glm::length(sx), glm::length(sy), glm::length(sz)};
            if (node.scale.x <= 0 || node.scale.y <= 0 || node.scale.z <= 0) Fail("node '" + node.name + "': a matrix without scale");
            glm::mat3 rotation(sx / node.scale.x, sy / node.scale.y, sz / node.scale.z);
            if (glm::determinant(rotation) < 0) {  // a mirroring matrix: keep it as a negative x scale
                // Lengths lose the sign, so a mirroring shows only in the determinant, and which
                // axis was flipped is not known. A scale of (1, -2, 1) becomes (-1, 2, 1) with a
                // half turn about z, which multiplies out to the same matrix.
                node.scale.x = -node.scale.x;
                rotation[0] = -rotation[0];
            }
            node.rotation = glm::normalize(glm::quat_cast(rotation));
        } else {
            if (n.translation.size() == 3)
                node.position = axes::MirrorPoint(
                    {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]), static_cast<float>(n.translation[2])});
            if (n.rotation.size() == 4) {
                // The file stores x, y, z, w, while the glm constructor takes w first.
                glm::quat q(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                            static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
                // A quaternion this close to zero has no direction that normalizing could recover.
                if (glm::length(q) < 1e-6f) Fail("node '" + node.name + "': a zero rotation");
                node.rotation = axes::MirrorRotation(glm::normalize(q));
            }
            // Scale is taken over as it is: mirroring X before and after a scale along the axes
            // cancels out.
            if (n.scale.size() == 3)
                node.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
        }
        // No mesh or skin yet; ReadMeshesAndSkins fills these in for nodes that have one.
        node.mesh = -1;
        node.skin = -1;
        for (int child : n.children) {
            if (child < 0 || static_cast<size_t>(child) >= count) Fail("node '" + node.name + "': child " + std::to_string(child) + " does not exist");
            ModelNode& c = asset.nodes[static_cast<size_t>(child)];
            // A parent that is already set means the child was listed before, by another node or
            // twice by this one. A node listing itself is refused too. The message gives the
            // number because a later child has no name yet.
            if (c.parent >= 0 || static_cast<size_t>(child) == i) Fail("node " + std::to_string(child) + " has two parents");
            c.parent = static_cast<int>(i);
            node.children.push_back(child);
        }
    }
    // A parent chain that loops back has no root: every node must reach one.
    for (size_t i = 0; i < count; ++i) {
        // Walks up from each node and counts the steps. Without a loop, a chain through all nodes
        // takes count - 1 steps at most, so a higher count than the number of nodes proves a loop.
        // For two nodes that are each other's parent, the counter stops at 4, past the limit of 2.
        int at = static_cast<int>(i);
        size_t steps = 0;
        while (asset.nodes[static_cast<size_t>(at)].parent >= 0 && steps++ <= count) at = asset.nodes[static_cast<size_t>(at)].parent;
        if (steps > count) Fail("node '" + asset.nodes[i].name + "' lies in a loop of parents");
    }
    std::vector<int> sceneRoots;
    if (!model.scenes.empty()) {
        // A missing or out-of-range default scene falls back to the first one.
        const int scene = model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size() ? model.defaultScene : 0;
        for (int root : model.scenes[static_cast<size_t>(scene)].nodes) {
            if (root < 0 || static_cast<size_t>(root) >= count) Fail("scene names node " + std::to_string(root) + ", which does not exist");
            // Roots must be tops of their trees; otherwise a node would be reached both as a root
            // and through its parent.
            if (asset.nodes[static_cast<size_t>(root)].parent >= 0) Fail("scene root '" + asset.nodes[static_cast<size_t>(root)].name + "' has a parent");
            sceneRoots.push_back(root);
        }
    } else {
        // Without any scene, every node that has no parent counts as a root. With a scene, nodes
        // outside it stay in asset.nodes but are not among the roots.
        for (size_t i = 0; i < count; ++i)
            if (asset.nodes[i].parent < 0) sceneRoots.push_back(static_cast<int>(i));
    }
    asset.roots = sceneRoots;
}

// ---- meshes and skins ----

// Appends the vertices of one primitive (attribute accessors `key`: position, normal, uv, joints,
// weights; -1 where absent) and returns how many there are.
size_t ReadVertices(const tinygltf::Model& model, const std::string& at, const std::array<int, 5>& key,
                    std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals, std::vector<glm::vec2>& uv,
                    std::vector<BoneWeight>& weights, bool& allNormals, bool& anyWeights) {
    // The arrays passed in hold the vertices of all primitives read so far and must stay equally
    // long, because one index is used for all of them. So each attribute below either appends n
    // entries or pads to the length of positions. The caller has made sure that pos is present.
    const auto [pos, nor, tex, joints, wts] = key;
    const std::vector<double> pv = ReadAccessor(model, pos, 3, at + " POSITION");
    const size_t n = pv.size() / 3;
    for (size_t i = 0; i < n; ++i)
        positions.push_back(axes::MirrorPoint({static_cast<float>(pv[i * 3]), static_cast<float>(pv[i * 3 + 1]), static_cast<float>(pv[i * 3 + 2])}));
    if (nor >= 0) {
        const std::vector<double> nv = ReadAccessor(model, nor, 3, at + " NORMAL");
        if (nv.size() != pv.size()) Fail(at + ": NORMAL and POSITION counts differ");
        for (size_t i = 0; i < n; ++i)
            normals.push_back(axes::MirrorPoint({static_cast<float>(nv[i * 3]), static_cast<float>(nv[i * 3 + 1]), static_cast<float>(nv[i * 3 + 2])}));
    } else {
        // One primitive without normals is enough to clear the flag for the whole mesh. ReadMesh
        // then has normals computed, and the zeros only keep the array in step until then.
        allNormals = false;
        normals.resize(positions.size(), glm::vec3(0.0f));
    }
    if (tex >= 0) {
        const std::vector<double> tv = ReadAccessor(model, tex, 2, at + " TEXCOORD_0");
        if (tv.size() / 2 != n) Fail(at + ": TEXCOORD_0 and POSITION counts differ");
        for (size_t i = 0; i < n; ++i) uv.push_back(axes::FlipUv({static_cast<float>(tv[i * 2]), static_cast<float>(tv[i * 2 + 1])}));
    } else {
        uv.resize(positions.size(), glm::vec2(0.0f));
    }
    if (joints >= 0) {
        // Joint values are places in the skin's joint list, not node numbers. Their range cannot
        // be checked here, because the skin belongs to the node that uses the mesh;
        // ReadMeshesAndSkins does it.
        anyWeights = true;
        const std::vector<double> jv = ReadAccessor(model, joints, 4, at + " JOINTS_0");
        const std::vector<double> wv = ReadAccessor(model, wts, 4, at + " WEIGHTS_0");
        // Positions have three numbers a vertex and joints four, so 5 vertices give 15 and 20
        // values.
        if (jv.size() != pv.size() / 3 * 4 || wv.size() != jv.size()) Fail(at + ": JOINTS_0, WEIGHTS_0 and POSITION counts differ");
        for (size_t i = 0; i < n; ++i) {
            BoneWeight w;
            w.boneIndex0 = static_cast<int>(jv[i * 4]);
            w.boneIndex1 = static_cast<int>(jv[i * 4 + 1]);
            w.boneIndex2 = static_cast<int>(jv[i * 4 + 2]);
            w.boneIndex3 = static_cast<int>(jv[i * 4 + 3]);
            w.weight0 = static_cast<float>(wv[i * 4]);
            w.weight1 = static_cast<float>(wv[i * 4 + 1]);
            w.weight2 = static_cast<float>(wv[i * 4 + 2]);
            w.weight3 = static_cast<float>(wv[i * 4 + 3]);
            weights.push_back(w);
        }
    } else {
        // Default entries keep the weights in step with the positions when another primitive of
        // the mesh is skinned. If none is, ReadMesh does not use the array at all.
        weights.resize(positions.size());
    }
    return n;
}

// Reads all primitives of a mesh into one vertex list with one sub-mesh each, and appends one
// material index per sub-mesh to `materials`. The caller must have checked `index`.
std::shared_ptr<Mesh> ReadMesh(const tinygltf::Model& model, int index, std::vector<int>& materials) {
    const tinygltf::Mesh& m = model.meshes[static_cast<size_t>(index)];
    const std::string where = "mesh '" + (m.name.empty() ? std::to_string(index) : m.name) + "'";
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uv;
    std::vector<BoneWeight> weights;
    std::vector<std::vector<int>> subMeshes;
    // Both flags cover the whole mesh: allNormals falls with the first primitive that lacks
    // normals, anyWeights rises with the first that has joints.
    bool allNormals = true, anyWeights = false;
    // From a set of vertex accessors to the first vertex and vertex count it was given in this
    // mesh.
    std::map<std::array<int, 5>, std::pair<size_t, size_t>> sharedVertices;
    for (size_t p = 0; p < m.primitives.size(); ++p) {
        const tinygltf::Primitive& prim = m.primitives[p];
        const std::string at = where + " primitive " + std::to_string(p);
        // A mode of -1 means the file named none, and the format's default is triangles.
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) Fail(at + ": only triangle lists are read");
        auto attribute = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        const int pos = attribute("POSITION");
        if (pos < 0) Fail(at + ": no POSITION");
        const int nor = attribute("NORMAL"), tex = attribute("TEXCOORD_0");
        const int joints = attribute("JOINTS_0"), wts = attribute("WEIGHTS_0");
        // ReadVertices tests only the joints before it reads both, which works because the two are
        // present or absent together.
        if ((joints >= 0) != (wts >= 0)) Fail(at + ": JOINTS_0 and WEIGHTS_0 come together");
        // Primitives that share their vertex accessors (one vertex list, an index list per
        // material) share the vertices here too.
        const std::array<int, 5> key{pos, nor, tex, joints, wts};
        size_t base = positions.size(), n = 0;
        if (auto shared = sharedVertices.find(key); shared != sharedVertices.end()) {
            // If two primitives use the same 100 vertices, the second points at vertices 0 to 99
            // again instead of adding 100 to 199.
            std::tie(base, n) = shared->second;
        } else {
            n = ReadVertices(model, at, key, positions, normals, uv, weights, allNormals, anyWeights);
            sharedVertices[key] = {base, n};
        }
        std::vector<int> triangles;
        if (prim.indices >= 0) {
            // Indices pass through double without loss, since it holds every 32-bit integer
            // exactly.
            const std::vector<double> iv = ReadAccessor(model, prim.indices, 1, at + " indices");
            for (double v : iv) {
                // An index counts within its own primitive, so it is checked against n and not
                // against all vertices of the mesh. Adding base then moves it: index 5 of a
                // primitive that starts at vertex 100 becomes 105. A negative value can come from
                // a signed component type.
                if (v < 0 || v >= static_cast<double>(n)) Fail(at + ": index " + std::to_string(static_cast<long long>(v)) + " past its " + std::to_string(n) + " vertices");
                triangles.push_back(static_cast<int>(base + static_cast<size_t>(v)));
            }
        } else {
            // Without an index list, the vertices are used in order, three to a triangle.
            for (size_t i = 0; i < n; ++i) triangles.push_back(static_cast<int>(base + i));
        }
        if (triangles.size() % 3 != 0) Fail(at + ": a triangle list whose length is not a multiple of 3");
        // The mirror turns the winding over; swapping two corners turns it back.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) std::swap(triangles[t + 1], triangles[t + 2]);
        subMeshes.push_back(std::move(triangles));
        // Pushed once per sub-mesh, so that materials[s] belongs to sub-mesh s. A material index
        // outside the file's list becomes -1, meaning none, and does not reject the model.
        materials.push_back(prim.material >= 0 && static_cast<size_t>(prim.material) < model.materials.size() ? prim.material : -1);
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = m.name.empty() ? "mesh" + std::to_string(index) : m.name;
    mesh->SetVertices(std::move(positions));
    mesh->SetUV(std::move(uv));
    mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
    for (size_t s = 0; s < subMeshes.size(); ++s) mesh->SetTriangles(subMeshes[s], static_cast<int>(s));
    // Normals are all read or all computed. If a single primitive lacks them, those read for the
    // other primitives are not used.
    if (allNormals)
        mesh->SetNormals(std::move(normals));
    else
        mesh->RecalculateNormals();
    // Left unset for a mesh without joints; ReadMeshesAndSkins tells by the empty list that a mesh
    // cannot be skinned.
    if (anyWeights) mesh->SetBoneWeights(std::move(weights));
    return mesh;
}

// Needs asset.nodes filled by ReadNodes, against which joints are checked and into which the mesh
// and skin indices are written.
void ReadMeshesAndSkins(const tinygltf::Model& model, ModelAsset& asset) {
    for (size_t s = 0; s < model.skins.size(); ++s) {
        const tinygltf::Skin& skin = model.skins[s];
        ModelSkin out;
        out.name = skin.name;
        // The order of the joints must be kept, since both the vertex joint indices and the
        // inverse bind matrices refer to places in this list.
        for (int joint : skin.joints) {
            if (joint < 0 || static_cast<size_t>(joint) >= asset.nodes.size()) Fail("skin " + std::to_string(s) + ": joint node " + std::to_string(joint) + " does not exist");
            out.joints.push_back(joint);
        }
        asset.skins.push_back(std::move(out));
    }
    // One engine mesh per (mesh, skin) pair in use: bind poses belong to the mesh here.
    std::map<std::pair<int, int>, int> made;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        ModelNode& node = asset.nodes[i];
        if (n.mesh < 0) continue;
        if (static_cast<size_t>(n.mesh) >= model.meshes.size()) Fail("node '" + node.name + "': mesh " + std::to_string(n.mesh) + " does not exist");
        if (n.skin >= static_cast<int>(model.skins.size())) Fail("node '" + node.name + "': skin " + std::to_string(n.skin) + " does not exist");
        // Any negative skin index becomes -1, so that all nodes without a skin share one key for a
        // mesh.
        const int skin = n.skin >= 0 ? n.skin : -1;
        // Mesh 0 used with skins 0 and 1 gives two engine meshes, each with its own bind poses,
        // while further nodes using mesh 0 with skin 0 get the first one again.
        auto key = std::make_pair(n.mesh, skin);
        auto found = made.find(key);
        if (found == made.end()) {
            ModelMesh entry;
            entry.mesh = ReadMesh(model, n.mesh, entry.materials);
            if (skin >= 0) {
                const tinygltf::Skin& s = model.skins[static_cast<size_t>(skin)];
                const size_t joints = s.joints.size();
                if (entry.mesh->boneWeights().empty()) Fail("node '" + node.name + "': a skinned mesh without JOINTS_0");
                for (const BoneWeight& w : entry.mesh->boneWeights()) {
                    const int idx[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
                    const float wt[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
                    // Only slots that carry weight are checked, because an unused slot may hold
                    // any index. With 3 joints, index 7 is accepted at weight 0 and refused at
                    // weight 0.5.
                    for (int k = 0; k < 4; ++k)
                        if (wt[k] != 0.0f && (idx[k] < 0 || static_cast<size_t>(idx[k]) >= joints))
                            Fail("node '" + node.name + "': joint index " + std::to_string(idx[k]) + " past the skin's " + std::to_string(joints) + " joints");
                }
                // Identity is what the format prescribes when a skin gives no inverse bind
                // matrices.
                std::vector<glm::mat4> bindposes(joints, glm::mat4(1.0f));
                if (s.inverseBindMatrices >= 0) {
                    const std::vector<double> mv = ReadAccessor(model, s.inverseBindMatrices, 16, "skin " + std::to_string(skin) + " inverseBindMatrices");
                    if (mv.size() != joints * 16) Fail("skin " + std::to_string(skin) + ": " + std::to_string(mv.size() / 16) + " inverse bind matrices for " + std::to_string(joints) + " joints");
                    for (size_t j = 0; j < joints; ++j) {
                        glm::mat4 m;
                        for (int c = 0; c < 4; ++c)
                            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(mv[j * 16 + static_cast<size_t>(c * 4 + r)]);
                        // Vertices and nodes are already mirrored, so the bind matrices must be
                        // mirrored as well or the skinned mesh would be pulled out of shape.
                        bindposes[j] = axes::MirrorMatrix(m);
                    }
                }
                entry.mesh->SetBindposes(std::move(bindposes));
            }
            asset.meshes.push_back(std::move(entry));
            // The entry was just appended, so its index is the new size minus one. The following
            // nodes find it through the map.
            found = made.emplace(key, static_cast<int>(asset.meshes.size()) - 1).first;
        }
        node.mesh = found->second;
        node.skin = skin;
    }
}

// ---- materials and textures ----

// Keeps the encoded image bytes: images are decoded by our own PNG reader below.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
    // The loader calls this for an image in place of its own decoder. The field that would hold
    // pixels therefore holds the encoded file, which ReadTexturesAndMaterials passes to DecodePng,
    // and as_is marks the data as not decoded. Returning true lets loading go on.
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

void ReadTexturesAndMaterials(const tinygltf::Model& model, ModelAsset& asset) {
    // Decoded images by image index. An image is decoded when the first texture names it, so one
    // that no texture uses is neither decoded nor checked.
    std::vector<std::shared_ptr<Texture2D>> images(model.images.size());
    for (size_t t = 0; t < model.textures.size(); ++t) {
        const tinygltf::Texture& tex = model.textures[t];
        if (tex.source < 0 || static_cast<size_t>(tex.source) >= model.images.size()) Fail("texture " + std::to_string(t) + ": image " + std::to_string(tex.source) + " does not exist");
        const tinygltf::Image& image = model.images[static_cast<size_t>(tex.source)];
        const std::string what = "image '" + (image.name.empty() ? std::to_string(tex.source) : image.name) + "'";
        auto& decoded = images[static_cast<size_t>(tex.source)];
        if (!decoded) {
            // An image that states no type is let through, and DecodePng decides whether it can be
            // read.
            if (!image.mimeType.empty() && image.mimeType != "image/png") Fail(what + ": only PNG images are read, not " + image.mimeType);
            if (image.image.empty()) Fail(what + ": no image data (external image files are not read)");
            std::string error;
            decoded = DecodePng(image.image.data(), image.image.size(), &error);
            if (!decoded) Fail(what + ": " + error);
            decoded->name = image.name.empty() ? "image" + std::to_string(tex.source) : image.name;
        }
        auto texture = decoded;
        if (tex.sampler >= 0 && static_cast<size_t>(tex.sampler) < model.samplers.size()) {
            const tinygltf::Sampler& sampler = model.samplers[static_cast<size_t>(tex.sampler)];
            if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) texture->wrapMode = TextureWrapMode::Clamp;
            if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT) texture->wrapMode = TextureWrapMode::Mirror;
            if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) texture->filterMode = FilterMode::Point;
        }
        // One entry per glTF texture, even when two use the same image, so that the texture
        // indices in the materials fit this list unchanged.
        asset.textures.push_back(texture);
    }
    for (size_t i = 0; i < model.materials.size(); ++i) {
        const tinygltf::Material& m = model.materials[i];
        ModelMaterial out;
        out.name = m.name.empty() ? "material" + std::to_string(i) : m.name;
        out.doubleSided = m.doubleSided;
        const auto& pbr = m.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            out.color = {static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                         static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
        if (pbr.baseColorTexture.index >= 0) {
            // The range is checked against asset.textures, so the texture loop above has to be
            // finished before materials are read.
            if (static_cast<size_t>(pbr.baseColorTexture.index) >= asset.textures.size()) Fail("material '" + out.name + "': texture " + std::to_string(pbr.baseColorTexture.index) + " does not exist");
            out.texture = pbr.baseColorTexture.index;
        }
        // A material can name its shader through a "shader" string in its extras. A value of
        // another type is ignored, and out.shader keeps its default.
        if (m.extras.IsObject() && m.extras.Has("shader") && m.extras.Get("shader").IsString()) out.shader = m.extras.Get("shader").Get<std::string>();
        asset.materials.push_back(std::move(out));
    }
}

// ---- animations ----

void ReadAnimations(const tinygltf::Model& model, ModelAsset& asset) {
    for (size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& anim = model.animations[a];
        ModelAnimation out;
        out.name = anim.name.empty() ? "animation" + std::to_string(a) : anim.name;
        const std::string where = "animation '" + out.name + "'";
        // The file has separate channels for a node's translation, rotation and scale. This map
        // gathers them into one engine channel per node.
        std::map<int, size_t> byNode;
        for (size_t c = 0; c < anim.channels.size(); ++c) {
            const tinygltf::AnimationChannel& ch = anim.channels[c];
            const std::string at = where + " channel " + std::to_string(c);
            if (ch.target_path == "weights") continue;  // morph targets are not read
            if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= asset.nodes.size()) Fail(at + ": no target node");
            if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= anim.samplers.size()) Fail(at + ": no such sampler");
            const tinygltf::AnimationSampler& s = anim.samplers[static_cast<size_t>(ch.sampler)];
            const bool rotation = ch.target_path == "rotation";
            if (!rotation && ch.target_path != "translation" && ch.target_path != "scale") Fail(at + ": unknown target '" + ch.target_path + "'");
            const int width = rotation ? 4 : 3;
            const std::vector<double> times = ReadAccessor(model, s.input, 1, at + " input");
            std::vector<double> values = ReadAccessor(model, s.output, width, at + " output");
            const bool cubic = s.interpolation == "CUBICSPLINE";
            const size_t per = cubic ? 3 : 1;  // a cubic key holds in-tangent, value, out-tangent
            // Ten rotation keys need 10 * 4 = 40 values, or 120 when cubic. This check is what
            // keeps the pointer into `values` below within range.
            if (values.size() != times.size() * per * static_cast<size_t>(width)) Fail(at + ": key times and values do not match");
            // The map stores an index rather than a pointer because out.channels may move its
            // elements when it grows. The size before the push is the index the new channel will
            // get.
            auto [it, added] = byNode.try_emplace(ch.target_node, out.channels.size());
            if (added) out.channels.push_back(ModelAnimation::Channel{ch.target_node, {}, {}, {}});
            ModelAnimation::Channel& channel = out.channels[it->second];
            for (size_t k = 0; k < times.size(); ++k) {
                const float time = static_cast<float>(times[k]);
                // Written as a negated comparison so that NaN, which fails every comparison, is
                // refused too.
                if (!(time >= 0.0f)) Fail(at + ": a negative key time");
                // The animation lasts until the latest key of any of its channels that are read.
                out.length = std::max(out.length, time);
                // For a cubic key this skips the in-tangent, and neither tangent is kept. Key 2 of
                // a cubic translation starts at (2 * 3 + 1) * 3 = 21.
                const double* v = &values[(k * per + (cubic ? 1 : 0)) * static_cast<size_t>(width)];
                if (rotation) {
                    glm::quat q(static_cast<float>(v[3]), static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
                    if (glm::length(q) < 1e-6f) Fail(at + ": a zero rotation");
                    channel.rotation.push_back({time, axes::MirrorRotation(glm::normalize(q))});
                } else if (ch.target_path == "translation") {
                    channel.position.push_back({time, axes::MirrorPoint({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])})});
                } else {
                    // Scale keys stay unmirrored, like the scale of a node.
                    channel.scale.push_back({time, {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}});
                }
            }
        }
        asset.animations.push_back(std::move(out));
    }
}

// Nodes come first because the mesh, skin and animation steps check their node numbers against
// asset.nodes. Any step may throw BadModel, so this must run inside the try block of
// ParseGltfModel.
std::shared_ptr<ModelAsset> Convert(const tinygltf::Model& model, const std::string& file) {
    auto asset = std::make_shared<ModelAsset>();
    asset->file = file;
    asset->name = std::filesystem::path(file).stem().string();
    ReadNodes(model, *asset);
    ReadTexturesAndMaterials(model, *asset);
    ReadMeshesAndSkins(model, *asset);
    ReadAnimations(model, *asset);
    return asset;
}

}  // namespace

// ---- entry points ----

std::shared_ptr<ModelAsset> ParseGltfModel(const unsigned char* data, size_t size, const std::string& file, std::string* error) {
    // Puts the file name before each message and gives the null result. The caller may pass no
    // error string.
    auto fail = [&](const std::string& what) -> std::shared_ptr<ModelAsset> {
        if (error) *error = file + ": " + what;
        return nullptr;
    };
    // The size is tested first, so the comparison never reads past a shorter input. Twelve bytes
    // is the length of the binary header.
    if (size < 12 || std::memcmp(data, "glTF", 4) != 0) return fail("not a glTF binary file (no 'glTF' header)");
    // The loader takes the size as an unsigned int, and the cast below would cut off a larger one.
    if (size > 0xffffffffu) return fail("larger than a glTF binary file can be");
    tinygltf::TinyGLTF loader;
    // Must be set before loading, or the loader would not hand over the encoded image bytes.
    loader.SetImageLoader(&KeepImageBytes, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    try {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(size));
    } catch (const std::exception& e) {
        // An exception from the loader leaves ok false, so it is reported the same way as an
        // ordinary parse error.
        err = e.what();
    }
    // Trailing line breaks are cut off the loader's text so that it ends like the other messages,
    // and an empty text gets a general reason.
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        return fail(err.empty() ? "cannot be parsed" : err);
    }
    try {
        return Convert(model, file);
    } catch (const BadModel& e) {
        return fail(e.what());
    }
}

std::shared_ptr<ModelAsset> LoadGltfModel(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    // Opening a directory as a stream succeeds on some systems, so it is tested separately. The
    // overload with an error code does not throw when the test itself fails.
    if (!in || std::filesystem::is_directory(file, ec)) {
        if (error) *error = file + ": cannot be read";
        return nullptr;
    }
    // The extra parentheses keep this from being read as a function declaration. An empty file
    // gives an empty vector, which ParseGltfModel refuses by its size before looking at the data.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseGltfModel(bytes.data(), bytes.size(), file, error);
}

}  // namespace platform
