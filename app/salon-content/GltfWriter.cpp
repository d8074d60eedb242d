// ModelAsset to tinygltf: one buffer, a buffer view per accessor, PNG images in buffer views.
#include "app/salon-content/GltfWriter.h"

#include <map>
#include <sstream>

#include <tiny_gltf.h>

#include "platform/model/GltfAxes.h"
#include "platform/render/PngCodec.h"

namespace {

namespace axes = platform::gltf_axes;

// Gathers the file's binary data in the model's buffer 0 and hands back the index of each view or
// accessor it adds. WriteGlb sends every payload through it in turn: PNG images, vertex lists and
// indices, inverse bind matrices, then animation keys. The returned indices are stored in the glTF
// objects that use the data. Entries are appended and not moved or removed, so an index stays
// valid until the file is written. The class holds a reference to the model, which must outlive
// it.
class Builder {
public:
    explicit Builder(tinygltf::Model& model) : m_Model(model) {
        m_Model.buffers.emplace_back();
    }

    // Appends a block to buffer 0 and returns its view index. Zeros are added first so that the
    // block starts on a multiple of four, which satisfies the alignment of float, 16-bit and
    // 32-bit components: with 10 bytes present, two are padded and the offset is 12. The padding
    // is not counted in any view's length. A target of 0 is for data that is neither vertices nor
    // indices.
    int View(const void* data, size_t bytes, int target) {
        std::vector<unsigned char>& buffer = m_Model.buffers[0].data;
        while (buffer.size() % 4) buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), p, p + bytes);
        m_Model.bufferViews.push_back(view);
        return static_cast<int>(m_Model.bufferViews.size()) - 1;
    }

    // A float accessor of `width` components per element (min and max kept for positions).
    int Floats(const std::vector<float>& values, int type, int width, int target, bool bounds = false) {
        tinygltf::Accessor a;
        a.bufferView = View(values.data(), values.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        // Counts elements, not floats: 12 floats of width 3 are 4 elements. The list must hold
        // whole elements, as the division drops a remainder.
        a.count = values.size() / static_cast<size_t>(width);
        a.type = type;
        if (bounds && a.count > 0) {
            // The limits start reversed so that the first value of each component replaces both;
            // this holds for values within plus or minus 1e30.
            a.minValues.assign(static_cast<size_t>(width), 1e30);
            a.maxValues.assign(static_cast<size_t>(width), -1e30);
            for (size_t i = 0; i < values.size(); ++i) {
                // The values are interleaved, so the remainder picks the component: with width 3,
                // value 7 belongs to component 1, the y of the third element.
                const size_t c = i % static_cast<size_t>(width);
                a.minValues[c] = std::min<double>(a.minValues[c], values[i]);
                a.maxValues[c] = std::max<double>(a.maxValues[c], values[i]);
            }
        }
        m_Model.accessors.push_back(a);
        return static_cast<int>(m_Model.accessors.size()) - 1;
    }

    // The component type is not derived from T, so the caller must pass the constant that matches
    // it: unsigned short for uint16_t, unsigned int for uint32_t.
    template <class T>
    int Integers(const std::vector<T>& values, int componentType, int type, int width, int target) {
        tinygltf::Accessor a;
        a.bufferView = View(values.data(), values.size() * sizeof(T), target);
        a.componentType = componentType;
        a.count = values.size() / static_cast<size_t>(width);
        a.type = type;
        m_Model.accessors.push_back(a);
        return static_cast<int>(m_Model.accessors.size()) - 1;
    }

private:
    tinygltf::Model& m_Model;
};

std::vector<double> Vec(const glm::vec3& v) { return {v.x, v.y, v.z}; }
// glTF stores a quaternion as x, y, z, w, while glm's constructor takes w first.
std::vector<double> Quat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

