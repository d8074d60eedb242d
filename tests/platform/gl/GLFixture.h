// A GL test fixture: one EGL surfaceless context for the program, an engine with a small picture of
// the screen's shape, the shipped shaders, and helpers to shoot and read pixels.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "content/ShaderLibrary.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/gl/GL.h"
#include "platform/log/Log.h"
#include "platform/render/Render.h"

namespace gltest {

// The program's context: made once, kept to the end (EGL displays are per process).
inline platform::EglContext* Context(std::string* why) {
    static std::unique_ptr<platform::EglContext> context;
    static std::string error;
    static platform::EglContext::Failure failure = platform::EglContext::Failure::None;
    static std::once_flag once;
    std::call_once(once, [] { context = platform::EglContext::Create(&error, &failure); });
    if (!context) *why = error + (failure == platform::EglContext::Failure::NoDevice ? " [no device]" : "");
    return context.get();
}

inline bool NoDevice(const std::string& why) { return why.find("[no device]") != std::string::npos; }

inline glm::vec4 Rgba(int r, int g, int b, int a = 255) { return glm::vec4(r, g, b, a) / 255.0f; }

inline std::shared_ptr<platform::Texture2D> SolidTexture(glm::vec4 color, int size = 1) {
    auto t = std::make_shared<platform::Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, color);
    t->filterMode = platform::FilterMode::Point;
    t->Apply();
    return t;
}

// A square of half size `half` in the object's xy plane, uv 0..1 from bottom-left; no normals, so
// it draws unlit and its colours can be compared exactly.
inline std::shared_ptr<platform::Mesh> Quad(float half = 1.0f) {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->SetVertices({{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 2, 3, 0});
    mesh->RecalculateBounds();
    return mesh;
}

class GLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 108, kHeight = 192;  // the 1080x1920 screen, a tenth

    void SetUp() override {
        std::string why;
        if (!Context(&why)) {
            if (NoDevice(why)) GTEST_SKIP() << "no EGL device on this machine: " << why;
            FAIL() << why;
        }
        const char* content = std::getenv("SALON_TEST_CONTENT");
        platform::Shader::ClearRegistry();
        ASSERT_GE(RegisterShaders(content ? content : SALON_SOURCE_DIR "/content"), 5);
        engine = std::make_unique<platform::Engine>();
        renderer = std::make_unique<platform::GLRenderer>();
        picture = std::make_unique<platform::GLFramebuffer>(kWidth, kHeight);
        ASSERT_TRUE(picture->complete());
        hook = platform::Log::AddHook([log = logged](const std::string& message, const std::string&, platform::LogLevel) {
            std::lock_guard<std::mutex> lock(log->mutex);
            log->lines.push_back(message);
        });
    }
    void TearDown() override {
        if (hook) platform::Log::RemoveHook(hook);
        picture.reset();
        renderer.reset();
        engine.reset();
        platform::Shader::ClearRegistry();
    }

    // A fresh engine (the old one goes first: engines nest, the newest is the current one).
    void NewEngine() {
        engine.reset();
        engine = std::make_unique<platform::Engine>();
    }

    platform::Camera* MakeCamera(bool orthographic, glm::vec4 background = Rgba(0, 0, 0)) {
        platform::GameObject* object = platform::GameObject::Create("Main Camera");
        object->SetTag("MainCamera");
        object->transform().SetPosition({0, 0, -5});
        auto* camera = object->AddComponent<platform::Camera>();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(1.0f);
        camera->SetBackgroundColor(background);
        return camera;
    }

    platform::MeshRenderer* MakeQuad(std::shared_ptr<platform::Material> material, glm::vec3 position = {0, 0, 0},
                                     float half = 1.0f) {
        platform::GameObject* object = platform::GameObject::Create("Quad");
        object->transform().SetPosition(position);
        object->AddComponent<platform::MeshFilter>()->SetSharedMesh(Quad(half));
        auto* renderer = object->AddComponent<platform::MeshRenderer>();
        renderer->SetSharedMaterial(std::move(material));
        return renderer;
    }

    std::shared_ptr<platform::Material> MakeMaterial(const char* shader) {
        auto material = std::make_shared<platform::Material>(platform::Shader::Find(shader));
        material->name = "Test";
        return material;
    }

    // Draws one picture and keeps its pixels.
    void Shoot() {
        picture->Bind();
        renderer->Render(kWidth, kHeight);
        pixels = picture->ReadPixels();
    }
    // The pixel at a fraction of the picture's width and height (from the bottom-left).
    glm::vec4 At(float fx, float fy) const {
        const int x = std::min(kWidth - 1, static_cast<int>(fx * kWidth));
        const int y = std::min(kHeight - 1, static_cast<int>(fy * kHeight));
        return pixels[static_cast<size_t>(x + y * kWidth)].ToColor();
    }
    bool Logged(const std::string& part) const {
        std::lock_guard<std::mutex> lock(logged->mutex);
        for (const std::string& line : logged->lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    struct LogLines {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<LogLines> logged = std::make_shared<LogLines>();
    int hook = 0;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::GLRenderer> renderer;
    std::unique_ptr<platform::GLFramebuffer> picture;
    std::vector<platform::Color32> pixels;
};

// Channels within 3/255 of each other (rasterisers round, filters blend).
MATCHER_P(NearColor, expected, "") {
    const glm::vec4 d = glm::abs(arg - expected);
    const bool ok = d.r <= 0.013f && d.g <= 0.013f && d.b <= 0.013f;
    if (!ok)
        *result_listener << "(" << arg.r * 255 << ", " << arg.g * 255 << ", " << arg.b * 255 << ") vs ("
                         << expected.r * 255 << ", " << expected.g * 255 << ", " << expected.b * 255 << ")";
    return ok;
}

}  // namespace gltest
