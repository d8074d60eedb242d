// Shader switches: which properties switch a block, when a material has one on, what the compiler
// sees, and that a reduced program draws what the full one draws.
#include "platform/gl/GLShaderVariants.h"

#include <functional>

#include "GLFixture.h"
#include "platform/gl/GLProgram.h"

namespace {

using namespace platform;
using gltest::NearColor;
using gltest::Rgba;

// Builds one small shader with three switched blocks and checks it from two sides: the switch
// names, bit keys and source text that GLShaderVariants derives from it, and the pixels that come
// out when materials draw with it. TestShader puts the shader in the shared registry, and the
// drawing tests look it up there by name, so it has to run before Draw. Draw then goes from a
// fresh engine through camera, material and quad to the colour of one pixel. The tests without a
// fixture empty the registry themselves when they end.
const char* kVertex =
    "#version 300 es\n"
    "uniform mat4 uModel;\nuniform mat4 uViewProj;\nin vec3 aPosition;\n"
    "void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }\n";

// Red, plus green while "Glow" is on, plus blue from "_Tint"; "HAS_Missing" names no property.
const char* kFragment =
    "#version 300 es\n"
    "// HAS_<property> blocks are left out while the property is off\n"
    "precision highp float;\n"
    "uniform float Glow;\nuniform vec4 _Tint;\nuniform sampler2D _Extra;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec3 c = vec3(1.0, 0.0, 0.0);\n"
    "#ifdef HAS_Glow\n"
    "    c.g = Glow;\n"
    "#endif\n"
    "#if defined(HAS_Tint) && !defined(HAS_Missing)\n"
    "    c.b = _Tint.b;\n"
    "#endif\n"
    "#ifdef HAS_Extra\n"
    "    c *= texture(_Extra, vec2(0.5)).rgb;\n"
    "#endif\n"
    "    fragColor = vec4(c, 1.0);\n"
    "}\n";

// The order of the properties fixes the bits the tests expect: Glow is 1, _Tint is 2 and _Extra is
// 4. Unused appears in neither source, so it gets no switch. Passing another fragment text gives
// the same properties with a changed program.
std::shared_ptr<Shader> TestShader(const std::string& fragment = kFragment) {
    auto shader = std::make_shared<Shader>("Test/Switches", std::vector<ShaderProperty>{
                                                                {"Glow", ShaderPropertyType::Float, {}},
                                                                {"_Tint", ShaderPropertyType::Vector, {}},
                                                                {"_Extra", ShaderPropertyType::Texture, {1, 1, 1, 1}},
                                                                {"Unused", ShaderPropertyType::Float, {}},
                                                            });
    shader->vertexSource = kVertex;
    shader->fragmentSource = fragment;
    shader->fragmentFile = "/content/Shaders/Switches.frag";
    return Shader::Register(shader);
}

TEST(GLShaderVariantsTest, SwitchesAreTheDeclaredPropertiesNamedInTheSources) {
    const GLShaderVariants variants(TestShader());
    // The switch name drops the leading underscore, so _Tint is matched by HAS_Tint. HAS_Missing
    // is in the source but has no property, and Unused is a property but not in the source, so
    // neither is listed.
    EXPECT_THAT(variants.switches(), ::testing::ElementsAre("HAS_Glow", "HAS_Tint", "HAS_Extra"));
    // Three switches take the bits 1, 2 and 4, which add up to 7.
    EXPECT_EQ(variants.AllOn(), 7u);
    Shader::ClearRegistry();
}

TEST(GLShaderVariantsTest, AMaterialHasASwitchOnWhileItsPropertyIsNotZeroOrItsTextureIsBound) {
    auto shader = TestShader();
    const GLShaderVariants variants(shader);
    const struct {
        const char* name;
        float glow;
        glm::vec4 tint;
        bool texture;
        // Sum of the bits expected on: Glow 1, _Tint 2, _Extra 4.
        uint32_t key;
    } cases[] = {
        {"defaults", 0.0f, {0, 0, 0, 0}, false, 0u},
        {"float", 0.5f, {0, 0, 0, 0}, false, 1u},
        {"negative float", -1.0f, {0, 0, 0, 0}, false, 1u},
        {"vector, one component", 0.0f, {0, 0, 0, 0.1f}, false, 2u},
        {"texture", 0.0f, {0, 0, 0, 0}, true, 4u},
        {"all", 1.0f, {1, 1, 1, 1}, true, 7u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new material for each case, so that no value carries over from the case before.
        Material material(shader);
        material.SetFloat("Glow", c.glow);
        material.SetVector("_Tint", c.tint);
        // Without this call the switch must stay off, although _Extra declares a default of all
        // ones: only a bound texture counts.
        if (c.texture) material.SetTexture("_Extra", gltest::SolidTexture(Rgba(255, 255, 255)));
        EXPECT_EQ(variants.KeyOf(material), c.key);
    }
    Shader::ClearRegistry();
}

TEST(GLShaderVariantsTest, DefinesGoAfterTheVersionAndKeepTheLineNumbers) {
    // With nothing to define the source comes back unchanged, without a #line.
    EXPECT_EQ(GLShaderVariants::WithDefines("#version 300 es\nvoid main() {}\n", {}), "#version 300 es\nvoid main() {}\n");
    EXPECT_EQ(GLShaderVariants::WithDefines("#version 300 es\nvoid main() {}\n", {"HAS_A", "HAS_B"}),
              "#version 300 es\n#define HAS_A 1\n#define HAS_B 1\n#line 2\nvoid main() {}\n");
}

class GLShaderVariantsDrawTest : public gltest::GLTest {
protected:
    // Draws one frame with a new material and returns the pixel at the given point. The callback
    // runs before the quad is made, so the first frame already has its values. The test shader
    // must be registered by then.
    glm::vec4 Draw(const std::function<void(Material&)>& set) {
        NewEngine();
        MakeCamera(true);
        auto material = std::make_shared<Material>(Shader::Find("Test/Switches"));
        set(*material);
        MakeQuad(material);
        Shoot();
        return At(0.5f, 0.5f);
    }
};

TEST_F(GLShaderVariantsDrawTest, EachMaterialDrawsWithTheBlocksItHasOn) {
    TestShader();
    // With every block off only the red base is left, which is also what the Glow and _Tint blocks
    // would give for zero values.
    EXPECT_THAT(Draw([](Material&) {}), NearColor(Rgba(255, 0, 0)));
    EXPECT_THAT(Draw([](Material& m) { m.SetFloat("Glow", 1.0f); }), NearColor(Rgba(255, 255, 0)));
    EXPECT_THAT(Draw([](Material& m) { m.SetVector("_Tint", {0, 0, 1, 0}); }), NearColor(Rgba(255, 0, 255)));
    // The texture multiplies the colour: red (1, 0, 0) times (0, 1, 1) is black.
    EXPECT_THAT(Draw([](Material& m) { m.SetTexture("_Extra", gltest::SolidTexture(Rgba(0, 255, 255))); }),
                NearColor(Rgba(0, 0, 0)));
    // One material switched between frames takes its new program at once.
    NewEngine();
    // Set up by hand, since Draw would start a new engine and material on every call.
    MakeCamera(true);
    auto material = std::make_shared<Material>(Shader::Find("Test/Switches"));
    MakeQuad(material);
    // This frame draws with Glow off, so the change below meets a material that has already been
    // drawn.
    Shoot();
    material->SetFloat("Glow", 1.0f);
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(255, 255, 0)));
    material->SetFloat("Glow", 0.0f);
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(255, 0, 0)));
}