// Textures, materials, meshes and nodes are written one for one in the asset's order, so the
// indices that refer to them are copied unchanged. Images and skins are numbered anew here.
// Adding, skipping or reordering an entry in one of the copied lists would break the references to
// it.
std::string WriteGlb(const platform::ModelAsset& asset, std::string* error) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "salon-content";
    Builder build(model);

    // Textures: one image per distinct texture.
    std::map<const platform::Texture2D*, int> images;
    for (size_t t = 0; t < asset.textures.size(); ++t) {
        const auto& texture = asset.textures[t];
        // Images are shared by texture pointer, not by pixel content. The list A, B, A gives
        // images 0 and 1, and the third entry finds image 0 again.
        auto [it, added] = images.try_emplace(texture.get(), static_cast<int>(model.images.size()));
        if (added) {
            std::vector<uint8_t> png;
            std::string why;
            // A null texture is caught here at its first appearance and ends the export, so the
            // code below can dereference the pointer. In that case the message has no reason after
            // the colon.
            if (!texture || !platform::EncodePng(*texture, png, &why)) {
                if (error) *error = "texture " + std::to_string(t) + " cannot be encoded as PNG: " + why;
                return {};
            }
            tinygltf::Image image;
            image.name = texture->name;
            image.mimeType = "image/png";
            image.bufferView = build.View(png.data(), png.size(), 0);
            model.images.push_back(image);
        }
        // Each texture entry gets its own sampler and texture object even when its image is
        // shared, which keeps texture numbers equal to the asset's.
        tinygltf::Sampler sampler;
        sampler.magFilter = texture->filterMode == platform::FilterMode::Point ? TINYGLTF_TEXTURE_FILTER_NEAREST
                                                                                 : TINYGLTF_TEXTURE_FILTER_LINEAR;
        const int wrap = texture->wrapMode == platform::TextureWrapMode::Clamp    ? TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE
                         : texture->wrapMode == platform::TextureWrapMode::Mirror ? TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT
                                                                                  : TINYGLTF_TEXTURE_WRAP_REPEAT;
        sampler.wrapS = sampler.wrapT = wrap;
        model.samplers.push_back(sampler);
        tinygltf::Texture tex;
        tex.source = it->second;
        tex.sampler = static_cast<int>(model.samplers.size()) - 1;
        model.textures.push_back(tex);
    }

    for (const platform::ModelMaterial& m : asset.materials) {
        tinygltf::Material material;
        material.name = m.name;
        material.pbrMetallicRoughness.baseColorFactor = {m.color.r, m.color.g, m.color.b, m.color.a};
        // glTF takes a missing metallic factor as 1, fully metallic, so 0 has to be written.
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.doubleSided = m.doubleSided;
        material.pbrMetallicRoughness.baseColorTexture.index = m.texture;
        // Core glTF has no field for a shader name, so it travels in the material's extras.
        if (!m.shader.empty()) {
            tinygltf::Value::Object extras;
            extras["shader"] = tinygltf::Value(m.shader);
            material.extras = tinygltf::Value(extras);
        }
        model.materials.push_back(material);
    }

    for (const platform::ModelMesh& entry : asset.meshes) {
        const platform::Mesh& mesh = *entry.mesh;
        std::vector<float> positions, normals, uv, weights;
        std::vector<uint16_t> joints;
        for (const glm::vec3& p : mesh.vertices()) {
            const glm::vec3 m = axes::MirrorPoint(p);
            positions.insert(positions.end(), {m.x, m.y, m.z});
        }
        for (const glm::vec3& n : mesh.normals()) {
            const glm::vec3 m = axes::MirrorPoint(n);
            normals.insert(normals.end(), {m.x, m.y, m.z});
        }
        for (const glm::vec2& t : mesh.uv()) {
            const glm::vec2 f = axes::FlipUv(t);
            uv.insert(uv.end(), {f.x, f.y});
        }
        for (const platform::BoneWeight& w : mesh.boneWeights()) {
            // Bone numbers are narrowed to 16 bits; they index the skin's joint list, so they must
            // lie between 0 and 65535.
            joints.insert(joints.end(), {static_cast<uint16_t>(w.boneIndex0), static_cast<uint16_t>(w.boneIndex1),
                                         static_cast<uint16_t>(w.boneIndex2), static_cast<uint16_t>(w.boneIndex3)});
            weights.insert(weights.end(), {w.weight0, w.weight1, w.weight2, w.weight3});
        }
        tinygltf::Mesh out;
        out.name = mesh.name;
        // The vertex accessors are made once and every submesh's primitive refers to them; a
        // second submesh adds just another index list.
        std::map<std::string, int> attributes;
        // glTF requires min and max on the position accessor, hence the bounds here and not on the
        // other attributes.
        attributes["POSITION"] = build.Floats(positions, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        if (!normals.empty()) attributes["NORMAL"] = build.Floats(normals, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!uv.empty()) attributes["TEXCOORD_0"] = build.Floats(uv, TINYGLTF_TYPE_VEC2, 2, TINYGLTF_TARGET_ARRAY_BUFFER);
        // Joints and weights are filled by the same loop, so testing one list covers both.
        if (!joints.empty()) {
            attributes["JOINTS_0"] = build.Integers(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, 4,
                                                    TINYGLTF_TARGET_ARRAY_BUFFER);
            attributes["WEIGHTS_0"] = build.Floats(weights, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            std::vector<int> triangles = mesh.GetTriangles(s);
            std::vector<uint32_t> indices(triangles.begin(), triangles.end());
            // Mirroring the points turns each triangle's winding round; swapping the last two
            // corners, 0 1 2 to 0 2 1, restores the front face.
            for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
            tinygltf::Primitive primitive;
            primitive.attributes = attributes;
            primitive.indices = build.Integers(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, 1,
                                               TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            // A submesh beyond the end of the material list gets -1, which tinygltf treats as no
            // material.
            primitive.material = static_cast<size_t>(s) < entry.materials.size() ? entry.materials[static_cast<size_t>(s)] : -1;
            primitive.mode = TINYGLTF_MODE_TRIANGLES;
            out.primitives.push_back(primitive);
        }
        model.meshes.push_back(out);
    }

    // Skins: one per skinned node, its inverse bind matrices taken from the mesh's bind poses.
    for (const platform::ModelNode& n : asset.nodes) {
        tinygltf::Node node;
        node.name = n.name;
        node.children = n.children;
        // Position, rotation and scale are written just when they differ from the identity, which
        // is what glTF assumes for a missing field.
        if (n.position != glm::vec3(0.0f)) node.translation = Vec(axes::MirrorPoint(n.position));
        if (n.rotation != glm::quat(1, 0, 0, 0)) node.rotation = Quat(axes::MirrorRotation(n.rotation));
        // Scale is not mirrored: flipping an axis leaves the size along it unchanged.
        if (n.scale != glm::vec3(1.0f)) node.scale = Vec(n.scale);
        node.mesh = n.mesh;
        // The bind poses belong to the mesh, so a skin is written only for a node that has both.
        // Nodes sharing one asset skin each get their own: the nine parts from BuildRoleAsset all
        // use skin 0 and produce nine skins.
        if (n.mesh >= 0 && n.skin >= 0) {
            const platform::ModelSkin& skin = asset.skins[static_cast<size_t>(n.skin)];
            const auto& bindposes = asset.meshes[static_cast<size_t>(n.mesh)].mesh->bindposes();
            std::vector<float> matrices;
            for (size_t j = 0; j < skin.joints.size(); ++j) {
                // Joints without a bind pose get the identity, so there is one matrix per joint,
                // as glTF requires.
                const glm::mat4 m = axes::MirrorMatrix(j < bindposes.size() ? bindposes[j] : glm::mat4(1.0f));
                // glm indexes by column first, and glTF wants matrices column by column, so the
                // row is the inner loop.
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) matrices.push_back(m[c][r]);
            }
            tinygltf::Skin out;
            out.name = skin.name.empty() ? n.name : skin.name;
            out.joints = skin.joints;
            if (!skin.joints.empty()) out.skeleton = skin.joints.front();
            out.inverseBindMatrices = build.Floats(matrices, TINYGLTF_TYPE_MAT4, 16, 0);
            model.skins.push_back(out);
            node.skin = static_cast<int>(model.skins.size()) - 1;
        }
        model.nodes.push_back(node);
    }

    for (const platform::ModelAnimation& animation : asset.animations) {
        tinygltf::Animation out;
        out.name = animation.name;
        // Adds one animated property of one node, with a sampler of its own. There must be one
        // value element per time. The sampler number is local to this animation, and the times
        // carry bounds because glTF requires min and max on animation input.
        auto channel = [&](int node, const char* path, const std::vector<float>& times, const std::vector<float>& values, int type, int width) {
            tinygltf::AnimationSampler sampler;
            sampler.input = build.Floats(times, TINYGLTF_TYPE_SCALAR, 1, 0, true);
            sampler.output = build.Floats(values, type, width, 0);
            sampler.interpolation = "LINEAR";
            out.samplers.push_back(sampler);
            tinygltf::AnimationChannel ch;
            ch.sampler = static_cast<int>(out.samplers.size()) - 1;
            ch.target_node = node;
            ch.target_path = path;
            out.channels.push_back(ch);
        };
        for (const auto& c : animation.channels) {
            if (!c.position.empty()) {
                std::vector<float> times, values;
                for (const auto& k : c.position) {
                    const glm::vec3 v = axes::MirrorPoint(k.value);
                    times.push_back(k.time);
                    values.insert(values.end(), {v.x, v.y, v.z});
                }
                channel(c.node, "translation", times, values, TINYGLTF_TYPE_VEC3, 3);
            }
            if (!c.rotation.empty()) {
                std::vector<float> times, values;
                for (const auto& k : c.rotation) {
                    const glm::quat q = axes::MirrorRotation(k.value);
                    times.push_back(k.time);
                    values.insert(values.end(), {q.x, q.y, q.z, q.w});
                }
                channel(c.node, "rotation", times, values, TINYGLTF_TYPE_VEC4, 4);
            }
            // Scale keys are copied without mirroring, as for the node's own scale.
            if (!c.scale.empty()) {
                std::vector<float> times, values;
                for (const auto& k : c.scale) {
                    times.push_back(k.time);
                    values.insert(values.end(), {k.value.x, k.value.y, k.value.z});
                }
                channel(c.node, "scale", times, values, TINYGLTF_TYPE_VEC3, 3);
            }
        }
        model.animations.push_back(out);
    }

    tinygltf::Scene scene;
    scene.name = asset.name;
    scene.nodes = asset.roots;
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    // Rounds the buffer up to a multiple of four, the alignment a GLB chunk needs: 10 bytes become
    // 12, and 12 stay 12.
    model.buffers[0].data.resize((model.buffers[0].data.size() + 3) / 4 * 4, 0);

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The two flags turn pretty printing off and binary output on.
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true)) {
        if (error) *error = "the glTF writer failed";
        return {};
    }
    // The result is binary and can contain zero bytes, so callers must go by the string's length.
    return stream.str();
}
