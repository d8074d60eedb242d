// Material properties, shader defaults and the shared-versus-instance rule of renderers.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

using namespace platform;

namespace {

// Checks that a material answers a read from what was written to it, then from its shader's
// declared default, then from a neutral value, and that a renderer makes private copies of shared
// materials only on request. Registered shaders live in static storage that outlasts a test body,
// so the fixture empties the registry after each test. Without that, the size and index checks on
// the registry would depend on which tests ran before. Tests that need declared properties
// register the shader through Skin() first.
class MaterialTest : public ::testing::Test {
protected:
    void TearDown() override { Shader::ClearRegistry(); }
};

// Declares one property each of float, colour and texture, and returns the registered pointer, so
// a test can pass it to a material or compare it with a lookup.
std::shared_ptr<Shader> Skin() {
    return Shader::Register(std::make_shared<Shader>(
        "Game/Skin", std::vector<ShaderProperty>{{"Hint", ShaderPropertyType::Float, {0.5f, 0, 0, 0}},
                                                 {"_OutlineColor", ShaderPropertyType::Color, {1, 0, 0, 1}},
                                                 {"_HintTex", ShaderPropertyType::Texture, {}}}));
}

}  // namespace

TEST_F(MaterialTest, ShadersAreFoundByName) {
    auto skin = Skin();
    EXPECT_EQ(Shader::Find("Game/Skin"), skin);
    EXPECT_EQ(Shader::Find("Game/None"), nullptr);
    // Registering again replaces.
    auto again = Shader::Register(std::make_shared<Shader>("Game/Skin"));
    EXPECT_EQ(Shader::Find("Game/Skin"), again);
    Shader::Register(std::make_shared<Shader>("Game/Another"));
    // Three registrations under two names leave two entries, because the second "Game/Skin" took
    // the place of the first.
    ASSERT_EQ(Shader::All().size(), 2u);
    // "Game/Another" was registered last but sorts first, which puts the replacement skin at index
    // 1.
    EXPECT_EQ(Shader::All()[1], again);  // by name
}

TEST_F(MaterialTest, PropertiesFallBackToShaderDefaults) {
    Material m(Skin());
    EXPECT_TRUE(m.HasProperty("Hint"));
    EXPECT_FALSE(m.HasProperty("Injection"));
    EXPECT_FLOAT_EQ(m.GetFloat("Hint"), 0.5f);
    EXPECT_EQ(m.GetColor("_OutlineColor"), glm::vec4(1, 0, 0, 1));
    // The shader does not declare this name, so the write alone makes HasProperty turn true.
    m.SetFloat("Injection", 1);
    EXPECT_TRUE(m.HasProperty("Injection"));
    EXPECT_FLOAT_EQ(m.GetFloat("Injection"), 1);
    // With neither a written value nor a declaration, a float reads 0 and a matrix reads as
    // identity.
    EXPECT_FLOAT_EQ(m.GetFloat("Unknown"), 0);
    EXPECT_EQ(m.GetMatrix("AreaMatrix"), glm::mat4(1));
    glm::mat4 area(2);
    m.SetMatrix("AreaMatrix", area);
    EXPECT_EQ(m.GetMatrix("AreaMatrix"), area);
    m.SetVector("_PaintUV", {0.3f, 0.4f, 0, 0});
    EXPECT_EQ(m.GetVector("_PaintUV"), glm::vec4(0.3f, 0.4f, 0, 0));
    // Nothing has written a texture yet, so this name comes from the shader's declaration.
    EXPECT_EQ(m.GetTexturePropertyNames(), std::vector<std::string>{"_HintTex"});
    // Only written names, of every kind: a renderer compares them with what the shader declares.
    m.SetColor("_Tint", {1, 1, 1, 1});
    m.SetTextureScale("_MaskTex", {2, 2});
    // The order is by character code, where capitals come before the underscore. Hint and
    // _OutlineColor were only read, so they are absent, while a scale alone is enough to list
    // _MaskTex.
    EXPECT_EQ(m.GetSetPropertyNames(),
              (std::vector<std::string>{"AreaMatrix", "Injection", "_MaskTex", "_PaintUV", "_Tint"}));
}

TEST_F(MaterialTest, TextureSlotsKeepScaleAndOffset) {
    Material m;
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(1, 1));
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetMainTexture(tex);
    // The main-texture calls and the "_MainTex" name reach the same slot, so the test mixes them
    // freely.
    m.SetMainTextureScale({0.83f, 1});
    m.SetTextureOffset("_MainTex", {0.1f, 0});
    EXPECT_EQ(m.mainTexture(), tex);
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(0.83f, 1));
    // Clearing the texture keeps the slot's scale.
    m.SetTexture("_MainTex", nullptr);
    EXPECT_EQ(m.mainTexture(), nullptr);
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(0.83f, 1));
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), glm::vec2(0.1f, 0));
}

TEST_F(MaterialTest, CopyIsIndependent) {
    Material a(Skin());
    a.name = "M_Face";
    a.SetFloat("Tattoo", 1);
    Material b(a);
    b.SetFloat("Tattoo", 0);
    EXPECT_EQ(b.name, "M_Face");
    EXPECT_EQ(b.shader(), a.shader());
    EXPECT_FLOAT_EQ(a.GetFloat("Tattoo"), 1);
    EXPECT_FLOAT_EQ(b.GetFloat("Tattoo"), 0);
}

TEST_F(MaterialTest, RendererMaterialsAreOwnInstances) {
    Engine engine;
    auto shared = std::make_shared<Material>();
    shared->name = "M_Body";
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    // The null entry checks that copying keeps empty slots in place instead of dropping them or
    // failing.
    ra->SetSharedMaterials({shared, nullptr});
    rb->SetSharedMaterial(shared);
    EXPECT_EQ(ra->sharedMaterial(), shared);
    EXPECT_FALSE(ra->HasInstancedMaterials());

    // This call makes the copies; reading sharedMaterial() above did not.
    const auto& own = ra->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], shared);
    EXPECT_EQ(own[0]->name, "M_Body (Instance)");
    EXPECT_EQ(own[1], nullptr);
    // From now on the shared list is the instances, and asking again makes no second copy.
    EXPECT_EQ(ra->sharedMaterials()[0], own[0]);
    EXPECT_EQ(ra->material(), own[0]);
    ra->material()->SetFloat("_Fade", 0.5f);
    // The write went to the copy, so the original, which has no shader to supply a default, still
    // reads 0.
    EXPECT_FLOAT_EQ(shared->GetFloat("_Fade"), 0);
    EXPECT_EQ(rb->sharedMaterial(), shared);
    // Assigning shared materials again drops the instances.
    ra->SetSharedMaterial(shared);
    EXPECT_EQ(ra->sharedMaterial(), shared);
    EXPECT_FALSE(ra->HasInstancedMaterials());
}