TEST_F(GLShaderVariantsDrawTest, AFaultInsideABlockIsReportedAtItsLineAndOnlyThatBlockFallsBack) {
    std::string fragment = kFragment;
    // The 15 characters replaced include the semicolon but no line break, so all later lines keep
    // their numbers.
    fragment.replace(fragment.find("    c.g = Glow;"), 15, "    c.g = Glow");  // line 11 lacks its ';'
    TestShader(fragment);
    std::string error;
    EXPECT_FALSE(renderer->CompileShaders(&error));
    EXPECT_NE(error.find("/content/Shaders/Switches.frag"), std::string::npos) << error;
    EXPECT_NE(error.find(":14("), std::string::npos) << "the compiler stops at the line after, as in the file: " << error;
    // The preprocessor drops the faulty line before it is parsed.
    EXPECT_THAT(Draw([](Material&) {}), NearColor(Rgba(255, 0, 0))) << "the block is off: the program compiles";
    EXPECT_THAT(Draw([](Material& m) { m.SetFloat("Glow", 1.0f); }), NearColor(Rgba(255, 255, 255)))
        << "drawn plain (white, no texture)";
    EXPECT_TRUE(Logged("Test/Switches (with HAS_Glow)"));
}

TEST_F(GLShaderVariantsDrawTest, SwitchesPastTheThirtySecondAreInEveryProgram) {
    std::vector<ShaderProperty> properties;
    std::string fragment = "#version 300 es\nprecision highp float;\nout vec4 fragColor;\nvoid main() {\n";
    for (int i = 0; i < 33; ++i) {
        properties.push_back({"P" + std::to_string(i), ShaderPropertyType::Float, {}});
        // Each block overwrites fragColor, so the last one compiled in decides the colour: P32
        // writes green, the others red.
        fragment += "#ifdef HAS_P" + std::to_string(i) + "\n    fragColor = vec4(" + (i == 32 ? "0.0, 1.0" : "1.0, 0.0") +
                    ", 0.0, 1.0);\n#endif\n";
    }
    fragment += "}\n";
    auto shader = std::make_shared<Shader>("Test/Many", properties);
    shader->vertexSource = kVertex;
    shader->fragmentSource = fragment;
    Shader::Register(shader);
    const GLShaderVariants variants(shader);
    EXPECT_EQ(variants.switches().size(), 32u);
    // The key has 32 bits, all taken by P0 to P31, which leaves none for P32.
    EXPECT_EQ(variants.AllOn(), ~0u);
    MakeCamera(true);
    // All values are zero, so the key is 0. P32 is zero too, but its block is compiled in
    // regardless.
    MakeQuad(std::make_shared<Material>(shader));
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(0, 255, 0))) << "every switch with a bit is off, the 33rd is on";
}

}  // namespace
