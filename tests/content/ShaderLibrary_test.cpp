// The shipped shader descriptors register every property the game's materials set; a broken
// descriptor is skipped without taking the others down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "content/ShaderLibrary.h"
#include "platform/render/Shader.h"

namespace {

// Loads shader descriptors from a content folder into the shader registry and looks them up again
// by name. RegisterShaders returns how many it registered, and Shader::Find gives null for a name
// it does not know; the tests use both to tell loaded descriptors from skipped ones. The registry
// is shared by the whole process, so the fixture empties it before and after each test.
std::string ContentRoot() {
    const char* content = std::getenv("SALON_TEST_CONTENT");
    return content ? content : SALON_SOURCE_DIR "/content";
}

class ShaderLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Shader::ClearRegistry(); }
    void TearDown() override { platform::Shader::ClearRegistry(); }
};

TEST_F(ShaderLibraryTest, ShippedShadersCarryTheirProperties) {
    // A lower bound, so adding a shader does not break the test; the five listed below are the
    // ones that must be there.
    EXPECT_GE(RegisterShaders(ContentRoot()), 5);
    struct Case {
        const char* shader;
        std::vector<const char*> properties;
    };
    const Case cases[] = {
        {"Game/Beauty",
         {"_MainTex", "Injection", "Tattoo", "Wrinkle", "EyeBag", "_BloodTex", "_TattooTex", "_WrinkleTex", "_EyeBagTex",
          "Hint", "_HintTex", "Outline", "_OutlineColor", "_AreaSize", "AreaMatrix", "_InjectionFade", "_Mask", "_Fade"}},
        {"Game/GameProjector", {"_PaintUV", "_AreaWight", "_AreaHeight", "_SubTex"}},
        {"Game/GameProjectorHeight", {"_PaintUV", "_BoxSize", "area"}},
        {"Game/Liquid", {"_Height"}},
        {"Game/Standard", {"_MainTex", "_Color", "_Fade"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        auto shader = platform::Shader::Find(c.shader);
        // Asserted because the next line dereferences the shader; a missing property merely fails
        // its own check and the loop goes on.
        ASSERT_NE(shader, nullptr);
        for (const char* property : c.properties) EXPECT_NE(shader->FindProperty(property), nullptr) << property;
    }
    // A single number is kept in the x component of the default value.
    EXPECT_EQ(platform::Shader::Find("Game/Beauty")->FindProperty("_Fade")->defaultValue.x, 1.0f);
    // Sources are read with the files they came from (compiler messages name them), and the queue.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        auto shader = platform::Shader::Find(c.shader);
        EXPECT_FALSE(shader->vertexSource.empty());
        EXPECT_FALSE(shader->fragmentSource.empty());
        // All five descriptors share one vertex source. Comparing the end of the path leaves the
        // location of the content folder open.
        EXPECT_TRUE(shader->vertexFile.ends_with("Shaders/Surface.vert")) << shader->vertexFile;
    }
    EXPECT_EQ(platform::Shader::Find("Game/Liquid")->renderQueue, 3000);
    EXPECT_EQ(platform::Shader::Find("Game/Beauty")->renderQueue, 2000);
}

TEST_F(ShaderLibraryTest, BrokenDescriptorIsSkipped) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("shader-library-" + std::to_string(::getpid()));
    fs::create_directories(root / "Shaders");
    // The one valid descriptor, beside three broken in different ways: B has an unknown property
    // type, C is not JSON at all and D has an unknown queue name.
    std::ofstream(root / "Shaders" / "A.json") << R"({"name": "Test/A", "properties": [{"name": "x", "type": "Float"}]})";
    std::ofstream(root / "Shaders" / "B.json") << R"({"name": "Test/B", "properties": [{"name": "y", "type": "Nope"}]})";
    std::ofstream(root / "Shaders" / "C.json") << "not json";
    std::ofstream(root / "Shaders" / "D.json") << R"({"name": "Test/D", "queue": "Sometimes"})";
    // Exactly one is counted, so the broken files neither add to the result nor stop the scan.
    EXPECT_EQ(RegisterShaders(root.string()), 1);
    EXPECT_EQ(platform::Shader::Find("Test/D"), nullptr);
    EXPECT_NE(platform::Shader::Find("Test/A"), nullptr);
    EXPECT_EQ(platform::Shader::Find("Test/B"), nullptr);
    fs::remove_all(root);
}

}  // namespace
